/*
 * Builds a lazy folder tree: rebuild makes the Desktop and My Computer items and one item per
 * mapped drive, all marked filled, and every other item is filled with its subfolders the first
 * time it is expanded or searched through. Each item stores its shown name and its Windows path as
 * raw bytes in custom data roles, which pathOf and childNamed read back. selectPath walks a path
 * one component at a time from My Computer, filling each level on the way. The selection handler
 * expands the chosen item, which fills it too.
 */
#include "ui/ShellTree.h"

#include <QHeaderView>
#include <QStyle>
#include <algorithm>

#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"

namespace ui {
namespace {

// kFilledRole marks an item whose children were already read, so fill runs its search at most once
// per item.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kFilledRole = Qt::UserRole + 2;
constexpr int kNameRole = Qt::UserRole + 3;  // the name a path component gives: "C:", "docs"

// Paths and names keep their bytes: a host name that is not valid UTF-8 is shown
// approximately but still leads to the right folder.
QByteArray Bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

QTreeWidgetItem* NewItem(const std::string& name, const std::string& path, const QIcon& icon) {
    auto* item = new QTreeWidgetItem({QString::fromStdString(name)});
    item->setData(0, kNameRole, Bytes(name));
    item->setData(0, kPathRole, Bytes(path));
    item->setIcon(0, icon);
    // Every new item shows an expand arrow before its children are known; fill removes the arrow
    // once it finds none.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// The folder's own path with the "\" that ends a folder; a drive root keeps its.
std::string AsFolder(const std::string& path) {
    return win::IncludeTrailingBackslash(path);
}

}  // namespace

ShellTree::ShellTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { fill(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!current) return;
        current->setExpanded(true);
        emit afterSelectionChange();
    });
    rebuild();
}

void ShellTree::rebuild() {
    // Signals stay blocked while items are cleared and added, so neither fill nor
    // afterSelectionChange fires for the items being built.
    const QSignalBlocker quiet(this);
    clear();
    auto* desktop = NewItem("Desktop", {}, style()->standardIcon(QStyle::SP_DesktopIcon));
    auto* computer = NewItem("My Computer", {}, style()->standardIcon(QStyle::SP_ComputerIcon));
    desktop->addChild(computer);
    desktop->setData(0, kFilledRole, true);
    for (const win::Drive& drive : win::MappedDrives()) {
        const std::string root = std::string(1, drive.letter) + ":\\";
        computer->addChild(
            NewItem(root.substr(0, 2), root, style()->standardIcon(QStyle::SP_DriveHDIcon)));
    }
    computer->setData(0, kFilledRole, true);
    addTopLevelItem(desktop);
    desktop->setExpanded(true);
    computer->setExpanded(true);
}

std::string ShellTree::pathOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kPathRole).toByteArray().toStdString() : std::string();
}

std::string ShellTree::selectedPath() const {
    return pathOf(currentItem());
}

void ShellTree::fill(QTreeWidgetItem* item) {
    if (item->data(0, kFilledRole).toBool()) return;
    item->setData(0, kFilledRole, true);
    // AsFolder adds the trailing backslash, so both the pattern and the child paths join directly:
    // C:\docs gives the pattern C:\docs\*.* and the child path C:\docs\sub.
    const std::string folder = AsFolder(pathOf(item));
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const win::SearchRec& entry :
         win::FindAll(folder + "*.*", win::FILE_ATTRIBUTE_DIRECTORY)) {
        // Files and the . and .. entries are skipped; only folders become children.
        if (!entry.isDirectory() || entry.name == "." || entry.name == "..") continue;
        item->addChild(NewItem(entry.name, folder + entry.name, icon));
    }
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QTreeWidgetItem* ShellTree::childNamed(QTreeWidgetItem* parent, const std::string& name) {
    // The parent is filled first, so a search can descend into folders that were never expanded.
    fill(parent);
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        // Names match without regard to case, as on Windows.
        if (win::SameText(child->data(0, kNameRole).toByteArray().toStdString(), name))
            return child;
    }
    return nullptr;
}

bool ShellTree::selectPath(const std::string& path) {
    // Only drive paths are accepted, and the tree must already hold the Desktop item.
    if (!win::IsDrivePath(path) || topLevelItemCount() == 0) return false;
    QTreeWidgetItem* item = topLevelItem(0)->child(0);  // My Computer
    std::string rest = path;
    // Forward slashes count as separators too.
    std::replace(rest.begin(), rest.end(), '/', '\\');
    std::size_t start = 0;
    while (item && start < rest.size()) {
        // Example: C:\\docs gives C:, then an empty name that is skipped, then docs.
        const std::size_t end = std::min(rest.find('\\', start), rest.size());
        const std::string name = rest.substr(start, end - start);
        if (!name.empty()) item = childNamed(item, name);
        start = end + 1;
    }
    // The walk fails when a name has no match, and a path that named nothing below My Computer
    // selects nothing.
    if (!item || item == topLevelItem(0)->child(0)) return false;
    // Ancestors are expanded so the selection is visible; setCurrentItem then emits
    // afterSelectionChange through the handler in the constructor.
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setExpanded(true);
    setCurrentItem(item);
    return true;
}

}  // namespace ui
