/*
 * Tests how the Excel automation server reads and writes cell text, characters and fonts, on
 * one-sheet workbooks built in memory and opened through ExcelTest::Open. Each test first calls
 * OpenBook, then drives excel_ through IDispatch, sometimes by the dispatch identifiers below and
 * sometimes by member name. Cell reaches a cell the way the engine's cell pass does: it activates
 * the cell and reads it back through ActiveCell. AreasText turns a multi-area range into one
 * comparable string. Failed calls are checked by the HRESULT that ErrorOf returns, either Excel's
 * 1004 or E_NOTIMPL.
 */
#include <functional>

#include "ExcelTestSupport.h"
#include "win/CodePage.h"

namespace {

using namespace exceltest;

// The tests mix these identifiers with name-based Get and Call on the same members, so both routes
// to a member are exercised.
constexpr ole::DispId kSelect = 0xEB, kSpecialCells = 0x19A, kAreas = 0x238, kCount = 0x76,
                      kCharacters = 0x25B, kFont = 0x92, kFormulaR1C1 = 0x108, kItem = 0xAA,
                      kName = 0x6E, kBold = 0x60, kItalic = 0x65, kText = 0x8A;

class RangeTest : public exceltest::ExcelTest {
  protected:
    // Every test opens the same path, so each call replaces books_[path] with the new cells before
    // Workbooks.Open reads it.
    void OpenBook(std::vector<office::Story> cells) {
        Open(u"C:\\a.xls", Book({Sheet(u"Trang1")}, std::move(cells)));
    }
    // The active cell after activating row, column (as the cell pass does).
    Variant Cell(int row, int column) {
        // The cell is fetched again through ActiveCell rather than kept from Item, so the returned
        // object is the one activation produced.
        excel_.Get("Cells").Get(kItem, row, column).Call("Activate");
        return excel_.Get("ActiveCell");
    }
    // "B2:C3 D5" : the areas of a range as A1 references.
    static std::string AreasText(const Variant& range) {
        std::string text;
        // Areas are 1-based and read in the order Excel holds them, which the expected strings
        // depend on.
        const Variant areas = range.Get(kAreas);
        for (int a = 1; a <= areas.Get(kCount).ToInt32(); ++a) {
            const Variant area = areas.Item(a);
            const int row = area.Get("Row").ToInt32(), column = area.Get("Column").ToInt32();
            const int count = area.Get(kCount).ToInt32();
            // The last cell of a rectangular area is Cells.Item(count). For B2:C3 the count is 4
            // and Item(4) is C3.
            const Variant last = area.Get("Cells").Item(count);
            auto name = [](int r, int c) {
                // The letter is 'A' + c - 1, so only columns 1 to 26 give a letter. The tests here
                // go no further than column E.
                return std::string(1, static_cast<char>('A' + c - 1)) + std::to_string(r);
            };
            // Areas are joined by one space. A single-cell area has no ":" part, so E3 prints as
            // "E3".
            text += (text.empty() ? "" : " ") + name(row, column);
            if (count > 1)
                text += ":" + name(last.Get("Row").ToInt32(), last.Get("Column").ToInt32());
        }
        return text;
    }
};

TEST_F(RangeTest, SpecialCellsFindsTextConstantsInBlocks) {
    // Text in B2, C2, B3, C3 (a block), E3, and B5:C5 under a gap.
    std::vector<office::Story> cells;
    // The seven cells form the block B2:C3, a lone E3 that D3 separates from the block, and B5:C5,
    // which the empty row 4 separates from it.
    for (auto [row, column] : {std::pair{2, 2}, {2, 3}, {3, 2}, {3, 3}, {3, 5}, {5, 2}, {5, 3}})
        cells.push_back(CellStory(1, row, column, {R(u"t", u"Arial")}));
    OpenBook(cells);

    struct Case {
        const char16_t* from;  // the range SpecialCells is called on
        const char* areas;     // what it finds, "" when it raises
    };
    // From one cell, SpecialCells searches the whole used range, so A1 and Z100 both give all
    // three areas. From a larger range it searches only that range: B2:B5 gives B2:B3 and B5,
    // C3:E3 gives C3 and E3, and A6:D9 holds no text, so the call raises.
    const Case cases[] = {
        {u"A1", "B2:C3 E3 B5:C5"},  // one cell: the whole used range
        {u"Z100", "B2:C3 E3 B5:C5"}, {u"B2:B5", "B2:B3 B5"}, {u"C3:E3", "C3 E3"}, {u"A6:D9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::WideToUtf8(c.from));
        const Variant range = excel_.Get("Range", c.from);
        // An empty expected string marks the case where SpecialCells must raise 1004 instead of
        // returning a range.
        if (*c.areas == 0) {
            // The second argument 2 asks for text and 1 for numbers, as the numbers-only check
            // after the loop shows.
            EXPECT_EQ(ErrorOf([&] { range.Call(kSpecialCells, 2, 2); }), kExcelError);
            continue;
        }
        EXPECT_EQ(AreasText(range.Call(kSpecialCells, 2, 2)), c.areas);
    }
    // Numbers only: the text cells are not numbers.
    EXPECT_EQ(ErrorOf([&] { excel_.Get("Range", u"A1").Call(kSpecialCells, 2, 1); }), kExcelError);

    // The engine's walk: select A1, select what SpecialCells found, visit Areas(a).Cells(k).
    excel_.Get("Range", u"A1").Call(kSelect);
    // Selecting the result turns Selection into the three-area range that the walk below visits.
    excel_.Get("Selection").Call(kSpecialCells, 2, 2).Call(kSelect);
    const Variant selection = excel_.Get("Selection");
    // After a SpecialCells selection, the selection must still answer for the Range interface.
    EXPECT_NO_THROW(selection.As(IID_Range));
    // ASSERT, because the loop below assumes exactly three areas.
    ASSERT_EQ(selection.Get(kAreas).Get(kCount), Variant(3));
    std::vector<std::pair<int, int>> visited;
    for (int a = 1; a <= 3; ++a) {
        const Variant cellsOfArea = selection.Get("Areas", a).Get("Cells");
        for (int k = 1; k <= cellsOfArea.Get("Count").ToInt32(); ++k) {
            // Areas(a).Cells(k) is fetched again on each visit, as the engine does. Cells within
            // an area come row by row, so the block gives B2, C2, B3, C3.
            selection.Get("Areas", a).Get("Cells", k).Call("Activate");
            const Variant active = excel_.Get("ActiveCell");
            visited.emplace_back(active.Get("Row").ToInt32(), active.Get("Column").ToInt32());
        }
    }
    EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{
                           {2, 2}, {2, 3}, {3, 2}, {3, 3}, {3, 5}, {5, 2}, {5, 3}}));
    // Activating inside the selection moved only the active cell.
    EXPECT_EQ(AreasText(excel_.Get("Selection")), "B2:C3 E3 B5:C5");
}

TEST_F(RangeTest, CharactersCountFromOneAndLengthZeroReachesTheEnd) {
    // The two runs are "abc" in .VnTime and "DEF" in Arial, so character 4 is the first Arial
    // character.
    OpenBook({CellStory(1, 1, 1, {R(u"abc", u".VnTime"), R(u"DEF", u"Arial")})});
    const Variant cell = Cell(1, 1);
    struct Case {
        int start, length;
        const char16_t* text;
    };
    // Start counts from 1 and length 0 reaches the end. A length past the end is cut short: {5,9}
    // on six characters gives "EF". A start past the end, such as 7 or 9, gives empty text, not an
    // error.
    const Case reads[] = {{1, 0, u"abcDEF"}, {2, 3, u"bcD"}, {4, 0, u"DEF"}, {5, 9, u"EF"},
                          {6, 1, u"F"},      {7, 1, u""},    {9, 0, u""}};
    for (const Case& c : reads) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.length));
        const Variant characters = cell.Get(kCharacters, c.start, c.length);
        EXPECT_EQ(characters.Get(kText), Variant(c.text));
        // Count always equals the length of the text read, including 0 for an empty read.
        EXPECT_EQ(characters.Get(kCount), Variant(static_cast<int>(std::u16string(c.text).size())));
    }
    EXPECT_EQ(cell.Get("Characters").Get("Text"), Variant(u"abcDEF"));  // both left off
    // Start 0 lies before the first character and raises 1004.
    EXPECT_EQ(ErrorOf([&] { cell.Get(kCharacters, 0, 1); }), kExcelError);

    // Writing takes the first replaced character's format, and may change the length.
    cell.Get(kCharacters, 3, 2).Put(kText, u"ĂÂĐ");
    EXPECT_EQ(cell.Get("Value"), Variant(u"abĂÂĐEF"));
    EXPECT_EQ(cell.Get(kCharacters, 3, 3).Get(kFont).Get(kName), Variant(u".VnTime"));
    EXPECT_EQ(cell.Get(kCharacters, 6, 1).Get(kFont).Get(kName), Variant(u"Arial"));
    // A font set on characters 1 to 2 splits the .VnTime run, so character 3 keeps its old font.
    cell.Get(kCharacters, 1, 2).Get(kFont).Put(kName, u"Times New Roman");
    EXPECT_EQ(cell.Get(kCharacters, 1, 2).Get(kFont).Get(kName), Variant(u"Times New Roman"));
    EXPECT_EQ(cell.Get(kCharacters, 3, 1).Get(kFont).Get(kName), Variant(u".VnTime"));
}

TEST_F(RangeTest, FontReadsNullWhereCharactersDifferAndNullCannotBeWritten) {
    // Row 1 has one font with bold and italic differing between its runs. Row 2 has two fonts,
    // both bold. Row 3 has one run.
    OpenBook({CellStory(1, 1, 1, {R(u"ab", u".VnTime", true), R(u"cd", u".VnTime", false, true)}),
              CellStory(1, 2, 1, {R(u"ab", u".VnTime", true), R(u"cd", u"Arial", true)}),
              CellStory(1, 3, 1, {R(u"one", u"Arial", false, true)})});
    struct Case {
        int row;
        Variant name, bold, italic;
    };
    // Each property reads Null only where the characters differ in that property. A property all
    // characters share still reads its common value.
    const Case cases[] = {
        {1, Variant(u".VnTime"), Variant::Null(), Variant::Null()},  // one font, mixed styles
        {2, Variant::Null(), Variant(true), Variant(false)},
        {3, Variant(u"Arial"), Variant(false), Variant(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const Variant font = Cell(c.row, 1).Get(kFont);
        EXPECT_EQ(font.Get(kName), c.name);
        EXPECT_EQ(font.Get(kBold), c.bold);
        EXPECT_EQ(font.Get(kItalic), c.italic);
    }
    const Variant font = Cell(1, 1).Get(kFont);
    // Null can be read but not written, for each of the three properties.
    for (ole::DispId property : {kName, kBold, kItalic})
        EXPECT_EQ(ErrorOf([&] { font.Put(property, Variant::Null()); }), kExcelError);
    // Writing false to Bold on every character ends the mix for Bold only, so Italic still reads
    // Null.
    font.Put(kBold, false);
    EXPECT_EQ(font.Get(kBold), Variant(false));
    EXPECT_EQ(font.Get(kItalic), Variant::Null());  // untouched

    // The whole sheet: Cells.Select, then the selection's font.
    excel_.Get("Cells").Call(kSelect);
    // A font name put on the whole-sheet selection reaches every cell. Other properties, such as
    // row 2's bold, are left as they were.
    excel_.Get("Selection").Get(kFont).Put(kName, u"Times New Roman");
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(Cell(row, 1).Get(kFont).Get(kName), Variant(u"Times New Roman")) << row;
    EXPECT_EQ(Cell(2, 1).Get(kFont).Get(kBold), Variant(true));
}

TEST_F(RangeTest, ItemAndFormulaR1C1) {
    // The only text in the book is in row 2, column 3 (C2).
    OpenBook({CellStory(1, 2, 3, {R(u"old", u".VnTime")})});
    const Variant cells = excel_.Get("Cells");
    EXPECT_EQ(cells.Get(kItem, 2, 3).Get("Value"), Variant(u"old"));
    EXPECT_EQ(cells.Item(2, 3).Get("Value"), Variant(u"old"));  // the default member
    // Item on a range counts from its top-left cell, so B2:D4 Item(1,2) is row 2, column 3, the
    // same cell C2.
    EXPECT_EQ(excel_.Get("Range", u"B2:D4").Get(kItem, 1, 2).Get("Text"), Variant(u"old"));
    // Cells.Item with one index counts row by row, so the second cell of B2:D4 is C2, in column 3.
    EXPECT_EQ(excel_.Get("Range", u"B2:D4").Get("Cells").Item(2).Get("Column"), Variant(3));
    EXPECT_EQ(cells.Get(kItem, 1, 1).Get("Text"), Variant(u""));
    // An empty cell still gives a Characters object, with Count 0.
    EXPECT_EQ(cells.Get(kItem, 1, 1).Get(kCharacters, 1, 0).Get(kCount), Variant(0));
    // Row 0 does not exist, so the reference is refused as soon as Range is read.
    EXPECT_EQ(ErrorOf([&] { excel_.Get("Range", u"A0"); }), kExcelError);

    const Variant cell = cells.Get(kItem, 2, 3);
    // FormulaR1C1 replaces the text but keeps the cell's existing font.
    cell.Put(kFormulaR1C1, u"Mới");
    EXPECT_EQ(cell.Get(kFormulaR1C1), Variant(u"Mới"));
    EXPECT_EQ(cell.Get(kFont).Get(kName), Variant(u".VnTime"));
    // The leading apostrophe is not stored, so Value reads "=1".
    cell.Put(kFormulaR1C1, u"'=1");  // an apostrophe makes it text
    EXPECT_EQ(cell.Get("Value"), Variant(u"=1"));
    // Real formulas are not supported and give E_NOTIMPL. So does writing to cell (9,9), which
    // holds no text.
    EXPECT_EQ(ErrorOf([&] { cell.Put(kFormulaR1C1, u"=A1"); }), ole::E_NOTIMPL);
    EXPECT_EQ(ErrorOf([&] { cells.Get(kItem, 9, 9).Put(kFormulaR1C1, u"x"); }), ole::E_NOTIMPL);
}

TEST_F(RangeTest, AWholeTextWrittenIntoACellOfSeveralLinesKeepsEachLineInItsParagraph) {
    // As the walk gives it: a line break has no format of its own.
    office::Run lineBreak{u"\n", {}, office::RunKind::ParagraphEnd, {}};
    // The runs are a 6-character text run, "1", the break and a 7-character run, 15 characters in
    // all. The break is character 8.
    office::Story cell = CellStory(
        1, 1, 1,
        {R(u"Doøng ", u".VnTime"), R(u"1", u"Arial"), lineBreak, R(u"Doøng 2", u".VnTime")});
    cell.runs[0].origin = "a";
    cell.runs[3].origin = "b";
    OpenBook({cell});
    const Variant a1 = Cell(1, 1);
    EXPECT_EQ(a1.Get(kCharacters, 1, 0).Get(kCount), Variant(15));
    // From character 7 on, the text spans Arial "1" and .VnTime text, so the name reads Null.
    EXPECT_EQ(a1.Get(kCharacters, 7, 0).Get(kFont).Get(kName), Variant::Null());
    // From character 8, the break has no font of its own and does not count, so only .VnTime
    // remains.
    EXPECT_EQ(a1.Get(kCharacters, 8, 0).Get(kFont).Get(kName), Variant(u".VnTime"));
    // Read alone, the break gives the Arial font of the run before it.
    EXPECT_EQ(a1.Get(kCharacters, 8, 1).Get(kFont).Get(kName),
              Variant(u"Arial"));  // the line break
    a1.Put(kFormulaR1C1, u"Dòng 1\nDòng 2");
    EXPECT_EQ(a1.Get("Value"), Variant(u"Dòng 1\nDòng 2"));
    EXPECT_EQ(a1.Get(kCharacters, 8, 1).Get(kFont).Get(kName), Variant(u".VnTime"));
    // A text with no break or with two breaks would change the number of lines. It is refused with
    // E_NOTIMPL and leaves the value unchanged.
    for (const char16_t* refused : {u"Dòng 1 Dòng 2", u"1\n2\n3"})
        EXPECT_EQ(ErrorOf([&] { a1.Put(kFormulaR1C1, refused); }), ole::E_NOTIMPL);
    EXPECT_EQ(a1.Get("Value"), Variant(u"Dòng 1\nDòng 2"));
}

}  // namespace
