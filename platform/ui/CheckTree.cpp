/*
 * Configures a QTreeWidget as a single-column flat list of check boxes. Each item's tag is kept in
 * a user data role, and a delegate forces the tree's line height onto every row. QTreeWidget
 * reports any change to an item through itemChanged. noteChange therefore compares the tick with
 * the one last reported for that item in ticked_, and emits itemChecked only when it really
 * differs.
 */
#include "ui/CheckTree.h"

#include <QStyledItemDelegate>

namespace ui {
namespace {

// Each tag is stored in column 0 under this role.
constexpr int kTagRole = Qt::UserRole;

// Gives every line the tree's line height.
class FixedHeightDelegate : public QStyledItemDelegate {
  public:
    explicit FixedHeightDelegate(CheckTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The width stays the style's. The height is read at each call, so a new line height
        // applies at the next layout.
        size.setHeight(tree_->lineHeight());
        return size;
    }

  private:
    CheckTree* tree_;
};

}  // namespace

CheckTree::CheckTree(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setItemDelegate(new FixedHeightDelegate(this));
    connect(this, &QTreeWidget::itemChanged, this, &CheckTree::noteChange);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { emit itemFocused(); });
}

QTreeWidgetItem* CheckTree::addItem(const QString& text, int tag) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, kTagRole, tag);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    // The reported baseline matches the Unchecked state set above, so the first report comes only
    // when the item is ticked.
    ticked_[item] = false;
    addTopLevelItem(item);
    return item;
}

int CheckTree::tagOf(const QTreeWidgetItem* item) {
    // A null item, or an item without a tag, gives 0.
    return item ? item->data(0, kTagRole).toInt() : 0;
}

bool CheckTree::isChecked(const QTreeWidgetItem* item) {
    return item && item->checkState(0) == Qt::Checked;
}

void CheckTree::setChecked(QTreeWidgetItem* item, bool checked) {
    if (item) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CheckTree::setLineHeight(int pixels) {
    lineHeight_ = pixels;
    // Requests a relayout so that the delegate's new height reaches every row.
    scheduleDelayedItemsLayout();
}

void CheckTree::noteChange(QTreeWidgetItem* item, int column) {
    if (column != 0) return;
    const bool checked = isChecked(item);
    // operator[] inserts false for an item not yet in the table.
    bool& reported = ticked_[item];
    if (reported == checked) return;
    reported = checked;
    emit itemChecked(item);
}

}  // namespace ui
