/*
 * Sets up a QTreeWidget as a flat, read-only list with whole-row extended selection. addColumn
 * adds columns one at a time and records each alignment, and addItem applies those alignments to
 * the cells of each new row, so rows added before a column keep none for it. Changes from the
 * selection model become one selectItem per row, and a right click pops up the menu given to
 * setPopupMenu.
 */
#include "ui/ListView.h"

#include <QHeaderView>
#include <QMenu>

namespace ui {

ListView::ListView(QWidget* parent) : QTreeWidget(parent) {
    // The list starts with no columns, and addColumn numbers them from 0.
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    // The width given to addColumn is kept, because the last column is not stretched to fill the
    // view.
    header()->setStretchLastSection(false);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // Deselections are reported before selections, so when the selection moves, a
                // receiver sees the old row leave before the new one arrives.
                announce(deselected, false);
                announce(selected, true);
            });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // pos is in viewport coordinates, so it is mapped from the viewport.
        if (popupMenu_) popupMenu_->popup(viewport()->mapToGlobal(pos));
    });
}

int ListView::addColumn(const QString& caption, int width, Qt::Alignment alignment) {
    const int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, caption);
    headerItem()->setTextAlignment(column, alignment | Qt::AlignVCenter);
    setColumnWidth(column, width);
    // AlignVCenter is added so every cell's text sits in the middle of its row, whatever the
    // horizontal alignment.
    alignments_.push_back(alignment | Qt::AlignVCenter);
    return column;
}

QTreeWidgetItem* ListView::addItem(const QString& caption, const QStringList& subItems) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, caption);
    for (int i = 0; i < subItems.size(); ++i) item->setText(i + 1, subItems[i]);
    for (int column = 0; column < static_cast<int>(alignments_.size()); ++column)
        item->setTextAlignment(column, alignments_[column]);
    return item;
}

QString ListView::itemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

bool ListView::isRowSelected(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->isSelected();
}

void ListView::setHideSelection(bool hide) {
    QPalette colours = palette();
    const QPalette defaults = style()->standardPalette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        // Hiding resets the inactive highlight colours to the style's standard ones. Otherwise the
        // active colours are copied into the inactive group, so an unfocused selection looks the
        // same as a focused one.
        colours.setColor(QPalette::Inactive, role,
                         hide ? defaults.color(QPalette::Inactive, role)
                              : colours.color(QPalette::Active, role));
    }
    setPalette(colours);
}

void ListView::setPopupMenu(QMenu* menu) {
    popupMenu_ = menu;
    // customContextMenuRequested fires only under Qt::CustomContextMenu, and a null menu restores
    // the default policy.
    setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

void ListView::announce(const QItemSelection& selection, bool selected) {
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // A range covers every column of a row; the row is reported once.
            if (range.left() != 0) continue;
            if (QTreeWidgetItem* item = topLevelItem(row)) emit selectItem(item, selected);
        }
    }
}

}  // namespace ui
