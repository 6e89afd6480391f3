// Cells and rectangular areas of a worksheet, as Excel addresses them: rows and
// columns count from 1, an A1 reference names a cell or a block ("B2", "$A$1:C3").
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace office::excel {

// The size of an Excel 97 worksheet.
inline constexpr int kSheetRows = 65536;
inline constexpr int kSheetColumns = 256;

struct CellAddress {
    int row = 1;
    int column = 1;

    auto operator<=>(const CellAddress&) const = default;
};

struct Area {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;

    int Rows() const { return bottom - top + 1; }
    int Columns() const { return right - left + 1; }
    int Count() const { return Rows() * Columns(); }
    bool Contains(CellAddress cell) const {
        return cell.row >= top && cell.row <= bottom && cell.column >= left && cell.column <= right;
    }
    CellAddress TopLeft() const { return {top, left}; }
    // The cell index steps from the top left, across the area's width and then down, as
    // Excel's Item(index) counts; an index past the area lies below it.
    CellAddress CellAt(int index) const;

    bool operator==(const Area&) const = default;
};

inline constexpr Area kWholeSheet{1, 1, kSheetRows, kSheetColumns};

// The area of "A1", "$B$2" or "A1:C3" (letters of either case); nullopt when the text
// is no such reference or lies outside the sheet.
std::optional<Area> ParseA1(std::u16string_view reference);

// Blocks covering exactly the given cells (sorted row by row): the runs of adjacent
// cells in each row, a run merged into the block above it when that block spans the
// same columns and ends on the row before. Ordered by their top row, then left column.
std::vector<Area> AreasOf(const std::vector<CellAddress>& sortedCells);

}  // namespace office::excel
