// A flat tree of check-box items: one column, no header, no root decoration, a
// fixed line height, and an integer tag on each item (what a form uses to tell
// its items apart).
//
// itemChecked(item) fires once whenever an item's tick changes, by the user (a
// click on its box, the space bar) or in code; other changes to an item do not
// fire it. itemFocused() fires when the focused (current) item changes.
#pragma once

#include <QHash>
#include <QTreeWidget>

namespace ui {

class CheckTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit CheckTree(QWidget* parent = nullptr);

    // Appends a root item with an unticked check box.
    QTreeWidgetItem* addItem(const QString& text, int tag);
    static int tagOf(const QTreeWidgetItem* item);
    static bool isChecked(const QTreeWidgetItem* item);
    void setChecked(QTreeWidgetItem* item, bool checked);
    QTreeWidgetItem* focusedItem() const { return currentItem(); }

    // The height of every line in pixels.
    void setLineHeight(int pixels);
    int lineHeight() const { return lineHeight_; }

  signals:
    void itemChecked(QTreeWidgetItem* item);
    void itemFocused();

  private:
    void noteChange(QTreeWidgetItem* item, int column);

    QHash<const QTreeWidgetItem*, bool> ticked_;  // the tick last reported
    int lineHeight_ = 17;
};

}  // namespace ui
