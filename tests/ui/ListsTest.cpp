/*
 * Tests the page, header and list controls. PageControl is a tab widget whose tab row can be
 * hidden while pages are still switched by index, and whose Tab key must move past the pages.
 * Header is a standalone header checked for titles, widths, size hints and resize signals. The
 * FileList fixture builds a shown five-column ListView with four rows. Its tests drive selection
 * with real clicks and modifiers, check each selectItem report, and open a popup menu through a
 * context-menu event.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include "QtEnvironment.h"
#include "ui/Header.h"
#include "ui/ListView.h"
#include "ui/PageControl.h"

using namespace Qt::StringLiterals;

namespace {

TEST(PageControl, HidesItsTabsAndReportsEveryPageChange) {
    ui::PageControl pages;
    for (const char* name : {"Tab1", "Tab2", "Tab3", "ElTabSheet1"}) {
        auto* page = new QLabel(name);
        page->setObjectName(name);
        pages.addTab(page, name);
    }
    // The fourth tab is hidden, and setShowTabs then hides the whole tab row.
    pages.setTabVisible(3, false);
    pages.setShowTabs(false);
    pages.resize(300, 200);
    pages.show();
    EXPECT_FALSE(pages.showTabs());
    EXPECT_FALSE(pages.tabBar()->isVisible());

    QSignalSpy changed(&pages, &QTabWidget::currentChanged);
    pages.setCurrentIndex(1);
    pages.setCurrentIndex(2);
    pages.setCurrentIndex(2);  // no change, no event
    pages.setCurrentIndex(1);
    ASSERT_EQ(changed.count(), 3);
    // Each currentChanged signal carries the new index: 1, then 2, then 1.
    EXPECT_EQ(changed[0][0].toInt(), 1);
    EXPECT_EQ(changed[1][0].toInt(), 2);
    EXPECT_EQ(changed[2][0].toInt(), 1);
    // Only the current page is visible, so Tab3 is hidden once index 1 is current again.
    EXPECT_TRUE(pages.findChild<QLabel*>("Tab2")->isVisible());
    EXPECT_FALSE(pages.findChild<QLabel*>("Tab3")->isVisible());

    pages.setShowTabs(true);
    EXPECT_TRUE(pages.tabBar()->isVisible());
}

// A wizard whose tab row is hidden: Tab must leave the page's last control for
// the buttons below, not get stuck on a page control with nothing to focus.
TEST(PageControl, WithHiddenTabsTabMovesPastThePages) {
    // A window with a page control above a Next button. Tab order runs first, last, Next, then
    // wraps back to first.
    QWidget window;
    auto* pages = new ui::PageControl(&window);
    auto* page = new QWidget;
    auto* first = new QLineEdit(page);
    auto* last = new QLineEdit(page);
    last->move(0, 30);
    pages->addTab(page, u"Tab1"_s);
    pages->setShowTabs(false);
    pages->setGeometry(0, 0, 200, 100);
    auto* next = new QPushButton(u"Next"_s, &window);
    next->move(0, 120);
    window.show();
    window.activateWindow();
    // Keyboard focus only moves within the active window, so the test waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    last->setFocus();
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
    QTest::keyClick(next, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST(Header, HoldsTitledSectionsAndReportsResizes) {
    ui::Header header;
    const int widths[] = {32, 120, 290, 70, 81};
    const QString titles[] = {u"STT"_s, u"Tên VB"_s, u"Thư mục"_s, u"K.Thước"_s, u"Kết quả"_s};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(header.addSection(i == 0 ? titles[0] : u""_s, widths[i]), i);
    for (int i = 1; i < 5; ++i) header.setSectionText(i, titles[i]);

    ASSERT_EQ(header.sectionCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(header.sectionText(i), titles[i]);
        EXPECT_EQ(header.sectionSize(i), widths[i]);
    }
    // The width hint is the sum of the section widths: 32 + 120 + 290 + 70 + 81 = 593.
    EXPECT_EQ(header.sizeHint().width(), 32 + 120 + 290 + 70 + 81);
    EXPECT_FALSE(header.sectionsMovable());
    // In a layout it takes one row of titles, not the height of a scroll area.
    EXPECT_EQ(header.minimumSizeHint().height(), header.sizeHint().height());
    EXPECT_LT(header.sizeHint().height(), 3 * header.fontMetrics().height());

    // sectionResized carries the index, old width and new width: here 2, 290 and 250.
    QSignalSpy resized(&header, &QHeaderView::sectionResized);
    header.resizeSection(2, 250);
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized[0][0].toInt(), 2);
    EXPECT_EQ(resized[0][1].toInt(), 290);
    EXPECT_EQ(resized[0][2].toInt(), 250);
}

class FileList : public ::testing::Test {
  protected:
    // Builds five columns, with Size right-aligned and Process centred, and hides the headers. It
    // then adds rows 1 to 4, each with a file name, a path, a size of i * 100 and "None".
    void SetUp() override {
        list_.setObjectName("LVFiles");
        list_.addColumn("No", 30);
        list_.addColumn("FileName", 120);
        list_.addColumn("Path", 290);
        list_.addColumn("Size", 70, Qt::AlignRight);
        list_.addColumn("Process", 80, Qt::AlignHCenter);
        list_.setShowColumnHeaders(false);
        list_.setHideSelection(false);
        for (int i = 1; i <= 4; ++i)
            list_.addItem(QString::number(i), {QString("f%1.doc").arg(i), "C:\\docs\\",
                                               QString::number(i * 100), "None"});
        list_.resize(600, 200);
        list_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
    }

    // The centre of a row in viewport coordinates, where mouse clicks must be sent.
    QPoint rowPoint(int row) const {
        return list_.visualItemRect(list_.topLevelItem(row)).center();
    }

    ui::ListView list_;
};

TEST_F(FileList, HoldsRowsOfSubItemsUnderAlignedColumns) {
    EXPECT_EQ(list_.rowCount(), 4);
    EXPECT_EQ(list_.itemText(2, 0), "3");
    EXPECT_EQ(list_.itemText(2, 1), "f3.doc");
    EXPECT_EQ(list_.itemText(2, 3), "300");
    EXPECT_EQ(list_.itemText(2, 4), "None");
    // A row that does not exist yields empty text.
    EXPECT_EQ(list_.itemText(9, 1), "");
    EXPECT_TRUE(list_.isHeaderHidden());
    EXPECT_EQ(list_.columnWidth(2), 290);
    EXPECT_TRUE(list_.topLevelItem(0)->textAlignment(3) & Qt::AlignRight);
    EXPECT_TRUE(list_.topLevelItem(0)->textAlignment(4) & Qt::AlignHCenter);
    EXPECT_EQ(list_.editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(FileList, SelectsWithCtrlAndShiftAndReportsEachRowOnce) {
    // Each selectItem report carries the item and whether it became selected; rowOf turns the item
    // back into its row.
    QSignalSpy events(&list_, &ui::ListView::selectItem);
    auto rowOf = [&](int event) { return list_.rowOf(events[event][0].value<QTreeWidgetItem*>()); };

    QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, rowPoint(0));
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(rowOf(0), 0);
    EXPECT_TRUE(events[0][1].toBool());

    // Ctrl adds row 2 without clearing row 0.
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(2));
    ASSERT_EQ(events.count(), 2);
    EXPECT_EQ(rowOf(1), 2);
    EXPECT_TRUE(list_.isRowSelected(0) && list_.isRowSelected(2) && !list_.isRowSelected(1));

    // Ctrl-click on a selected row deselects it.
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(0));
    ASSERT_EQ(events.count(), 3);
    EXPECT_EQ(rowOf(2), 0);
    EXPECT_FALSE(events[2][1].toBool());

    // Shift extends from the anchor (row 0) to row 3.
    events.clear();
    // The last click was a Ctrl-click on row 0, so Shift selects rows 0 through 3.
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(3));
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(list_.isRowSelected(row)) << row;

    // Selection in code is reported too.
    events.clear();
    list_.clearSelection();
    // All four selected rows are reported, each once, as deselected.
    EXPECT_EQ(events.count(), 4);
    for (int i = 0; i < events.count(); ++i) EXPECT_FALSE(events[i][1].toBool());
}

TEST_F(FileList, ShowsItsPopupMenuOnARightClick) {
    QMenu menu;
    QAction* source = menu.addAction("Open Source File");
    source->setData(1);
    list_.setPopupMenu(&menu);
    QSignalSpy requested(&list_, &QWidget::customContextMenuRequested);
    // The event is sent to the viewport at a row's centre, with its global position mapped from
    // there.
    QContextMenuEvent event(QContextMenuEvent::Mouse, rowPoint(1),
                            list_.viewport()->mapToGlobal(rowPoint(1)));
    QApplication::sendEvent(list_.viewport(), &event);
    EXPECT_EQ(requested.count(), 1);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

}  // namespace
