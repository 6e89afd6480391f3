// The wizard's pages, its Next and Back, the component tree and the Office probe.
#include <QCheckBox>
#include <QTreeWidgetItem>

#include "SetupFixture.h"
#include "ui/CheckTree.h"
#include "ui/HtmlLabel.h"
#include "win/CodePage.h"
#include "win/Registry.h"

namespace {

using namespace setup_test;
using setup::TfrmInstall;

// The warning the probe shows when the Office version it finds is not 8, 10 or 11. It is compared
// whole with the box text.
constexpr char16_t kProbeWarning[] =
    u"Máy tính của bạn cài đặt bộ Office không phù hợp hoặc chưa cài đặt bộ Office";

// Top-level rows of the component tree in the order they are shown: 0 is Kormel, 1 Plemsa, 2
// Perlin and 3 Unicode Fonts, as the start test fixes.
QTreeWidgetItem* Item(TfrmInstall& form, int row) {
    return form.TreeProducs->topLevelItem(row);
}

TEST_F(SetupWizardTest, StartsOnTheMakersPageWithAnUntickedTree) {
    EXPECT_EQ(shownPage(), 1);
    EXPECT_EQ(form().CurrentScreen, 1);
    // Page 1's Next caption ends with a full stop. After the probe keeps the wizard on page 2, the
    // caption has none. Each text is checked exactly as it stands.
    EXPECT_EQ(form().btNext->text(), QStringLiteral("Tiếp theo."));
    EXPECT_TRUE(form().btNext->isEnabled());
    EXPECT_TRUE(form().btBack->isHidden());
    EXPECT_TRUE(form().grDetail->isHidden());
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Setup"));
    EXPECT_EQ(form().size(), QSize(362, 313));
    const char* texts[] = {"Kormel", "Plemsa", "Perlin", "Unicode Fonts"};
    ASSERT_EQ(form().TreeProducs->topLevelItemCount(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(Item(form(), row)->text(0), QString::fromLatin1(texts[row]));
        // Each row's tag is one above its row, so Kormel is 1 and Unicode Fonts is 4.
        EXPECT_EQ(ui::CheckTree::tagOf(Item(form(), row)), row + 1);
        EXPECT_FALSE(ui::CheckTree::isChecked(Item(form(), row)));
    }
    EXPECT_EQ(setup::InstallDir, "C:\\Tavilo\\");
    EXPECT_EQ(setup::WindowsDir, "C:\\WINDOWS\\");
}

// Which Office the registry shows decides whether page 3 opens: the lowest
// version installed counts, and only 97, XP and 2003 are accepted.
TEST_F(SetupWizardTest, OfficeProbeOverMachineProfiles) {
    const struct {
        const char* label;
        std::vector<int> versions;
        int found;
    } cases[] = {
        {"no Office", {}, 0},          {"Office 95", {7}, 7},           {"Office 97", {8}, 8},
        {"Office 2000", {9}, 9},       {"Office XP", {10}, 10},         {"Office 2003", {11}, 11},
        {"Office 2007", {12}, 12},     {"97 and XP", {8, 10}, 8},       {"2000 and XP", {9, 10}, 9},
        {"2000 and 2003", {11, 9}, 9}, {"2003 and 2007", {12, 11}, 11},
    };
    // One click leaves page 1. Every case then starts on page 2, so each Next below runs the probe
    // again.
    next();
    ASSERT_EQ(shownPage(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case replaces the machine profile, so the registry holds only that case's Office
        // versions when the probe runs.
        ASSERT_TRUE(win::ApplyMachineProfile(ProfileWithOffice(c.versions)));
        EXPECT_EQ(setup::DetectOfficeVersion(), c.found);
        // Acceptance follows the version found, not the versions installed. For {11, 9} the probe
        // finds 9, which is refused even though 2003 is also installed.
        const bool accepted = c.found == 8 || c.found == 10 || c.found == 11;
        const std::size_t before = dialogs().shown().size();
        // A refused version brings up the warning box, so its OK answer is queued before the
        // click.
        if (!accepted) dialogs().answer(win::IDOK);
        next();
        if (accepted) {
            EXPECT_EQ(shownPage(), 3);
            EXPECT_EQ(form().btNext->text(), QStringLiteral("Cài đặt"));
            EXPECT_FALSE(form().btBack->isHidden());
            EXPECT_EQ(dialogs().shown().size(), before);
            // Back from page 3 lands on page 2, which the shared checks after both branches
            // expect.
            form().btBack->click();  // back to page 2 for the next machine
        } else {
            EXPECT_EQ(shownPage(), 2);
            ASSERT_EQ(dialogs().shown().size(), before + 1);
            const win::DialogRequest& warning = dialogs().shown().back().request;
            EXPECT_EQ(warning.caption, u"Thông báo");
            EXPECT_EQ(warning.text, kProbeWarning);
        }
        EXPECT_EQ(shownPage(), 2);
        EXPECT_EQ(form().btNext->text(), QStringLiteral("Tiếp theo"));
    }
}

TEST_F(SetupWizardTest, AProbeValueThatIsNoStringEndsTheClickWithTheErrorBox) {
    ASSERT_TRUE(win::ApplyMachineProfile(ProfileWithOffice({})));
    {
        win::TRegistry reg;
        reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Microsoft\\Office\\10.0\\Common\\InstallRoot", true));
        // Path is stored as an integer, so reading it as a string under the 10.0 InstallRoot key
        // fails.
        reg.WriteInteger("Path", 1);
    }
    next();
    // The error box needs an answer, so OK is queued before the click that runs the probe.
    dialogs().answer(win::IDOK);
    next();
    EXPECT_EQ(shownPage(), 2);
    // Only one box appears: the error ends the click, so the Office warning never follows and the
    // wizard stays on page 2.
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown()[0].request.text, u"Invalid data type for 'Path'");
    EXPECT_EQ(dialogs().shown()[0].request.flags & win::MB_ICONERROR, win::MB_ICONERROR);
}

TEST_F(SetupWizardTest, FocusShowsTheCommentAndTheOfficeBoxesOnlyForKormel) {
    goToComponents();
    form().TreeProducs->setCurrentItem(Item(form(), 1));
    EXPECT_EQ(form().lblComments->plainText(),
              QStringLiteral("Bản Chuyển đổi dành cho máy lẻ. Yêu cấu máy tính phải cài Office "
                             "97 hoặc Office XP."));
    // Plemsa shows its comment but leaves the Office boxes hidden. Only focus on row 0 shows them.
    EXPECT_TRUE(form().grDetail->isHidden());
    form().TreeProducs->setCurrentItem(Item(form(), 0));
    EXPECT_EQ(form().lblComments->plainText(),
              QStringLiteral("Bản Chuyển đổi tích hợp trong bộ Office (Word, Excel, PowerPoint)."));
    EXPECT_FALSE(form().grDetail->isHidden());
    // The greyed caption over the boxes is shown whole, not cut at its label's edge.
    EXPECT_EQ(form().lblDetail->plainText(), QStringLiteral("Lựa chọn các thành phần cài đặt"));
    // A size hint no wider than the label means the whole caption fits without being cut.
    EXPECT_LE(form().lblDetail->sizeHint().width(), form().lblDetail->width());
    form().TreeProducs->setCurrentItem(Item(form(), 3));
    EXPECT_EQ(form().lblComments->plainText(),
              QStringLiteral("Bộ Fonts Unicode dùng cho máy tính chưa có Font Unicode (Arial, "
                             "Tahoma, Times New Roman ...)."));
    EXPECT_TRUE(form().grDetail->isHidden());
}

TEST_F(SetupWizardTest, KormelsTickGoesToTheThreeOfficeBoxes) {
    goToComponents();
    QCheckBox* boxes[] = {form().chkWord, form().chkExcel, form().chkPPoint};
    // Ticking Kormel ticks Word, Excel and PowerPoint together.
    form().TreeProducs->setChecked(Item(form(), 0), true);
    for (QCheckBox* box : boxes) EXPECT_TRUE(box->isChecked());
    form().chkExcel->setChecked(false);  // the user changes one
    // Unticking Kormel clears all three boxes, including Excel, which the user had already cleared
    // by hand. The boxes follow Kormel's tick rather than keeping the user's changes.
    form().TreeProducs->setChecked(Item(form(), 0), false);
    for (QCheckBox* box : boxes) EXPECT_FALSE(box->isChecked());
    form().chkPPoint->setChecked(true);
    form().TreeProducs->setChecked(Item(form(), 1), true);  // another item touches nothing
    EXPECT_FALSE(form().chkWord->isChecked());
    EXPECT_TRUE(form().chkPPoint->isChecked());
}

TEST_F(SetupWizardTest, BackKeepsTheTicksAndHidesTheOfficeBoxesUntilKormelIsFocusedAgain) {
    goToComponents();
    form().TreeProducs->setCurrentItem(Item(form(), 0));
    form().TreeProducs->setChecked(Item(form(), 0), true);
    form().TreeProducs->setChecked(Item(form(), 2), true);
    ASSERT_FALSE(form().grDetail->isHidden());
    form().btBack->click();
    EXPECT_EQ(shownPage(), 2);
    EXPECT_TRUE(form().btBack->isHidden());
    next();  // the probe runs again
    EXPECT_EQ(shownPage(), 3);
    // Coming back to page 3 hides the Office boxes even though Kormel is still ticked. They return
    // only when Kormel gets focus again.
    EXPECT_TRUE(form().grDetail->isHidden());
    EXPECT_TRUE(ui::CheckTree::isChecked(Item(form(), 0)));
    EXPECT_TRUE(ui::CheckTree::isChecked(Item(form(), 2)));
    // The Office boxes keep the tick Kormel gave them through Back and the second probe.
    EXPECT_TRUE(form().chkWord->isChecked());
}

TEST_F(SetupWizardTest, AnUnknownButtonCaptionDoesNothing) {
    // The click handler does not know this caption, so the wizard stays on page 1 and shows no
    // dialog.
    form().btNext->setCaption(QStringLiteral("Ti&#7871;p"));
    next();
    EXPECT_EQ(shownPage(), 1);
    EXPECT_TRUE(dialogs().shown().empty());
}

}  // namespace
