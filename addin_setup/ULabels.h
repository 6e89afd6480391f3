// TULabels: a label whose caption is a wide string, drawn line by line by a
// renderer of its own so that Vietnamese letters show whatever the 8-bit code page.
//
// It keeps the plain label's painting (background, vertical layout, alignment,
// right-to-left flags, the measuring pass) and replaces only the step that draws or
// measures the text (DoDrawText / DrawTextWide):
//   - lines end at CR, LF, CR LF and U+2028 (a following LF belongs to the break);
//     a NUL ends the text;
//   - lines are one font height apart (ascent + descent, no leading), and never
//     wrapped: a line longer than the control is clipped at its edge;
//   - "&" is drawn as itself, never as an accelerator prefix;
//   - a disabled label is drawn twice, one pixel apart, in the highlight and shadow
//     colours of a button (the engraved look).
// The label never resizes itself to its caption.
#pragma once

#include <QColor>
#include <QWidget>
#include <string>

class QPainter;

namespace kormel {

// The text flags the renderer honours (the values of the Windows text drawing
// call); every other flag is ignored.
enum : int {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_WORDBREAK = 0x10,  // ignored: only explicit line breaks start lines
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,  // ignored
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,  // ignored: "&" is never a prefix anyway
    DT_RTLREADING = 0x20000,
};

// A rectangle as the window system gives it: right and bottom lie just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect&) const = default;
};

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TULabels : public QWidget {
    Q_OBJECT
  public:
    explicit TULabels(QWidget* parent = nullptr);

    const std::u16string& Caption() const { return caption_; }
    // Stores the caption and repaints the label on the next paint cycle.
    void SetCaption(std::u16string caption);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool show);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    // Right-to-left reading and mirrored alignment.
    bool RightToLeft() const { return rightToLeft_; }
    void SetRightToLeft(bool rightToLeft);
    // The background colour (filled unless transparent) and the font's colour.
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& color);

    // Draws the caption into rect with painter, or measures it when flags hold
    // DT_CALCRECT (rect's bottom, and its right edge, are set to the text's extent).
    void DoDrawText(QPainter& painter, Rect& rect, int flags) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int DrawTextBiDiModeFlags(int flags) const;

    std::u16string caption_;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TTextLayout layout_ = TTextLayout::tlTop;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    bool transparent_ = false;
    bool rightToLeft_ = false;
    QColor color_;
    QColor fontColor_ = Qt::black;
};

// Draws, or with DT_CALCRECT measures, the first length characters of text into
// rect with painter's font and pen. Measuring sets rect's bottom to the top plus
// one font height per line taken, and with adjustWidth its right edge to the left
// plus the widest line. Nothing is copied or allocated per line.
void DrawTextWide(QPainter& painter, const char16_t* text, int length, Rect& rect, int flags,
                  bool adjustWidth);

}  // namespace kormel
