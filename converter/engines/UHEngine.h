// The HTML engine: converts one HTML page by rewriting the file directly.
//
// The page is read into lines and every tag is put on a line of its own; a
// walk over the lines keeps a stack of open tags, replaces legacy font names
// in face and font-family values by UnicodeFontName and, when an element that
// names a legacy font closes, converts the text lines inside it. An element
// left open ends as a browser ends it: with the cell, row, caption, table, body
// or html that holds it, at the next cell's or row's start tag, or at the end
// of the page (a tag inside a comment is never ended this way). UTF-8
// pages stay UTF-8; on 8-bit pages every converted letter becomes a decimal
// numeric character reference. The page is written back with CR LF line ends; a
// UTF-16 page is copied unchanged.
//
// Positions are 0-based here. Lower-casing and trimming touch ASCII only and
// never change lengths, so positions found in a lower-cased line hold in the
// line as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "conversion/CodeTables.h"
#include "win/Messages.h"

namespace tavilo {

// ---- page state (UHEnginePage.cpp) -----------------------------------------

// A tag's direction.
enum : std::uint8_t {
    TagOpening = 0,
    TagClosing = 1,
    TagNone = 2,  // the line does not start with "<"
};

// A tag's kind.
enum : std::uint8_t {
    TagFont = 0,          // <font ...>, <basefont ...> and their closing tags
    TagStyleElement = 2,  // <style ...> and </style>
    TagStyleFamily = 4,   // another tag whose style attribute names a font family
    TagFontClass = 6,     // a tag that may take its font from a style-sheet rule
    TagScript = 8,        // <script ...> and </script>
    TagLinkHref = 10,     // <link ...> with href
    TagHref = 11,         // another tag with href
    TagOther = 12,
};

// What HtmlEncoding says about the page.
enum : std::uint8_t {
    HtmlUtf16 = 0,
    HtmlUtf8 = 1,
    HtmlAnsi = 2,  // any other bytes, taken as 8-bit text
};

struct THTMLTag {
    std::uint8_t Direction = TagOpening;
    std::uint8_t Kind = TagOther;
    // Opening tag: the line of its closing tag once matched. Closing tag: the
    // index in TagRecords of the opening tag it closed.
    std::int32_t Link = -1;
    std::int32_t Line = 0;   // index in HtmlLines
    std::string Text;        // the tag line trimmed and lower-cased
    std::string ClosingTag;  // ClosingTagOf(Text)
    std::string FontName;    // as written in the page
    bool IsLegacy = false;   // DetectTableFromFontName accepted FontName
    std::uint8_t CodeKind = kKindNone;
    bool InComment = false;  // the tag stands inside a comment
};

// The page's lines. They are held in one buffer, line i being the bytes between the
// ends of lines i - 1 and i, so that a page of many short lines costs four bytes a
// line and not a string each; a line changed since the split is kept beside it.
// Lines keep their index for the whole walk: a blank line is skipped rather than
// taken out, and SaveHtmlFile leaves blank lines out of the page it writes.
//
// The text lines of a legacy-font element are converted as they are written out
// (Defer): a converted page is never held beside the original in memory.
class PageLines {
  public:
    std::size_t size() const { return ends_.size(); }
    void clear();
    // The line as it now stands; a line waiting for its conversion is converted
    // first, so what is read is always what will be written.
    std::string_view operator[](std::size_t i);
    void Set(std::size_t i, std::string text);
    void push_back(std::string_view line);

    // Takes the page's bytes; Append then moves pieces of them (in order, each at
    // or after the end of the last one) to the front as the next lines.
    void Adopt(std::string bytes);
    std::string_view Bytes() const { return buffer_; }
    void Append(std::string_view piece);
    // Ends the split: the bytes after the last line are let go.
    void FinishSplit();
    void Reserve(std::size_t lines) { ends_.reserve(lines); }

    // Converts line i when it is written (or read again); convert gets the line.
    using Converter = std::string (*)(std::string_view line, std::uint16_t how);
    void Defer(std::size_t i, std::uint16_t how, Converter convert);
    static constexpr std::uint16_t kMostDeferred = 0xFFFE;
    // Appends the line as it is to be written, unless it holds only blanks (as
    // split, before any conversion): false then.
    bool AppendFinal(std::size_t i, std::string& out) const;
    // operator[] that throws std::out_of_range past the last line.
    std::string_view at(std::size_t i);

  private:
    std::string_view Stored(std::size_t i) const;
    void ConvertNow(std::size_t i);

    std::string buffer_;
    std::vector<std::uint32_t> ends_;
    std::size_t written_ = 0;  // bytes of buffer_ taken by lines while splitting
    std::vector<bool> changed_;
    std::unordered_map<std::uint32_t, std::string> changes_;
    std::vector<std::uint16_t> deferred_;  // per line: 0, or 1 + the conversion's number
    Converter convert_ = nullptr;
};

extern PageLines HtmlLines;
extern std::uint8_t HtmlEncoding;
// The records of the opening tags met; the slot of a tag that has left the
// stack is taken again by a later one.
extern std::vector<THTMLTag> TagRecords;
// Indexes into TagRecords; the top is last and always an open tag. An entry
// removed from below the top is marked -1.
extern std::vector<std::int32_t> OpenTagStack;
// One entry per line reached by the walk: the line holds a complete tag, or
// an element has handled it. Such lines are never converted.
extern std::vector<bool> LineDone;

// Loads the page, sets HtmlEncoding and puts every tag on a line of its own.
// False for a missing page or a load error. A UTF-16 page is not loaded into
// lines (SaveHtmlFile copies it).
bool ReadHtmlFile(const std::string& path);
// Rebuilds HtmlLines so that every tag outside script blocks starts a line.
void SplitTagLines();
std::uint8_t TagDirection(std::string_view text);
// The closing form of a tag: "</p>" for "<p>", "<p class=x>" and "</p >".
std::string ClosingTagOf(std::string_view text);
// The stack position of the topmost open tag whose ClosingTag is closingTag;
// -1 when none.
int FindOpenTag(std::string_view closingTag);
void RemoveOpenTag(int position);
void PushOpenTag(std::int32_t recordIndex);
std::int32_t PopOpenTag();  // -1 on an empty stack
void ClearOpenTags();
// Keeps the record of an opening tag in a free slot of TagRecords; its index.
std::int32_t StoreTagRecord(THTMLTag&& record);
// Writes HtmlLines, each followed by CR LF, to the target of CurrentPath (the
// page's bytes unchanged for a UTF-16 page). False on any failure, with no
// partial target left behind.
bool SaveHtmlFile();

// Trimming (bytes up to the blank, from both ends) and A-Z lower-casing.
std::string_view TrimHtml(std::string_view text);
std::string LowerHtml(std::string_view text);
// True when the bytes are valid UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF) and hold at least one multi-byte sequence.
bool LooksLikeUtf8Page(std::string_view bytes);
// Sends stage 1..4 of the current page to the progress window.
void SendHtmlProgress(int stage);

// ---- fonts, style sheets and font classes (UHEngineFonts.cpp) ---------------

struct TFontClass {
    std::string Selector;  // the rule's selector, lower-cased, blanks removed
    std::string Tags;      // "</part>" for every part of Selector without "."
    std::string FontName;  // as written in the style sheet
    std::uint8_t CodeKind = kKindNone;
};
extern std::vector<TFontClass> FontClasses;
// Empties FontClasses for a new page.
void ClearFontClasses();

// The font a tag names: its face (font tags), its style's font-family, or
// the font of the style-sheet rule it uses. Empty for closing tags.
std::string GetTagFontName(std::uint8_t kind, std::uint8_t direction, std::string_view line);
// The value of the first occurrence of name in the line, after separator.
// A quoted value ends at its quote, an unquoted one at a blank or a single
// quote (that of the attribute around it); either ends
// at a double quote, ";", ">", "}" or ",", so of a font list only the first
// name counts. Of a value holding "/" or "\" only the part after the last
// one counts.
std::string GetAttributeValue(std::string_view line, std::string_view name, char separator);
// The legacy font of the font class a tag uses (by its class, else by its
// element name); empty when none.
std::string FindClassFont(std::string_view line);
// Replaces fontName by UnicodeFontName where it stands as a whole name in a
// face or font-family value; the rest of the line is left alone.
std::string ReplaceFontName(std::string_view line, std::string_view fontName);
// Builds font classes from the lines strictly between the "<style" line and
// the "</style>" line, bottom up, and replaces their legacy fonts.
void ScanStyleBlock(int startLine, int endLine);
// The selector of the rule that holds line b of a style block; empty when it
// has none.
std::string GetRuleSelector(int line, int startLine);
std::string SelectorTags(std::string_view selector);
// True when the Tags of some font class contain closingTag.
bool AnyFontClassTagsContain(std::string_view closingTag);

// ---- conversion inside legacy-font elements (UHEngineConvert.cpp) ----------

// Converts the lines strictly between the opening tag of the record and
// closingLine that no inner element has handled, and marks them done.
void ConvertTagContents(int recordIndex, int closingLine);
// Forgets the elements handled on the last page.
void ClearHandledLines();
bool IsSkippedByOption(std::uint8_t kind);
// Turns named Latin-1 entities of the codes the source table uses back into
// those codes: single bytes, or their UTF-8 form on UTF-8 pages.
void EntitiesToCodeBytes(std::string& line, CodeKind codeKind);
std::string ConvertHtmlLine(std::string_view line, int recordIndex);
// "&NBSP;", "&GT;", "&LT;", "&AMP;", "&QUOT;" back to lower case.
void RestoreBasicEntities(std::string& line);

// ---- the walk and the engine entry (UHEngine.cpp) --------------------------

// Converts the page at path (a drive path) and writes its target; true when
// the converted page was written. Sets FileConverted to the same answer.
bool ConvertHtmlFile(const std::string& path);
void ResetHtmlState();
// Walks HtmlLines; throws on an error, which leaves the page unsaved.
void WalkHtmlLines();
// True for a complete tag that is to be processed; isTag tells a complete
// tag (void tags included).
bool IsTagLine(std::string_view line, bool& isTag);
std::string ProcessTagLine(std::string_view line, int lineIndex);
std::uint8_t ClassifyTag(std::string_view text, std::string_view closingTag,
                         std::uint8_t direction);
void TrackTag(THTMLTag& record);
// Ends the elements still open where the page ends (after its last line), as a
// browser does: a legacy font left open converts the text up to the end.
void EndOpenTagsAtPageEnd(int lineCount);

}  // namespace tavilo
