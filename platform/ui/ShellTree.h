// A folder tree over the mapped drives, rooted at a virtual desktop:
//
//   Desktop
//     My Computer
//       C:            (each mapped drive, in letter order)
//         docs        (its folders, in case-insensitive name order, loaded on expand)
//
// Desktop and My Computer are virtual: they have no file-system path. Selecting an
// item expands it and emits afterSelectionChange; selectedPath() then gives the
// Windows path of the folder ("C:\" for a drive, "C:\docs" for a folder) or the
// empty text for a virtual item. Hidden and system folders are not shown.
#pragma once

#include <QTreeWidget>
#include <string>

namespace ui {

class ShellTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit ShellTree(QWidget* parent = nullptr);

    // Reads the drive map anew and shows Desktop > My Computer > drives.
    void rebuild();

    std::string selectedPath() const;
    // Selects the folder of a Windows path, expanding the way down to it; false
    // (and nothing changes) when no shown item leads there.
    bool selectPath(const std::string& path);
    // The Windows path of an item; "" for a virtual item.
    static std::string pathOf(const QTreeWidgetItem* item);

  signals:
    void afterSelectionChange();

  private:
    void fill(QTreeWidgetItem* item);
    QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const std::string& name);
};

}  // namespace ui
