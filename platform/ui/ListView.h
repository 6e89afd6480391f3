// A report-style list: rows of a caption and sub-items under fixed columns, whole-
// row multiple selection (Ctrl and Shift), read-only, with an optional pop-up menu.
//
// selectItem(row item, selected) fires once for every row that becomes selected or
// stops being selected, whether by the user or in code.
#pragma once

#include <QStringList>
#include <QTreeWidget>

class QMenu;

namespace ui {

class ListView : public QTreeWidget {
    Q_OBJECT
  public:
    explicit ListView(QWidget* parent = nullptr);

    // Appends a column; every row's text in it takes the alignment.
    int addColumn(const QString& caption, int width, Qt::Alignment alignment = Qt::AlignLeft);
    // Appends a row: its caption in column 0 and the sub-items in columns 1, 2, ...
    QTreeWidgetItem* addItem(const QString& caption, const QStringList& subItems);
    // The text of a row's column (0 is the caption).
    QString itemText(int row, int column) const;
    int rowOf(QTreeWidgetItem* item) const { return indexOfTopLevelItem(item); }
    int rowCount() const { return topLevelItemCount(); }
    bool isRowSelected(int row) const;

    // Hidden column headers, for a list under a separate Header.
    void setShowColumnHeaders(bool show) { setHeaderHidden(!show); }
    // Keeps the selection coloured when the list is not focused.
    void setHideSelection(bool hide);
    // Shown on a right click; the list does not own the menu.
    void setPopupMenu(QMenu* menu);

  signals:
    void selectItem(QTreeWidgetItem* item, bool selected);

  private:
    void announce(const QItemSelection& selection, bool selected);

    std::vector<Qt::Alignment> alignments_;
    QMenu* popupMenu_ = nullptr;
};

}  // namespace ui
