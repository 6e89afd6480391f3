// A plain model of the conversion for differential tests: the lookup scans the
// working source table from its last entry down, as the fast index must agree.
#pragma once

#include <string>
#include <vector>

#include "conversion/VarConst.h"

namespace tavilo::testing {

struct ReferenceChange {
    int kind;
    char16_t source;
    std::u16string replacement;
    friend bool operator==(const ReferenceChange&, const ReferenceChange&) = default;
};

// The downward scan: entry i matches when it equals the code or, for a pair,
// the pair's first unit; 0 entries mean "no code".
inline LookupResult ReferenceLookup(std::uint32_t code, bool codeIsPair, bool upperMode) {
    for (int i = kTableSize - 1; i >= 0; --i) {
        const std::uint32_t entry = SourceTable[i];
        if (entry == 0) continue;
        const bool whole = entry == code && IsPairCode(entry) == codeIsPair;
        const bool first = codeIsPair && entry == (code >> 16);
        if (!whole && !first) continue;
        const int row = upperMode && i >= kCapitalCount ? i - kCapitalCount : i;
        return {TargetTable[row], whole && codeIsPair, true};
    }
    return {code, false, false};
}

struct ReferenceResult {
    std::u16string text;
    std::vector<ReferenceChange> changes;
};

// The conversion loops over units (bytes given as their values), using the
// working tables as they stand.
inline ReferenceResult ReferenceConvert(const std::u16string& units, bool pairTable,
                                        bool upperMode) {
    ReferenceResult out;
    auto emit = [&](bool pair, char16_t c, std::uint32_t r) {
        if (r == c) {
            out.text.push_back(c);
            out.changes.push_back({pair ? 2 : 1, c, u""});
        } else {
            const std::u16string text = CodeToWideText(HighUnit(r), LowUnit(r));
            out.text += text;
            out.changes.push_back({pair ? 2 : 1, c, text});
        }
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (!pairTable) {
            std::uint32_t r = c;
            if (c >= 123)
                r = ReferenceLookup(c, false, upperMode).Code;
            else if (c >= 97 && upperMode)
                r = c - 32;
            emit(false, c, r);
            continue;
        }
        const char16_t next = i + 1 < units.size() ? units[i + 1] : 0;
        if (c <= 122 && next <= 122) {
            emit(false, c, c);
            continue;
        }
        const bool codeIsPair = next > 122;
        const std::uint32_t code = codeIsPair ? (std::uint32_t{c} << 16 | next) : c;
        const LookupResult found = ReferenceLookup(code, codeIsPair, false);
        std::uint32_t r = found.Code;
        if (found.Pair)
            ++i;
        else if (!found.Matched)
            r = c;
        emit(found.Pair, c, r);
    }
    return out;
}

inline std::vector<ReferenceChange> CurrentChanges() {
    std::vector<ReferenceChange> changes;
    for (const TChange& change : ChangeList)
        changes.push_back({change.Kind, change.Source, std::u16string(change.ReplacementText())});
    return changes;
}

}  // namespace tavilo::testing
