/*
 * A check box and a radio button that draw an HtmlDocument caption instead of Qt's plain text.
 * Both classes share ButtonSizeHint and PaintButton. An IndicatorKind names which style element
 * and metrics to use: the check mark or the radio circle. setCaption lays out the document in the
 * widget's current font, sets the accessible name to the caption's plain text, and asks for new
 * geometry and a repaint. A font change runs setCaption again with the stored caption.
 */
#include "ui/HtmlCheckBox.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace ui {
namespace {

// What the check box and the radio button differ in when they are drawn.
struct IndicatorKind {
    QStyle::ControlElement control;
    QStyle::SubElement contents;
    QStyle::PixelMetric width;
    QStyle::PixelMetric height;
    QStyle::PixelMetric spacing;
};

constexpr IndicatorKind kCheck{QStyle::CE_CheckBox, QStyle::SE_CheckBoxContents,
                               QStyle::PM_IndicatorWidth, QStyle::PM_IndicatorHeight,
                               QStyle::PM_CheckBoxLabelSpacing};
constexpr IndicatorKind kRadio{
    QStyle::CE_RadioButton, QStyle::SE_RadioButtonContents, QStyle::PM_ExclusiveIndicatorWidth,
    QStyle::PM_ExclusiveIndicatorHeight, QStyle::PM_RadioButtonLabelSpacing};

QSize ButtonSizeHint(const QWidget* button, const HtmlDocument& document,
                     const IndicatorKind& kind) {
    const QStyle* style = button->style();
    const QSize text = document.size();
    // Indicator, spacing, text and 2 pixels: for example 13 + 4 + 80 + 2 = 99.
    const int width = style->pixelMetric(kind.width, nullptr, button) +
                      style->pixelMetric(kind.spacing, nullptr, button) + text.width() + 2;
    // The height is that of the indicator or the text, whichever is taller.
    const int height = std::max(style->pixelMetric(kind.height, nullptr, button), text.height());
    return {width, height};
}

// The option is taken by value, so clearing its text leaves the caller's copy alone.
void PaintButton(QWidget* button, QStyleOptionButton option, const HtmlDocument& document,
                 const IndicatorKind& kind) {
    QStylePainter painter(button);
    // With the text empty, the style draws the indicator (and whatever else it draws for the
    // button) without Qt's own label. The document paints the caption afterwards.
    option.text.clear();
    painter.drawControl(kind.control, option);
    const QRect contents = button->style()->subElementRect(kind.contents, &option, button);
    const QSize text = document.size();
    // The text is centred vertically in the contents rectangle: contents 20 pixels tall and text
    // 14 tall put it 3 pixels down.
    const QPoint topLeft(contents.left(), contents.top() + (contents.height() - text.height()) / 2);
    // The enabled state is passed so the document can draw a disabled caption.
    document.paint(painter, topLeft, option.palette, button->isEnabled());
}

}  // namespace

HtmlCheckBox::HtmlCheckBox(QWidget* parent) : QCheckBox(parent) {}

HtmlCheckBox::HtmlCheckBox(const QString& caption, QWidget* parent) : QCheckBox(parent) {
    setCaption(caption);
}

void HtmlCheckBox::setCaption(const QString& caption) {
    // The layout depends on the font, which is why changeEvent repeats this on FontChange.
    document_.setCaption(caption, font());
    setAccessibleName(document_.plainText());
    // The size hint follows the document's size, so the layout must be told it changed.
    updateGeometry();
    update();
}

QSize HtmlCheckBox::sizeHint() const {
    return ButtonSizeHint(this, document_, kCheck);
}

void HtmlCheckBox::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    PaintButton(this, option, document_, kCheck);
}

bool HtmlCheckBox::hitButton(const QPoint& pos) const {
    // A click anywhere in the widget counts, including the caption that Qt's own text layout knows
    // nothing of.
    return rect().contains(pos);
}

void HtmlCheckBox::changeEvent(QEvent* event) {
    // The document is laid out again in the new font before the base class handles the event.
    if (event->type() == QEvent::FontChange) setCaption(document_.caption());
    QCheckBox::changeEvent(event);
}

HtmlRadioButton::HtmlRadioButton(QWidget* parent) : QRadioButton(parent) {}

HtmlRadioButton::HtmlRadioButton(const QString& caption, QWidget* parent) : QRadioButton(parent) {
    setCaption(caption);
}

void HtmlRadioButton::setCaption(const QString& caption) {
    // Works as HtmlCheckBox::setCaption does: the layout in the current font feeds both the size
    // hint and the painting.
    document_.setCaption(caption, font());
    setAccessibleName(document_.plainText());
    updateGeometry();
    update();
}

QSize HtmlRadioButton::sizeHint() const {
    return ButtonSizeHint(this, document_, kRadio);
}

void HtmlRadioButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    PaintButton(this, option, document_, kRadio);
}

bool HtmlRadioButton::hitButton(const QPoint& pos) const {
    // As for the check box, the whole widget area is clickable.
    return rect().contains(pos);
}

void HtmlRadioButton::changeEvent(QEvent* event) {
    // A font change lays the caption out again before the base class sees the event.
    if (event->type() == QEvent::FontChange) setCaption(document_.caption());
    QRadioButton::changeEvent(event);
}

}  // namespace ui
