/*
 * Keeps two texts per item: the plain text as the Qt item text, which the closed box, the edit
 * field and findText use, and the tagged caption under kCaptionRole, which HtmlItemDelegate lays
 * out through HtmlDocument to paint and measure list rows. In editable mode, itemIndex and
 * setItemIndex keep the current index and the edit text in step.
 */
#include "ui/HtmlComboBox.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/HtmlDocument.h"
#include "ui/HtmlText.h"

namespace ui {
namespace {

// The role that holds the raw caption, next to Qt's display text.
constexpr int kCaptionRole = Qt::UserRole + 1;

// Draws an item's caption rendered instead of its plain text.
class HtmlItemDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // With the text cleared, the style draws only the row's background, selection and focus,
        // so the caption is not drawn twice.
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        HtmlDocument document;
        document.setCaption(index.data(kCaptionRole).toString(), option.font);
        QPalette palette = option.palette;
        // HtmlDocument::paint gives uncoloured text the WindowText colour, so a selected row puts
        // HighlightedText in that slot.
        if (option.state & QStyle::State_Selected)
            palette.setColor(QPalette::WindowText, option.palette.color(QPalette::HighlightedText));
        const QRect area = option.rect.adjusted(4, 0, -4, 0);
        const QPoint topLeft(area.left(),
                             area.top() + (area.height() - document.size().height()) / 2);
        document.paint(*painter, topLeft, palette, option.state & QStyle::State_Enabled);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        HtmlDocument document;
        document.setCaption(index.data(kCaptionRole).toString(), option.font);
        const QSize text = document.size();
        // The extra 8 pixels of width match the 4-pixel inset on each side in paint. Height gets 4
        // pixels of padding but is never less than the style's own row height.
        return {text.width() + 8,
                std::max(text.height() + 4, QStyledItemDelegate::sizeHint(option, index).height())};
    }
};

}  // namespace

HtmlComboBox::HtmlComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new HtmlItemDelegate(this));
}

void HtmlComboBox::addHtmlItem(const QString& caption) {
    addItem(HtmlToPlainText(caption));
    setItemData(count() - 1, caption, kCaptionRole);
}

void HtmlComboBox::setHtmlItems(const QStringList& captions) {
    clear();
    for (const QString& caption : captions) addHtmlItem(caption);
}

QString HtmlComboBox::itemCaption(int index) const {
    return itemData(index, kCaptionRole).toString();
}

void HtmlComboBox::setEditable(bool editable) {
    QComboBox::setEditable(editable);
    if (editable) {
        // With NoInsert, a typed name never becomes a new item, so itemIndex can answer -1 for it.
        setInsertPolicy(QComboBox::NoInsert);
        setCompleter(nullptr);
    }
}

int HtmlComboBox::itemIndex() const {
    const int current = currentIndex();
    if (!isEditable()) return current;
    const QString shown = lineEdit()->text();
    // After the user types, currentIndex can still name the last item picked, so it counts only
    // while its text is the one shown. Example: items "An" and "Binh", "An" picked, then "Binh"
    // typed: index 0 fails this test and findText gives 1. Typing "X" gives -1.
    if (current >= 0 && itemText(current) == shown) return current;
    return findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void HtmlComboBox::setItemIndex(int index) {
    setCurrentIndex(index);
    // An index of -1 empties the edit field.
    if (isEditable()) lineEdit()->setText(index >= 0 ? itemText(index) : QString());
}

}  // namespace ui
