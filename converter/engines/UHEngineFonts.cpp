// The HTML engine's fonts: the font a tag names, legacy font names replaced
// in face and font-family values, and the font classes of style sheets.
#include <algorithm>

#include "conversion/VarConst.h"
#include "engines/UHEngine.h"

namespace tavilo {

std::vector<TFontClass> FontClasses;

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

std::size_t SkipSpaces(std::string_view line, std::size_t pos) {
    while (pos < line.size() && IsSpace(line[pos])) ++pos;
    return pos;
}

// Where the value of a property of this name starts (after its separator and
// blanks), or npos when the occurrence at p is not such a property: a name
// glued to a longer name ("typeface", "@font-face", "mso-font-family") or
// not followed by its separator.
std::size_t ValueStart(std::string_view line, std::size_t p, std::size_t nameLength,
                       char separator) {
    if (p > 0 && IsNameChar(line[p - 1])) return npos;
    const std::size_t afterName = SkipSpaces(line, p + nameLength);
    if (afterName >= line.size() || line[afterName] != separator) return npos;
    return SkipSpaces(line, afterName + 1);
}

struct Range {
    std::size_t begin, end;
};

// The part of an item [begin, end) that is fontName as a whole name: the item
// trimmed must end with it, and only a "/" or "\" may stand before it.
bool MatchWholeName(std::string_view line, Range item, std::string_view fontName, Range& found) {
    const std::string_view text = TrimHtml(line.substr(item.begin, item.end - item.begin));
    if (text.size() < fontName.size() || !text.ends_with(fontName)) return false;
    const std::string_view before = text.substr(0, text.size() - fontName.size());
    if (!before.empty() && before.back() != '/' && before.back() != '\\') return false;
    const std::size_t textBegin = static_cast<std::size_t>(text.data() - line.data());
    found = {textBegin + before.size(), textBegin + text.size()};
    return true;
}

// Collects every whole occurrence of fontName in the font list that starts
// at pos: quoted names (a quoted face value may itself be a list) and
// unquoted names, separated by commas. Unquoted names of an attribute end at
// a blank; in a style property they may hold blanks.
void CollectListMatches(std::string_view line, std::size_t pos, bool attribute,
                        std::string_view fontName, std::vector<Range>& matches) {
    const std::string_view unquotedEnd = attribute ? ",;>}\"' \t" : ",;>}\"'";
    while (pos < line.size()) {
        pos = SkipSpaces(line, pos);
        if (pos >= line.size()) return;
        Range found{};
        if (line[pos] == '"' || line[pos] == '\'') {
            const char quote = line[pos];
            std::size_t close = line.find(quote, pos + 1);
            if (close == npos) close = std::min(line.find('>', pos + 1), line.size());
            // A quoted value may itself be a list ("face='.VnTime, Arial'").
            for (std::size_t itemBegin = pos + 1; itemBegin <= close;) {
                std::size_t comma = line.find(',', itemBegin);
                if (comma == npos || comma > close) comma = close;
                if (MatchWholeName(line, {itemBegin, comma}, fontName, found))
                    matches.push_back(found);
                itemBegin = comma + 1;
            }
            pos = close < line.size() && line[close] == quote ? close + 1 : close;
        } else {
            std::size_t end = line.find_first_of(unquotedEnd, pos);
            if (end == npos) end = line.size();
            if (MatchWholeName(line, {pos, end}, fontName, found)) matches.push_back(found);
            pos = end;
        }
        pos = SkipSpaces(line, pos);
        if (pos >= line.size() || line[pos] != ',') return;
        ++pos;
    }
}

// A replaced name in an unquoted attribute value: when the Unicode font's
// name holds a blank, the value is put in double quotes so that the blank
// does not end it.
void QuoteUnquotedValue(std::string_view line, std::size_t value, std::size_t matchesBefore,
                        std::vector<Range>& matches) {
    if (matches.size() == matchesBefore || UnicodeFontName.find(' ') == std::string::npos) return;
    if (line[value] == '"' || line[value] == '\'') return;
    std::size_t end = line.find_first_of(" \t>", value);
    if (end == npos) end = line.size();
    matches.push_back({value, value});
    matches.push_back({end, end});
}

void CollectPropertyMatches(std::string_view line, std::string_view lower, std::string_view name,
                            char separator, std::string_view fontName,
                            std::vector<Range>& matches) {
    for (std::size_t p = lower.find(name); p != npos; p = lower.find(name, p + name.size())) {
        const std::size_t value = ValueStart(line, p, name.size(), separator);
        if (value == npos || value >= line.size()) continue;
        const std::size_t matchesBefore = matches.size();
        CollectListMatches(line, value, separator == '=', fontName, matches);
        if (separator == '=') QuoteUnquotedValue(line, value, matchesBefore, matches);
    }
}

bool ContainsBrace(std::string_view line) {
    return line.find('{') != npos;
}

// Which of the texts added so far is the first to contain a key, answered in the
// key's length: a suffix automaton over all the texts, each state knowing the
// first text that holds its substrings. A style sheet of many font classes then
// costs each tag of the page one look-up instead of a search through every class.
class SubstringIndex {
  public:
    void Clear() {
        states_.assign(1, State{});
        count_ = 0;
    }
    std::size_t count() const { return count_; }

    void Add(std::string_view text) {
        const int index = static_cast<int>(count_++);
        int last = 0;
        for (const char c : text) {
            last = Extend(last, static_cast<unsigned char>(c));
            // Every substring of the text ends a suffix of this prefix; states met
            // before by an earlier text keep that text, and so do those behind them.
            for (int s = last; s > 0 && states_[s].first < 0; s = states_[s].link)
                states_[s].first = index;
        }
    }

    // The index of the first text that contains key; -1 when none does.
    int FirstContaining(std::string_view key) const {
        int s = 0;
        for (const char c : key) {
            s = Next(s, static_cast<unsigned char>(c));
            if (s < 0) return -1;
        }
        return s == 0 ? (count_ > 0 ? 0 : -1) : states_[s].first;
    }

  private:
    struct State {
        int link = -1;
        int length = 0;
        int first = -1;
        std::vector<std::pair<unsigned char, int>> next;
    };

    int Next(int s, unsigned char c) const {
        for (const auto& [label, to] : states_[s].next)
            if (label == c) return to;
        return -1;
    }
    void SetNext(int s, unsigned char c, int to) {
        for (auto& [label, target] : states_[s].next)
            if (label == c) {
                target = to;
                return;
            }
        states_[s].next.emplace_back(c, to);
    }
    int Clone(int q, int length) {
        State clone = states_[q];
        clone.length = length;
        states_.push_back(std::move(clone));
        return static_cast<int>(states_.size()) - 1;
    }
    // Redirects p and its suffix links from q to clone while they lead to q.
    void Redirect(int p, unsigned char c, int q, int clone) {
        for (; p >= 0 && Next(p, c) == q; p = states_[p].link) SetNext(p, c, clone);
    }

    int Extend(int last, unsigned char c) {
        // The same text may go on from a state another text made.
        if (const int q = Next(last, c); q >= 0) {
            if (states_[last].length + 1 == states_[q].length) return q;
            const int clone = Clone(q, states_[last].length + 1);
            Redirect(last, c, q, clone);
            states_[q].link = clone;
            return clone;
        }
        states_.push_back(State{-1, states_[last].length + 1, -1, {}});
        const int cur = static_cast<int>(states_.size()) - 1;
        int p = last;
        for (; p >= 0 && Next(p, c) < 0; p = states_[p].link) SetNext(p, c, cur);
        if (p < 0) {
            states_[cur].link = 0;
            return cur;
        }
        const int q = Next(p, c);
        if (states_[p].length + 1 == states_[q].length) {
            states_[cur].link = q;
            return cur;
        }
        const int clone = Clone(q, states_[p].length + 1);
        Redirect(p, c, q, clone);
        states_[q].link = clone;
        states_[cur].link = clone;
        return cur;
    }

    std::vector<State> states_{State{}};
    std::size_t count_ = 0;
};

// The selectors and the tags lists of FontClasses, kept in step with it.
struct FontClassIndex {
    SubstringIndex selectors, tags;

    void Sync() {
        if (selectors.count() > FontClasses.size()) {
            selectors.Clear();
            tags.Clear();
        }
        for (std::size_t i = selectors.count(); i < FontClasses.size(); ++i) {
            selectors.Add(FontClasses[i].Selector);
            tags.Add(FontClasses[i].Tags);
        }
    }
};
FontClassIndex& ClassIndex() {
    static FontClassIndex index;
    index.Sync();
    return index;
}

// The selector of the rule holding line (see GetRuleSelector); braceAtOrAbove(k)
// is the nearest line at or above k, down to startLine, that holds a "{", and
// lineAbove(k) the nearest line above k that is not blank (blank lines are not part
// of the page the walk sees).
template <typename BraceAtOrAbove, typename LineAbove>
std::string RuleSelector(int line, int startLine, BraceAtOrAbove&& braceAtOrAbove,
                         LineAbove&& lineAbove) {
    const std::size_t open = HtmlLines.at(line).find('{');
    // A line without "{" belongs to the rule opened above it; a line that opens a
    // rule, or holds a whole one-line rule, is its own.
    const int k = open == npos ? braceAtOrAbove(lineAbove(line)) : line;
    if (k <= startLine) return {};
    const std::string ruleLine(HtmlLines[k]);
    const std::size_t brace = ruleLine.find('{');
    std::string selector;
    // A "{" right under the style tag takes that tag's line, as any "{" that
    // opens a line takes the line above it.
    const std::string previous(HtmlLines[lineAbove(k)]);
    if (brace == 0) {
        selector = LowerHtml(previous);
    } else {
        selector = LowerHtml(std::string_view(ruleLine).substr(0, brace));
        // A selector list broken after a comma goes on from the line above.
        const std::string_view above = TrimHtml(previous);
        if (!above.empty() && above.back() == ',') selector = LowerHtml(above) + selector;
    }
    std::erase_if(selector, IsSpace);
    return selector;
}

}  // namespace

void ClearFontClasses() {
    FontClasses.clear();
    ClassIndex().selectors.Clear();
    ClassIndex().tags.Clear();
}

bool AnyFontClassTagsContain(std::string_view closingTag) {
    // Most pages have no style sheet naming a legacy font.
    if (FontClasses.empty()) return false;
    return ClassIndex().tags.FirstContaining(closingTag) >= 0;
}

std::string GetTagFontName(std::uint8_t kind, std::uint8_t direction, std::string_view line) {
    if (direction == TagClosing) return {};
    switch (kind) {
        case TagFont:
            return GetAttributeValue(line, "face", '=');
        case TagStyleFamily:
            return GetAttributeValue(line, "font-family", ':');
        case TagFontClass:
            return FindClassFont(line);
        default:
            return {};
    }
}

std::string GetAttributeValue(std::string_view line, std::string_view name, char separator) {
    const std::string lower = LowerHtml(line);
    const std::size_t p = lower.find(name);
    if (p == npos || (p > 0 && line[p - 1] == '-')) return {};
    std::size_t pos = line.find(separator, p + name.size());
    if (pos == npos) return {};
    pos = SkipSpaces(line, pos + 1);
    char closing = ' ';
    if (pos < line.size() && (line[pos] == '"' || line[pos] == '\'')) closing = line[pos++];
    // A value names one font: a comma ends it, quoted or not, so that the
    // first name of a list is taken without the rest. An unquoted value ends
    // at a blank, or at the quote of a single-quoted attribute around it; "}"
    // ends a value written inside a one-line rule.
    std::size_t end = pos;
    while (end < line.size()) {
        const char c = line[end];
        if (c == '"' || c == ';' || c == '>' || c == '}' || c == ',' || c == closing) break;
        if (closing == ' ' && (c == '\t' || c == '\'')) break;
        ++end;
    }
    std::string_view value = TrimHtml(line.substr(pos, end - pos));
    const std::size_t slash = value.find_last_of("/\\");
    if (slash != npos) value = TrimHtml(value.substr(slash + 1));
    return std::string(value);
}

std::string FindClassFont(std::string_view line) {
    const std::string className = LowerHtml(GetAttributeValue(line, "class", '='));
    const std::string key = className.empty() ? ClosingTagOf(LowerHtml(line)) : "." + className;
    const FontClassIndex& index = ClassIndex();
    const int bySelector = index.selectors.FirstContaining(key);
    const int byTags = index.tags.FirstContaining(key);
    if (bySelector < 0 && byTags < 0) return {};
    const int first = bySelector < 0 ? byTags
                      : byTags < 0   ? bySelector
                                     : std::min(bySelector, byTags);
    return FontClasses.at(static_cast<std::size_t>(first)).FontName;
}

std::string ReplaceFontName(std::string_view line, std::string_view fontName) {
    if (fontName.empty()) return std::string(line);
    const std::string lower = LowerHtml(line);
    std::vector<Range> matches;
    CollectPropertyMatches(line, lower, "face", '=', fontName, matches);
    CollectPropertyMatches(line, lower, "font-family", ':', fontName, matches);
    if (matches.empty()) return std::string(line);
    // Empty ranges are the quotes of an unquoted value.
    std::sort(matches.begin(), matches.end(), [](const Range& a, const Range& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
    });
    std::string out;
    std::size_t copied = 0;
    for (const Range& match : matches) {
        if (match.begin < copied) continue;  // the same name found twice
        out.append(line.substr(copied, match.begin - copied));
        out +=
            match.begin == match.end ? std::string_view("\"") : std::string_view(UnicodeFontName);
        copied = match.end;
    }
    out.append(line.substr(copied));
    return out;
}

void ScanStyleBlock(int startLine, int endLine) {
    // The nearest "{" line, and the nearest line that is not blank, above each
    // line, found once for the block: lines above the one being scanned are not
    // changed yet, as the scan goes bottom up.
    const std::size_t count = static_cast<std::size_t>(std::max(endLine - startLine, 1));
    std::vector<int> braceAtOrAbove(count), lineAbove(count);
    braceAtOrAbove[0] = startLine;
    lineAbove[0] = startLine;
    for (int k = startLine + 1; k < endLine; ++k) {
        const std::string_view text = HtmlLines.at(k);
        const std::size_t at = static_cast<std::size_t>(k - startLine);
        braceAtOrAbove[at] = ContainsBrace(text) ? k : braceAtOrAbove[at - 1];
        const int before = k - 1;
        lineAbove[at] = before == startLine || !TrimHtml(HtmlLines[before]).empty()
                            ? before
                            : lineAbove[at - 1];
    }
    const auto nearestBrace = [&](int k) {
        return braceAtOrAbove[std::max(k, startLine) - startLine];
    };
    const auto nearestLineAbove = [&](int k) {
        return k <= startLine ? k - 1 : lineAbove[k - startLine];
    };
    for (int b = endLine - 1; b > startLine; --b) {
        const std::string fontName = GetAttributeValue(HtmlLines.at(b), "font-family", ':');
        // A line without a font family names no class, whatever the source
        // choice of the run.
        if (fontName.empty()) continue;
        CodeKind kind = kKindNone;
        if (!DetectTableFromFontName(fontName, kind)) continue;
        HtmlLines.Set(b, ReplaceFontName(HtmlLines[b], fontName));
        TFontClass fontClass;
        fontClass.Selector = RuleSelector(b, startLine, nearestBrace, nearestLineAbove);
        fontClass.Tags = SelectorTags(fontClass.Selector);
        fontClass.FontName = fontName;
        fontClass.CodeKind = kind;
        FontClasses.push_back(std::move(fontClass));
    }
}

std::string GetRuleSelector(int line, int startLine) {
    const auto brace = [&](int k) {
        while (k > startLine && !ContainsBrace(HtmlLines.at(k))) --k;
        return k;
    };
    const auto lineAbove = [&](int k) {
        --k;
        while (k > startLine && TrimHtml(HtmlLines.at(k)).empty()) --k;
        return k;
    };
    return RuleSelector(line, startLine, brace, lineAbove);
}

std::string SelectorTags(std::string_view selector) {
    std::string tags;
    std::size_t start = 0;
    while (start <= selector.size()) {
        std::size_t comma = selector.find(',', start);
        if (comma == npos) comma = selector.size();
        const std::string_view part = selector.substr(start, comma - start);
        if (part.find('.') == npos) tags += "</" + std::string(part) + ">";
        start = comma + 1;
    }
    return tags;
}

}  // namespace tavilo
