/*
 * Keeps the working source and target tables, copied from the constant tables of kinds 0..7, along
 * with the lookup index that matches the loaded source table. SelectSourceTable and
 * SelectTargetTable are the only writers, and SourceIndex falls back to EmptyCodeIndex until a
 * source table is loaded. Font names pick a legacy kind by prefix, and a capitals-only font by
 * suffix.
 */
#include "conversion/CodeTables.h"

#include "conversion/CodeIndex.h"
#include "conversion/State.h"

namespace tavilo {
namespace {

CodeTable workingSource{};
CodeTable workingTarget{};
const CodeIndex* sourceIndex = nullptr;  // null: the all-zero start
CodeKind targetKind = kKindNone;

// Kinds 0..7 have tables; kKindNone (8) and above do not.
constexpr bool HasTable(CodeKind kind) {
    return kind <= kKindUnicodeComposite;
}
// Kinds 0..5 match the six CodeRecords entries, which keeps the CodeRecords[kind] index in range.
constexpr bool HasCodeRecord(CodeKind kind) {
    return kind <= kKindVietWareX;
}

// Blanks and control characters, as the font names of documents may carry them.
constexpr bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimLeft(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlankOrControl(text[start])) ++start;
    return text.substr(start);
}

std::string_view TrimRight(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && IsBlankOrControl(text[end - 1])) --end;
    return text.substr(0, end);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.starts_with(prefix);
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return !suffix.empty() && text.ends_with(suffix);
}

}  // namespace

const CodeTable& SourceTable = workingSource;
const CodeTable& TargetTable = workingTarget;
CodeKind LoadedSourceKind = kKindNone;

const CodeIndex& SourceIndex() {
    return sourceIndex ? *sourceIndex : EmptyCodeIndex();
}
CodeKind TargetTableKind() {
    return targetKind;
}

bool SelectSourceTable(CodeKind kind) {
    // A kind above 7 is still recorded here, but the table and index stay as they were.
    if (kind == LoadedSourceKind) return false;
    LoadedSourceKind = kind;
    if (HasTable(kind)) {
        workingSource = CodeTableOfKind(kind);
        sourceIndex = &CodeIndexOfKind(kind);
    }
    return true;
}

void SelectTargetTable(CodeKind kind) {
    if (!HasTable(kind)) return;
    workingTarget = CodeTableOfKind(kind);
    targetKind = kind;
}

bool IsPairTable(CodeKind kind) {
    return kind == kKindVni || kind == kKindVietWareX || kind == kKindUnicodeComposite;
}

bool DetectTableFromFontName(const std::string& fontName, CodeKind& kind) {
    const std::string_view name = TrimLeft(fontName);
    kind = kKindNone;
    // Records are scanned in kind order and the first matching prefix wins, so a lower kind takes
    // precedence when two prefixes fit.
    for (CodeKind k = 0; k < CodeRecords.size(); ++k) {
        for (std::string_view prefix : CodeRecords[k].Prefixes) {
            if (StartsWith(name, prefix)) {
                kind = k;
                return true;
            }
        }
    }
    // No legacy font: the text is in the Unicode form other than the target.
    kind = TargetKind == kKindUnicodePrecomposed ? kKindUnicodeComposite : kKindUnicodePrecomposed;
    constexpr std::uint16_t unicodeKinds =
        (1u << kKindUnicodePrecomposed) | (1u << kKindUnicodeComposite);
    // Bits 6 and 7 give the mask 0xC0.
    return (SourceKindSet & unicodeKinds) != 0;
}

bool IsUpperCaseFont(const std::string& fontName, CodeKind kind) {
    // Only kinds 0, 2, 3 and 4 reach the suffix check.
    if (IsPairTable(kind) || !HasCodeRecord(kind) || fontName.empty()) return false;
    const std::string_view name = TrimRight(fontName);
    for (std::string_view suffix : CodeRecords[kind].Suffixes)
        if (EndsWith(name, suffix)) return true;
    return false;
}

std::u16string CodeToWideText(char16_t high, char16_t low) {
    // For example, high 0 and low 0x41 give the single unit 0x41.
    if (high == 0) return std::u16string(1, low);
    return std::u16string{high, low};
}

std::string CodeToAnsiText(char16_t high, char16_t low) {
    const auto lowByte = static_cast<char>(low & 0xFF);
    if (high == 0) return std::string(1, lowByte);
    return std::string{static_cast<char>(high & 0xFF), lowByte};
}

}  // namespace tavilo
