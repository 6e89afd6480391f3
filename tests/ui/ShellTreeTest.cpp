/*
 * Builds temporary drives C and D whose folders come into being through the files written into
 * them, and adds a plain file at the root of C, a hidden folder and a folder with a non-ASCII
 * name. The tests then check the tree's fixed top (Desktop, My Computer, drives), the order of
 * folders, path lookup both ways, the selection signal, the expander of a childless folder, and a
 * folder name that is not UTF-8.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "QtEnvironment.h"
#include "ui/ShellTree.h"
#include "win/Files.h"
#include "win/testing/TempDrive.h"

using namespace Qt::StringLiterals;

namespace {

class ShellTreeTest : public win::testing::TempDriveTest {
  protected:
    std::string driveLetters() const override { return "CD"; }

    void SetUp() override {
        TempDriveTest::SetUp();
        writeFile("C:\\gamma\\deep\\x.txt", "x");
        writeFile("C:\\Beta\\y.doc", "y");
        writeFile("C:\\alpha\\z.doc", "z");
        writeFile("C:\\Văn bản\\v.doc", "v");
        // A file, not a folder: it must not appear among C:'s children, and selecting it fails.
        writeFile("C:\\loose.txt", "not a folder");
        ASSERT_TRUE(win::CreateDirectory("C:\\secret"));
        ASSERT_TRUE(win::SetFileAttributes("C:\\secret", win::FILE_ATTRIBUTE_HIDDEN));
        writeFile("D:\\only\\a.txt", "a");
    }

    static QStringList childTexts(const QTreeWidgetItem* item) {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
        return texts;
    }
};

TEST_F(ShellTreeTest, ShowsDesktopComputerDrivesAndFoldersInNameOrder) {
    ui::ShellTree tree;
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* desktop = tree.topLevelItem(0);
    EXPECT_EQ(desktop->text(0), u"Desktop"_s);
    ASSERT_EQ(childTexts(desktop), QStringList{u"My Computer"_s});
    QTreeWidgetItem* computer = desktop->child(0);
    EXPECT_EQ(childTexts(computer), (QStringList{u"C:"_s, u"D:"_s}));

    QTreeWidgetItem* c = computer->child(0);
    // The test expands C: before reading its children.
    c->setExpanded(true);
    // The order ignores case: alpha, Beta, gamma. An ordinal sort would put Beta first. WINDOWS is
    // listed though this fixture never writes it.
    EXPECT_EQ(childTexts(c),
              (QStringList{u"alpha"_s, u"Beta"_s, u"gamma"_s, u"Văn bản"_s, u"WINDOWS"_s}));
    EXPECT_EQ(ui::ShellTree::pathOf(c->child(1)), "C:\\Beta");
}

TEST_F(ShellTreeTest, SelectionGivesTheFolderPathOrEmptyForVirtualItems) {
    ui::ShellTree tree;
    // Each setCurrentItem below counts once, giving 3, including moves onto the virtual items; the
    // selectPath call adds the fourth.
    QSignalSpy changed(&tree, &ui::ShellTree::afterSelectionChange);
    QTreeWidgetItem* computer = tree.topLevelItem(0)->child(0);

    tree.setCurrentItem(computer->child(0));
    EXPECT_EQ(tree.selectedPath(), "C:\\");
    EXPECT_TRUE(computer->child(0)->isExpanded());  // selecting expands
    tree.setCurrentItem(computer);
    EXPECT_EQ(tree.selectedPath(), "");
    tree.setCurrentItem(tree.topLevelItem(0));
    EXPECT_EQ(tree.selectedPath(), "");
    EXPECT_EQ(changed.count(), 3);

    ASSERT_TRUE(tree.selectPath("c:\\GAMMA\\deep"));
    EXPECT_EQ(tree.selectedPath(), "C:\\gamma\\deep");
    EXPECT_EQ(changed.count(), 4);
    ASSERT_TRUE(tree.selectPath("C:\\Văn bản\\"));
    EXPECT_EQ(tree.selectedPath(), "C:\\Văn bản");
    ASSERT_TRUE(tree.selectPath("D:\\"));
    EXPECT_EQ(tree.selectedPath(), "D:\\");

    // A missing folder, a file, a missing drive, a relative path and the empty string all fail,
    // and each failure leaves the earlier selection unchanged.
    for (const char* unknown : {"C:\\nothing", "C:\\loose.txt", "E:\\", "docs\\a", ""})
        EXPECT_FALSE(tree.selectPath(unknown)) << unknown;
    EXPECT_EQ(tree.selectedPath(), "D:\\");
}

TEST_F(ShellTreeTest, AFolderWithoutSubfoldersLosesItsExpander) {
    ui::ShellTree tree;
    // alpha holds only a file, so once it is selected it has no children and its indicator policy
    // changes.
    ASSERT_TRUE(tree.selectPath("C:\\alpha"));
    EXPECT_EQ(tree.currentItem()->childCount(), 0);
    EXPECT_EQ(tree.currentItem()->childIndicatorPolicy(),
              QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

TEST_F(ShellTreeTest, AFolderNameThatIsNotUtf8StillGivesItsOwnPath) {
    const std::string latin1 = "caf\xE9";  // as an older program may have written it
    // Created straight on the host folder behind D:, bypassing the win functions, so the name's
    // bytes stay as given; the selected path must return those same bytes.
    std::filesystem::create_directory(hostRoot('D') / latin1);
    ui::ShellTree tree;
    ASSERT_TRUE(tree.selectPath("D:\\" + latin1));
    EXPECT_EQ(tree.selectedPath(), "D:\\" + latin1);
}

}  // namespace
