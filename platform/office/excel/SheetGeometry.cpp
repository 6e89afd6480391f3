/*
 * Turns A1 text into worksheet areas and turns a sorted list of cells back into rectangular
 * blocks. ParseCell reads one cell with optional dollar signs, and ParseA1 joins one or two such
 * cells into an area whose corners are put in order. AreasOf walks the cells row by row and grows
 * a block downwards while each new row has a run with exactly that block's columns.
 */
#include "office/excel/SheetGeometry.h"

#include <algorithm>
#include <map>
#include <utility>

namespace office::excel {

namespace {

// Only the ASCII letters a to z are folded, so any other character stays as it is and fails the
// letter test.
char16_t UpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// One "$A$1" reference; nullopt when malformed or outside the sheet.
std::optional<CellAddress> ParseCell(std::u16string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == u'$') ++i;
    int column = 0, letters = 0;
    // Letters are read as base 26 with A as 1: "AB" gives 1*26+2 = 28. A third letter fails at
    // once, before the column can go past 702.
    for (; i < text.size() && UpperAscii(text[i]) >= u'A' && UpperAscii(text[i]) <= u'Z'; ++i) {
        column = column * 26 + (UpperAscii(text[i]) - u'A' + 1);
        if (++letters > 2) return std::nullopt;
    }
    if (letters == 0) return std::nullopt;
    if (i < text.size() && text[i] == u'$') ++i;
    int row = 0, digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // More than five digits fail right away, so the row cannot overflow an int. Anything left
        // after the digits, such as a second colon, fails on the next line.
        row = row * 10 + (text[i] - u'0');
        if (++digits > 5) return std::nullopt;
    }
    if (digits == 0 || i != text.size()) return std::nullopt;
    // Row 0 fails here. So do rows above 65536 such as "A70000", and three letters never reach
    // this check.
    if (row < 1 || row > kSheetRows || column > kSheetColumns) return std::nullopt;
    return CellAddress{row, column};
}

}  // namespace

CellAddress Area::CellAt(int index) const {
    const int width = Columns();
    // Index 1 is the top-left cell. In a 3-wide area, index 5 gives (5-1)/3 = 1 row down and
    // (5-1)%3 = 1 column right.
    return {top + (index - 1) / width, left + (index - 1) % width};
}

std::optional<Area> ParseA1(std::u16string_view reference) {
    const std::size_t colon = reference.find(u':');
    // With no colon, substr(0, npos) is the whole text, so a single cell gives an area of one
    // cell.
    const auto first = ParseCell(reference.substr(0, colon));
    if (!first) return std::nullopt;
    CellAddress last = *first;
    if (colon != std::u16string_view::npos) {
        const auto second = ParseCell(reference.substr(colon + 1));
        if (!second) return std::nullopt;
        last = *second;
    }
    // The corners are put in order, so "C3:A1" gives the same area as "A1:C3".
    return Area{std::min(first->row, last.row), std::min(first->column, last.column),
                std::max(first->row, last.row), std::max(first->column, last.column)};
}

std::vector<Area> AreasOf(const std::vector<CellAddress>& sortedCells) {
    std::vector<Area> areas;
    // Blocks that may still grow downwards, by their columns: index into areas.
    std::map<std::pair<int, int>, std::size_t> open;
    std::size_t i = 0;
    while (i < sortedCells.size()) {
        const int row = sortedCells[i].row;
        std::map<std::pair<int, int>, std::size_t> nextOpen;
        while (i < sortedCells.size() && sortedCells[i].row == row) {
            const int left = sortedCells[i].column;
            int right = left;
            ++i;
            while (i < sortedCells.size() && sortedCells[i].row == row &&
                   sortedCells[i].column == right + 1)
                right = sortedCells[i++].column;
            const auto above = open.find({left, right});
            // A block only grows if it ended on the row just before. Rows 1 and 3 with the same
            // columns give two blocks, because the gap at row 2 breaks the check.
            if (above != open.end() && areas[above->second].bottom == row - 1) {
                areas[above->second].bottom = row;
                // Only the runs of the current row carry over in nextOpen, so a block not matched
                // in this row can never grow again.
                nextOpen[{left, right}] = above->second;
            } else {
                areas.push_back({row, left, row, right});
                nextOpen[{left, right}] = areas.size() - 1;
            }
        }
        open = std::move(nextOpen);
    }
    return areas;
}

}  // namespace office::excel
