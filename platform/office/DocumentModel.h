// The Office document model: what the document service reads out of a loaded
// document, what the stand-in Word, Excel and PowerPoint servers work on, and the
// record of changes that saving applies back to the loaded document.
//
// A document is a set of stories. A story is one flow of text (the main text, one
// header or footer, a text frame, the text of a shape, a WordArt text, a spreadsheet
// cell, one part of a page-setup header ...) held as a sequence of runs: pieces of
// text in one character format. Every run read from a document carries its origin, an
// opaque mark that tells the service where the run sits in the loaded document;
// editing keeps it on every piece cut from that run (text written into a run, a run
// split to change the font of a part). Saving compares the edited stories with the
// loaded ones run by origin (Diff) and sends only the runs whose text or format
// changed; everything else in the file stays as the office loaded it.
//
// Paragraph and cell ends are runs of their own (RunKind), so a story's text is the
// concatenation of its runs' texts, the way a word processor counts positions.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace office {

enum class Family { Text, Spreadsheet, Presentation };

struct CharFormat {
    std::u16string font;  // the Western font name
    double size = 0;      // points; 0 when unknown
    bool bold = false;
    bool italic = false;

    bool operator==(const CharFormat&) const = default;
};

enum class RunKind {
    Text,          // editable text
    ParagraphEnd,  // "\r"
    CellEnd,       // "\r\a": end of a table cell's last paragraph, and of a table row
    Field,         // a field (a page number ...) where a walk shows fields: its code as text
};

struct Run {
    std::u16string text;
    CharFormat format;
    RunKind kind = RunKind::Text;
    std::string origin;  // where the run came from; empty for text added since loading

    bool operator==(const Run&) const = default;
};

inline constexpr std::u16string_view kParagraphEndText = u"\r";
inline constexpr std::u16string_view kCellEndText = u"\r\a";

enum class StoryKind {
    MainText,   // the body, tables included
    Header,     // a header of a section (text) or of a sheet's page setup (part set)
    Footer,     // likewise
    Footnote,   // one footnote's text
    TextFrame,  // a text frame or text box
    Shape,      // a drawing shape (text or not; groups have children)
    WordArt,    // a fontwork text
    Cell,       // a spreadsheet cell holding text
};

// Which pages of a section a header or footer is for (the word processor's index).
enum class HeaderFooterIndex { Primary = 1, FirstPage = 2, EvenPages = 3 };

// The part of a spreadsheet page-setup header or footer.
enum class HeaderPart { None, Left, Center, Right };

struct Story {
    StoryKind kind = StoryKind::MainText;
    std::string id;     // unique in the document, from the office's walk
    int container = 0;  // 1-based section (text), sheet (spreadsheet) or slide; 0 none
    HeaderFooterIndex headerFooter = HeaderFooterIndex::Primary;  // Header, Footer
    HeaderPart part = HeaderPart::None;                           // spreadsheet Header, Footer
    int shapeType = 0;   // Shape, WordArt: the Office shape type (1 auto shape, 6 group, ...)
    std::string parent;  // Shape, WordArt: the id of the group holding it; empty at top level
    bool inHeaderFooter = false;  // Shape, WordArt, TextFrame anchored in a header or footer
    bool hasText = true;          // Shape: false for a shape without a text frame
    int row = 0;                  // Cell: 1-based
    int column = 0;               // Cell: 1-based
    std::u16string name;          // the shape's or frame's name, when it has one
    std::vector<Run> runs;

    // The concatenated text of the runs.
    std::u16string Text() const;

    bool operator==(const Story&) const = default;
};

// A section of a text document, a sheet of a spreadsheet, a slide of a presentation.
struct Container {
    std::u16string name;
    bool hidden = false;              // a hidden sheet
    bool differentFirstPage = false;  // a section's first page has its own header and footer
    bool differentEvenPages = false;  // even pages have their own header and footer
    bool chart = false;               // a chart sheet: a sheet that is one chart, no cells
    // A font given to every cell of a sheet since loading, numbers and formulas included
    // (their runs are not stories); empty: none.
    std::u16string cellFont{};

    bool operator==(const Container&) const = default;
};

struct Document {
    Family family = Family::Text;
    std::string filter;  // the import filter the office detected, e.g. "MS Word 97"
    std::vector<Container> containers;
    std::vector<Story> stories;

    Story* Find(std::string_view id);
    const Story* Find(std::string_view id) const;
};

// What becomes of one loaded run: the pieces that now stand in its place (none when
// it was deleted). oldText is what the run held when loaded; the office checks it
// before changing anything, so a change never lands on the wrong text.
struct RunChange {
    std::string origin;
    std::u16string oldText;
    std::vector<Run> pieces;  // text and format only; kind and origin are not used

    bool operator==(const RunChange&) const = default;
};

// Text given to a story that had no run when loaded (an empty header part, a shape
// without text): the pieces are written as its whole text.
struct StoryChange {
    std::string story;
    std::vector<Run> pieces;

    bool operator==(const StoryChange&) const = default;
};

// A font for every cell of a sheet (1-based), applied before the runs' own changes.
struct SheetFontChange {
    int sheet = 0;
    std::u16string font;

    bool operator==(const SheetFontChange&) const = default;
};

struct Changes {
    std::vector<RunChange> runs;
    std::vector<StoryChange> stories;
    std::vector<SheetFontChange> sheetFonts;
    // Groups dissolved (story ids), outer groups before the groups they held; applied
    // after every change of text, so the walk's ids still find them.
    std::vector<std::string> ungrouped;

    bool empty() const {
        return runs.empty() && stories.empty() && sheetFonts.empty() && ungrouped.empty();
    }
    bool operator==(const Changes&) const = default;
};

// The changes that turn loaded into edited. Stories are matched by id; in a story,
// runs are grouped by origin, and text added without an origin joins the run before
// it (or, at the start of a story, the run after it). Structural runs (paragraph and
// cell ends) are never changed. A run whose pieces equal the loaded run is left out.
// A sheet whose cellFont differs gives a SheetFontChange; a group (a Shape story of
// type 6) that edited no longer has was dissolved.
Changes Diff(const Document& loaded, const Document& edited);

// The forms that cross the pipe (UTF-8 JSON, exact for any UTF-16 text). Reading
// throws json::JsonError when the text is malformed.
std::string DocumentToJson(const Document& document);
Document DocumentFromJson(std::string_view json);
std::string ChangesToJson(const Changes& changes);
Changes ChangesFromJson(std::string_view json);

}  // namespace office
