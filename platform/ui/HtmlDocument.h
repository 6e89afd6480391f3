// A caption in the HTML subset (HtmlText.h) laid out for painting inside a control.
#pragma once

#include <QPalette>
#include <QString>
#include <QTextDocument>

class QPainter;

namespace ui {

class HtmlDocument {
  public:
    HtmlDocument();

    // Lays the caption out anew in the given font.
    void setCaption(const QString& caption, const QFont& font);
    const QString& caption() const { return caption_; }
    QString plainText() const;

    QSize size() const;
    // Paints the caption with its top-left corner at topLeft. Text without a colour
    // of its own takes the palette's window-text colour of the given state.
    void paint(QPainter& painter, QPoint topLeft, const QPalette& palette, bool enabled) const;

  private:
    QString caption_;
    QTextDocument document_;
};

}  // namespace ui
