/*
 * Exercises the ui layer's HTML-captioned buttons and boxes through real Qt widgets with
 * synthesized mouse and key input. The ButtonsForm fixture builds one shown parent holding a check
 * box and two radio buttons. Tests fetch them again by object name through control(), the way form
 * code finds its controls. The standalone tests cover HtmlComboBox item matching and delegate
 * painting, GraphicButton caption handling and Panel drawing. Throughout, a caption's stored
 * markup is checked against the plain text the user sees.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "QtEnvironment.h"
#include "ui/GraphicButton.h"
#include "ui/HtmlCheckBox.h"
#include "ui/HtmlComboBox.h"
#include "ui/Panel.h"

using namespace Qt::StringLiterals;

namespace {

// A small form with named controls, driven the way the forms' tests drive theirs.
class ButtonsForm : public ::testing::Test {
  protected:
    // SetUp runs before each TEST_F, so every test starts from a fresh form with TCVN3 checked and
    // VNI not. show() makes the widgets visible and sized, so the simulated clicks land on them.
    void SetUp() override {
        // The caption is written with decimal character references, which the first test expects
        // resolved in plainText(). Parenting to form_ makes the form own and delete the box.
        auto* sub = new ui::HtmlCheckBox(u"Ch&#7885;n trong th&#432; m&#7909;c con"_s, &form_);
        sub->setObjectName("chkSub");
        sub->setGeometry(10, 10, 260, 20);
        auto* tcvn = new ui::HtmlRadioButton(u"TCVN3"_s, &form_);
        tcvn->setObjectName("rbTCVN3");
        tcvn->setGeometry(10, 40, 120, 20);
        // Starting with TCVN3 checked lets the exclusivity test watch it turn off when VNI is
        // clicked.
        tcvn->setChecked(true);
        auto* vni = new ui::HtmlRadioButton(u"<b>VNI</b>"_s, &form_);
        vni->setObjectName("rbVNI");
        vni->setGeometry(10, 60, 120, 20);
        form_.resize(300, 120);
        form_.show();
    }

    // findChild searches the whole subtree by object name and type. A wrong name or wrong T yields
    // null, which EXPECT_NE reports, with the name, as a non-fatal failure.
    template <class T>
    T* control(const char* name) {
        T* found = form_.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // form_ owns every control made in SetUp, so they live exactly as long as the fixture.
    QWidget form_;
};

TEST_F(ButtonsForm, CheckBoxShowsItsCaptionAndTogglesOnACaptionClick) {
    auto* box = control<ui::HtmlCheckBox>("chkSub");
    // plainText() is the caption with the references resolved, which is what the box draws.
    EXPECT_EQ(box->plainText(), u"Chọn trong thư mục con"_s);
    EXPECT_TRUE(box->text().isEmpty());  // no "&" shortcut can arise from a caption
    // The spy counts clicked emissions, so both toggles below must come from real button clicks.
    QSignalSpy clicked(box, &QAbstractButton::clicked);

    // Far right on the caption, well away from the indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->sizeHint().width() - 8, 10));
    // The first click is near the right end of the caption text, so the caption must be part of
    // the clickable area. The second click, at x = 5, hits the indicator and toggles back.
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(clicked.count(), 2);
}

// The width hint follows the caption, so a longer caption must measure more than 50 pixels wider.
TEST_F(ButtonsForm, CheckBoxWidensWithItsCaption) {
    ui::HtmlCheckBox shortBox(u"Word"_s);
    ui::HtmlCheckBox longBox(u"Power Point and Rich Text"_s);
    EXPECT_GT(longBox.sizeHint().width(), shortBox.sizeHint().width() + 50);
    const int before = shortBox.sizeHint().width();
    // setCaption has to refresh the size hint; otherwise the width would stay at before.
    shortBox.setCaption(u"Word and more"_s);
    EXPECT_GT(shortBox.sizeHint().width(), before);
}

// Both radio buttons share form_ as parent, and no QButtonGroup is involved, yet checking one must
// uncheck the other.
TEST_F(ButtonsForm, RadioButtonsInOneParentAreExclusive) {
    auto* tcvn = control<ui::HtmlRadioButton>("rbTCVN3");
    auto* vni = control<ui::HtmlRadioButton>("rbVNI");
    // Markup such as <b> is stripped from plainText(), leaving only the visible letters.
    EXPECT_EQ(vni->plainText(), u"VNI"_s);
    QTest::mouseClick(vni, Qt::LeftButton, {}, QPoint(vni->sizeHint().width() - 4, 10));
    EXPECT_TRUE(vni->isChecked());
    EXPECT_FALSE(tcvn->isChecked());
}

TEST(HtmlComboBox, ItemIndexFollowsWhatTheBoxShows) {
    ui::HtmlComboBox combo;
    combo.setEditable(true);
    // Each item keeps its markup as itemCaption, while itemText holds the resolved text shown in
    // the edit field and list.
    combo.setHtmlItems({u"1. B&#7897; m&#227; TCVN3 (ABC)"_s, u"<b>2.</b> VNI"_s, u"Arial"_s});
    EXPECT_EQ(combo.itemText(0), u"1. Bộ mã TCVN3 (ABC)"_s);
    EXPECT_EQ(combo.itemCaption(1), u"<b>2.</b> VNI"_s);
    // With no completer, typed text is never completed to an item, so "arial" stays "arial".
    EXPECT_EQ(combo.completer(), nullptr);

    combo.setItemIndex(1);
    EXPECT_EQ(combo.itemIndex(), 1);
    EXPECT_EQ(combo.currentText(), u"2. VNI"_s);

    struct Typed {
        QString text;
        int index;
    };
    // Matching against item texts is exact and case-sensitive. "Arial" finds item 2, but "arial"
    // and "Verdana" give -1, and empty text also gives -1.
    for (const Typed& typed :
         {Typed{u"Verdana"_s, -1}, Typed{u"arial"_s, -1}, Typed{u"Arial"_s, 2}, Typed{u""_s, -1}}) {
        // Clearing first keeps keyClicks from appending to the previous case's text.
        combo.lineEdit()->clear();
        QTest::keyClicks(combo.lineEdit(), typed.text);
        EXPECT_EQ(combo.itemIndex(), typed.index) << typed.text.toStdString();
        // Whether or not it matches, the typed text is left in the box unchanged.
        EXPECT_EQ(combo.currentText(), typed.text);
    }

    combo.setItemIndex(0);
    EXPECT_EQ(combo.itemIndex(), 0);
    EXPECT_EQ(combo.currentText(), u"1. Bộ mã TCVN3 (ABC)"_s);
    // An index of -1 selects no item, and itemIndex reports it back as -1.
    combo.setItemIndex(-1);
    EXPECT_EQ(combo.itemIndex(), -1);
}

TEST(HtmlComboBox, DropDownRendersTheItemCaptions) {
    ui::HtmlComboBox combo;
    combo.setHtmlItems({u"<font color=red>WWWW</font>"_s, u"WWWW"_s});
    combo.show();
    // Draws one row through the combo's own item delegate onto a white 200x24 image. The caption's
    // colour can then be counted in pixels, without opening the drop-down.
    auto paintItem = [&](int row) {
        QImage image(200, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(combo.view());
        option.rect = image.rect();
        option.widget = combo.view();
        combo.itemDelegate()->paint(&painter, option, combo.model()->index(row, 0));
        return image;
    };
    // The red-markup item must give more than 10 near-red pixels. The plain item gives none, and
    // is drawn in black instead.
    EXPECT_GT(ui_test::PixelsNear(paintItem(0), QColor(Qt::red)), 10);
    EXPECT_EQ(ui_test::PixelsNear(paintItem(1), QColor(Qt::red)), 0);
    EXPECT_GT(ui_test::PixelsNear(paintItem(1), QColor(Qt::black)), 10);
}

// The box is not editable, so setItemIndex has to work without a line edit.
TEST(HtmlComboBox, PickListAnswersItsCurrentItem) {
    ui::HtmlComboBox combo;
    combo.setHtmlItems({u"a"_s, u"b"_s});
    combo.setItemIndex(1);
    EXPECT_EQ(combo.itemIndex(), 1);
}

TEST(GraphicButton, ShowsThePlainCaptionAndKeepsTheStoredOne) {
    ui::GraphicButton next(u"Ti&#7871;p theo."_s);
    // caption() returns the markup exactly as stored, while text() holds the resolved characters.
    EXPECT_EQ(next.caption(), u"Ti&#7871;p theo."_s);
    EXPECT_EQ(next.text(), u"Tiếp theo."_s);

    ui::GraphicButton amp(u"Save &amp; exit"_s);
    EXPECT_EQ(amp.text(), u"Save && exit"_s);  // shown as one "&", no shortcut
    QSignalSpy clicked(&amp, &QAbstractButton::clicked);
    // Giving the button a size lets QTest's default click, at the widget centre, land inside it.
    amp.resize(100, 25);
    QTest::mouseClick(&amp, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(Panel, DrawsItsCaption) {
    ui::Panel panel;
    panel.resize(200, 24);
    // The grab with no caption is the baseline; a differing grab after setCaption shows the
    // caption was painted.
    const QImage empty = panel.grab().toImage();
    panel.setCaption(u"   C:\\docs\\a.doc"_s);
    // Leading blanks and backslashes in the caption are kept as given.
    EXPECT_EQ(panel.caption(), u"   C:\\docs\\a.doc"_s);
    EXPECT_NE(panel.grab().toImage(), empty);
}

}  // namespace
