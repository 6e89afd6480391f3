/*
 * Reads and rewrites the binary structures of a word-processing document that locate fields and
 * their character formatting. ReadFib reads the file information block from the WordDocument
 * stream, and its spans point into the table stream at the piece table, the field tables of each
 * story, the font table and the table of character-run pages. ReadPieces and BytesOf turn a
 * character position into the byte it occupies, and ReadFields pairs the field marks of one story.
 * ChpxPageNumbers, ChpxPageBytes and ReadChpxPage give a run page, and RebuildChpxPage writes a
 * changed page back into a copy of its bytes. Checks that fail throw ole::StorageError through
 * Check, while the rebuild and sprm helpers answer nullopt where no result can be formed.
 */
#include "office/service/WordBinary.h"

#include <algorithm>

#include "ole/storage/ByteOrder.h"
#include "ole/storage/StorageError.h"

namespace office::wordbinary {

namespace {

using ole::bytes::U16;
using ole::bytes::U32;

// ReadFib accepts a stream only when its first 16-bit word is this value.
constexpr std::uint16_t kWordIdent = 0xA5EC;
// Bits of the flags word at byte 0x0A.
constexpr std::uint16_t kEncrypted = 0x0100, kWhichTable = 0x0200;

// Places in the table of (fc, lcb) pairs of the file information block.
enum FcLcbIndex : unsigned {
    // Indices into the array of (fc, lcb) pairs, counted from its first pair. An index at or past
    // the stored pair count reads as an empty span.
    kPlcfBteChpx = 12,
    kSttbfFfn = 15,
    kPlcfFldMom = 16,
    kPlcfFldHdr = 17,
    kClx = 33,
    kPlcfFldTxbx = 57,
    kPlcfFldHdrTxbx = 59,
};

// ReadFields compares the low five bits of each field descriptor's first byte with these.
constexpr std::uint8_t kFieldBegin = 0x13, kFieldSeparator = 0x14, kFieldEnd = 0x15;

void Check(bool condition) {
    if (!condition) throw ole::StorageError();
}

// The bytes [fc, fc + lcb) of a stream.
std::string_view Slice(std::string_view stream, Fib::Span span) {
    // Written as a subtraction so that fc + lcb cannot wrap. Example: fc 10 and lcb 5 in a 14-byte
    // stream fail, because 14 - 10 = 4 < 5.
    Check(span.fc <= stream.size() && stream.size() - span.fc >= span.lcb);
    return stream.substr(span.fc, span.lcb);
}

// How many entries of elementSize a PLC of lcb bytes holds (lcb = 4 (n + 1) + n size).
std::size_t PlcCount(std::size_t lcb, std::size_t elementSize) {
    // Example: lcb 28 with 8-byte elements gives (28 - 4) / 12 = 2 entries, that is, three
    // positions and two elements. An lcb of 30 does not divide evenly and is refused.
    Check(lcb >= 4 && (lcb - 4) % (4 + elementSize) == 0);
    return (lcb - 4) / (4 + elementSize);
}

// The size of a sprm's operand starting at offset (just after the sprm's id).
std::size_t OperandSize(std::string_view grpprl, std::size_t offset, std::uint16_t sprm) {
    // The top three bits of the id give the operand size. Only the operand is counted here;
    // ForEachSprm adds the two id bytes. Example: top bits 010 (2) mean a 2-byte operand.
    switch (sprm >> 13) {
        case 0:
        case 1:
            return 1;
        case 2:
        case 4:
        case 5:
            return 2;
        case 3:
            return 4;
        case 7:
            return 3;
        // The byte at offset gives the length, so a length byte of 3 gives 1 + 3 = 4 operand
        // bytes.
        default:  // 6: a length byte, then that many bytes
            Check(offset < grpprl.size());
            return 1 + static_cast<unsigned char>(grpprl[offset]);
    }
}

// Calls visit(id, whole sprm) for each sprm; false when the list does not parse.
template <typename Visit>
bool ForEachSprm(std::string_view grpprl, Visit visit) {
    // A list that runs short ends the walk with false, but visit has already seen every sprm
    // before the bad one.
    try {
        std::size_t at = 0;
        while (at < grpprl.size()) {
            const std::uint16_t sprm = U16(grpprl, at);
            const std::size_t size = 2 + OperandSize(grpprl, at + 2, sprm);
            // Refuses an operand that would run past the end of the list.
            Check(grpprl.size() - at >= size);
            visit(sprm, grpprl.substr(at, size));
            at += size;
        }
        return true;
    } catch (const ole::StorageError&) {
        return false;
    }
}

}  // namespace

// The stories follow one another in one sequence of character positions, so each start is the sum
// of the counts before it. Example: ccpText 100, ccpHdd 20 and the other counts 0 put the headers
// at 100 and the text boxes at 120.
std::uint32_t Fib::StoryStart(FieldStory story) const {
    const std::uint32_t headers = std::uint32_t(ccpText) + std::uint32_t(ccpFtn);
    const std::uint32_t textBoxes =
        headers + std::uint32_t(ccpHdd) + std::uint32_t(ccpAtn) + std::uint32_t(ccpEdn);
    switch (story) {
        case FieldStory::Main:
            return 0;
        case FieldStory::HeaderFooter:
            return headers;
        case FieldStory::TextBox:
            return textBoxes;
        case FieldStory::HeaderTextBox:
            return textBoxes + std::uint32_t(ccpTxbx);
    }
    // Reached only for a story value outside the enum.
    return 0;
}

Fib ReadFib(std::string_view wordDocument) {
    Check(U16(wordDocument, 0) == kWordIdent);
    Fib fib;
    const std::uint16_t flags = U16(wordDocument, 0x0A);
    fib.encrypted = flags & kEncrypted;
    fib.tableIsOne = flags & kWhichTable;
    // The fixed part ends at byte 32. After it come a count of 16-bit words and those words, then
    // a count of 32-bit words and those, then the pair count and the pairs.
    std::size_t at = 32;
    const std::uint16_t csw = U16(wordDocument, at);
    at += 2 + 2 * std::size_t(csw);
    const std::uint16_t cslw = U16(wordDocument, at);
    // At least 11 words, because ccp(10) is read.
    Check(cslw >= 11);
    const auto ccp = [&](unsigned index) {
        // index counts 32-bit words after the count itself. A negative count is refused.
        const std::int32_t value = static_cast<std::int32_t>(U32(wordDocument, at + 2 + 4 * index));
        Check(value >= 0);
        return value;
    };
    fib.ccpText = ccp(3);
    fib.ccpFtn = ccp(4);
    fib.ccpHdd = ccp(5);
    fib.ccpAtn = ccp(7);
    fib.ccpEdn = ccp(8);
    fib.ccpTxbx = ccp(9);
    fib.ccpHdrTxbx = ccp(10);
    at += 2 + 4 * std::size_t(cslw);
    const std::uint16_t pairs = U16(wordDocument, at);
    // The piece table's pair must be present; the later field tables may fall past the count and
    // read as empty.
    Check(pairs > kClx);
    const auto span = [&](unsigned index) {
        if (index >= pairs) return Fib::Span{};
        const std::size_t place = at + 2 + 8 * std::size_t(index);
        return Fib::Span{U32(wordDocument, place), U32(wordDocument, place + 4)};
    };
    fib.clx = span(kClx);
    fib.plcfBteChpx = span(kPlcfBteChpx);
    fib.sttbfFfn = span(kSttbfFfn);
    fib.fieldTables[int(FieldStory::Main)] = span(kPlcfFldMom);
    fib.fieldTables[int(FieldStory::HeaderFooter)] = span(kPlcfFldHdr);
    fib.fieldTables[int(FieldStory::TextBox)] = span(kPlcfFldTxbx);
    fib.fieldTables[int(FieldStory::HeaderTextBox)] = span(kPlcfFldHdrTxbx);
    return fib;
}

std::vector<Piece> ReadPieces(std::string_view table, const Fib& fib) {
    const std::string_view clx = Slice(table, fib.clx);
    std::size_t at = 0;
    // Property lists of the pieces (Prc) come first, then the piece table (Pcdt).
    while (at < clx.size() && clx[at] == 0x01) at += 3 + std::size_t(U16(clx, at + 1));
    // After the Prcs comes the piece table: a 0x02 byte and a 32-bit length, then the PLC of
    // pieces.
    Check(at < clx.size() && clx[at] == 0x02);
    const std::uint32_t lcb = U32(clx, at + 1);
    Check(clx.size() - (at + 5) >= lcb);
    const std::string_view plc = clx.substr(at + 5, lcb);
    const std::size_t count = PlcCount(lcb, 8);
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < count; ++i) {
        Piece piece;
        piece.cpStart = U32(plc, 4 * i);
        piece.cpEnd = U32(plc, 4 * (i + 1));
        Check(piece.cpStart <= piece.cpEnd);
        // Each piece descriptor is 8 bytes long and follows the count + 1 positions; its fc sits
        // at byte 2 of the descriptor.
        const std::uint32_t fc = U32(plc, 4 * (count + 1) + 8 * i + 2);
        // Bit 30 marks 8-bit text, which is stored at the fc without that bit, halved. Example:
        // 0x40000800 gives fc 0x400 and width 1. Without the bit, each character takes 2 bytes at
        // fc.
        const bool compressed = fc & 0x40000000;
        piece.fc = compressed ? (fc & ~0x40000000u) / 2 : fc;
        piece.width = compressed ? 1 : 2;
        pieces.push_back(piece);
    }
    return pieces;
}

std::optional<ByteSpan> BytesOf(const std::vector<Piece>& pieces, std::uint32_t cp) {
    for (const Piece& piece : pieces) {
        if (cp < piece.cpStart || cp >= piece.cpEnd) continue;
        // Example: a piece over cp 10 to 20 at fc 1000 with width 2 puts cp 13 at bytes [1006,
        // 1008).
        const std::uint64_t start = piece.fc + std::uint64_t(cp - piece.cpStart) * piece.width;
        if (start + piece.width > UINT32_MAX) return std::nullopt;
        return ByteSpan{std::uint32_t(start), std::uint32_t(start + piece.width)};
    }
    return std::nullopt;
}

std::vector<Field> ReadFields(std::string_view table, const Fib& fib, FieldStory story) {
    const Fib::Span span = fib.fieldTables[int(story)];
    // An lcb of zero means the story has no fields.
    if (span.lcb == 0) return {};
    const std::string_view plc = Slice(table, span);
    const std::size_t count = PlcCount(plc.size(), 2);
    const std::uint32_t start = fib.StoryStart(story);
    std::vector<Field> open, fields;
    for (std::size_t i = 0; i < count; ++i) {
        // Positions in the field table are relative to the story; adding StoryStart makes them
        // positions that BytesOf can map.
        const std::uint32_t cp = start + U32(plc, 4 * i);
        const auto mark = static_cast<std::uint8_t>(plc[4 * (count + 1) + 2 * i] & 0x1F);
        const auto data = static_cast<std::uint8_t>(plc[4 * (count + 1) + 2 * i + 1]);
        if (mark == kFieldBegin) {
            // Nested fields are paired with a stack. A separator or an end belongs to the
            // innermost open begin, marks with no open begin are ignored, and begins that are
            // never closed are dropped.
            open.push_back(Field{data, cp, std::nullopt, 0});
        } else if (mark == kFieldSeparator && !open.empty()) {
            open.back().separator = cp;
        } else if (mark == kFieldEnd && !open.empty()) {
            open.back().end = cp;
            fields.push_back(open.back());
            open.pop_back();
        }
    }
    // Fields are collected in the order of their end marks, innermost first. Sorting by begin puts
    // them in text order, with the outer field before the inner one.
    std::sort(fields.begin(), fields.end(),
              [](const Field& a, const Field& b) { return a.begin < b.begin; });
    return fields;
}

std::vector<std::u16string> ReadFontNames(std::string_view table, const Fib& fib) {
    const std::string_view sttb = Slice(table, fib.sttbfFfn);
    // The table starts with a count and a 16-bit size of the extra data after each entry.
    const std::uint16_t count = U16(sttb, 0);
    Check(count != 0xFFFF);  // the font table never has the extended form
    const std::uint16_t extra = U16(sttb, 2);
    std::vector<std::u16string> names;
    std::size_t at = 4;
    // Each font: its length in a byte, then the font: 39 bytes of family, weight,
    // character set and signature, then its name, NUL-terminated UTF-16.
    constexpr std::size_t kNameOffset = 39;
    for (std::uint16_t i = 0; i < count; ++i) {
        Check(at < sttb.size());
        const std::size_t length = static_cast<unsigned char>(sttb[at]);
        // The entry and its extra bytes must fit; the next entry starts 1 + length + extra bytes
        // further on.
        Check(sttb.size() - at - 1 >= length + extra);
        const std::string_view ffn = sttb.substr(at + 1, length);
        std::u16string name;
        // A name ends at a NUL or at the end of the entry, whichever comes first. An entry no
        // longer than 39 bytes gives an empty name.
        for (std::size_t c = kNameOffset; c + 1 < ffn.size(); c += 2) {
            const char16_t unit = U16(ffn, c);
            if (unit == 0) break;
            name += unit;
        }
        names.push_back(std::move(name));
        at += 1 + length + extra;
    }
    return names;
}

std::vector<std::uint32_t> ChpxPageNumbers(std::string_view table, const Fib& fib) {
    const std::string_view plc = Slice(table, fib.plcfBteChpx);
    const std::size_t count = PlcCount(plc.size(), 4);
    std::vector<std::uint32_t> numbers;
    for (std::size_t i = 0; i < count; ++i)
        numbers.push_back(U32(plc, 4 * (count + 1) + 4 * i) & 0x3FFFFF);
    return numbers;
}

std::string_view ChpxPageBytes(std::string_view wordDocument, std::uint32_t number) {
    // Computed in 64 bits, so a large page number cannot wrap past the size check.
    const std::uint64_t offset = std::uint64_t(number) * kPageSize;
    Check(offset <= wordDocument.size() && wordDocument.size() - offset >= kPageSize);
    return wordDocument.substr(offset, kPageSize);
}

ChpxPage ReadChpxPage(std::string_view bytes, std::uint32_t number) {
    Check(bytes.size() == kPageSize);
    ChpxPage page;
    page.number = number;
    const std::size_t runs = static_cast<unsigned char>(bytes[kPageSize - 1]);
    // The last byte of a page holds its run count. The header is runs + 1 four-byte positions and
    // then one offset byte per run, so 3 runs take 16 + 3 = 19 bytes.
    const std::size_t headerEnd = 4 * (runs + 1) + runs;
    Check(runs >= 1 && headerEnd < kPageSize);
    for (std::size_t k = 0; k <= runs; ++k) {
        page.fcs.push_back(U32(bytes, 4 * k));
        Check(k == 0 || page.fcs[k - 1] <= page.fcs[k]);
    }
    for (std::size_t k = 0; k < runs; ++k) {
        const auto word = static_cast<std::uint8_t>(bytes[4 * (runs + 1) + k]);
        page.offsets.push_back(word);
        // An offset byte of 0 means the run has no properties, and it gets an empty list.
        if (word == 0) {
            page.grpprls.emplace_back();
            continue;
        }
        // The offset byte counts 2-byte words, so 0x40 points at byte 0x80. There a size byte
        // comes before the properties, which must lie after the header and before the count byte.
        const std::size_t at = 2 * std::size_t(word);
        Check(at >= headerEnd && at < kPageSize - 1);
        const std::size_t size = static_cast<unsigned char>(bytes[at]);
        Check(kPageSize - 1 - (at + 1) >= size);
        page.grpprls.emplace_back(bytes.substr(at + 1, size));
    }
    return page;
}

std::optional<std::string> RebuildChpxPage(std::string_view original, const ChpxPage& page) {
    Check(original.size() == kPageSize);
    const std::size_t runs = page.offsets.size();
    Check(runs >= 1 && page.fcs.size() == runs + 1 && page.grpprls.size() == runs);
    // A page holds at most 0x65 runs; new properties go below the lowest ones in use.
    constexpr std::size_t kMostRuns = 0x65;
    if (runs > kMostRuns) return std::nullopt;
    // The page's new run count can differ from the original one; the original count is needed to
    // find the lists already stored.
    const std::size_t oldRuns = static_cast<unsigned char>(original[kPageSize - 1]);
    // Starts at the count byte, so on a page with no lists the new lists go just below it.
    std::size_t lowest = kPageSize - 1;
    for (std::size_t k = 0; k < oldRuns; ++k)
        if (const auto word = static_cast<unsigned char>(original[4 * (oldRuns + 1) + k]))
            lowest = std::min(lowest, 2 * std::size_t(word));
    const std::size_t headerEnd = 4 * (runs + 1) + runs;

    std::string bytes(original);
    std::vector<std::uint8_t> offsets = page.offsets;
    // Properties already in the page are shared, new ones placed once.
    std::vector<std::pair<std::string, std::uint8_t>> placed;
    for (std::size_t k = 0; k < runs; ++k)
        if (offsets[k] != 0) placed.emplace_back(page.grpprls[k], offsets[k]);
    for (std::size_t k = 0; k < runs; ++k) {
        // Runs that already have an offset, and runs with empty lists, keep what they have; only
        // runs with a new non-empty list are placed.
        if (offsets[k] != 0 || page.grpprls[k].empty()) continue;
        const std::string& grpprl = page.grpprls[k];
        const auto same = std::find_if(placed.begin(), placed.end(),
                                       [&](const auto& p) { return p.first == grpprl; });
        if (same != placed.end()) {
            offsets[k] = same->second;
            continue;
        }
        // A list longer than a size byte can count, or one with no room below lowest, refuses the
        // whole page.
        if (grpprl.size() > 0xFF || lowest < 1 + grpprl.size()) return std::nullopt;
        // The size byte goes to an even byte so that its word offset is exact. Example: lowest 100
        // and a 6-byte list give (100 - 7) & ~1 = 92, so the size byte sits at 92, the list at 93
        // to 98, and the offset byte is 46.
        const std::size_t at = (lowest - 1 - grpprl.size()) & ~std::size_t(1);
        if (at < headerEnd) return std::nullopt;
        bytes[at] = static_cast<char>(grpprl.size());
        bytes.replace(at + 1, grpprl.size(), grpprl);
        offsets[k] = static_cast<std::uint8_t>(at / 2);
        placed.emplace_back(grpprl, offsets[k]);
        lowest = at;
    }
    // Checked again after placing, because a larger run count can make the header reach lists that
    // were stored before.
    if (headerEnd > lowest) return std::nullopt;
    // The header is written only once every list has room. A refusal returns nullopt, and original
    // is never changed.
    for (std::size_t k = 0; k <= runs; ++k) ole::bytes::PutLE(bytes, 4 * k, page.fcs[k], 4);
    for (std::size_t k = 0; k < runs; ++k)
        bytes[4 * (runs + 1) + k] = static_cast<char>(offsets[k]);
    bytes[kPageSize - 1] = static_cast<char>(runs);
    return bytes;
}

std::optional<std::string> WithoutSprms(std::string_view grpprl,
                                        const std::vector<std::uint16_t>& drop) {
    std::string kept;
    // Each kept sprm is copied whole, id and operand, in its order. A list that does not parse
    // gives nullopt rather than a shortened list.
    const bool parsed = ForEachSprm(grpprl, [&](std::uint16_t id, std::string_view sprm) {
        if (std::find(drop.begin(), drop.end(), id) == drop.end()) kept += sprm;
    });
    if (!parsed) return std::nullopt;
    return kept;
}

std::optional<std::uint16_t> SprmWord(std::string_view grpprl, std::uint16_t id) {
    std::optional<std::uint16_t> found;
    // The last matching sprm wins, and one whose operand is shorter than two bytes is ignored. A
    // list that stops parsing still answers from the sprms before the break.
    ForEachSprm(grpprl, [&](std::uint16_t sprm, std::string_view whole) {
        if (sprm == id && whole.size() >= 4) found = U16(whole, 2);
    });
    return found;
}

}  // namespace office::wordbinary
