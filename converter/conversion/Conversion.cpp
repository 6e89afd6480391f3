#include "Conversion.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "CodeIndex.h"

namespace tavilo {

ChangeVector ChangeList;
std::int32_t ChangeCount = 0;

namespace {

constexpr char16_t kLastAsciiLetter = u'z';  // units up to here are never looked up
constexpr char16_t kFirstLowerLetter = u'a';
constexpr char16_t kCaseDistance = u'a' - u'A';

// The entry of SourceTable that a code matches, as the downward scan finds it:
// the highest entry equal to the whole code or, for a pair, to its first unit.
int MatchEntry(const CodeIndex& index, std::uint32_t code, bool codeIsPair, bool& wholePair) {
    wholePair = false;
    if (!codeIsPair) return index.FindUnit(static_cast<char16_t>(code));
    const int whole = index.FindPair(HighUnit(code), LowUnit(code));
    const int first = index.FindUnit(HighUnit(code));
    wholePair = whole > first;
    return std::max(whole, first);
}

std::uint32_t TargetEntry(int entry, bool upperMode) {
    if (upperMode && entry >= kCapitalCount) entry -= kCapitalCount;
    return TargetTable[entry];
}

// The record of a position whose source unit c became the code r.
TChange MakeChange(bool pair, char16_t c, std::uint32_t r) {
    TChange change{static_cast<std::uint8_t>(pair ? 2 : 1), 0, c, {0, 0}};
    if (r == c) return change;
    if (HighUnit(r) == 0) {
        change.Len = 1;
        change.Replacement[0] = LowUnit(r);
    } else {
        change.Len = 2;
        change.Replacement[0] = HighUnit(r);
        change.Replacement[1] = LowUnit(r);
    }
    return change;
}

// The single-unit loops: a-z stay (or become capitals in upper mode), units from
// 123 up are looked up, everything below 97 stays.
TChange SingleUnitChange(char16_t c, bool upperMode) {
    std::uint32_t r = c;
    if (c > kLastAsciiLetter) {
        r = LookupCode(c, false, upperMode).Code;
    } else if (c >= kFirstLowerLetter && upperMode) {
        r = c - kCaseDistance;
    }
    return MakeChange(false, c, r);
}

// The record of every byte under the current tables, for 8-bit and low wide
// units. Rebuilt only when the source index, the target table or the mode changes.
struct UnitMap {
    const CodeIndex* source = nullptr;
    CodeKind target = kKindNone;
    bool built = false;
    bool anyPairOutput = false;  // some replacement has two units
    std::array<TChange, 256> change{};
};

const UnitMap& CurrentUnitMap(bool upperMode) {
    static std::array<UnitMap, 2> maps;
    UnitMap& map = maps[upperMode ? 1 : 0];
    const CodeIndex* source = &SourceIndex();
    if (map.built && map.source == source && map.target == TargetTableKind()) return map;
    map.source = source;
    map.target = TargetTableKind();
    map.anyPairOutput = false;
    for (int b = 0; b < 256; ++b) {
        map.change[b] = SingleUnitChange(static_cast<char16_t>(b), upperMode);
        map.anyPairOutput |= map.change[b].Len == 2;
    }
    map.built = true;
    return map;
}

// Writes the position's text at out and returns the number of units written.
inline std::size_t EmitText(const TChange& change, char16_t* out) {
    if (change.Len == 0) {
        out[0] = change.Source;
        return 1;
    }
    out[0] = change.Replacement[0];
    out[1] = change.Replacement[1];
    return change.Len;
}

// The change list keeps its storage between calls; after one huge text it is
// given back once a much smaller text comes.
void ResetChangeList(std::size_t expectedPositions) {
    constexpr std::size_t kKeepAlways = std::size_t{1} << 20;
    if (ChangeList.capacity() > kKeepAlways && expectedPositions < ChangeList.capacity() / 4)
        ChangeVector().swap(ChangeList);
    ChangeList.clear();
    ChangeCount = 0;
}

void FinishChangeList(std::size_t positions) {
    ChangeList.resize(positions);
    ChangeCount = static_cast<std::int32_t>(positions);
}

std::u16string ConvertBytesSingle(std::string_view text, bool upperMode) {
    const UnitMap& map = CurrentUnitMap(upperMode);
    const std::size_t n = text.size();
    ChangeList.resize(n);
    TChange* changes = ChangeList.data();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::u16string result;
    if (!map.anyPairOutput) {
        result.resize(n);
        char16_t* out = result.data();
        for (std::size_t i = 0; i < n; ++i) {
            const TChange& change = map.change[bytes[i]];
            changes[i] = change;
            out[i] = change.Len ? change.Replacement[0] : change.Source;
        }
    } else {
        result.resize(2 * n + 1);
        char16_t* out = result.data();
        std::size_t written = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const TChange& change = map.change[bytes[i]];
            changes[i] = change;
            written += EmitText(change, out + written);
        }
        result.resize(written);
    }
    FinishChangeList(n);
    return result;
}

std::u16string ConvertWideSingle(std::u16string_view text, bool upperMode) {
    const UnitMap& map = CurrentUnitMap(upperMode);
    const std::size_t n = text.size();
    ChangeList.resize(n);
    TChange* changes = ChangeList.data();
    std::u16string result(2 * n + 1, u'\0');
    char16_t* out = result.data();
    std::size_t written = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        const TChange change = c < 256 ? map.change[c] : SingleUnitChange(c, upperMode);
        changes[i] = change;
        written += EmitText(change, out + written);
    }
    result.resize(written);
    FinishChangeList(n);
    return result;
}

// The pair loop: a unit followed by one above 122 is first tried as a pair; a
// match of the first unit alone converts it and leaves the next unit for the
// following position. A NUL stays a NUL: the pair is flagged as such, so a NUL
// before a letter code is never mistaken for the letter alone.
template <class Unit, class Text>
std::u16string ConvertPairs(const Text& text) {
    const CodeIndex& index = SourceIndex();
    const std::size_t n = text.size();
    ChangeList.resize(n);
    TChange* changes = ChangeList.data();
    std::u16string result(2 * n + 1, u'\0');
    char16_t* out = result.data();
    std::size_t written = 0;
    std::size_t positions = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = static_cast<Unit>(text[i]);
        const char16_t next = i + 1 < n ? static_cast<Unit>(text[i + 1]) : 0;
        TChange change{1, 0, c, {0, 0}};
        if (c > kLastAsciiLetter || next > kLastAsciiLetter) {
            const bool codeIsPair = next > kLastAsciiLetter;
            const std::uint32_t code = codeIsPair ? (std::uint32_t{c} << 16) | next : c;
            bool wholePair = false;
            const int entry = MatchEntry(index, code, codeIsPair, wholePair);
            if (entry >= 0) {
                if (wholePair) ++i;
                change = MakeChange(wholePair, c, TargetEntry(entry, false));
            }
        }
        changes[positions++] = change;
        written += EmitText(change, out + written);
    }
    result.resize(written);
    FinishChangeList(positions);
    return result;
}

// The steps both entries share; run(pairs, upperMode) is the loop to use.
template <class Run>
std::u16string ConvertWith(std::size_t length, const std::string& fontName, CodeKind kind,
                           Run run) {
    if (fontName.empty()) LoadedSourceKind = kKindNone;
    ResetChangeList(length);
    SelectSourceTable(kind);
    if (IsPairTable(kind)) return run(true, false);
    return run(false, IsUpperCaseFont(fontName, kind));
}

}  // namespace

LookupResult LookupCode(std::uint32_t code, bool codeIsPair, bool upperMode) {
    bool wholePair = false;
    const int entry = MatchEntry(SourceIndex(), code, codeIsPair || IsPairCode(code), wholePair);
    if (entry < 0) return {code, false, false};
    return {TargetEntry(entry, upperMode), wholePair, true};
}

void AddChange(bool pair, char16_t source, std::u16string_view replacement) {
    if (replacement.size() > 2) throw std::length_error("AddChange: replacement over 2 units");
    TChange change{static_cast<std::uint8_t>(pair ? 2 : 1),
                   static_cast<std::uint8_t>(replacement.size()),
                   source,
                   {0, 0}};
    std::copy(replacement.begin(), replacement.end(), change.Replacement);
    ChangeList.push_back(change);
    ++ChangeCount;
}

std::u16string ConvertWideText(std::u16string_view text, const std::string& fontName,
                               CodeKind kind) {
    return ConvertWith(text.size(), fontName, kind, [&](bool pairs, bool upperMode) {
        return pairs ? ConvertPairs<char16_t>(text) : ConvertWideSingle(text, upperMode);
    });
}

std::u16string ConvertAnsiText(std::string_view text, const std::string& fontName, CodeKind kind) {
    return ConvertWith(text.size(), fontName, kind, [&](bool pairs, bool upperMode) {
        return pairs ? ConvertPairs<unsigned char>(text) : ConvertBytesSingle(text, upperMode);
    });
}

}  // namespace tavilo
