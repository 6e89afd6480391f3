// The HTML engine's page: loading, the split into one tag per line, the tag
// records' direction and closing form, the open-tag stack, and saving.
#include <algorithm>
#include <deque>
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
    for (std::string& line : SplitLines(text)) out.push_back(std::move(line));
}

// The parts of a line that holds a script tag, cut at the first of its
// script tags: the text before it, the tag up to its ">" (or to the end of
// the line), and the rest.
struct ScriptCut {
    std::string_view before, tag, after;
};
ScriptCut CutAtScriptTag(std::string_view t, std::size_t p) {
    const std::size_t close = t.find('>', p);
    const std::size_t tagEnd = close == std::string_view::npos ? t.size() : close + 1;
    return {t.substr(0, p), t.substr(p, tagEnd - p), t.substr(tagEnd)};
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
        SendHtmlProgress(2);
        SplitTagLines();
        return true;
    } catch (...) {
        return false;
    }
}

void SplitTagLines() {
    std::vector<std::string> out;
    bool inScript = false;
    std::deque<std::string> pending;  // the parts of a cut line, examined in turn
    for (std::string& source : HtmlLines) {
        pending.push_back(std::move(source));
        while (!pending.empty()) {
            const std::string line = std::move(pending.front());
            pending.pop_front();
            const std::string_view t = TrimHtml(line);
            if (t.empty()) continue;
            const std::string lc = LowerHtml(t);
            const std::size_t so = lc.find("<script");
            const std::size_t sc = lc.find("</script>");
            if (so == std::string::npos && sc == std::string::npos) {
                if (inScript)
                    out.emplace_back(t);
                else
                    AppendLines(out, TrimHtml(SplitAtTagMarks(t)));
                continue;
            }
            const bool wasInScript = inScript;
            inScript = wasInScript ? sc == std::string::npos : so != std::string::npos;
            const ScriptCut cut = CutAtScriptTag(t, std::min(so, sc));
            if (!cut.before.empty()) {
                // Markup before the script tag is split like any line outside a
                // script; script text before "</script>" is kept whole.
                if (wasInScript)
                    out.emplace_back(TrimHtml(cut.before));
                else
                    AppendLines(out, TrimHtml(SplitAtTagMarks(cut.before)));
                pending.emplace_front(cut.tag);
                if (!cut.after.empty()) pending.emplace(pending.begin() + 1, cut.after);
            } else {
                out.emplace_back(TrimHtml(cut.tag));
                if (!cut.after.empty()) pending.emplace_front(cut.after);
            }
        }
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

// How many open tags wait for each closing tag. A closing tag that nothing waits
// for is answered at once instead of by a walk over the whole stack, so a page of
// many unclosed tags and stray closing tags stays linear.
std::unordered_map<std::string, int> OpenTagCounts;

void CountOpenTag(std::int32_t recordIndex, int change) {
    const std::string& closingTag = TagRecords.at(recordIndex).ClosingTag;
    const int count = (OpenTagCounts[closingTag] += change);
    if (count == 0) OpenTagCounts.erase(closingTag);
}

}  // namespace

int FindOpenTag(std::string_view closingTag) {
    if (!OpenTagCounts.contains(std::string(closingTag))) return -1;
    for (int pos = static_cast<int>(OpenTagStack.size()) - 1; pos >= 0; --pos)
        if (TagRecords.at(OpenTagStack[pos]).ClosingTag == closingTag) return pos;
    return -1;
}

void RemoveOpenTag(int position) {
    CountOpenTag(OpenTagStack.at(position), -1);
    OpenTagStack.erase(OpenTagStack.begin() + position);
}

void PushOpenTag(std::int32_t recordIndex) {
    CountOpenTag(recordIndex, +1);
    OpenTagStack.push_back(recordIndex);
}

std::int32_t PopOpenTag() {
    if (OpenTagStack.empty()) return -1;
    const std::int32_t top = OpenTagStack.back();
    CountOpenTag(top, -1);
    OpenTagStack.pop_back();
    return top;
}

void ClearOpenTags() {
    OpenTagStack.clear();
    OpenTagCounts.clear();
}

bool SaveHtmlFile() {
    std::string target;
    bool targetClear = false;
    try {
        target = MakeTargetPath(CurrentPath, true);
        TargetPath = target;
        ForceDeleteFile(target);
        targetClear = !win::FileExists(target);
        std::string content;
        if (HtmlEncoding == HtmlUtf16) {
            auto bytes = win::ReadWholeFile(CurrentPath);
            if (!bytes) throw std::runtime_error("cannot read " + CurrentPath);
            content = std::move(*bytes);
        } else {
            std::size_t size = 0;
            for (const std::string& line : HtmlLines) size += line.size() + 2;
            content.reserve(size);
            for (const std::string& line : HtmlLines) {
                content += line;
                content += "\r\n";
            }
        }
        if (win::WriteWholeFile(target, content)) return true;
    } catch (...) {
    }
    // Leave no half-written page where the user's page was.
    if (targetClear) {
        try {
            ForceDeleteFile(target);
        } catch (...) {
        }
    }
    return false;
}

}  // namespace tavilo
