// The Word engine's conversion of one range: the font walk, the choice between
// character mode and Find/Replace mode, both modes, and what a failure leaves.
#include <gtest/gtest.h>

#include "WordEngineTestSupport.h"
#include "ole/automation/Automation.h"

namespace wordenginetest {
namespace {

using ole::Variant;

class WordRangeTest : public WordEngineTest {
  protected:
    // Opens a document whose main story holds runs and converts its whole range.
    void ConvertMain(std::vector<office::Run> runs) {
        runs.push_back(Para());
        OpenInWord("a.doc", TextDocument(std::move(runs)));
        ole::Journal().Start();
        tavilo::ConvertWordRange(tavilo::WordDocument.Get("Range"), false);
        ole::Journal().Stop();
    }
    // The main story as Word holds it now.
    office::Story Main() {
        tavilo::WordDocument.Call("SaveAs", u"c:\\out.doc", 0);
        return SavedStory("out.doc", "main");
    }
    static std::size_t Calls(const char* member, const char* className) {
        return ole::Journal().Calls(member, className).size();
    }
    bool UsedFindReplace() const { return Calls("Execute", "Find") > 0; }
};

std::u16string Repeat(std::u16string_view piece, std::size_t length) {
    std::u16string text;
    while (text.size() < length) text += piece;
    return text.substr(0, length);
}

TEST_F(WordRangeTest, ShortRangesInOneTableAndCaseUseCharacterModeLongOnesFindReplace) {
    // 132 characters and the paragraph end: 133 characters; one more goes to Find/Replace.
    for (const std::size_t length : {132u, 133u}) {
        SCOPED_TRACE(length);
        const std::u16string legacy = Repeat(u"Vi\u00D6t ", length);
        ConvertMain({Text(legacy, u".VnTime")});
        EXPECT_EQ(UsedFindReplace(), length == 133u);
        EXPECT_EQ(TextOf(Main()), Repeat(u"Vi\u1EC7t ", length));
        EXPECT_EQ(FontsOf(Main()), std::set<std::u16string>{kUnicodeFont});
        EXPECT_TRUE(tavilo::FileConverted);
        tavilo::KillProcessByName(tavilo::kWordExeName);
        saved_.clear();
    }
}

struct ConversionCase {
    const char* name;
    std::vector<office::Run> runs;
    std::u16string expected;
    bool findReplace;
    tavilo::CodeKind target = tavilo::kKindUnicodePrecomposed;
    std::uint16_t sources = 0x3F;
};

void PrintTo(const ConversionCase& c, std::ostream* out) {
    *out << c.name;
}

const std::u16string kLong = Repeat(u"x", 140);

const ConversionCase kConversionCases[] = {
    // Text in an upper-case variant comes out in capitals; the same table's normal
    // variant beside it keeps its case (two cases of one table: Find/Replace).
    {"UpperCaseVariantBesideNormal",
     {Text(u"vi\u00D6t nam ", u".VnTimeH"), Text(u"vi\u00D6t", u".VnTime")},
     u"VI\u1EC6T NAM vi\u1EC7t",
     true},
    // VNI: Ớ is the pair D4 D9 and Ơ the single D4; the pair must go first.
    {"VniPairBeforeItsFirstUnitShort",
     {Text(u"\u00D4\u00D9 \u00D4", u"VNI-Times")},
     u"\u1EDA \u01A0",
     false},
    {"VniPairBeforeItsFirstUnitLong",
     {Text(u"\u00D4\u00D9 \u00D4" + kLong, u"VNI-Times")},
     u"\u1EDA \u01A0" + kLong,
     true},
    // Two VNI fonts and a TCVN3 font: each converted in its own font.
    {"SeveralFontsAndTables",
     {Text(u"\u00D4\u00D9", u"VNI-Times"), Text(u"Vi\u00D6t", u".VnTime"),
      Text(u"\u00D4", u"VNI-Helve")},
     u"\u1EDAVi\u1EC7t\u01A0",
     true},
    // Codes in a font that is no legacy font are letters of that font: untouched.
    {"TextInOtherFontsKeepsItsCodes",
     {Text(u"\u00D4\u00D9" + kLong, u"VNI-Times"), Text(u"ho\u00E1\u00F9 \u00D4\u00D9", u"Arial")},
     u"\u1EDA" + kLong + u"ho\u00E1\u00F9 \u00D4\u00D9",
     true},
    // VPS "Vi\x8Ct" (ệ is 0x8C) as Word holds it: "Vi\u0152t". Both modes find the code.
    {"WesternFormOfACodeShort",
     {Text(AsTypedOnWindows("Vi\x8Ct"), u"VPS Times")},
     u"Vi\u1EC7t",
     false},
    {"WesternFormOfACodeLong",
     {Text(AsTypedOnWindows("Vi\x8Ct") + kLong, u"VPS Times")},
     u"Vi\u1EC7t" + kLong,
     true},
    // TCVN3 "ti\xD5ng c\xE3 \xFD" (tiếng có ý) of a Rich Text font declared Vietnamese,
    // which the office reads through that code page: 0xD5 as U+01A0, 0xE3 as U+0103 and
    // 0xFD (ý, a code the table reads as its own value) as U+01B0.
    {"VietnameseFormOfACodeShort",
     {Text(u"ti\u01A0ng c\u0103 \u01B0", u".VnTime")},
     u"ti\u1EBFng c\u00F3 \u00FD",
     false},
    {"VietnameseFormOfACodeLong",
     {Text(u"ti\u01A0ng c\u0103 \u01B0" + kLong, u".VnTime")},
     u"ti\u1EBFng c\u00F3 \u00FD" + kLong,
     true},
    // In Unicode text those are letters: Ă is not the code 0xC3 (Ã) of the table.
    {"UnicodeSourceKeepsItsVietnameseLetters",
     {Text(u"\u0102n \u00C3" + kLong, u"Arial")},
     u"\u0102n A\u0303" + kLong,
     true,
     tavilo::kKindUnicodeComposite,
     1u << tavilo::kKindUnicodePrecomposed},
    // A letter and its combining mark take two places: later letters stay aligned.
    {"CompositeTargetInCharacterMode",
     {Text(u"Vi\u00D6t \u00E8i", u".VnTime")},
     u"Vi\u00EA\u0323t \u00F4\u0301i",
     false,
     tavilo::kKindUnicodeComposite},
    // A character beyond 8 bits in legacy text survives the conversion.
    {"WideCharacterSurvives", {Text(u"\u20AC Vi\u00D6t", u".VnTime")}, u"\u20AC Vi\u1EC7t", false},
    // Unicode sources convert: precomposed text to the composite target.
    {"UnicodeSource",
     {Text(u"Vi\u1EC7t", u"Arial")},
     u"Vi\u00EA\u0323t",
     false,
     tavilo::kKindUnicodeComposite,
     1u << tavilo::kKindUnicodePrecomposed},
    // A table cell's end is one character for two units; what follows stays aligned.
    {"CellEndInCharacterMode",
     {Text(u"ab", u".VnTime"), CellEnd(), Text(u"Vi\u00D6t", u".VnTime")},
     u"abVi\u1EC7t",
     false},
};

class WordRangeCases : public WordRangeTest,
                       public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(WordRangeCases, ConvertsAndRefontsTheWholeRange) {
    const ConversionCase& c = GetParam();
    tavilo::TargetKind = c.target;
    tavilo::SelectTargetTable(c.target);
    tavilo::SourceKindSet = c.sources;
    ConvertMain(c.runs);
    EXPECT_EQ(TextOf(Main()), c.expected);
    EXPECT_EQ(UsedFindReplace(), c.findReplace);
    // Every character ends in the Unicode font, also where the last replacement of a
    // Find left its range.
    EXPECT_EQ(FontsOf(Main()), std::set<std::u16string>{kUnicodeFont});
    EXPECT_TRUE(tavilo::FileConverted);
}

INSTANTIATE_TEST_SUITE_P(Cases, WordRangeCases, ::testing::ValuesIn(kConversionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WordRangeTest, FindReplaceKeepsToTheFontItSearchesAndPairsComeFirst) {
    ConvertMain({Text(u"\u00D4\u00D9" + kLong, u"VNI-Times"), Text(u"\u00D4", u"VNI-Helve")});
    // No search without a font condition.
    for (const ole::JournalEntry& e : ole::Journal().Calls("Name", "Font"))
        if (e.kind == ole::InvokeKind::Put) {
            EXPECT_NE(e.args.back().Value(), Variant(u""));
        }
    // Within each font, the pair D4 D9 is searched before the single D4.
    std::vector<std::u16string> searched;
    for (const ole::JournalEntry& e : ole::Journal().Calls("Text", "Find"))
        if (e.kind == ole::InvokeKind::Put) searched.push_back(e.args.back().Value().ToString());
    for (int font = 0; font < 2; ++font) {
        const auto from = searched.begin() + static_cast<long>(font * searched.size() / 2);
        const auto to = from + static_cast<long>(searched.size() / 2);
        const auto pair = std::find(from, to, u"\u00D4\u00D9");
        const auto single = std::find(from, to, u"\u00D4");
        ASSERT_NE(pair, to);
        ASSERT_NE(single, to);
        EXPECT_LT(pair, single);
    }
    // One undo clearing per font.
    EXPECT_EQ(Calls("UndoClear", "Document"), 2u);
}

TEST_F(WordRangeTest, AFailedWalkConvertsNothingAndLeavesNoFontsOfAnEarlierRange) {
    ConvertMain({Text(u"\u00D4", u"VNI-Times")});
    ASSERT_EQ(tavilo::FontCount, 1);
    OpenInWord("b.doc", TextDocument({Text(u"Vi\u00D6t", u".VnTime"), Para()}));
    ole::Faults().Add({.className = "Selection", .member = "SelectCurrentFont"});
    tavilo::ConvertWordRange(tavilo::WordDocument.Get("Range"), false);
    EXPECT_FALSE(tavilo::FileConverted);
    EXPECT_EQ(TextOf(Main()), u"Vi\u00D6t");
    EXPECT_EQ(FontsOf(Main()), std::set<std::u16string>{u".VnTime"});

    // Failing before the walk reaches Word: nothing of the first range is kept either.
    ConvertMain({Text(u"\u00D4", u"VNI-Times")});
    ASSERT_EQ(tavilo::FontCount, 1);
    ole::Faults().Add({.className = "Range", .member = "Select"});
    EXPECT_FALSE(tavilo::RangeHasLegacyFonts(tavilo::WordDocument.Get("Range")));
    EXPECT_EQ(tavilo::FontCount, 0);
    EXPECT_EQ(tavilo::UsedKindCount, 0);
}

TEST_F(WordRangeTest, AFailureWhileConvertingARangeFailsTheFile) {
    struct Case {
        const char* name;
        std::u16string text;
        ole::FaultRule rule;
    };
    const Case cases[] = {
        // The first count of the range's characters, before the walk: the range is left
        // unconverted, which is a failure too.
        {"counting the characters", u"Vi\u00D6t", {.className = "Characters", .member = "Count"}},
        {"character mode",
         u"Vi\u00D6t",
         {.className = "Range", .member = "Text", .kind = ole::InvokeKind::Put}},
        {"Find/Replace mode", u"Vi\u00D6t" + kLong, {.className = "Find", .member = "Execute"}},
        {"re-font",
         u"Vi\u00D6t",
         {.className = "Font", .member = "Name", .nth = 1, .kind = ole::InvokeKind::Put}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenInWord("a.doc", TextDocument({Text(c.text, u".VnTime"), Para()}));
        ole::Faults().Add(c.rule);
        tavilo::ConvertWordRange(tavilo::WordDocument.Get("Range"), true);
        ole::Faults().Clear();
        EXPECT_FALSE(tavilo::FileConverted);
        tavilo::KillProcessByName(tavilo::kWordExeName);
    }
}

// After the walk, the mode, the re-font and the inline WordArt go in that order, and a
// failure that is not the mode's own ends the range there: text left unconverted keeps
// its legacy font, and a range that was not re-fonted has its inline WordArt left alone.
TEST_F(WordRangeTest, AFailureBeforeTheRefontEndsTheRange) {
    struct Case {
        const char* name;
        ole::FaultRule rule;
        std::u16string text;  // the main text afterwards
        std::u16string font;
    };
    const Case cases[] = {
        // The second count of the range's characters is the choice of the mode.
        {"mode choice",
         {.className = "Characters", .member = "Count", .nth = 2},
         u"Vi\u00D6t",
         u".VnTime"},
        {"re-font",
         {.className = "Font", .member = "Name", .kind = ole::InvokeKind::Put},
         u"Vi\u1EC7t",
         u".VnTime"},
        // The mode's own failure still lets the range be re-fonted and its WordArt go.
        {"character mode",
         {.className = "Range", .member = "Text", .kind = ole::InvokeKind::Put},
         u"Vi\u00D6t",
         kUnicodeFont},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        office::Document document = TextDocument({Text(u"Vi\u00D6t", u".VnTime"), Para()});
        office::Story art =
            StoryOf(office::StoryKind::WordArt, "art", {Text(u"Ch\u00F7", u".VnTime"), Para()});
        art.shapeType = 15;
        art.inlineShape = true;
        art.anchor = "main";
        document.stories.push_back(art);
        OpenInWord("a.doc", document);
        ole::Faults().Add(c.rule);
        tavilo::ConvertWordRange(tavilo::WordDocument.Get("Range"), true);
        ole::Faults().Clear();
        EXPECT_FALSE(tavilo::FileConverted);
        EXPECT_EQ(TextOf(Main()), c.text);
        EXPECT_EQ(FontsOf(Main()), std::set<std::u16string>{c.font});
        const bool artConverted = c.font == kUnicodeFont;
        EXPECT_EQ(TextOf(SavedStory("out.doc", "art")), artConverted ? u"Ch\u1EEF" : u"Ch\u00F7");
        tavilo::KillProcessByName(tavilo::kWordExeName);
        saved_.clear();
    }
}

TEST_F(WordRangeTest, AFontWalkThatCannotMoveStepsOnByItself) {
    OpenInWord("a.doc", TextDocument({Text(u"\u00D4", u"VNI-Times"), Text(u"ab", u"Arial"),
                                      Text(u"Vi\u00D6t", u".VnTime"), Para()}));
    ole::Faults().Add({.className = "Selection",
                       .member = "SelectCurrentFont",
                       .times = ole::kEveryCall,
                       .effect = ole::FaultEffect::Skip});
    tavilo::CollectRangeFonts(tavilo::WordDocument.Get("Range"));
    ASSERT_EQ(tavilo::FontCount, 2);
    std::set<std::string> names;
    for (const tavilo::TMyFont& font : tavilo::FontList) names.insert(font.Name);
    EXPECT_EQ(names, (std::set<std::string>{"VNI-Times", ".VnTime"}));
    EXPECT_EQ(tavilo::UsedKindCount, 2);
}

TEST_F(WordRangeTest, ARangeWithoutLegacyFontsIsLeftAsItIs) {
    for (const auto& runs : {std::vector<office::Run>{}, {Text(u"\u00D6", u"Arial")}}) {
        ConvertMain(runs);
        for (const ole::JournalEntry& e : ole::Journal().Calls("Name", "Font"))
            EXPECT_NE(e.kind, ole::InvokeKind::Put);  // no re-font either
        EXPECT_TRUE(tavilo::FileConverted);
        tavilo::KillProcessByName(tavilo::kWordExeName);
    }
}

TEST_F(WordRangeTest, QuietRangesSendNoStageMessageButTheirFontsDo) {
    OpenInWord("a.doc", TextDocument({Text(u"Vi\u00D6t" + kLong, u".VnTime"), Para()}));
    progress_.clear();
    tavilo::ConvertWordRange(tavilo::WordDocument.Get("Range"), true);
    EXPECT_EQ(progress_, std::vector<std::intptr_t>{256 + 3});
    progress_.clear();
    tavilo::ConvertWordRange(tavilo::WordDocument.Get("Range"), false);
    EXPECT_EQ(progress_, std::vector<std::intptr_t>{3});  // nothing left to convert
}

}  // namespace
}  // namespace wordenginetest
