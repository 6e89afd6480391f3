// The text of cells: one legacy font or several, the chunked reads, the patch of
// changed characters only, and what becomes of a cell whose run fails.
#include <gtest/gtest.h>

#include "../WesternLetterCases.h"
#include "ExcelEngineTestSupport.h"
#include "win/CodePage.h"

namespace tavilo {
namespace {

using namespace testing;
using ole::Variant;

// "Việt Nam" in TCVN3 and VNI.
const std::u16string kTcvn3Viet = Codes("Vi\xd6t Nam");
const std::u16string kVniViet = Codes("Vie\xe4t Nam");

std::string Utf8(std::u16string_view text) {
    return win::WideToUtf8(text);
}

// The lengths of the Text reads of Characters objects, in order.
std::vector<std::int32_t> TextReadLengths() {
    std::vector<std::int32_t> lengths;
    std::int32_t lastLength = -1;
    for (const ole::JournalEntry& e : ole::Journal().Entries()) {
        if (e.member == "Characters" && e.args.size() == 2) lastLength = e.args[1].ToInt32();
        if (e.className == "Characters" && e.member == "Text" && e.kind == ole::InvokeKind::Get)
            lengths.push_back(lastLength);
    }
    return lengths;
}

std::size_t TextWrites() {
    std::size_t writes = 0;
    for (const ole::JournalEntry& e : ole::Journal().Calls("Text", "Characters"))
        writes += e.kind == ole::InvokeKind::Put && e.error == ole::S_OK;
    return writes;
}

class CellTextTest : public ExcelEngineTest {
  protected:
    // Converts a one-sheet workbook with these cells in row 1; true when converted.
    bool ConvertCells(std::vector<std::vector<office::Run>> cells) {
        std::vector<office::Story> stories;
        for (std::size_t c = 0; c < cells.size(); ++c)
            stories.push_back(CellStory(1, 1, static_cast<int>(c) + 1, std::move(cells[c])));
        PutWorkbook("book.xls", Book({Sheet(u"Trang1")}, std::move(stories)));
        return ConvertExcelFile(BackupPath("book.xls"), kFileExcel, "");
    }
    const office::Story& Cell(int column) { return SavedCell("book.xls", 1, 1, column); }
};

TEST_F(CellTextTest, SingleFontCellsAreConvertedAndKeepBoldAndItalic) {
    ole::Journal().Start();
    ASSERT_TRUE(ConvertCells({{R(kTcvn3Viet, u".VnTime", true, false)},
                              {R(kVniViet, u"VNI-Times", false, true)},
                              {R(kTcvn3Viet, u"Arial", true, true)}}));
    EXPECT_EQ(RunsOf(Cell(1)), std::vector<std::string>{"Việt Nam|Times New Roman"});
    EXPECT_TRUE(Cell(1).runs[0].format.bold);
    EXPECT_EQ(RunsOf(Cell(2)), std::vector<std::string>{"Việt Nam|Times New Roman"});
    EXPECT_TRUE(Cell(2).runs[0].format.italic);
    // Not a legacy font: the text stays; the save still sets the Unicode font.
    EXPECT_EQ(RunsOf(Cell(3)), std::vector<std::string>{Utf8(kTcvn3Viet) + "|Times New Roman"});
    EXPECT_TRUE(Cell(3).runs[0].format.bold && Cell(3).runs[0].format.italic);
    // Only the changed characters were written: one in TCVN3, the pair in VNI.
    EXPECT_EQ(TextWrites(), 2u);
    EXPECT_TRUE(ole::Journal().Calls("FormulaR1C1").empty());
}

TEST_F(CellTextTest, RunsOfSeveralFontsAreConvertedEachWithItsOwnTable) {
    const struct {
        const char* name;
        std::vector<office::Run> runs;
        std::u16string converted;
    } cases[] = {
        {"TwoLegacyFontsSideBySide",
         {R(kTcvn3Viet, u".VnTime"), R(kVniViet, u"VNI-Times")},
         u"Việt NamViệt Nam"},
        // Text in another font between legacy runs is not read, whatever it holds.
        {"OtherFontBetweenIsNotTouched",
         {R(kTcvn3Viet, u".VnTime"), R(Codes(" \xd6 "), u"Arial"), R(kVniViet, u"VNI-Times")},
         u"Việt Nam" + Codes(" \xd6 ") + u"Việt Nam"},
        {"FirstCharacterAlone",
         {R(Codes("\xd6"), u".VnTime"), R(u"x", u"Arial"), R(Codes("\xb8"), u".VnArial")},
         u"ệxá"},
        {"NoLegacyRun", {R(u"ab", u"Arial"), R(Codes("\xd6"), u"Tahoma")}, u"ab" + Codes("\xd6")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ConvertCells({c.runs}));
        EXPECT_EQ(Utf8(Cell(1).Text()), Utf8(c.converted));
        for (const office::Run& run : Cell(1).runs) EXPECT_EQ(run.format.font, u"Times New Roman");
    }
}

TEST_F(CellTextTest, CodesExcelHoldsAsWesternLettersAreConvertedAndOtherLettersStay) {
    for (const auto& c : tavilo_test::WesternLetterCases()) {
        SCOPED_TRACE(c.name);
        ole::Journal().Start();
        ASSERT_TRUE(ConvertCells({{R(c.text, c.font)}}));
        EXPECT_EQ(Utf8(Cell(1).Text()), Utf8(c.converted));
        // Only the converted letters are written: the others keep their units.
        std::size_t changed = 0;
        for (std::size_t i = 0; i < c.text.size(); ++i) changed += c.text[i] != c.converted[i];
        EXPECT_EQ(TextWrites(), changed);
    }
}

TEST_F(CellTextTest, CompositeTargetShiftsTheLaterPositionsOfTheRun) {
    TargetKind = kKindUnicodeComposite;
    SelectTargetTable(TargetKind);
    ASSERT_TRUE(ConvertCells({{R(Codes("\xd6\xb8\xd6 \xb8"), u".VnTime")}}));
    EXPECT_EQ(Cell(1).Text(), u"\u00ea\u0323a\u0301\u00ea\u0323 a\u0301");
}

TEST_F(CellTextTest, RunsAreReadInChunksOf255WithoutAnEmptyLastRead) {
    const struct {
        int length;
        std::vector<std::int32_t> reads;
    } cases[] = {{254, {254}}, {255, {255}}, {256, {255, 1}}, {510, {255, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ole::Journal().Start();
        const std::u16string text(static_cast<std::size_t>(c.length), u'\xd6');
        ASSERT_TRUE(
            ConvertCells({{R(text, u".VnTime")}, {R(u"x", u"Arial"), R(text, u".VnTime")}}));
        // The single-font cell, then the legacy run of the mixed one.
        std::vector<std::int32_t> both = c.reads;
        both.insert(both.end(), c.reads.begin(), c.reads.end());
        EXPECT_EQ(TextReadLengths(), both);
        EXPECT_EQ(Cell(1).Text(), std::u16string(text.size(), u'ệ'));
        EXPECT_EQ(Cell(2).Text(), u"x" + std::u16string(text.size(), u'ệ'));
    }
}

TEST_F(CellTextTest, AFailedPatchEndsTheWalkOverTheCellAndFailsTheFile) {
    const std::vector<office::Run> runs = {R(kTcvn3Viet, u".VnTime"), R(u"-", u"Arial"),
                                           R(Codes("\xb8\xb8"), u".VnArial")};
    for (std::uint8_t saveComplexFiles : {1, 0}) {
        SCOPED_TRACE(saveComplexFiles);
        ConvertOptions[optSaveComplexFiles] = saveComplexFiles;
        const std::string name = saveComplexFiles ? "on.xls" : "off.xls";
        // The later run's second changed character cannot be written.
        ole::Journal().Start();
        ole::Faults().Add(
            {.className = "Characters", .member = "Text", .nth = 2, .kind = ole::InvokeKind::Put});
        PutWorkbook(name, Book({Sheet(u"Trang1")}, {CellStory(1, 1, 1, runs)}));
        EXPECT_FALSE(ConvertExcelFile(BackupPath(name), kFileExcel, ""));
        EXPECT_TRUE(ole::Journal().Calls("FormulaR1C1").empty());
        ASSERT_EQ(WasSaved(name), saveComplexFiles == 1);
        if (!saveComplexFiles) continue;
        // The earlier run and the other font's text were neither converted with the
        // later run's table nor at all.
        EXPECT_EQ(Utf8(SavedCell(name, 1, 1, 1).Text()), Utf8(kTcvn3Viet + u"-á" + Codes("\xb8")));
    }
}

TEST_F(CellTextTest, ARunReadOnlyInPartIsNeitherWrittenNorPassedForConverted) {
    // The second chunk of a 300-character run fails, or comes back short.
    const struct {
        const char* name;
        ole::FaultEffect effect;
    } cases[] = {{"ReadRaises", ole::FaultEffect::Raise}, {"ReadShort", ole::FaultEffect::Return}};
    const std::u16string text(300, u'\xd6');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ole::Journal().Start();
        ole::Faults().Add({.className = "Characters",
                           .member = "Text",
                           .nth = 2,
                           .kind = ole::InvokeKind::Get,
                           .effect = c.effect,
                           .value = Variant(u"ab")});
        EXPECT_FALSE(ConvertCells({{R(text, u".VnTime")}, {R(kTcvn3Viet, u".VnTime")}}));
        // The one character written is the second cell's.
        EXPECT_EQ(TextWrites(), 1u);
        EXPECT_TRUE(ole::Journal().Calls("FormulaR1C1").empty());
        EXPECT_EQ(Cell(1).Text(), text);
        // The next cell is converted all the same.
        EXPECT_EQ(Cell(2).Text(), u"Việt Nam");
    }
}

TEST_F(CellTextTest, ASingleFontCellWhosePatchFailsGetsItsWholeTextInOnePiece) {
    std::u16string text, converted;
    for (int i = 0; i < 60; ++i) text += kTcvn3Viet.substr(0, 5), converted += u"Việt ";
    ole::Faults().Add(
        {.className = "Characters", .member = "Text", .nth = 3, .kind = ole::InvokeKind::Put});
    ole::Journal().Start();
    EXPECT_TRUE(ConvertCells({{R(text, u".VnTime", true)}}));
    EXPECT_EQ(Utf8(Cell(1).Text()), Utf8(converted));
    EXPECT_TRUE(Cell(1).runs[0].format.bold);
    EXPECT_EQ(ole::Journal().Calls("FormulaR1C1").size(), 1u);

    // When that write fails too, the cell is left half patched: not converted.
    ole::Faults().Add(
        {.className = "Characters", .member = "Text", .nth = 3, .kind = ole::InvokeKind::Put});
    ole::Faults().Add({.className = "Range", .member = "FormulaR1C1"});
    EXPECT_FALSE(ConvertCells({{R(text, u".VnTime", true)}}));
}

}  // namespace
}  // namespace tavilo
