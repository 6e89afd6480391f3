// The HTML engine's entry and its walk over the page's lines.
#include "engines/UHEngine.h"

#include <algorithm>
#include <array>

#include "conversion/VarConst.h"

namespace tavilo {

namespace {

// Tags that are never pushed nor classified, compared with the line as read.
constexpr std::array<std::string_view, 9> kVoidTags = {
    "<!--", "<br>", "<hr>", "<li>", "<dt>", "<dd>", "<meta ", "<base ", "<input ",
};

// The slot ProcessTagLine gave the record of the opening tag it is tracking.
std::int32_t StoredRecord = -1;

// The walk is inside a comment ("<!--" up to "-->"): the tags met there are
// commented out.
bool TagsInComment = false;

// A tag broken over lines is joined with at most this many following lines.
constexpr std::size_t kJoinReach = 4;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool BeginsWithLower(std::string_view line, std::string_view lowerPrefix) {
    const std::string_view text = TrimHtml(line);
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t k = 0; k < lowerPrefix.size(); ++k) {
        const char c = text[k];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowerPrefix[k])
            return false;
    }
    return true;
}

// An opening style element's tag: "<style" ends there or is followed by a blank.
bool IsStyleElementTag(std::string_view line) {
    const std::string_view text = TrimHtml(line);
    return BeginsWithLower(text, "<style") && text.size() > 6 &&
           (text[6] == '>' || static_cast<unsigned char>(text[6]) <= ' ');
}

// The first of the lines after `from` (within reach, and before the last line
// of the page) that ends with ">"; 0 when none does.
std::size_t FindTagEnd(std::size_t from) {
    const std::size_t last = HtmlLines.size() - 1;
    for (std::size_t j = from + 1; j <= from + kJoinReach && j < last; ++j)
        if (!HtmlLines[j].empty() && HtmlLines[j].back() == '>') return j;
    return 0;
}

// Whether a tag line that does not end with ">" may be joined with the lines
// after it. A comment is not a broken tag, and an opening script tag's lines
// belong to the script.
bool MayJoinBrokenTag(std::string_view line) {
    return !line.starts_with("<!--") && !BeginsWithLower(line, "<script");
}

// DetectTableFromFontName, with the answer for tags that name no font (most of
// them) kept: it depends only on the run's choice of tables.
bool DetectFontName(const std::string& fontName, CodeKind& kind) {
    if (!fontName.empty()) return DetectTableFromFontName(fontName, kind);
    static bool kept = false, keptLegacy = false;
    static CodeKind keptKind = kKindNone, keptTarget = kKindNone;
    static std::uint16_t keptSet = 0;
    if (!kept || keptTarget != TargetKind || keptSet != SourceKindSet) {
        keptLegacy = DetectTableFromFontName(fontName, keptKind);
        keptTarget = TargetKind;
        keptSet = SourceKindSet;
        kept = true;
    }
    kind = keptKind;
    return keptLegacy;
}

}  // namespace

bool ConvertHtmlFile(const std::string& path) {
    FileConverted = false;
    try {
        HtmlLines.clear();
        SendHtmlProgress(1);
        ResetHtmlState();
        FileConverted = ReadHtmlFile(path);
        if (!FileConverted) return false;
        SendHtmlProgress(3);
        if (HtmlEncoding != HtmlUtf16) WalkHtmlLines();
        SendHtmlProgress(4);
        FileConverted = SaveHtmlFile();
    } catch (...) {
        // A walk that failed half-way leaves the page unsaved.
        FileConverted = false;
    }
    return FileConverted != 0;
}

void ResetHtmlState() {
    HtmlLines.clear();
    TagRecords.clear();
    ClearOpenTags();
    LineDone.clear();
    ClearHandledLines();
    ClearFontClasses();
}

// Every line keeps its index: a blank line is passed over (SaveHtmlFile leaves it
// out), so the indexes in TagRecords and LineDone name lines of the page as split.
void WalkHtmlLines() {
    PageLines& lines = HtmlLines;
    // An entry for every line at once: entries are only read for lines walked.
    LineDone.assign(lines.size(), false);
    bool inScript = false, inStyle = false;
    TagsInComment = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The line as it stands; read again after each change of it.
        std::string_view line = lines[i];
        if (TrimHtml(line).empty()) continue;
        // Script text is neither classified nor joined, up to "</script", and
        // neither it nor a style sheet is text of the page: done, so that no
        // enclosing legacy-font element converts (or capitalises) code.
        if ((inScript && !BeginsWithLower(line, "</script")) ||
            (inStyle && !BeginsWithLower(line, "</style"))) {
            LineDone[i] = true;
            continue;
        }
        inScript = false;
        inStyle = false;
        const bool commentStarts = !TagsInComment && line.starts_with("<!--") &&
                                   line.find("-->", 4) == std::string_view::npos;
        for (;;) {
            bool isTag = false;
            if (IsTagLine(line, isTag)) {
                std::string stored = ProcessTagLine(line, static_cast<int>(i));
                // Most tags are stored as they stand.
                if (stored != line) {
                    lines.Set(i, std::move(stored));
                    line = lines[i];
                }
            }
            LineDone[i] = isTag;
            if (BeginsWithLower(line, "<script")) inScript = true;
            if (isTag || i == lines.size() - 1 || line[0] != '<' || !MayJoinBrokenTag(line)) break;
            const std::size_t end = FindTagEnd(i);
            if (end == 0) break;
            std::string joined(line);
            for (std::size_t k = i + 1; k <= end; ++k) {
                joined += ' ';
                joined += lines[k];
                lines.Set(k, {});
            }
            lines.Set(i, std::move(joined));
            line = lines[i];
        }
        if (LineDone[i] && IsStyleElementTag(line)) inStyle = true;
        if (commentStarts)
            TagsInComment = true;
        else if (TagsInComment && Contains(line, "-->"))
            TagsInComment = false;
    }
    EndOpenTagsAtPageEnd(static_cast<int>(lines.size()));
}

bool IsTagLine(std::string_view line, bool& isTag) {
    isTag = line.size() > 2 && line.front() == '<' && line.back() == '>';
    // Every void tag begins with "<"; its second byte picks the few to compare.
    if (line.size() > 3 && line[0] == '<')
        for (std::string_view voidTag : kVoidTags)
            if (line[1] == voidTag[1] && line.starts_with(voidTag)) return false;
    return isTag;
}

std::string ProcessTagLine(std::string_view line, int lineIndex) {
    THTMLTag record;
    record.Line = lineIndex;
    record.InComment = TagsInComment;
    record.Text = LowerHtml(TrimHtml(line));
    record.Direction = TagDirection(record.Text);
    record.ClosingTag = ClosingTagOf(record.Text);
    record.Kind = ClassifyTag(record.Text, record.ClosingTag, record.Direction);
    record.FontName = GetTagFontName(record.Kind, record.Direction, line);
    CodeKind kind = kKindNone;
    record.IsLegacy = DetectFontName(record.FontName, kind);
    record.CodeKind = kind;
    // The face is replaced even when an option leaves the element's text alone.
    std::string stored =
        record.IsLegacy ? ReplaceFontName(line, record.FontName) : std::string(line);
    if (record.Direction == TagOpening) {
        // The record is kept for the tag's closing; it moves to its slot.
        StoredRecord = StoreTagRecord(std::move(record));
        TrackTag(TagRecords.at(StoredRecord));
        return stored;
    }
    TrackTag(record);
    if (record.Direction == TagClosing && record.Kind == TagStyleElement && record.Link >= 0)
        ScanStyleBlock(TagRecords.at(record.Link).Line, lineIndex);
    return stored;
}

std::uint8_t ClassifyTag(std::string_view text, std::string_view closingTag,
                         std::uint8_t direction) {
    const bool closing = direction == TagClosing;
    if (Contains(text, "style")) {
        if (!closing && text.starts_with("<style")) return TagStyleElement;
        if (!closing && Contains(text, "font-family")) return TagStyleFamily;
        if (closing && closingTag == "</style>") return TagStyleElement;
    }
    if (Contains(text, "class") && !Contains(text, "font-family")) return TagFontClass;
    if (Contains(text, "font")) {
        if (!closing && (text.starts_with("<font ") || text.starts_with("<basefont ")))
            return TagFont;
        if (closing && (closingTag == "</font>" || closingTag == "</basefont>")) return TagFont;
    }
    if (Contains(text, "script")) {
        if (!closing && text.starts_with("<script")) return TagScript;
        if (closing && closingTag == "</script>") return TagScript;
    }
    if (Contains(text, "href")) return text.starts_with("<link") ? TagLinkHref : TagHref;
    if (AnyFontClassTagsContain(closingTag)) return TagFontClass;
    return TagOther;
}

namespace {

// End tags that end every element opened inside theirs, font elements too: a
// browser carries a font element left open on past the end of a paragraph, but
// not out of a table cell, a table or the body.
bool EndsOpenElements(std::string_view closingTag) {
    static constexpr std::array<std::string_view, 7> kTags = {
        "</td>", "</th>", "</tr>", "</caption>", "</table>", "</body>", "</html>",
    };
    return std::find(kTags.begin(), kTags.end(), closingTag) != kTags.end();
}

bool NamesFont(const THTMLTag& record) {
    const bool fontKind = record.Kind == TagFont || record.Kind == TagStyleElement ||
                          record.Kind == TagStyleFamily || record.Kind == TagFontClass;
    return fontKind && !record.FontName.empty();
}

// The element whose opening tag stands at this stack position ends at closingLine.
void EndElement(int position, int closingLine) {
    const std::int32_t opening = OpenTagStack[position];
    THTMLTag& openRecord = TagRecords.at(opening);
    openRecord.Link = closingLine;
    if (NamesFont(openRecord)) ConvertTagContents(opening, closingLine);
    RemoveOpenTag(position);
}

// The elements left open from this stack position up end at closingLine,
// innermost first, so that an inner font of no legacy table still keeps its text
// as it is. A tag commented out opens no element and is not ended here.
void EndElementsFrom(int position, int closingLine) {
    for (int at = static_cast<int>(OpenTagStack.size()) - 1; at >= position; --at)
        if (OpenTagStack[at] >= 0 && !TagRecords.at(OpenTagStack[at]).InComment)
            EndElement(at, closingLine);
}

// A cell's start tag ends the cell left open before it in the same row, and a
// row's start tag the row left open before it in the same table: the stack
// position of that cell or row, -1 when there is none. Found by the topmost open
// tags of each name, so that a long row costs no walk down the stack per cell.
int ImpliedEndOf(const THTMLTag& start) {
    const bool row = start.ClosingTag == "</tr>";
    if (!row && start.ClosingTag != "</td>" && start.ClosingTag != "</th>") return -1;
    const int table = FindOpenTag("</table>");
    if (row) {
        const int openRow = FindOpenTag("</tr>");
        return openRow > table ? openRow : -1;
    }
    const int cell = std::max(FindOpenTag("</td>"), FindOpenTag("</th>"));
    return cell > std::max(table, FindOpenTag("</tr>")) ? cell : -1;
}

}  // namespace

void TrackTag(THTMLTag& record) {
    if (record.Direction == TagOpening) {
        const std::int32_t index =
            StoredRecord >= 0 ? StoredRecord : static_cast<std::int32_t>(TagRecords.size()) - 1;
        StoredRecord = -1;
        const THTMLTag& start = TagRecords.at(index);
        if (const int ended = ImpliedEndOf(start); ended >= 0) EndElementsFrom(ended, start.Line);
        PushOpenTag(index);
        return;
    }
    if (OpenTagStack.empty()) return;
    const int pos = FindOpenTag(record.ClosingTag);
    if (pos < 0) return;
    record.Link = OpenTagStack[pos];
    if (EndsOpenElements(record.ClosingTag)) EndElementsFrom(pos + 1, record.Line);
    EndElement(pos, record.Line);
}

void EndOpenTagsAtPageEnd(int lineCount) {
    if (!OpenTagStack.empty()) EndElementsFrom(0, lineCount);
}

}  // namespace tavilo
