// The installation when Setup's own resources are faulty: this program carries a
// damaged converter archive and no remover at all.
#include <QCheckBox>

#include "SetupFixture.h"
#include "ui/CheckTree.h"
#include "win/CodePage.h"

namespace {

using namespace setup_test;

constexpr char16_t kIncomplete[] =
    u"Bộ phần mềm Tavilo chưa được cài đặt đầy đủ. Các thành phần bị lỗi:";

TEST_F(SetupWizardTest, DamagedArchiveAndMissingResourceAreNamedAndTheRestIsInstalled) {
    writeFile("C:\\Tavilo\\Tavilo\\Tavilo.exe", "the converter installed before");
    next();
    next();
    for (int row = 0; row < 4; ++row)
        form().TreeProducs->setChecked(form().TreeProducs->topLevelItem(row), row != 0);
    dialogs().answer(win::IDYES);  // replace the converter
    dialogs().answerAlways(win::IDOK);
    form().btNext->click();

    ASSERT_EQ(form().failures().size(), 3u);
    EXPECT_EQ(form().failures()[0], "UnInstall: Resource MRemove not found");
    EXPECT_EQ(form().failures()[1].rfind("Plemsa: Tavilo.zip: Tavilo/Tavilo.exe: ", 0), 0u)
        << form().failures()[1];
    EXPECT_EQ(form().failures()[2],
              "UnInstall: no shortcut to C:\\Tavilo\\UnInstall.exe: it was not installed");
    const win::DialogRequest& closing = dialogs().shown().back().request;
    EXPECT_EQ(closing.text.rfind(kIncomplete, 0), 0u) << win::WideToUtf8(closing.text);
    // The damaged entry never replaced the old converter; the archive is gone.
    EXPECT_EQ(readFile("C:\\Tavilo\\Tavilo\\Tavilo.exe"), "the converter installed before");
    EXPECT_FALSE(win::FileExists("C:\\Tavilo\\Tavilo.zip"));
    EXPECT_FALSE(win::FileExists("C:\\Tavilo\\UnInstall.exe"));
    // Everything after the failures was still done; the old converter keeps its
    // link, and the remover that never arrived gets none.
    EXPECT_TRUE(win::FileExists("C:\\Tavilo\\Perlin\\Marvo.exe"));
    EXPECT_TRUE(win::FileExists("C:\\WINDOWS\\Fonts\\DejaVuSans.ttf"));
    const std::string vanteo = "C:\\Documents and Settings\\User\\Start Menu\\Programs\\Vanteo\\";
    EXPECT_TRUE(win::FileExists(vanteo + "Plemsa.lnk"));
    EXPECT_FALSE(win::FileExists(vanteo + "UnInstall.lnk"));
    EXPECT_TRUE(form().btNext->isEnabled());
    EXPECT_EQ(form().btNext->text(), QStringLiteral("Thoát"));
}

}  // namespace
