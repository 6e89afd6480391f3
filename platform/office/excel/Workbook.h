// One workbook open in the stand-in Excel: the document model of its sheets, its file
// name, and what each sheet has selected.
//
// A sheet's cells that hold text constants are the Cell stories of the model (numbers
// and formulas are not text and have none); its shapes and page-setup texts are
// stories of their own. Edits go through the workbook, which keeps the cell index and
// the "changed" mark up to date.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "office/DocumentModel.h"
#include "office/excel/SheetGeometry.h"
#include "office/word/StoryText.h"

namespace office::excel {

using word::Span;

// The font Excel gives cells and headers that name none.
inline constexpr char16_t kDefaultFont[] = u"Arial";

// What one sheet has selected: cells (areas, one of them holding the active cell), or
// a shape, while the cells keep their selection for later.
struct SheetSelection {
    std::vector<Area> areas{Area{}};
    CellAddress active{};
    std::string shape;  // the id of the selected shape's story; empty: cells are selected
};

class Workbook {
  public:
    // The workbook as a save stored it, which from then on is the model (the stored file
    // is the workbook now). Reading it back costs a walk of the whole workbook in the
    // office, so it is read when the model is first needed after the save, if ever.
    using Stored = std::function<Document()>;
    // Stores edited at path; gives how to read the workbook as stored.
    using Saver = std::function<Stored(const Document& edited, const std::u16string& path)>;

    Workbook(Document model, std::u16string fullName, Saver save = {});

    const std::u16string& FullName() const { return fullName_; }
    std::u16string Name() const;  // without the folder
    bool Changed() const { return changed_; }
    // Stores the workbook at path; afterwards it is that file and unchanged.
    // std::runtime_error when it has no way to be saved, or what the saver throws.
    void Save(const std::u16string& path);

    const Document& Model() const {
        CatchUpWithSave();
        return model_;
    }
    int SheetCount() const { return static_cast<int>(Model().containers.size()); }
    // Sheet 1..SheetCount(); std::out_of_range otherwise.
    const Container& Sheet(int sheet) const;

    // The story of a cell holding text, or nullptr.
    const Story* Cell(int sheet, CellAddress cell) const;
    // The cells holding text, row by row.
    std::vector<CellAddress> TextCells(int sheet) const;
    // The block from the first to the last row and column that hold text; nullopt for
    // a sheet without text cells.
    std::optional<Area> UsedArea(int sheet) const;

    const Story& StoryOf(std::string_view id) const;
    bool HasStory(std::string_view id) const { return FindStory(id) != nullptr; }

    // The shapes of a sheet held by the group parent (empty: at the top level), in
    // their order on the sheet.
    std::vector<std::string> Shapes(int sheet, std::string_view parent = {}) const;
    // The story of a page-setup header or footer part (kind Header or Footer), or nullptr.
    const Story* HeaderFooter(int sheet, StoryKind kind, HeaderPart part) const;

    // Edits. On a protected sheet every edit raises Excel's error instead.
    void Replace(std::string_view story, Span span, std::u16string_view text);
    void ChangeFormat(std::string_view story, Span span,
                      const std::function<void(CharFormat&)>& change);
    // Gives a story (a cell, a WordArt) a new text, line by line: each line replaces the
    // text of one of its paragraphs (and takes the format of its first character).
    // std::invalid_argument when the lines do not match the paragraphs in number.
    void SetTextByLines(std::string_view story, std::u16string_view text);
    // Gives every cell of the sheet the font, numbers and formulas included.
    void SetCellFont(int sheet, std::u16string_view font);
    // Gives the story new runs. Its fields and paragraph ends stay where they are: the
    // new runs must hold the same ones in the same order, and the text between two of
    // them replaces the text that was there (its first loaded run takes it, so saving knows where
    // it goes). std::invalid_argument when the fields differ, or when text would go between fields
    // where the story had none.
    void SetRuns(std::string_view story, std::vector<Run> runs);
    // Dissolves a group: its members take its place among the shapes of its parent.
    void Ungroup(std::string_view group);

    // The sheet the workbook shows; its selection.
    int activeSheet = 1;
    SheetSelection& Selection(int sheet) { return selections_[sheet]; }

  private:
    void CheckEditable(int sheet) const;
    Story& EditableStory(std::string_view id);
    const Story* FindStory(std::string_view id) const;
    Story& MutableStory(std::string_view id);
    // Indexes the stories by id and the cells by address; after any change of the
    // stories' order or number.
    void IndexStories() const;
    // Takes the workbook as the last save stored it, once, when the model is first
    // needed after it. Reads do that too, so the model and its indexes are mutable.
    void CatchUpWithSave() const;

    mutable Document model_;
    std::u16string fullName_;
    Saver save_;
    mutable Stored stored_;  // set from a save until the stored workbook is read
    bool changed_ = false;
    // (sheet, row, column) -> story
    mutable std::map<std::tuple<int, int, int>, std::size_t> cells_;
    mutable std::unordered_map<std::string, std::size_t> ids_;  // story id -> story
    std::map<int, SheetSelection> selections_;
};

}  // namespace office::excel
