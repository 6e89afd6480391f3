// The walk of a loaded document inside the office: every story becomes runs of the
// document model, and (for the apply) every run keeps where it came from: its paragraph
// and its place among the paragraph's text portions. One walk serves both: the apply
// walks the document again, finds each changed run by its origin and checks its text
// before touching any.
#pragma once

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "office/DocumentModel.h"

namespace walker {

namespace css = com::sun::star;
using css::uno::Reference;

// A run as found in the document. The portion itself is not kept: a text portion holds
// a cursor in the document, and every edit updates all cursors of the document, so
// thousands of them kept make each change slow. A paragraph is cheap to keep.
struct Portion {
    Reference<css::text::XText> text;                         // the text that holds it
    Reference<css::container::XEnumerationAccess> paragraph;  // its paragraph
    int paragraphNumber = 0;  // in walk order, one number per paragraph
    int index = 0;            // among the paragraph's text portions
    int offset = 0;           // where its text starts in the text of the paragraph's text portions
    int order = 0;            // walk order, so the apply can go from the last run to the first
    std::u16string oldText;   // its text when walked
    // Set in place of text and paragraph where the walk let them go (the runs of
    // spreadsheet cells): finds the text of the run's story again.
    std::function<Reference<css::text::XText>()> findText;
    // The run is the whole of a cell holding plain text (no formatted runs, one line):
    // findText gives the cell, whose text and format are its own.
    bool plainCell = false;
};

class Walk;

// The portions of runs whose objects the walk let go, found again by walking their
// story once more. Only the story walked last is kept: every object a spreadsheet hands
// out for a cell listens to the whole document and is told of each change to any cell,
// so holding those of all cells made every change cost as much as the cells.
class StoryWalkedAgain {
  public:
    StoryWalkedAgain();
    ~StoryWalkedAgain();
    // The portion of the run of origin as its story is now (kept gives its findText);
    // null when the story has no such run. A story is walked again only when one of its
    // runs changes (the check before takes the text the walk read).
    const Portion* Find(const std::string& origin, const Portion& kept);

  private:
    std::string story_;
    std::unique_ptr<Walk> walk_;
};

// The text portions of a paragraph, the runs of the walk (fields, bookmarks and
// page-break markers are not).
std::vector<Reference<css::text::XTextRange>> TextPortionsOf(
    const Reference<css::container::XEnumerationAccess>& paragraph);

class Walk {
  public:
    explicit Walk(bool keepPortions) : keepPortions_(keepPortions) {}

    // Whether the walk is the apply's (it keeps where each run is, not its format).
    bool KeepsPortions() const { return keepPortions_; }

    office::Document document;
    std::unordered_map<std::string, Portion> portions;  // by origin; filled when kept
    // Called once after the runs of a story changed (page styles hold copies of
    // spreadsheet headers and footers: they must be set back).
    std::map<std::string, std::function<void()>> afterChange;
    // The text of stories that had no runs, for text given to them.
    std::map<std::string, Reference<css::text::XText>> storyTexts;
    // When set, a field portion for which it gives a code becomes a Field run with that
    // code as its text (other walks leave fields out).
    std::function<std::u16string(const Reference<css::beans::XPropertySet>& field)> fieldCode;

    // When set, it may make a run of a field portion that is text to the user (the text
    // a hyperlink shows in a spreadsheet cell): given the story, the portion, the origin
    // for the run, the paragraph's number and how many such fields came before in the
    // paragraph; true when it added a run.
    using FieldRun =
        std::function<bool(office::Story& story, const Reference<css::beans::XPropertySet>& portion,
                           const std::string& origin, int paragraph, int field)>;
    FieldRun fieldRun;
    // When set, the hyperlinks in the texts of shapes are runs (see HyperlinkRuns), their
    // new fields made by it.
    Reference<css::lang::XMultiServiceFactory> linkFactory;

    // Runs that are values of the document rather than its text (the entries of a
    // drop-down form field): how to read one, and how to write the pieces that stand in
    // its place, by origin.
    struct ValueRun {
        std::function<std::u16string()> read;
        std::function<void(const std::vector<office::Run>& pieces)> write;
    };
    std::map<std::string, ValueRun> values;

    // Adds the story and the runs of text to it. paragraphEnd is the text of a
    // paragraph end in this family ("\r" in text documents, "\n" in cells and shapes).
    office::Story& AddStory(office::Story story, const Reference<css::text::XText>& text,
                            std::u16string_view paragraphEnd);

    // Adds a story that is a single run of text, read without walking its text (the
    // apply's walk of a cell holding plain text): findCell gives the cell again.
    void AddPlainCellStory(office::Story story, std::u16string text,
                           std::function<Reference<css::text::XText>()> findCell);

    // Adds the shapes of a draw page or group, groups with their members.
    void AddShapes(const Reference<css::drawing::XShapes>& shapes, int container,
                   const std::string& idPrefix, const std::string& parent);

  private:
    void AddParagraphs(office::Story& story, const Reference<css::text::XText>& text,
                       const std::string& prefix, std::u16string_view paragraphEnd, bool inCell);
    void AddTable(office::Story& story, const Reference<css::uno::XInterface>& table,
                  const std::string& prefix);
    void AddPortion(office::Story& story, const Reference<css::text::XText>& text,
                    const Reference<css::text::XTextRange>& range, std::string origin);

    bool keepPortions_;
    int order_ = 0;
    // The paragraph whose portions are being added, its number and the next portion's
    // index in it.
    Reference<css::container::XEnumerationAccess> paragraph_;
    int paragraphNumber_ = 0;
    int portionIndex_ = 0;
    int portionOffset_ = 0;  // the length of the text portions added to the paragraph
};

// Walk::fieldRun for the hyperlinks of the text findText gives (a spreadsheet cell
// keeps its hyperlink beside its text, which the office makes a field of the cell; a
// slide's link is a field of its shape's text): the text a link shows is text to the
// user, a run read and written through the field, so that the link stays. factory
// makes the field that takes the place of a changed one.
Walk::FieldRun HyperlinkRuns(const std::function<Reference<css::text::XText>()>& findText,
                             const Reference<css::lang::XMultiServiceFactory>& factory, Walk& walk);

// The text of a cell holding plain text as a walk of its text object reads it, or
// nothing where that cannot be told without one (an empty text, a line break, a tab or
// another control character, or a leading apostrophe, which the cell's formula adds to
// a text that reads as a number or begins with one).
std::optional<std::u16string> PlainCellText(const Reference<css::table::XCell>& cell);

// The character format of a portion (or of any character property set).
office::CharFormat ReadFormat(const Reference<css::beans::XPropertySet>& props);
// Sets the parts of format that differ from before (all of them when before is null).
void WriteFormat(const Reference<css::beans::XPropertySet>& props, const office::CharFormat& format,
                 const office::CharFormat* before);

// The walks of each family; they fill walk.document.
void WalkTextDocument(const Reference<css::lang::XComponent>& document, Walk& walk);
void WalkSpreadsheet(const Reference<css::lang::XComponent>& document, Walk& walk);
void WalkPresentation(const Reference<css::lang::XComponent>& document, Walk& walk);

// Spreadsheet changes beside the runs': every cell of a sheet in one font (before the
// runs change), and groups dissolved (after them, as the runs are found by the ids of
// the walk before).
void ApplySheetFonts(const Reference<css::lang::XComponent>& document,
                     const std::vector<office::SheetFontChange>& fonts);
void ApplyUngroups(const Reference<css::lang::XComponent>& document,
                   const std::vector<std::string>& groups);

// OUString <-> UTF-16, exact.
std::u16string ToU16(const rtl::OUString& s);
// The text of a document as Word reads it: the office holds a byte that the 8-bit
// character set of a file leaves undefined (0x81, 0x8D, 0x8F, 0x90 and 0x9D of the
// Western code page) as the private character U+F100 + byte, where Word holds the
// byte's own unit (U+0081 ...). Every text the walks read and check goes through it.
std::u16string DocumentText(const rtl::OUString& s);
rtl::OUString ToOU(std::u16string_view s);
rtl::OUString Ascii(const char* s);
bool Supports(const Reference<css::uno::XInterface>& object, const char* service);

}  // namespace walker
