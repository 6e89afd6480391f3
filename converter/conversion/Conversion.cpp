#include "conversion/Conversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "conversion/CodeIndex.h"

namespace tavilo {

TChangeList ChangeList;
std::int32_t ChangeCount = 0;

// The conversion loops' access to the change list's storage.
class ChangeListWriter {
  public:
    // Empties the list; storage left over from a much larger text is given back.
    static void Reset(TChangeList& list, std::size_t expectedPositions) {
        constexpr std::size_t kKeepAlways = std::size_t{1} << 20;
        if (list.records_.capacity() > kKeepAlways &&
            expectedPositions < list.records_.capacity() / 4)
            std::vector<TChange>().swap(list.records_);
        if (list.keys_.capacity() > kKeepAlways && expectedPositions < list.keys_.capacity() / 4)
            decltype(list.keys_)().swap(list.keys_);
        list.records_.clear();
        list.keys_.clear();
        list.palette_.reset();
        list.keyWidth_ = 0;
        list.size_ = 0;
    }

    static void Reserve(TChangeList& list, std::size_t positions) {
        list.records_.reserve(positions);
    }

    static void Append(TChangeList& list, const TChange& change) {
        if (list.keyWidth_ != 0) KeepRecords(list);
        list.records_.push_back(change);
        ++list.size_;
    }

    // Switches the list to keys of width bytes into the palette and returns the
    // key storage, sized for positions; call Finish with the positions written.
    static std::uint8_t* UseKeys(TChangeList& list,
                                 std::shared_ptr<const std::vector<TChange>> palette,
                                 std::size_t width, std::size_t positions) {
        list.palette_ = std::move(palette);
        list.keyWidth_ = width;
        list.keys_.resize(width * positions);
        return list.keys_.data();
    }

    static void Finish(TChangeList& list, std::size_t positions) {
        list.keys_.resize(list.keyWidth_ * positions);
        list.size_ = positions;
    }

  private:
    static void KeepRecords(TChangeList& list) {
        std::vector<TChange> records(list.begin(), list.end());
        list.records_.swap(records);
        list.keys_.clear();
        list.palette_.reset();
        list.keyWidth_ = 0;
    }
};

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

// The pair loop's position at unit c followed by next (0 at the end of the
// text). A unit followed by one above 122 is first tried as a pair; a match of
// the first unit alone converts c and leaves next for the following position.
// The pair is flagged as such, so a NUL before a letter code stays a NUL
// instead of being taken for that letter alone. Kind 2 consumes next.
TChange PairPositionChange(const CodeIndex& index, char16_t c, char16_t next) {
    if (c <= kLastAsciiLetter && next <= kLastAsciiLetter) return MakeChange(false, c, c);
    const bool codeIsPair = next > kLastAsciiLetter;
    const std::uint32_t code = codeIsPair ? (std::uint32_t{c} << 16) | next : c;
    bool wholePair = false;
    const int entry = MatchEntry(index, code, codeIsPair, wholePair);
    if (entry < 0) return MakeChange(false, c, c);
    return MakeChange(wholePair, c, TargetEntry(entry, false));
}

// Writes the position's text at out (room for two units) and returns its width.
inline std::size_t EmitText(const TChange& change, char16_t* out) {
    if (change.Len == 0) {
        out[0] = change.Source;
        return 1;
    }
    out[0] = change.Replacement[0];
    out[1] = change.Replacement[1];
    return change.Len;
}

// The records of every 8-bit position under the current tables, with the text
// each one writes: for the single-unit loops one per byte, for the pair loop one
// per byte and following byte. Built when the source table, the target table or
// the mode changes.
struct BytePalette {
    const CodeIndex* source = nullptr;
    CodeKind target = kKindNone;
    bool pairs = false;
    bool upperMode = false;
    std::vector<TChange> records;
    std::vector<std::array<char16_t, 2>> text;  // a record's text, padded to two units
    std::vector<std::uint8_t> width;            // the units of that text that count
    bool anyTwoUnits = false;                   // some record's text has two units
    // Pair loop, by PairKey(c, next) of any two bytes: the first unit of the
    // position's text in the low half, the position's key in the high half. The
    // key has a second byte, which is above 122, only when next is taken into
    // the pair.
    std::vector<std::uint32_t> steps;

    // The following byte is the high part, so that the records of single bytes
    // (next 0), the most frequent, lie together.
    static unsigned PairKey(unsigned c, unsigned next) { return next << 8 | c; }

    bool Fits(const CodeIndex* s, CodeKind t, bool p, bool u) const {
        return source == s && target == t && pairs == p && upperMode == u;
    }
};

std::shared_ptr<const BytePalette> BuildPalette(bool pairs, bool upperMode) {
    auto palette = std::make_shared<BytePalette>();
    palette->source = &SourceIndex();
    palette->target = TargetTableKind();
    palette->pairs = pairs;
    palette->upperMode = upperMode;
    std::vector<TChange>& records = palette->records;
    if (pairs) {
        records.resize(0x10000);
        for (unsigned c = 0; c < 0x100; ++c) {
            for (unsigned next = 0; next < 0x100; ++next) {
                const unsigned key = BytePalette::PairKey(c, next);
                records[key] = PairPositionChange(*palette->source, static_cast<char16_t>(c),
                                                  static_cast<char16_t>(next));
            }
        }
    } else {
        records.resize(0x100);
        for (unsigned b = 0; b < 0x100; ++b)
            records[b] = SingleUnitChange(static_cast<char16_t>(b), upperMode);
    }
    palette->text.resize(records.size());
    palette->width.resize(records.size());
    for (std::size_t key = 0; key < records.size(); ++key)
        palette->width[key] =
            static_cast<std::uint8_t>(EmitText(records[key], palette->text[key].data()));
    if (pairs) {
        palette->steps.resize(0x10000);
        for (unsigned c = 0; c < 0x100; ++c) {
            for (unsigned next = 0; next < 0x100; ++next) {
                const bool pair = records[BytePalette::PairKey(c, next)].Kind == 2;
                const unsigned key = BytePalette::PairKey(c, pair ? next : 0);
                palette->steps[BytePalette::PairKey(c, next)] = key << 16 | palette->text[key][0];
            }
        }
    }
    palette->anyTwoUnits =
        std::find(palette->width.begin(), palette->width.end(), 2) != palette->width.end();
    return palette;
}

// A few recent palettes, so that texts switching between fonts reuse them.
std::shared_ptr<const BytePalette> CurrentPalette(bool pairs, bool upperMode) {
    static std::deque<std::shared_ptr<const BytePalette>> recent;
    constexpr std::size_t kKept = 8;
    const CodeIndex* source = &SourceIndex();
    const CodeKind target = TargetTableKind();
    for (const auto& palette : recent)
        if (palette->Fits(source, target, pairs, upperMode)) return palette;
    if (recent.size() == kKept) recent.pop_front();
    recent.push_back(BuildPalette(pairs, upperMode));
    return recent.back();
}

std::shared_ptr<const std::vector<TChange>> RecordsOf(
    const std::shared_ptr<const BytePalette>& palette) {
    return {palette, &palette->records};
}

std::u16string ConvertBytesSingle(std::string_view text, bool upperMode) {
    const auto palette = CurrentPalette(false, upperMode);
    const BytePalette& p = *palette;
    const std::size_t n = text.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* keys = ChangeListWriter::UseKeys(ChangeList, RecordsOf(palette), 1, n);
    if (n != 0) std::memcpy(keys, bytes, n);  // a position's key is its byte
    ChangeListWriter::Finish(ChangeList, n);

    std::u16string result;
    if (!p.anyTwoUnits) {
        std::array<char16_t, 0x100> unit;
        for (std::size_t b = 0; b < unit.size(); ++b) unit[b] = p.text[b][0];
        result.resize(n);
        char16_t* out = result.data();
        for (std::size_t i = 0; i < n; ++i) out[i] = unit[bytes[i]];
        return result;
    }
    std::size_t total = 0;
    for (std::size_t i = 0; i < n; ++i) total += p.width[bytes[i]];
    result.resize(total + 1);  // room for the padding unit of the last position
    char16_t* out = result.data();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& units = p.text[bytes[i]];
        out[0] = units[0];
        out[1] = units[1];
        out += p.width[bytes[i]];
    }
    result.resize(total);
    return result;
}

// The pair loop over bytes. A position's key is its byte with the next byte
// when the two form a pair, else with 0; the record of (c, 0) is that of c
// converted alone, which is also what c followed by a byte that does not
// complete a pair gives. Every byte is visited in turn and its key (and, when
// each position writes one unit, that unit) written as if it began a position;
// whether it does depends only on the bytes before it, so nothing branches on
// it, and what a byte taken into a pair wrote is overwritten. Returns the number
// of positions; units gets the length of their text.
template <bool kWriteUnits>
std::size_t WalkPairPositions(const BytePalette& p, const unsigned char* bytes, std::size_t n,
                              std::uint8_t* __restrict keys, char16_t* __restrict out,
                              std::size_t& units) {
    const std::uint8_t* width = p.width.data();
    std::size_t positions = 0;
    std::size_t startsPosition = 1;
    std::size_t total = 0;
    const std::uint32_t* steps = p.steps.data();
    auto visit = [&](unsigned c, unsigned next) {
        const std::uint32_t step = steps[BytePalette::PairKey(c, next)];
        const auto key = static_cast<std::uint16_t>(step >> 16);
        const std::size_t pair = key > 0xFF;
        std::memcpy(keys + 2 * positions, &key, 2);
        if constexpr (kWriteUnits) {
            out[positions] = static_cast<char16_t>(step);
        } else {
            total += startsPosition * width[key];
        }
        positions += startsPosition;
        startsPosition = 1 - (startsPosition & pair);
    };
    for (std::size_t i = 0; i + 1 < n; ++i) visit(bytes[i], bytes[i + 1]);
    if (n != 0) visit(bytes[n - 1], 0);  // the last byte has no byte after it
    units = kWriteUnits ? positions : total;
    return positions;
}

std::u16string ConvertBytesPairs(std::string_view text) {
    const auto palette = CurrentPalette(true, false);
    const BytePalette& p = *palette;
    const std::size_t n = text.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* keys = ChangeListWriter::UseKeys(ChangeList, RecordsOf(palette), 2, n);
    std::u16string result;
    std::size_t total = 0;
    if (!p.anyTwoUnits) {
        // One unit per position, and no more positions than bytes.
        result.resize(n);
        const std::size_t positions =
            WalkPairPositions<true>(p, bytes, n, keys, result.data(), total);
        ChangeListWriter::Finish(ChangeList, positions);
        result.resize(total);
        return result;
    }
    const std::size_t positions = WalkPairPositions<false>(p, bytes, n, keys, nullptr, total);
    ChangeListWriter::Finish(ChangeList, positions);
    result.resize(total + 1);  // room for the padding unit of the last position
    char16_t* out = result.data();
    for (std::size_t k = 0; k < positions; ++k) {
        std::uint16_t key;
        std::memcpy(&key, keys + 2 * k, 2);
        out[0] = p.text[key][0];
        out[1] = p.text[key][1];
        out += p.width[key];
    }
    result.resize(total);
    return result;
}

std::u16string ConvertWideSingle(std::u16string_view text, bool upperMode) {
    const auto palette = CurrentPalette(false, upperMode);
    ChangeListWriter::Reserve(ChangeList, text.size());
    std::u16string result;
    result.reserve(text.size());
    for (const char16_t c : text) {
        const TChange change = c < 0x100 ? palette->records[c] : SingleUnitChange(c, upperMode);
        ChangeListWriter::Append(ChangeList, change);
        char16_t units[2];
        result.append(units, EmitText(change, units));
    }
    return result;
}

std::u16string ConvertWidePairs(std::u16string_view text) {
    const CodeIndex& index = SourceIndex();
    ChangeListWriter::Reserve(ChangeList, text.size());
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char16_t next = i + 1 < text.size() ? text[i + 1] : u'\0';
        const TChange change = PairPositionChange(index, text[i], next);
        ChangeListWriter::Append(ChangeList, change);
        char16_t units[2];
        result.append(units, EmitText(change, units));
        i += change.Kind;
    }
    return result;
}

// The steps both entries share; run(pairs, upperMode) is the loop to use.
template <class Run>
std::u16string ConvertWith(std::size_t length, const std::string& fontName, CodeKind kind,
                           Run run) {
    if (fontName.empty()) LoadedSourceKind = kKindNone;
    ChangeListWriter::Reset(ChangeList, length);
    ChangeCount = 0;
    SelectSourceTable(kind);
    std::u16string result =
        IsPairTable(kind) ? run(true, false) : run(false, IsUpperCaseFont(fontName, kind));
    ChangeCount = static_cast<std::int32_t>(ChangeList.size());
    return result;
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
    ChangeListWriter::Append(ChangeList, change);
    ++ChangeCount;
}

std::u16string ConvertWideText(std::u16string_view text, const std::string& fontName,
                               CodeKind kind) {
    return ConvertWith(text.size(), fontName, kind, [&](bool pairs, bool upperMode) {
        return pairs ? ConvertWidePairs(text) : ConvertWideSingle(text, upperMode);
    });
}

std::u16string ConvertAnsiText(std::string_view text, const std::string& fontName, CodeKind kind) {
    return ConvertWith(text.size(), fontName, kind, [&](bool pairs, bool upperMode) {
        return pairs ? ConvertBytesPairs(text) : ConvertBytesSingle(text, upperMode);
    });
}

}  // namespace tavilo
