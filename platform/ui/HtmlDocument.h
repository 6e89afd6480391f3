// A caption in the HTML subset (HtmlText.h) laid out for painting inside a control.
//
// Underlined text is drawn with its line under the whole text line: Qt puts an
// underline at the font's underline position, which runs through the marks
// Vietnamese letters carry below them ("ụ", "ậ") and makes "mục" read "muc".
#pragma once

#include <QPalette>
#include <QString>
#include <QTextDocument>
#include <vector>

class QPainter;

namespace ui {

class HtmlDocument {
  public:
    // Pixels under every line of a caption with underlined text, for the line.
    static constexpr int kUnderlineRoom = 3;

    HtmlDocument();

    // Lays the caption out anew in the given font.
    void setCaption(const QString& caption, const QFont& font);
    const QString& caption() const { return caption_; }
    QString plainText() const;

    // Wraps the caption at this width (0: one line per <br>) and aligns its
    // lines horizontally as given.
    void setTextWidth(int width, Qt::Alignment alignment = Qt::AlignLeft);
    bool hasUnderline() const { return !underlines_.empty(); }

    QSize size() const;
    // Paints the caption with its top-left corner at topLeft. Text without a colour
    // of its own takes the palette's window-text colour of the given state.
    void paint(QPainter& painter, QPoint topLeft, const QPalette& palette, bool enabled) const;

  private:
    struct Underline {
        int start, end;  // document positions
        QColor color;    // invalid: the text colour
    };
    void takeUnderlines();
    void drawUnderlines(QPainter& painter, const QColor& textColor) const;

    QString caption_;
    QTextDocument document_;
    std::vector<Underline> underlines_;
};

}  // namespace ui
