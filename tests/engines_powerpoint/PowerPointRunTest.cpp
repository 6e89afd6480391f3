// Whole runs over real .ppt files: the run's own engines, the stand-in PowerPoint over
// the document service, and LibreOffice reading the results back.
#include <gtest/gtest.h>

#include "../WesternLetterCases.h"
#include "PresentationFiles.h"
#include "RunTestSupport.h"
#include "ServiceTestSupport.h"
#include "app/Run.h"
#include "conversion/ConversionOptions.h"
#include "conversion/State.h"
#include "office/powerpoint/PowerPointServer.h"
#include "ole/automation/Automation.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"
#include "win/testing/TempDrive.h"

namespace tavilo {
namespace {

using ppttest::ReadBack;

// Slide 1: a text box in TCVN3, Arial and VNI; a group of a TCVN3 text shape and a
// TCVN3 WordArt; a table whose text stays as it is. Slide 2: a VNI text box.
const std::string kPages =
    R"(<draw:page draw:name="Trang1" draw:master-page-name="Default">)"
    R"(<draw:frame svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>)"
    R"(<text:span text:style-name="T1">Ti)"
    "\xc3\x95"
    "ng Vi\xc3\x96"
    R"(t </text:span><text:span text:style-name="T3">and </text:span><text:span text:style-name="T2">Vie)"
    "\xc3\xa4"
    R"(t Nam</text:span></text:p></draw:text-box></draw:frame>)"
    R"(<draw:g><draw:custom-shape svg:x="1cm" svg:y="5cm" svg:width="5cm" svg:height="2cm"><text:p><text:span text:style-name="T1">nh)"
    "\xc3\xa3"
    R"(m</text:span></text:p><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape>)"
    R"(<draw:custom-shape draw:style-name="G1" svg:x="7cm" svg:y="5cm" svg:width="8cm" svg:height="3cm"><text:p><text:span text:style-name="T1">ch)"
    "\xc3\xb7"
    R"(</text:span></text:p><draw:enhanced-geometry draw:type="fontwork-plain-text" draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape"/></draw:custom-shape></draw:g>)"
    R"(<draw:frame svg:x="1cm" svg:y="10cm" svg:width="8cm" svg:height="2cm"><table:table><table:table-column table:number-columns-repeated="2"/>)"
    R"(<table:table-row><table:table-cell><text:p><text:span text:style-name="T1">Vi)"
    "\xc3\x96"
    R"(t</text:span></text:p></table:table-cell><table:table-cell><text:p>o2</text:p></table:table-cell></table:table-row></table:table></draw:frame>)"
    R"(</draw:page><draw:page draw:name="Trang2" draw:master-page-name="Default">)"
    R"(<draw:frame svg:x="1cm" svg:y="1cm" svg:width="10cm" svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="T2">Tie)"
    "\xc3\xa1"
    R"(ng Vie)"
    "\xc3\xa4"
    R"(t</text:span></text:p></draw:text-box></draw:frame>)"
    R"(</draw:page>)";

// In a folder with a Vietnamese name, as users keep them (UTF-8 in drive paths).
const char kDeck[] = "c:\\docs\\Bài giảng\\a.ppt";

// A story's text runs as (text, font), neighbours in one font joined.
using Runs = std::vector<std::pair<std::u16string, std::u16string>>;
Runs RunsOf(const office::Story* story) {
    Runs runs;
    if (!story) return {{u"no such story", u""}};
    for (const office::Run& run : story->runs) {
        if (run.kind != office::RunKind::Text) continue;
        if (!runs.empty() && runs.back().second == run.format.font)
            runs.back().first += run.text;
        else
            runs.push_back({run.text, run.format.font});
    }
    return runs;
}

class PowerPointRunTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        SourceRoot = "c:\\docs\\";
        DestinationRoot = "result\\";
        ChosenFolder.clear();
        TempFolder = win::TempFolder();  // as the wizard sets it at its start
        host_.sourceKind = kKindNone;    // each run's table from its font
        host_.options[optIgnoreWordArt] = 0;
        ppttest::MakePresentationFile(host(kDeck).string(), ppttest::FlatDeck(kPages));
        original_ = readFile(kDeck);
        testing::SelectFiles(host_, {kDeck});
        RegisterOfficeServers();  // as Tavilo does at its start
    }
    void TearDown() override {
        ole::Faults().Clear();
        ole::UnregisterServer(office::powerpoint::kPowerPointProgId);
        TempDriveTest::TearDown();
    }

    std::vector<std::string> LogLines() {
        return testing::SplitCrLfLines(readFile("C:\\docs\\ZT_Log.log"));
    }

    testing::OfficeProcessTurn turn_;
    testing::FakeRunHost host_;
    std::string original_;
};

TEST_F(PowerPointRunTest, ConvertsEveryShapeButTables) {
    RunConversion(host_);

    EXPECT_EQ(LogLines().back(), "Converted");
    EXPECT_EQ(host_.fileResults, (std::vector<testing::SentMessage>{{0, 0}}));
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\Bài giảng\\a.ppt"), original_);
    const office::Document out = ReadBack(host(kDeck).string());
    using ppttest::StoryWithText;
    EXPECT_EQ(RunsOf(StoryWithText(out, u"Tiếng Việt and Việt Nam")),
              (Runs{{u"Tiếng Việt ", u"Times New Roman"},
                    {u"and ", u"Arial"},
                    {u"Việt Nam", u"Times New Roman"}}));
    EXPECT_EQ(RunsOf(StoryWithText(out, u"nhóm")), (Runs{{u"nhóm", u"Times New Roman"}}));
    EXPECT_EQ(RunsOf(StoryWithText(out, u"chữ")), (Runs{{u"chữ", u"Times New Roman"}}));
    EXPECT_EQ(RunsOf(StoryWithText(out, u"Tiếng Việt")),
              (Runs{{u"Tiếng Việt", u"Times New Roman"}}));
    // Table text is out of the engine's reach: as it was.
    const office::Story* cell = StoryWithText(out, u"ViÖt");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->kind, office::StoryKind::Cell);
    EXPECT_EQ(RunsOf(cell), (Runs{{u"ViÖt", u".VnTime"}}));
}

// Most slide text lies in the layout's title and body placeholders, not in text boxes.
TEST_F(PowerPointRunTest, TitleAndBodyPlaceholdersConvert) {
    const std::string pages =
        R"(<draw:page draw:name="Trang1" draw:master-page-name="Default">)"
        R"(<draw:frame presentation:style-name="pr1" draw:layer="layout" presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="T1">B)"
        "\xc2\xb8"
        "o c"
        "\xc2\xb8"
        "o</text:span></text:p></draw:text-box></draw:frame>"
        R"(<draw:frame presentation:style-name="pr1" draw:layer="layout" presentation:class="outline" svg:x="1cm" svg:y="5cm" svg:width="20cm" svg:height="8cm"><draw:text-box><text:list><text:list-item><text:p><text:span text:style-name="T1">Ti)"
        "\xc3\x95"
        "ng Vi"
        "\xc3\x96"
        R"(t</text:span></text:p></text:list-item><text:list-item><text:p><text:span text:style-name="T2">Vie)"
        "\xc3\xa4"
        "t Nam</text:span></text:p></text:list-item></text:list></draw:text-box></draw:frame>"
        "</draw:page>";
    // Frames of the presentation style family are the layout's placeholders.
    const std::string styles = std::string(ppttest::kDeckStyles) +
                               R"(<style:style style:name="pr1" style:family="presentation"/>)";
    ppttest::MakePresentationFile(host(kDeck).string(),
                                  servicetest::FlatPresentation(pages, styles));

    RunConversion(host_);

    EXPECT_EQ(host_.fileResults, (std::vector<testing::SentMessage>{{0, 0}}));
    const office::Document out = ReadBack(host(kDeck).string());
    const office::Story* title = ppttest::StoryWithText(out, u"Báo cáo");
    const office::Story* body = ppttest::StoryWithText(out, u"Tiếng Việt\rViệt Nam");
    ASSERT_TRUE(title && body);
    EXPECT_EQ(title->shapeType, 14);
    EXPECT_EQ(body->shapeType, 14);
    EXPECT_EQ(RunsOf(title), (Runs{{u"Báo cáo", u"Times New Roman"}}));
    // The two items, TCVN3 and VNI, in one font (RunsOf leaves the paragraph mark out).
    EXPECT_EQ(RunsOf(body), (Runs{{u"Tiếng ViệtViệt Nam", u"Times New Roman"}}));
}

// A presentation whose host name is no UTF-8 ("Bài giảng.ppt" in TCVN3, as old
// archives leave names) reaches the stand-in PowerPoint and the office under its name.
TEST_F(PowerPointRunTest, APresentationWithAnEightBitNameConverts) {
    const std::string deck = "C:\\docs\\B\xB5i gi\xB6ng.ppt";
    ASSERT_TRUE(win::CopyFile(kDeck, deck, true));
    testing::SelectFiles(host_, {deck});

    RunConversion(host_);

    EXPECT_EQ(host_.fileResults, (std::vector<testing::SentMessage>{{0, 0}}));
    EXPECT_EQ(RunsOf(ppttest::StoryWithText(ReadBack(host(deck).string()), u"nhóm")),
              (Runs{{u"nhóm", u"Times New Roman"}}));
}

TEST_F(PowerPointRunTest, AFaultAtAnyStageLeavesTheOriginal) {
    struct Case {
        const char* name;
        ole::FaultRule rule;
    };
    const Case cases[] = {
        {"open", {.className = "Presentations", .member = "Open"}},
        {"repair copy", {.className = "Presentation", .member = "SaveAs"}},
        {"slide walk", {.className = "Slides", .member = "Item", .nth = 2}},
        {"save", {.className = "Presentation", .member = "SaveAs", .nth = 2}},
    };
    host_.options[optSaveComplexFiles] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ole::Faults().Clear();
        ole::Faults().Add(c.rule);
        SourceRoot = "c:\\docs\\";
        DestinationRoot = "result\\";
        testing::SelectFiles(host_, {kDeck});

        RunConversion(host_);

        EXPECT_EQ(LogLines().back(), "Error");
        EXPECT_EQ(host_.fileResults.back(), (testing::SentMessage{0, 1}));
        EXPECT_EQ(readFile(kDeck), original_);
        EXPECT_EQ(readFile("C:\\Error\\NON_UNICODE_BACKUP\\docs\\Bài giảng\\a.ppt"), original_);
    }
}

// The codes 0x80..0x9F as PowerPoint holds them (Western letters) in a text box and a
// WordArt of a real .ppt, in each case's font.
TEST_F(PowerPointRunTest, CodesHeldAsWesternLettersAreConverted) {
    for (const auto& c : tavilo_test::WesternLetterCases()) {
        SCOPED_TRACE(c.name);
        const std::string font = win::WideToUtf8(c.font), text = win::WideToUtf8(c.text);
        const std::string styles =
            R"(<style:style style:name="T1" style:family="text"><style:text-properties fo:font-family=")" +
            font +
            R"(" fo:font-size="20pt"/></style:style><style:style style:name="G1" style:family="graphic"><style:text-properties fo:font-family=")" +
            font + R"(" fo:font-size="20pt"/></style:style>)";
        const std::string pages =
            R"(<draw:page draw:name="Trang1" draw:master-page-name="Default"><draw:frame svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="T1">)" +
            text +
            R"(</text:span></text:p></draw:text-box></draw:frame><draw:custom-shape draw:style-name="G1" svg:x="1cm" svg:y="5cm" svg:width="8cm" svg:height="3cm"><text:p><text:span text:style-name="T1">)" +
            text +
            R"(</text:span></text:p><draw:enhanced-geometry draw:type="fontwork-plain-text" draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape"/></draw:custom-shape></draw:page>)";
        ppttest::MakePresentationFile(host(kDeck).string(),
                                      servicetest::FlatPresentation(pages, styles));
        SourceRoot = "c:\\docs\\";
        DestinationRoot = "result\\";
        testing::SelectFiles(host_, {kDeck});

        RunConversion(host_);

        EXPECT_EQ(host_.fileResults.back(), (testing::SentMessage{0, 0}));
        const office::Document out = ReadBack(host(kDeck).string());
        std::vector<Runs> texts;
        for (const office::Story& story : out.stories)
            if (!story.Text().empty()) texts.push_back(RunsOf(&story));
        EXPECT_EQ(texts, (std::vector<Runs>(2, Runs{{c.converted, u"Times New Roman"}})));
    }
}

}  // namespace
}  // namespace tavilo
