// The HTML engine's page: loading, the split into one tag per line, the tag
// records' direction and closing form, the open-tag stack, and saving.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "conversion/VarConst.h"
#include "engines/UHEngine.h"
#include "win/Files.h"
#include "win/Messages.h"
#include "win/Utf8.h"

namespace tavilo {

PageLines HtmlLines;
std::uint8_t HtmlEncoding = HtmlAnsi;
std::vector<THTMLTag> TagRecords;
std::vector<std::int32_t> OpenTagStack;
std::vector<bool> LineDone;

void PageLines::clear() {
    *this = PageLines();
}

std::string_view PageLines::Stored(std::size_t i) const {
    if (!changed_.empty() && changed_[i]) return changes_.at(static_cast<std::uint32_t>(i));
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(buffer_).substr(begin, ends_[i] - begin);
}

std::string_view PageLines::operator[](std::size_t i) {
    if (!deferred_.empty() && deferred_[i] != 0) ConvertNow(i);
    return Stored(i);
}

std::string_view PageLines::at(std::size_t i) {
    if (i >= size()) throw std::out_of_range("no such page line");
    return (*this)[i];
}

void PageLines::Set(std::size_t i, std::string text) {
    if (changed_.empty()) changed_.resize(size(), false);
    changed_[i] = true;
    changes_[static_cast<std::uint32_t>(i)] = std::move(text);
}

void PageLines::push_back(std::string_view line) {
    buffer_.resize(written_);
    buffer_.append(line);
    written_ = buffer_.size();
    ends_.push_back(static_cast<std::uint32_t>(written_));
    if (!changed_.empty()) changed_.push_back(false);
    if (!deferred_.empty()) deferred_.push_back(0);
}

void PageLines::Adopt(std::string bytes) {
    clear();
    // Line ends are kept in 32 bits.
    if (bytes.size() > UINT32_MAX) throw std::length_error("page too large");
    buffer_ = std::move(bytes);
}

void PageLines::Append(std::string_view piece) {
    const auto from = static_cast<std::size_t>(piece.data() - buffer_.data());
    if (piece.empty()) {
        ends_.push_back(static_cast<std::uint32_t>(written_));
        return;
    }
    // Pieces come in page order and each is at or after what was written, so
    // moving it forward never overwrites a byte still to be read.
    if (from < written_ || from + piece.size() > buffer_.size())
        throw std::logic_error("page piece out of order");
    if (from != written_) std::memmove(buffer_.data() + written_, piece.data(), piece.size());
    written_ += piece.size();
    ends_.push_back(static_cast<std::uint32_t>(written_));
}

void PageLines::FinishSplit() {
    buffer_.resize(written_);
}

void PageLines::Defer(std::size_t i, std::uint16_t how, Converter convert) {
    if (deferred_.empty()) deferred_.resize(size(), 0);
    deferred_[i] = static_cast<std::uint16_t>(how + 1);
    convert_ = convert;
}

void PageLines::ConvertNow(std::size_t i) {
    const std::uint16_t how = static_cast<std::uint16_t>(deferred_[i] - 1);
    deferred_[i] = 0;
    Set(i, convert_(Stored(i), how));
}

bool PageLines::AppendFinal(std::size_t i, std::string& out) const {
    const std::string_view stored = Stored(i);
    if (TrimHtml(stored).empty()) return false;
    if (!deferred_.empty() && deferred_[i] != 0)
        out += convert_(stored, static_cast<std::uint16_t>(deferred_[i] - 1));
    else
        out += stored;
    return true;
}

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether text at pos begins with lowerMark, letters compared without case.
bool MarkAt(std::string_view text, std::size_t pos, std::string_view lowerMark) {
    if (text.size() - pos < lowerMark.size()) return false;
    for (std::size_t k = 0; k < lowerMark.size(); ++k)
        if (LowerAscii(text[pos + k]) != lowerMark[k]) return false;
    return true;
}

// Whether text at pos is "</script>" in any case, blanks allowed before its ">"
// as in any end tag: "</script >" ends a script as well.
bool ScriptEndAt(std::string_view text, std::size_t pos) {
    constexpr std::string_view kName = "</script";
    if (!MarkAt(text, pos, kName)) return false;
    std::size_t end = pos + kName.size();
    while (end < text.size() && IsBlank(text[end])) ++end;
    return end < text.size() && text[end] == '>';
}

// The script tags of one line, "<script" and "</script>" in any case, met from
// left to right: each is found once, however many parts the line is cut into, so
// a line of many script tags is split in linear time.
class ScriptMarks {
  public:
    explicit ScriptMarks(std::string_view line) {
        for (std::size_t p = line.find('<'); p != npos; p = line.find('<', p + 1)) {
            if (MarkAt(line, p, "<script")) opens_.push_back(p);
            if (ScriptEndAt(line, p)) closes_.push_back(p);
        }
    }
    // The first mark at or after from; npos when none. Calls never go back.
    std::size_t OpenFrom(std::size_t from) { return Next(opens_, nextOpen_, from); }
    std::size_t CloseFrom(std::size_t from) { return Next(closes_, nextClose_, from); }

  private:
    static std::size_t Next(const std::vector<std::size_t>& at, std::size_t& next,
                            std::size_t from) {
        while (next < at.size() && at[next] < from) ++next;
        return next < at.size() ? at[next] : npos;
    }

    std::vector<std::size_t> opens_, closes_;
    std::size_t nextOpen_ = 0, nextClose_ = 0;
};

// Cuts t, trimmed text of one line, into lines: before every "<" but its first byte
// and after every ">" but its last.
// Two cuts at one place (a ">" followed by "<") leave an empty line between them.
void AppendSplitAtTagMarks(std::string_view t) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '<' && i > 0) {
            HtmlLines.Append(t.substr(start, i - start));
            start = i;
        }
        if (t[i] == '>' && i + 1 < t.size()) {
            HtmlLines.Append(t.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (!t.empty()) HtmlLines.Append(t.substr(start));
}

// Text without script tags: kept whole inside a script, else split at tag marks.
void EmitText(std::string_view t, bool inScript) {
    if (inScript)
        HtmlLines.Append(t);
    else
        AppendSplitAtTagMarks(t);
}

// Splits one line, cutting it at each script tag: the text before the tag, the tag
// up to its ">" (or to the end of the line), and the rest, which is examined in
// turn. inScript carries the state from line to line.
void SplitLineAtScripts(std::string_view line, bool& inScript) {
    ScriptMarks marks(line);
    std::size_t pos = 0;
    for (;;) {
        const std::string_view t = TrimHtml(line.substr(pos));
        if (t.empty()) return;
        const std::size_t begin = static_cast<std::size_t>(t.data() - line.data());
        // A mark begins with "<", so one at or after begin lies inside t.
        const std::size_t so = marks.OpenFrom(begin);
        const std::size_t sc = marks.CloseFrom(begin);
        if (so == npos && sc == npos) {
            EmitText(t, inScript);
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
            EmitText(TrimHtml(line.substr(begin, p - begin)), wasInScript);
            const bool opens = marks.OpenFrom(p) < tagEnd;
            const bool closes = marks.CloseFrom(p) < tagEnd;
            inScript = inScript ? !closes : opens;
        }
        HtmlLines.Append(TrimHtml(line.substr(p, tagEnd - p)));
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
        // CurrentPath names the page being converted only once it is read: a page
        // that cannot be read leaves it as it was.
        if (HtmlEncoding == HtmlUtf16) {
            SendHtmlProgress(2);
            CurrentPath = path;
            return true;
        }
        auto bytes = win::ReadWholeFile(path);
        if (!bytes) return false;
        // UTF-16 without the little-endian mark is carried over unchanged as well:
        // lines cut as 8-bit text would break its units apart.
        if (IsOtherUtf16(*bytes)) {
            HtmlEncoding = HtmlUtf16;
            SendHtmlProgress(2);
            CurrentPath = path;
            return true;
        }
        // A page saved as UTF-8 without a signature is still UTF-8.
        if (HtmlEncoding == HtmlAnsi && LooksLikeUtf8Page(*bytes)) HtmlEncoding = HtmlUtf8;
        HtmlLines.Adopt(std::move(*bytes));
        SendHtmlProgress(2);
        SplitTagLines();
        CurrentPath = path;
        return true;
    } catch (...) {
        return false;
    }
}

void SplitTagLines() {
    const std::string_view page = HtmlLines.Bytes();
    // Every "<", ">" and line break starts at most one more line: room for all of
    // them at once is only claimed, not touched, until lines fill it.
    const std::size_t most =
        1 + static_cast<std::size_t>(std::count_if(page.begin(), page.end(), [](char c) {
            return c == '<' || c == '>' || c == '\r' || c == '\n';
        }));
    HtmlLines.Reserve(most);
    // The page is cut at CR, LF and CR LF; a line break at the very end opens no line.
    bool inScript = false;
    std::size_t start = 0;
    while (start < page.size()) {
        const std::size_t end = std::min(page.find_first_of("\r\n", start), page.size());
        SplitLineAtScripts(page.substr(start, end - start), inScript);
        start = end + 1;
        if (end < page.size() && page[end] == '\r' && start < page.size() && page[start] == '\n')
            ++start;
    }
    HtmlLines.FinishSplit();
}

std::uint8_t TagDirection(std::string_view text) {
    if (text.empty() || text[0] != '<') return TagNone;
    return text.size() > 1 && text[1] == '/' ? TagClosing : TagOpening;
}

std::string ClosingTagOf(std::string_view text) {
    if (text.size() < 2) return "</>";
    if (text[1] == '/') {
        // "</font >" ends the same element as "</font>".
        const std::size_t blank = text.find_first_of(" \t\r\n");
        if (blank == std::string_view::npos || TrimHtml(text.substr(blank)) != ">")
            return std::string(text);
        return std::string(text.substr(0, blank)) + '>';
    }
    // The name runs to the first blank, else through the ">" (or to the end).
    std::string_view name = text.substr(1);
    bool withClose = false;
    if (const std::size_t blank = text.find(' '); blank != std::string_view::npos) {
        name = text.substr(1, blank - 1);
    } else if (const std::size_t close = text.find('>'); close != std::string_view::npos) {
        name = text.substr(1, close);
        withClose = true;
    }
    std::string closing;
    closing.reserve(name.size() + 3);
    closing += "</";
    closing += name;
    if (!withClose) closing += '>';
    return closing;
}

namespace {

// The stack positions of the open tags waiting for each closing tag, lowest first,
// by a number given to each closing tag met. A closing tag finds its open tag at the
// end of its own list instead of by a walk down the whole stack, and removing an
// entry below the top leaves a mark (-1) instead of moving every entry above it: a
// page of many open tags closed in another order stays linear.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};
std::unordered_map<std::string, int, TextHash, std::equal_to<>> ClosingTagNumbers;
std::vector<std::vector<int>> OpenPositions;
// Beside OpenTagStack: the number of each entry's closing tag.
std::vector<int> OpenTagNumbers;

// Slots of TagRecords whose tags have left the stack, taken again by the next
// opening tags: the records held stay as many as the tags open at once.
std::vector<std::int32_t> FreeRecords;

int ClosingTagNumber(const std::string& closingTag) {
    const auto [at, added] =
        ClosingTagNumbers.try_emplace(closingTag, static_cast<int>(OpenPositions.size()));
    if (added) OpenPositions.emplace_back();
    return at->second;
}

}  // namespace

int FindOpenTag(std::string_view closingTag) {
    const auto found = ClosingTagNumbers.find(closingTag);
    if (found == ClosingTagNumbers.end() || OpenPositions[found->second].empty()) return -1;
    return OpenPositions[found->second].back();
}

void RemoveOpenTag(int position) {
    const std::int32_t recordIndex = OpenTagStack.at(position);
    if (recordIndex < 0) return;
    std::vector<int>& positions = OpenPositions[OpenTagNumbers[position]];
    // Always the last of its list when it comes from FindOpenTag or PopOpenTag.
    const auto at = std::find(positions.rbegin(), positions.rend(), position);
    if (at != positions.rend()) positions.erase(std::next(at).base());
    OpenTagStack[position] = -1;
    FreeRecords.push_back(recordIndex);
    while (!OpenTagStack.empty() && OpenTagStack.back() < 0) {
        OpenTagStack.pop_back();
        OpenTagNumbers.pop_back();
    }
}

void PushOpenTag(std::int32_t recordIndex) {
    const int number = ClosingTagNumber(TagRecords.at(recordIndex).ClosingTag);
    OpenPositions[number].push_back(static_cast<int>(OpenTagStack.size()));
    OpenTagStack.push_back(recordIndex);
    OpenTagNumbers.push_back(number);
}

std::int32_t PopOpenTag() {
    if (OpenTagStack.empty()) return -1;
    const std::int32_t top = OpenTagStack.back();
    RemoveOpenTag(static_cast<int>(OpenTagStack.size()) - 1);
    return top;
}

void ClearOpenTags() {
    OpenTagStack.clear();
    OpenTagNumbers.clear();
    OpenPositions.clear();
    ClosingTagNumbers.clear();
    FreeRecords.clear();
}

std::int32_t StoreTagRecord(THTMLTag&& record) {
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
        for (std::size_t i = 0; i < HtmlLines.size(); ++i) {
            // Blank lines were taken out of the page by the walk.
            if (!HtmlLines.AppendFinal(i, piece)) continue;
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
