// The third page: what arriving sets, its handlers, and what a run reads from it.
#include <QComboBox>

#include "WizardFixture.h"
#include "app/Main.h"
#include "conversion/State.h"
#include "ui/HtmlLabel.h"
#include "win/Files.h"

namespace tavilo::testing {
namespace {

// Gives each kind of selection its own folder: Word (doc plus rtf), text, HTML, and Mixed (doc
// plus txt). Arriving on the options page from each folder then meets a different set of file
// kinds.
class OptionsPageTest : public WizardTest {
  protected:
    void SetUp() override {
        WizardTest::SetUp();
        writeFile("C:\\Word\\a.doc", "a");
        writeFile("C:\\Word\\b.rtf", "b");
        writeFile("C:\\Text\\a.txt", "a");
        writeFile("C:\\Html\\a.htm", "a");
        writeFile("C:\\Mixed\\a.doc", "a");
        writeFile("C:\\Mixed\\b.txt", "b");
    }

    // The enabled state of the option boxes 0 to 9.
    std::vector<bool> enabledBoxes() {
        // Reads the boxes in index order, and the expected vectors are matched position by
        // position. Box 9 is the only one text files enable, and boxes 6 to 8 open only for HTML.
        std::vector<bool> enabled;
        for (int option = 0; option < 10; ++option)
            enabled.push_back(form().OptionBoxes[option]->isEnabled());
        return enabled;
    }

    QString sourceText() { return form().cobCodeSrc->currentText(); }
};

// With only Office kinds selected, arriving picks Other with the list at item 8, the auto-detect
// entry, and fills the font from those kinds. The log path is the chosen folder plus ZT_Log.log,
// and the reconvert boxes stay disabled before any run.
TEST_F(OptionsPageTest, ArrivingWithWordFilesDetectsTheTableFromTheFontName) {
    arriveOnOptions(QStringLiteral("C:\\Word"));
    EXPECT_TRUE(form().rbSOther->isChecked());
    EXPECT_EQ(form().cobCodeSrc->itemIndex(), 8);
    EXPECT_EQ(sourceText(), QString::fromUtf8("....Tự động phát hiện bộ mã"));
    EXPECT_TRUE(form().cobCodeSrc->isEnabled());
    EXPECT_TRUE(form().cobFont->isEnabled());
    EXPECT_EQ(form().cobFont->currentText(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(form().lblFont->font().family(), QStringLiteral("Times New Roman"));
    // Word and Rich Text together: the Office boxes, the HTML ones off.
    EXPECT_EQ(enabledBoxes(),
              (std::vector<bool>{true, true, true, true, true, true, false, false, false, false}));
    EXPECT_EQ(form().txtLogNow->text(), QStringLiteral("C:\\Word\\ZT_Log.log"));
    EXPECT_TRUE(form().txtLogNow->isReadOnly());
    EXPECT_FALSE(form().chkError->isEnabled());
    EXPECT_FALSE(form().chkAgain->isEnabled());
}

// Text files alone force TCVN3 and Arial and lock both combos, because CanConvertKinds refuses
// detection for text kinds.
TEST_F(OptionsPageTest, ArrivingWithTextFilesFixesTcvn3AndTheFont) {
    arriveOnOptions(QStringLiteral("C:\\Text"));
    EXPECT_TRUE(form().rbTCVN3->isChecked());
    EXPECT_EQ(sourceText(), QString::fromUtf8("1. Bộ mã TCVN3 (ABC)"));
    EXPECT_FALSE(form().cobCodeSrc->isEnabled());
    EXPECT_FALSE(form().cobFont->isEnabled());
    EXPECT_EQ(form().cobFont->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(enabledBoxes(), (std::vector<bool>{false, false, false, false, false, false, false,
                                                 false, false, true}));
    EXPECT_FALSE(form().chkInogeUTF8->isVisible());
}

// A doc and a txt together enable the union of the Word and text rows. CanConvert passes with
// TCVN3 but fails once Other with detection is chosen, because every selected kind must accept the
// table.
TEST_F(OptionsPageTest, AMixedSelectionEnablesEveryKindsBoxesAndNeedsANamedTable) {
    arriveOnOptions(QStringLiteral("C:\\Mixed"));
    EXPECT_TRUE(form().rbTCVN3->isChecked());
    EXPECT_TRUE(form().cobFont->isEnabled());
    EXPECT_EQ(form().cobFont->currentText(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(enabledBoxes(),
              (std::vector<bool>{true, true, true, true, true, true, false, false, false, true}));
    // ReadConversionOptions copies the page into SourceKind, TargetKind and the other globals.
    // CanConvert is called only after it, so it judges the current choice.
    form().ReadConversionOptions();
    EXPECT_TRUE(form().CanConvert());
    click("rbSOther");  // detection cannot serve the text file
    form().ReadConversionOptions();
    EXPECT_FALSE(form().CanConvert());
}

// Each pass writes one file into an otherwise empty folder, searches it, moves on to the options
// page and checks it. It then deletes the file and goes back two pages, so the next search meets
// only the next kind.
TEST_F(OptionsPageTest, EachKindAloneEnablesItsBoxesAndPicksItsFont) {
    struct Case {
        const char* file;
        std::vector<bool> enabled;  // boxes 0 to 9
        const char* font;
        bool fontEnabled;
    };
    const std::vector<Case> cases = {
        {"C:\\K\\a.doc", {1, 1, 1, 1, 1, 1, 0, 0, 0, 0}, "Times New Roman", true},
        {"C:\\K\\a.xls", {1, 1, 1, 1, 1, 1, 0, 0, 0, 0}, "Tahoma", true},
        {"C:\\K\\a.ppt", {1, 1, 0, 0, 1, 1, 0, 0, 0, 0}, "Arial", true},
        {"C:\\K\\a.rtf", {0, 0, 1, 1, 0, 0, 0, 0, 0, 0}, "Times New Roman", true},
        {"C:\\K\\a.html", {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, "Tahoma", true},
        {"C:\\K\\a.txt", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "Arial", false},
    };
    click("ChkAll");  // stays checked while the wizard goes back and forth
    for (const Case& c : cases) {
        writeFile(c.file, "x");
        searchFolder(QStringLiteral("C:\\K"));
        click("cmdNext");
        ASSERT_EQ(page(), 2) << c.file;
        EXPECT_EQ(enabledBoxes(), c.enabled) << c.file;
        EXPECT_EQ(form().cobFont->currentText(), QString::fromLatin1(c.font)) << c.file;
        EXPECT_EQ(form().cobFont->isEnabled(), c.fontEnabled) << c.file;
        // Deleting the file before going back keeps it out of the next case's search.
        ASSERT_TRUE(win::DeleteFile(c.file));
        click("cmdBack");
        click("cmdBack");
    }
}

// Arriving again redoes the source choice: the VNI pick made before going back is replaced by
// Other at item 8.
TEST_F(OptionsPageTest, ArrivingReplacesTheEarlierSourceChoice) {
    arriveOnOptions(QStringLiteral("C:\\Word"));
    click("rbVNI");
    click("cmdBack");
    click("cmdNext");
    ASSERT_EQ(page(), 2);
    EXPECT_TRUE(form().rbSOther->isChecked());
    EXPECT_EQ(form().cobCodeSrc->itemIndex(), 8);
}

// A named radio fixes the list entry and disables the combo, and Other re-enables it at item 8.
// Setting item 3 by hand gives SourceKind 3, which CanConvert refuses for Word files.
TEST_F(OptionsPageTest, SourceRadiosFixTheTableAndOtherOpensTheList) {
    arriveOnOptions(QStringLiteral("C:\\Word"));
    click("rbVNI");
    EXPECT_EQ(sourceText(), QString::fromUtf8("2. Bộ mã VNI (VNI Font)"));
    EXPECT_FALSE(form().cobCodeSrc->isEnabled());
    click("rbVietware");
    EXPECT_EQ(form().cobCodeSrc->itemIndex(), 5);
    click("rbSOther");
    EXPECT_EQ(form().cobCodeSrc->itemIndex(), 8);
    EXPECT_TRUE(form().cobCodeSrc->isEnabled());
    form().cobCodeSrc->setItemIndex(3);
    form().ReadConversionOptions();
    EXPECT_EQ(SourceKind, 3);
    EXPECT_FALSE(form().CanConvert());  // VPS serves text files only
}

// The combined-Unicode radio gives TargetKind 7 and the TCVN6909 radio gives 6, and the list stays
// locked while a radio fixes it.
TEST_F(OptionsPageTest, TargetRadiosChooseTheUnicodeForm) {
    arriveOnOptions(QStringLiteral("C:\\Word"));
    click("rbWin1258");
    EXPECT_EQ(form().cobCodeDes->currentText(), QString::fromUtf8("8. Bộ mã Unicode tổ hợp"));
    EXPECT_FALSE(form().cobCodeDes->isEnabled());
    form().ReadConversionOptions();
    EXPECT_EQ(TargetKind, 7);
    click("rbTCVN6909");
    form().ReadConversionOptions();
    EXPECT_EQ(TargetKind, 6);
}

// The HTML folder brings the Tahoma font, and clicking chkInogeStyle changes one box from its
// arrival state before the twelve option bytes are read.
TEST_F(OptionsPageTest, ReadsTheOptionsWhateverTheBoxesState) {
    arriveOnOptions(QStringLiteral("C:\\Html"));
    EXPECT_EQ(form().cobFont->currentText(), QStringLiteral("Tahoma"));
    EXPECT_FALSE(form().chkInogeArt->isEnabled());
    click("chkInogeStyle");
    form().ReadConversionOptions();
    // Defaults, with the disabled WordArt box still counting as checked.
    EXPECT_EQ(ConvertOptions, (std::array<std::uint8_t, 12>{1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(UnicodeFontName, "Tahoma");
    EXPECT_EQ(SourceKind, 8);
    EXPECT_EQ(TargetKind, 6);
}

// Typing replaces the selected edit text key by key, and the preview label follows the edit text.
// The typed name, not a list item, becomes UnicodeFontName.
TEST_F(OptionsPageTest, ATypedFontIsTakenAndPreviewed) {
    arriveOnOptions(QStringLiteral("C:\\Word"));
    QComboBox* font = form().cobFont;
    font->setFocus();
    font->lineEdit()->selectAll();
    QTest::keyClicks(font->lineEdit(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(form().lblFont->font().family(), QStringLiteral("DejaVu Serif"));
    form().ReadConversionOptions();
    EXPECT_EQ(UnicodeFontName, "DejaVu Serif");
}

// A name typed into the source edit matches no list entry, so the run check refuses it, as with
// the typed-name case of the code-table check.
TEST_F(OptionsPageTest, ATableNameTypedIntoTheSourceComboIsRefused) {
    arriveOnOptions(QStringLiteral("C:\\Word"));
    QComboBox* source = form().cobCodeSrc;
    source->lineEdit()->selectAll();
    QTest::keyClicks(source->lineEdit(), QStringLiteral("TCVN3"));
    form().ReadConversionOptions();
    EXPECT_FALSE(form().CanConvert());
}

// Pressing Next on the first page disables chkAgain and chkError again, even though they were
// enabled beforehand as they would be after a run.
TEST_F(OptionsPageTest, NextOnTheFirstPageDisablesTheReconvertBoxesAgain) {
    arriveOnOptions(QStringLiteral("C:\\Word"));
    form().chkAgain->setEnabled(true);  // as after a run
    form().chkError->setEnabled(true);
    click("cmdBack");
    click("cmdBack");
    click("cmdNext");
    EXPECT_FALSE(form().chkAgain->isEnabled());
    EXPECT_FALSE(form().chkError->isEnabled());
}

}  // namespace
}  // namespace tavilo::testing
