// The HTML engine's page: loading, the split into one tag per line, the tag
// records' direction and closing form, the open-tag stack, and saving.
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "conversion/VarConst.h"
#include "engines/UHEngine.h"
#include "win/Files.h"
#include "win/Messages.h"
#include "win/Utf8.h"

namespace tavilo {

std::vector<std::string> HtmlLines;
std::uint8_t HtmlEncoding = HtmlAnsi;
std::vector<THTMLTag> TagRecords;
std::vector<std::int32_t> OpenTagStack;
std::vector<bool> LineDone;

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Splits at CR, LF and CR LF; a line break at the very end opens no line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

void AppendLines(std::vector<std::string>& out, std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        out.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

// The script tags of one line, "<script" and "</script>" in its lower-cased form,
// met from left to right: each is found once, however many parts the line is cut
// into, so a line of many script tags is split in linear time.
class ScriptMarks {
  public:
    explicit ScriptMarks(std::string_view lower) {
        Collect(lower, "<script", opens_);
        Collect(lower, "</script>", closes_);
    }
    // The first mark at or after from; npos when none. Calls never go back.
    std::size_t OpenFrom(std::size_t from) { return Next(opens_, nextOpen_, from); }
    std::size_t CloseFrom(std::size_t from) { return Next(closes_, nextClose_, from); }

  private:
    static void Collect(std::string_view lower, std::string_view mark,
                        std::vector<std::size_t>& at) {
        for (std::size_t p = lower.find(mark); p != std::string_view::npos;
             p = lower.find(mark, p + 1))
            at.push_back(p);
    }
    static std::size_t Next(const std::vector<std::size_t>& at, std::size_t& next,
                            std::size_t from) {
        while (next < at.size() && at[next] < from) ++next;
        return next < at.size() ? at[next] : std::string_view::npos;
    }

    std::vector<std::size_t> opens_, closes_;
    std::size_t nextOpen_ = 0, nextClose_ = 0;
};

// Text without script tags: kept whole inside a script, else split at tag marks.
void EmitText(std::string_view t, bool inScript, std::vector<std::string>& out) {
    if (inScript)
        out.emplace_back(t);
    else
        AppendLines(out, TrimHtml(SplitAtTagMarks(t)));
}

// Splits one line, cutting it at each script tag: the text before the tag, the tag
// up to its ">" (or to the end of the line), and the rest, which is examined in
// turn. inScript carries the state from line to line.
void SplitLineAtScripts(std::string_view line, bool& inScript, std::vector<std::string>& out) {
    constexpr std::size_t npos = std::string_view::npos;
    ScriptMarks marks(LowerHtml(line));
    std::size_t pos = 0;
    for (;;) {
        const std::string_view t = TrimHtml(line.substr(pos));
        if (t.empty()) return;
        const std::size_t begin = static_cast<std::size_t>(t.data() - line.data());
        // A mark holds no blank, so one at or after begin lies inside t.
        const std::size_t so = marks.OpenFrom(begin);
        const std::size_t sc = marks.CloseFrom(begin);
        if (so == npos && sc == npos) {
            EmitText(t, inScript, out);
            return;
        }
        const bool wasInScript = inScript;
        inScript = wasInScript ? sc == npos : so != npos;
        const std::size_t p = std::min(so, sc);
        const std::size_t close = line.find('>', p);
        const std::size_t tagEnd = close == npos ? begin + t.size() : close + 1;
        if (p > begin) {
            // Markup before the tag is split like any line outside a script;
            // script text before "</script>" is kept whole. The tag is then a line
            // of its own, whose own marks move the state once more.
            EmitText(TrimHtml(line.substr(begin, p - begin)), wasInScript, out);
            const bool opens = marks.OpenFrom(p) < tagEnd;
            const bool closes = marks.CloseFrom(p) < tagEnd;
            inScript = inScript ? !closes : opens;
        }
        out.emplace_back(TrimHtml(line.substr(p, tagEnd - p)));
        pos = tagEnd;
    }
}

}  // namespace

std::string_view TrimHtml(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string LowerHtml(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool LooksLikeUtf8Page(std::string_view bytes) {
    const bool multiByte = std::any_of(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return multiByte && win::utf8::IsValid(bytes, win::utf8::kStrictUtf8);
}

void SendHtmlProgress(int stage) {
    win::SendMessage(ProgressWindow, WM_CONVERT_PROGRESS, 0, stage);
}

bool ReadHtmlFile(const std::string& path) {
    try {
        if (!win::FileExists(path)) return false;
        HtmlEncoding = DetectFileEncoding(path);
        CurrentPath = path;
        if (HtmlEncoding == HtmlUtf16) {
            SendHtmlProgress(2);
            return true;
        }
        auto bytes = win::ReadWholeFile(path);
        if (!bytes) return false;
        // A page saved as UTF-8 without a signature is still UTF-8.
        if (HtmlEncoding == HtmlAnsi && LooksLikeUtf8Page(*bytes)) HtmlEncoding = HtmlUtf8;
        HtmlLines = SplitLines(*bytes);
        bytes.reset();  // the lines hold the page now
        SendHtmlProgress(2);
        SplitTagLines();
        return true;
    } catch (...) {
        return false;
    }
}

void SplitTagLines() {
    // Every "<" and ">" starts at most one more line: room for all of them at
    // once spares the copies of a growing list, which would hold it twice over.
    std::size_t most = 0;
    for (const std::string& line : HtmlLines)
        most += 1 + static_cast<std::size_t>(std::count_if(
                        line.begin(), line.end(), [](char c) { return c == '<' || c == '>'; }));
    std::vector<std::string> out;
    out.reserve(most);
    bool inScript = false;
    for (std::string& line : HtmlLines) {
        SplitLineAtScripts(line, inScript, out);
        // Each line is let go once split, so the page is not held twice over.
        std::string().swap(line);
    }
    HtmlLines = std::move(out);
}

std::string SplitAtTagMarks(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (char c : s) {
        if (c == '<') out += "\r\n";
        out += c;
        if (c == '>') out += "\r\n";
    }
    return out;
}

std::uint8_t TagDirection(std::string_view text) {
    if (text.empty() || text[0] != '<') return TagNone;
    return text.size() > 1 && text[1] == '/' ? TagClosing : TagOpening;
}

std::string ClosingTagOf(std::string_view text) {
    if (text.size() < 2) return "</>";
    if (text[1] == '/') return std::string(text);
    const std::size_t blank = text.find(' ');
    if (blank != std::string_view::npos) return "</" + std::string(text.substr(1, blank - 1)) + ">";
    const std::size_t close = text.find('>');
    if (close == std::string_view::npos) return "</" + std::string(text.substr(1)) + ">";
    return "</" + std::string(text.substr(1, close));  // through the ">"
}

namespace {

// The stack positions of the open tags waiting for each closing tag, lowest first.
// A closing tag finds its open tag at the end of its own list instead of by a walk
// down the whole stack, and removing an entry below the top leaves a mark (-1)
// instead of moving every entry above it: a page of many open tags closed in
// another order stays linear.
std::unordered_map<std::string, std::vector<int>> OpenPositions;

// Slots of TagRecords whose tags have left the stack, taken again by the next
// opening tags: the records held stay as many as the tags open at once.
std::vector<std::int32_t> FreeRecords;

std::vector<int>& PositionsOf(std::int32_t recordIndex) {
    return OpenPositions[TagRecords.at(recordIndex).ClosingTag];
}

}  // namespace

int FindOpenTag(std::string_view closingTag) {
    const auto found = OpenPositions.find(std::string(closingTag));
    if (found == OpenPositions.end() || found->second.empty()) return -1;
    return found->second.back();
}

void RemoveOpenTag(int position) {
    const std::int32_t recordIndex = OpenTagStack.at(position);
    if (recordIndex < 0) return;
    std::vector<int>& positions = PositionsOf(recordIndex);
    // Always the last of its list when it comes from FindOpenTag or PopOpenTag.
    const auto at = std::find(positions.rbegin(), positions.rend(), position);
    if (at != positions.rend()) positions.erase(std::next(at).base());
    if (positions.empty()) OpenPositions.erase(TagRecords.at(recordIndex).ClosingTag);
    OpenTagStack[position] = -1;
    FreeRecords.push_back(recordIndex);
    while (!OpenTagStack.empty() && OpenTagStack.back() < 0) OpenTagStack.pop_back();
}

void PushOpenTag(std::int32_t recordIndex) {
    PositionsOf(recordIndex).push_back(static_cast<int>(OpenTagStack.size()));
    OpenTagStack.push_back(recordIndex);
}

std::int32_t PopOpenTag() {
    if (OpenTagStack.empty()) return -1;
    const std::int32_t top = OpenTagStack.back();
    RemoveOpenTag(static_cast<int>(OpenTagStack.size()) - 1);
    return top;
}

void ClearOpenTags() {
    OpenTagStack.clear();
    OpenPositions.clear();
    FreeRecords.clear();
}

std::int32_t StoreTagRecord(THTMLTag record) {
    if (FreeRecords.empty()) {
        TagRecords.push_back(std::move(record));
        return static_cast<std::int32_t>(TagRecords.size()) - 1;
    }
    const std::int32_t slot = FreeRecords.back();
    FreeRecords.pop_back();
    TagRecords.at(slot) = std::move(record);
    return slot;
}

bool SaveHtmlFile() {
    try {
        const std::string target = MakeTargetPath(CurrentPath, true);
        TargetPath = target;
        ForceDeleteFile(target);
        // Written beside the target and put in place once whole: a failed write
        // leaves no half-written page where the user's page was.
        win::FileWriter writer(target);
        if (!writer.ok()) return false;
        if (HtmlEncoding == HtmlUtf16) {
            const auto bytes = win::ReadWholeFile(CurrentPath);
            return bytes && writer.Write(*bytes) && writer.Commit();
        }
        // In pieces of about a megabyte, so the page is never held twice over.
        constexpr std::size_t kPiece = 1 << 20;
        std::string piece;
        piece.reserve(kPiece + 4096);
        for (const std::string& line : HtmlLines) {
            piece += line;
            piece += "\r\n";
            if (piece.size() >= kPiece) {
                if (!writer.Write(piece)) return false;
                piece.clear();
            }
        }
        return writer.Write(piece) && writer.Commit();
    } catch (...) {
        return false;
    }
}

}  // namespace tavilo
