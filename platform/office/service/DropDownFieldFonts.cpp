/*
 * Rewrites the binary WordDocument stream of a Word 97 file so that the field code and end mark of
 * each drop-down field carry one font. WithDropDownFieldFonts reads the file information block,
 * the fields of four stories, the pieces, the font names and the character-property pages. For
 * each drop-down it picks a font index with FontOf, and GiveFieldFont cuts the runs around the
 * field's marks and gives them that font. Edited pages build up in RunPages and are spliced back
 * at the end. Each field that cannot be given a font adds a line to report.skipped, and a storage
 * error leaves the stream unchanged.
 */
#include "office/service/DropDownFieldFonts.h"

#include <algorithm>
#include <map>
#include <optional>

#include "office/service/StreamRewrite.h"
#include "office/service/WordBinary.h"
#include "ole/storage/CompoundFile.h"
#include "ole/storage/StorageError.h"
#include "win/CodePage.h"

namespace office {

namespace {

using namespace wordbinary;

// Compared with each field's type; fields of any other type are dropped before any piece, font or
// page is read.
constexpr int kDropDownField = 83;
// The font of a character, three times: for ASCII, East Asian and other text.
constexpr std::uint16_t kFontSprms[] = {0x4A4F, 0x4A50, 0x4A51};

// Only ASCII A–Z are folded, so "Arial" equals "ARIAL", but names that differ in the case of other
// letters compare unequal.
bool SameFontName(std::u16string_view a, std::u16string_view b) {
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

// Each sprm id is followed by the font index, both little-endian; for example, font 5 gives 4F 4A
// 05 00 50 4A 05 00 51 4A 05 00.
std::string FontSprms(std::uint16_t font) {
    std::string sprms;
    for (const std::uint16_t id : kFontSprms) {
        for (const std::uint16_t word : {id, font}) {
            sprms += static_cast<char>(word & 0xFF);
            sprms += static_cast<char>(word >> 8);
        }
    }
    return sprms;
}

// The run properties of the document's pages, with the pages changed so far.
class RunPages {
  public:
    // Reads every page once to record the byte range its runs cover. The StorageError thrown here
    // is caught by WithDropDownFieldFonts, which then returns the stream unchanged.
    RunPages(std::string_view stream, const std::vector<std::uint32_t>& numbers) : stream_(stream) {
        for (const std::uint32_t number : numbers) {
            const ChpxPage page = ReadChpxPage(ChpxPageBytes(stream, number), number);
            // Runs of bytes the stream does not have would let a field claim them all.
            if (page.fcs.back() > stream.size()) throw ole::StorageError();
            ranges_.push_back({page.fcs.front(), page.fcs.back(), number});
        }
    }

    // The page that holds the byte at fc.
    std::optional<std::uint32_t> PageOf(std::uint32_t fc) const {
        // Ranges are half-open [first, last) and are searched in page order, so the first page
        // that covers fc wins.
        for (const Range& range : ranges_)
            if (fc >= range.first && fc < range.last) return range.number;
        return std::nullopt;
    }

    // A page already edited for an earlier field is returned in its edited form, so a later field
    // on the same page builds on that edit instead of discarding it.
    std::string_view Bytes(std::uint32_t number) const {
        const auto changed = changed_.find(number);
        return changed != changed_.end() ? std::string_view(changed->second)
                                         : ChpxPageBytes(stream_, number);
    }

    // The properties of the run that holds the byte at fc (empty: none).
    std::string PropertiesAt(std::uint32_t fc) const {
        // Goes through Bytes, so a font given to an earlier field on this page is what is read
        // here.
        const auto number = PageOf(fc);
        if (!number) return {};
        const ChpxPage page = ReadChpxPage(Bytes(*number), *number);
        // A page has one more fc than runs; run k covers [fcs[k], fcs[k+1]).
        for (std::size_t k = 0; k < page.offsets.size(); ++k)
            if (fc >= page.fcs[k] && fc < page.fcs[k + 1]) return page.grpprls[k];
        return {};
    }

    // Written only by GiveFieldFont, and only after every page of a field has been rebuilt.
    std::map<std::uint32_t, std::string>& Changed() { return changed_; }

  private:
    // Range: first and last are a page's first and last fc; number is the page's number.
    struct Range {
        std::uint32_t first, last, number;
    };
    // A view of the WordDocument stream, which must outlive this object.
    std::string_view stream_;
    std::vector<Range> ranges_;
    // Maps a page number to its rebuilt bytes.
    std::map<std::uint32_t, std::string> changed_;
};

// The page with the bytes of spans given the font: runs are cut at the spans' bounds,
// and the cut pieces inside a span get their old properties without a font and then
// font. nullopt when the page has no room.
std::optional<std::string> PageWithFont(std::string_view bytes, std::uint32_t number,
                                        std::vector<ByteSpan> spans, std::uint16_t font) {
    const ChpxPage old = ReadChpxPage(bytes, number);
    // One span per character: joined, so that a run of field code is not cut at each.
    std::sort(spans.begin(), spans.end(),
              [](const ByteSpan& a, const ByteSpan& b) { return a.start < b.start; });
    // Touching or overlapping spans merge; for example, [10,12), [12,14) and [20,22) become
    // [10,14) and [20,22).
    std::vector<ByteSpan> joined;
    for (const ByteSpan& span : spans) {
        if (!joined.empty() && span.start <= joined.back().end)
            joined.back().end = std::max(joined.back().end, span.end);
        else
            joined.push_back(span);
    }
    spans = std::move(joined);
    ChpxPage page;
    page.number = number;
    // Runs are cut at every span bound, so each cut piece lies wholly inside or wholly outside a
    // span, and testing its first byte is enough.
    const auto covered = [&](std::uint32_t fc) {
        return std::any_of(spans.begin(), spans.end(),
                           [&](const ByteSpan& s) { return fc >= s.start && fc < s.end; });
    };
    bool changed = false;
    for (std::size_t k = 0; k < old.offsets.size(); ++k) {
        if (old.fcs[k] == old.fcs[k + 1]) {  // a run of no bytes stays as it is
            page.fcs.push_back(old.fcs[k]);
            page.grpprls.push_back(old.grpprls[k]);
            page.offsets.push_back(old.offsets[k]);
            continue;
        }
        // For example, run [0,100) with span [40,60) gives cuts {0,40,60,100}: three runs, of
        // which only [40,60) gets the font.
        std::vector<std::uint32_t> cuts = {old.fcs[k], old.fcs[k + 1]};
        for (const ByteSpan& span : spans)
            for (const std::uint32_t bound : {span.start, span.end})
                if (bound > old.fcs[k] && bound < old.fcs[k + 1]) cuts.push_back(bound);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            page.fcs.push_back(cuts[c]);
            std::string grpprl = old.grpprls[k];
            std::uint8_t offset = old.offsets[k];
            if (covered(cuts[c])) {
                const std::vector<std::uint16_t> fontIds(std::begin(kFontSprms),
                                                         std::end(kFontSprms));
                // Properties that cannot be read keep theirs: the font added after them wins.
                std::string given =
                    WithoutSprms(grpprl, fontIds).value_or(grpprl) + FontSprms(font);
                // Equal when the run's properties already end with these exact font sprms; then
                // that run is left alone.
                if (given != grpprl) {
                    grpprl = std::move(given);
                    // The old offset pointed at the old properties, so it is cleared once they
                    // change.
                    offset = 0;
                    changed = true;
                }
            }
            page.grpprls.push_back(std::move(grpprl));
            page.offsets.push_back(offset);
        }
    }
    page.fcs.push_back(old.fcs.back());
    // If no run changed, the original bytes are returned and the page is not rebuilt.
    if (!changed) return std::string(bytes);
    return RebuildChpxPage(bytes, page);
}

// The font index of a drop-down: its font from the model when known, else its end
// mark's. nullopt with a reason in report when it has none in the font table.
std::optional<std::uint16_t> FontOf(const Field& field, const std::optional<std::u16string>& named,
                                    const std::vector<std::u16string>& fonts,
                                    const std::vector<Piece>& pieces, const RunPages& pages,
                                    DropDownFontReport& report) {
    // The end mark's font is read from the ASCII font sprm of the run that holds it, and is
    // dropped when it is outside the font table.
    std::optional<std::uint16_t> endFont;
    if (const auto end = BytesOf(pieces, field.end))
        endFont = SprmWord(pages.PropertiesAt(end->start), kFontSprms[0]);
    if (endFont && *endFont >= fonts.size()) endFont.reset();
    // Without a name the end mark's font is returned, which may be nullopt without any report
    // line.
    if (!named || named->empty()) return endFont;
    // The end mark's index is kept when its name matches, so it is not replaced by an earlier
    // table entry of the same name. With table {Times, Arial, Arial}, end font 2 and name "arial",
    // the result is 2.
    if (endFont && SameFontName(fonts[*endFont], *named)) return endFont;
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (SameFontName(fonts[i], *named)) return static_cast<std::uint16_t>(i);
    report.skipped.push_back("the font " + win::WideToUtf8(*named) +
                             " of the drop-down at character " + std::to_string(field.begin) +
                             " is not in the font table");
    return std::nullopt;
}

// Gives the marks of one drop-down the font: all its pages or none.
bool GiveFieldFont(const Field& field, std::uint16_t font, const std::vector<Piece>& pieces,
                   RunPages& pages, DropDownFontReport& report) {
    // Without a separator the whole field up to its end mark counts as code.
    const std::uint32_t codeEnd = field.separator.value_or(field.end);
    std::map<std::uint32_t, std::vector<ByteSpan>> spansByPage;
    // Character by character, stopping at the first one outside the runs: a damaged
    // field table may claim a field of billions of characters.
    const auto add = [&](std::uint32_t cp) {
        const auto bytes = BytesOf(pieces, cp);
        const auto page = bytes ? pages.PageOf(bytes->start) : std::nullopt;
        if (page) spansByPage[*page].push_back(*bytes);
        return page.has_value();
    };
    // For example, begin 10, separator 15 and end 20 give characters 10 through 15 and character
    // 20 the font; the result text 16–19 keeps its own.
    bool inRuns = field.begin <= codeEnd && codeEnd <= field.end;
    // The loop stops at the first character that maps to no bytes or to no page.
    for (std::uint32_t cp = field.begin; inRuns && cp <= codeEnd; ++cp) inRuns = add(cp);
    if (inRuns && codeEnd != field.end) inRuns = add(field.end);
    if (!inRuns) {
        report.skipped.push_back("the drop-down at character " + std::to_string(field.begin) +
                                 " has characters outside the runs");
        return false;
    }
    // Rebuilt pages are gathered here and committed only after every page succeeds, so a field
    // that fails leaves pages untouched.
    std::map<std::uint32_t, std::string> given;
    for (const auto& [number, spans] : spansByPage) {
        auto page = PageWithFont(pages.Bytes(number), number, spans, font);
        if (!page) {
            report.skipped.push_back("no room for the runs of the drop-down at character " +
                                     std::to_string(field.begin));
            return false;
        }
        given[number] = std::move(*page);
    }
    for (auto& [number, bytes] : given) pages.Changed()[number] = std::move(bytes);
    return true;
}

}  // namespace

// The stream comes back unchanged when it is encrypted, holds no drop-downs, or cannot be read.
// report.fields counts the fields given a font.
std::string WithDropDownFieldFonts(std::string_view wordDocument, std::string_view table,
                                   const std::vector<std::u16string>& mainFonts,
                                   DropDownFontReport& report) {
    try {
        const Fib fib = ReadFib(wordDocument);
        if (fib.encrypted) {
            report.skipped.push_back("the file is encrypted");
            return std::string(wordDocument);
        }
        std::map<FieldStory, std::vector<Field>> dropDownsByStory;
        // The map is keyed by story, so stories are handled in FieldStory order and mainFonts
        // lines up with the main story's fields.
        for (const FieldStory story : {FieldStory::Main, FieldStory::HeaderFooter,
                                       FieldStory::TextBox, FieldStory::HeaderTextBox}) {
            std::vector<Field> fields = ReadFields(table, fib, story);
            std::erase_if(fields, [](const Field& f) { return f.type != kDropDownField; });
            if (!fields.empty()) dropDownsByStory[story] = std::move(fields);
        }
        if (dropDownsByStory.empty()) return std::string(wordDocument);
        const std::vector<Piece> pieces = ReadPieces(table, fib);
        const std::vector<std::u16string> fonts = ReadFontNames(table, fib);
        RunPages pages(wordDocument, ChpxPageNumbers(table, fib));
        for (const auto& [story, dropDowns] : dropDownsByStory) {
            // The caller's names apply only to the main story and are matched by position. If the
            // counts differ, every main-story drop-down falls back to its end mark's font, and a
            // single report line says so.
            const bool named = story == FieldStory::Main && !mainFonts.empty();
            if (named && mainFonts.size() != dropDowns.size())
                report.skipped.push_back(
                    "the document has other drop-downs than the file; their end marks' fonts "
                    "are used");
            for (std::size_t i = 0; i < dropDowns.size(); ++i) {
                std::optional<std::u16string> name;
                if (named && mainFonts.size() == dropDowns.size()) name = mainFonts[i];
                const auto font = FontOf(dropDowns[i], name, fonts, pieces, pages, report);
                if (font && GiveFieldFont(dropDowns[i], *font, pieces, pages, report))
                    ++report.fields;
            }
        }
        // A page's number times kPageSize is its byte offset in the stream.
        std::string patched(wordDocument);
        for (const auto& [number, bytes] : pages.Changed())
            patched.replace(std::size_t(number) * kPageSize, kPageSize, bytes);
        return patched;
    } catch (const ole::StorageError&) {
        report.skipped.push_back("the file's text or runs could not be read");
        return std::string(wordDocument);
    }
}

// Reads the whole file, then the WordDocument stream and the table stream that its FIB names. The
// file is written back only when the stream changed.
DropDownFontReport GiveDropDownFieldsTheirFonts(const std::string& hostPath,
                                                const std::vector<std::u16string>& mainFonts) {
    DropDownFontReport report;
    std::string stream, patched;
    try {
        const ole::CompoundFile file(ReadWholeFile(hostPath));
        auto wordDocument = file.ReadStream("WordDocument");
        if (!wordDocument) throw ole::StorageError();
        auto table = file.ReadStream(ReadFib(*wordDocument).TableStream());
        if (!table) throw ole::StorageError();
        // The original stream is kept so that the patched one can be compared with it.
        stream = std::move(*wordDocument);
        patched = WithDropDownFieldFonts(stream, *table, mainFonts, report);
    } catch (const ole::StorageError&) {
        report.skipped.push_back("not a readable Word 97 file");
        return report;
    }
    // ReplaceStreams runs outside the try, so its failures reach the caller instead of the report.
    if (patched != stream) ReplaceStreams(hostPath, {{"WordDocument", std::move(patched)}});
    return report;
}

}  // namespace office
