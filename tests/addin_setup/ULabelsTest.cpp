// The wide label drawn to an image: which bands of one font height hold ink tells
// where each line went. Antialiasing is off so that ink has the pen's colour.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "addin_setup/ULabels.h"

namespace {

using kormel::Rect;
using kormel::TULabels;

// A fixed pixel size and no antialiasing make every glyph pixel exactly the pen colour. Any pixel
// that differs from the background therefore counts as ink, and band positions depend only on this
// font's metrics.
QFont TestFont() {
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// One line's height in this font. MeasuredLines and InkedBands assume the label moves down exactly
// this much per line, with no extra leading.
int LineHeight() {
    return QFontMetrics(TestFont()).height();
}

// Prepare paints this grey through SetColor, and InkOf counts every other colour as ink. The
// disabled test asserts that the palette's Light and Dark colours both differ from it.
const QColor kBackground(0xc0, 0xc0, 0xc0);

// The bounding box of the pixels that are not the background.
struct Ink {
    // The box starts inverted, so the first ink pixel sets all four edges at once. right stays -1
    // until then, and any() relies on that.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;  // inclusive
    bool any() const { return right >= 0; }
    // The guard matters because an empty box has left at INT_MAX, where right - left + 1 would
    // overflow.
    int width() const { return any() ? right - left + 1 : 0; }
};

// The area is clamped to the image, so a band reaching past the bottom edge just scans fewer rows.
// QRect edges are inclusive: QRect(0, 12, 120, 12) scans rows 12 to 23.
Ink InkOf(const QImage& image, const QRect& area, QColor background = kBackground) {
    Ink ink;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
            if (image.pixelColor(x, y) != background) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// The bands (lines, one font height each from offset) that hold ink.
std::set<int> InkedBands(const QImage& image, int offset = 0) {
    // Each inked row y at or below offset lands in band (y - offset) / h. If h were 15 and offset
    // 0, a glyph on rows 16 to 27 would give band 1. Rows above offset are skipped, so shifted
    // layouts are checked by counting from their offset.
    const int h = LineHeight();
    std::set<int> bands;
    for (int y = 0; y < image.height(); ++y)
        if (InkOf(image, QRect(0, y, image.width(), 1)).any() && y >= offset)
            bands.insert((y - offset) / h);
    return bands;
}

// Converting to RGB32 gives every grab the same opaque format. That lets pixelColor match
// kBackground exactly and lets two renders be compared with ==.
QImage Render(TULabels& label) {
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The default 120 by 80 leaves room for several lines. The caption is set last, after the font,
// colours and size are in place.
void Prepare(TULabels& label, std::u16string caption, int width = 120, int height = 80) {
    label.setFont(TestFont());
    label.SetColor(kBackground);
    label.SetFontColor(Qt::black);
    label.resize(width, height);
    label.SetCaption(std::move(caption));
}

// The lines a caption takes when measured: the bottom of the measuring rectangle
// in font heights.
int MeasuredLines(const TULabels& label) {
    // The scratch image only gives the painter a device. With DT_CALCRECT the call is used for its
    // change to rect, not for pixels.
    QImage scratch(10, 10, QImage::Format_RGB32);
    QPainter painter(&scratch);
    // The top is 0, so the bottom that DT_CALCRECT writes is the text height. Two lines give a
    // bottom of 2h, which reads as 2.
    Rect rect{0, 0, 120, 80};
    label.DoDrawText(painter, rect, kormel::DT_CALCRECT);
    EXPECT_EQ(rect.bottom % LineHeight(), 0);
    return rect.bottom / LineHeight();
}

struct LineCase {
    const char* name;
    std::u16string caption;
    std::set<int> inkedLines;
    int measuredLines;
};

TEST(ULabelsTest, LineBreaksPutEachLineInItsOwnBandOneFontHeightApart) {
    // Some lines break differently. CR LF is a single break, but LF then CR is two. A line
    // separator followed by LF is also one. One trailing CR LF adds no line, while two add one. An
    // empty caption still measures one line.
    const std::vector<LineCase> cases = {
        {"CR LF", u"a\r\nb", {0, 1}, 2},
        {"CR", u"a\rb", {0, 1}, 2},
        {"LF", u"a\nb", {0, 1}, 2},
        {"line separator", u"a\u2028b", {0, 1}, 2},
        {"separator then LF", u"a\u2028\nb", {0, 1}, 2},
        {"blank line", u"a\r\n\r\nb", {0, 2}, 3},
        {"LF then CR", u"a\n\rb", {0, 2}, 3},
        {"trailing CR LF", u"a\r\n", {0}, 1},
        {"two trailing CR LF", u"a\r\n\r\n", {0}, 2},
        {"leading LF", u"\nb", {1}, 2},
        {"NUL ends the text", std::u16string(u"a\0b\r\nc", 6), {0}, 1},
        {"ampersand", u"&", {0}, 1},
        {"empty", u"", {}, 1},
    };
    // Each case gets a fresh label, so no caption or layout carries over between cases.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TULabels label;
        Prepare(label, c.caption);
        EXPECT_EQ(InkedBands(Render(label)), c.inkedLines);
        EXPECT_EQ(MeasuredLines(label), c.measuredLines);
    }
}

TEST(ULabelsTest, AmpersandIsDrawnAsItselfAndNeverAsAPrefix) {
    for (bool showAccelChar : {true, false}) {
        TULabels one, two, withLetter, letter;
        Prepare(one, u"&");
        Prepare(two, u"&&");
        Prepare(withLetter, u"&a");
        Prepare(letter, u"a");
        for (TULabels* label : {&one, &two, &withLetter, &letter})
            label->SetShowAccelChar(showAccelChar);
        // The single ampersand's width is the unit for the checks below. Requiring more than 3
        // pixels leaves room for the half-width margins.
        const int ampersand = InkOf(Render(one), QRect(0, 0, 120, 80)).width();
        ASSERT_GT(ampersand, 3);
        // If "&&" were read as an escaped single ampersand, this ink would be no wider than one.
        // More than 1.5 times the width means both were drawn.
        EXPECT_GT(InkOf(Render(two), QRect(0, 0, 120, 80)).width(), ampersand * 3 / 2);
        // "&a" is no underlined "a": the ampersand stands before the letter.
        EXPECT_GT(InkOf(Render(withLetter), QRect(0, 0, 120, 80)).width(),
                  InkOf(Render(letter), QRect(0, 0, 120, 80)).width() + ampersand / 2);
    }
}

TEST(ULabelsTest, NothingAfterANulIsDrawn) {
    TULabels cut, plain;
    Prepare(cut, std::u16string(u"ab\0cdef", 7));
    Prepare(plain, u"ab");
    // Whole images are compared, so any pixel drawn from text after the NUL would fail the test.
    EXPECT_EQ(Render(cut), Render(plain));
}

TEST(ULabelsTest, DisabledLabelIsDrawnTwiceInHighlightAndShadowOnePixelApart) {
    TULabels label;
    Prepare(label, u"HH");
    label.setEnabled(false);
    const QImage image = Render(label);
    // The disabled copies are told apart by colour alone. This needs Light, Dark and the
    // background to be three different colours.
    const QColor light = label.palette().color(QPalette::Light);
    const QColor dark = label.palette().color(QPalette::Dark);
    ASSERT_NE(light, kBackground);
    ASSERT_NE(dark, kBackground);
    Ink lightInk, darkInk;
    // Each pixel in exactly Light or Dark extends that colour's own box. All other pixels are
    // ignored.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel != light && pixel != dark) continue;
            Ink& ink = pixel == light ? lightInk : darkInk;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    ASSERT_TRUE(lightInk.any());
    ASSERT_TRUE(darkInk.any());
    // The highlight lies one pixel down and right; the shadow covers the rest of it.
    EXPECT_EQ(lightInk.right, darkInk.right + 1);
    EXPECT_EQ(lightInk.bottom, darkInk.bottom + 1);
    // The shadow starts at the text's own left edge, and the highlight is shifted right. So the
    // leftmost ink of any colour must belong to the shadow.
    EXPECT_EQ(InkOf(image, image.rect()).left, darkInk.left);
}

TEST(ULabelsTest, AlignmentAnchorsLinesOnTheEdgeOrTheMidpoint) {
    TULabels left, centre, right;
    // "ab" and "abcdef" differ in width, so each line is checked for its own alignment rather than
    // a shared block edge.
    for (TULabels* label : {&left, &centre, &right}) Prepare(*label, u"ab\r\nabcdef", 120, 40);
    centre.SetAlignment(kormel::TAlignment::taCenter);
    right.SetAlignment(kormel::TAlignment::taRightJustify);
    const int h = LineHeight();
    // Each line is checked in its own band. Left ink must start by x = 2. Centred ink must have
    // its midpoint within 2 of 60, half of 120. Right ink must end between 116 and 119.
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        const QRect band(0, line * h, 120, h);
        const Ink l = InkOf(Render(left), band), c = InkOf(Render(centre), band),
                  r = InkOf(Render(right), band);
        EXPECT_LE(l.left, 2);
        EXPECT_NEAR((c.left + c.right) / 2.0, 60, 2.0);
        EXPECT_GE(r.right, 116);
        EXPECT_LE(r.right, 119);
    }
}

TEST(ULabelsTest, RightToLeftMirrorsLeftAndRightButKeepsCentre) {
    TULabels left, right, centre;
    for (TULabels* label : {&left, &right, &centre}) {
        Prepare(*label, u"abc", 120, 20);
        label->SetRightToLeft(true);
    }
    right.SetAlignment(kormel::TAlignment::taRightJustify);
    centre.SetAlignment(kormel::TAlignment::taCenter);
    const QRect all(0, 0, 120, 20);
    EXPECT_GE(InkOf(Render(left), all).right, 114);  // left-justified reads from the right
    // Right justification under right-to-left starts the text at the left edge.
    EXPECT_LE(InkOf(Render(right), all).left, 2);
    const Ink c = InkOf(Render(centre), all);
    EXPECT_NEAR((c.left + c.right) / 2.0, 60, 2.0);
}

TEST(ULabelsTest, CentringUsesTheMidpointOfARectangleThatDoesNotStartAtZero) {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setFont(TestFont());
    painter.setPen(Qt::black);
    const std::u16string text = u"abc";
    // This rectangle spans x = 60 to 160, so its midpoint is 110. Centring on half the width alone
    // would put the text near 50.
    Rect rect{60, 0, 160, 40};
    kormel::DrawTextWide(painter, text.data(), 3, rect, kormel::DT_CENTER, false);
    painter.end();
    const Ink ink = InkOf(image, image.rect());
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 110, 2.0);
    EXPECT_EQ(rect, (Rect{60, 0, 160, 40}));  // drawing leaves the rectangle alone
}

TEST(ULabelsTest, LongLinesAreClippedAtTheEdgeUnlessNoClipIsAsked) {
    const std::u16string text = u"a line much longer than the rectangle";
    // The unary plus makes the first element an int, like the result of the |, so the braced list
    // has a single element type.
    for (int flags : {+kormel::DT_WORDBREAK, kormel::DT_WORDBREAK | kormel::DT_NOCLIP}) {
        QImage image(400, 40, QImage::Format_RGB32);
        image.fill(kBackground);
        QPainter painter(&image);
        painter.setFont(TestFont());
        painter.setPen(Qt::black);
        // Only 50 pixels wide, far narrower than the text. With DT_WORDBREAK the line is still not
        // wrapped, as the last check shows.
        Rect rect{0, 0, 50, 40};
        kormel::DrawTextWide(painter, text.data(), static_cast<int>(text.size()), rect, flags,
                             false);
        painter.end();
        const Ink ink = InkOf(image, image.rect());
        // Clipped ink must end before x = 50. Unclipped ink runs past 100.
        if (flags & kormel::DT_NOCLIP)
            EXPECT_GT(ink.right, 100);
        else
            EXPECT_LT(ink.right, 50);
        // Never wrapped: everything stays on the first line.
        EXPECT_LT(ink.bottom, LineHeight());
    }
}

TEST(ULabelsTest, DrawingStopsAfterTheLineWhoseBandReachesTheBottom) {
    const int h = LineHeight();
    QImage image(100, 4 * h, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setFont(TestFont());
    painter.setPen(Qt::black);
    const std::u16string text = u"a\nb\nc";
    Rect rect{0, 0, 100, h + 1};  // lower than two lines
    // Flags 0 ask for plain top-left drawing with clipping.
    kormel::DrawTextWide(painter, text.data(), 5, rect, 0, false);
    painter.end();
    EXPECT_EQ(InkedBands(image), (std::set<int>{0, 1}));

    // Measuring takes every line, and sets the right edge only when asked.
    QImage scratch(10, 10, QImage::Format_RGB32);
    QPainter measurer(&scratch);
    measurer.setFont(TestFont());
    Rect measured{5, 5, 100, h + 1};
    // Measuring ignores the old bottom of h + 1. With top 5 it counts all three lines, giving 5 +
    // 3h. The final true argument also rewrites right as left plus the widest line.
    kormel::DrawTextWide(measurer, text.data(), 5, measured, kormel::DT_CALCRECT, true);
    EXPECT_EQ(measured.bottom, 5 + 3 * h);
    const QFontMetrics metrics(TestFont());
    EXPECT_EQ(measured.right,
              5 + std::max({metrics.horizontalAdvance("a"), metrics.horizontalAdvance("b"),
                            metrics.horizontalAdvance("c")}));
    // A single line measures one font height. Passing false leaves right at 100.
    Rect single{5, 5, 100, 50};
    kormel::DrawTextWide(measurer, text.data(), 5, single,
                         kormel::DT_CALCRECT | kormel::DT_SINGLELINE, false);
    EXPECT_EQ(single, (Rect{5, 5, 100, 5 + h}));
}

TEST(ULabelsTest, CentreAndBottomLayoutsMoveTheTextByTheMeasuredHeight) {
    const int h = LineHeight();
    const int height = 60;
    TULabels top, centre, bottom;
    for (TULabels* label : {&top, &centre, &bottom}) Prepare(*label, u"a\r\nb", 80, height);
    centre.SetLayout(kormel::TTextLayout::tlCenter);
    bottom.SetLayout(kormel::TTextLayout::tlBottom);
    EXPECT_EQ(InkedBands(Render(top)), (std::set<int>{0, 1}));
    // The centred block starts at half the spare height. If h were 15, that is (60 - 30) / 2 = 15,
    // and bands counted from there must be 0 and 1 with no ink above.
    const int centreOffset = (height - 2 * h) / 2;
    EXPECT_EQ(InkedBands(Render(centre), centreOffset), (std::set<int>{0, 1}));
    EXPECT_GE(InkOf(Render(centre), QRect(0, 0, 80, height)).top, centreOffset);
    // A bottom layout starts the two lines at height - 2h, so they end at the label's lower edge.
    EXPECT_EQ(InkedBands(Render(bottom), height - 2 * h), (std::set<int>{0, 1}));
    EXPECT_GE(InkOf(Render(bottom), QRect(0, 0, 80, height)).top, height - 2 * h);

    // An empty caption measures one line high for the layout and draws nothing.
    TULabels empty;
    Prepare(empty, u"", 80, height);
    empty.SetLayout(kormel::TTextLayout::tlBottom);
    EXPECT_FALSE(InkOf(Render(empty), QRect(0, 0, 80, height)).any());
}

TEST(ULabelsTest, SettingTheCaptionRepaintsAndTheLabelNeverResizesItself) {
    TULabels label;
    // 65 by 17 is the size a new label has before Prepare.
    EXPECT_EQ(label.size(), QSize(65, 17));
    Prepare(label, u"a", 65, 17);
    const QImage before = Render(label);
    // The new caption is far larger than 65 by 17. The label's size must not change, yet the grab
    // must differ from the earlier one.
    label.SetCaption(u"a much longer caption than the label\r\nand a second line");
    EXPECT_EQ(label.size(), QSize(65, 17));
    EXPECT_NE(Render(label), before);
}

}  // namespace
