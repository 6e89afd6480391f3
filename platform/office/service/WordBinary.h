// Reading the parts of a Word 97 (.doc) file that say which character format each
// character has: the file information block, the piece table (character position to
// byte offset in the WordDocument stream), the field tables of the stories, the font
// table and the pages of character runs (FKP pages of 512 bytes), and writing such a
// page back.
//
// The input is untrusted: every offset, count and size is checked, and whatever does
// not fit throws ole::StorageError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace office::wordbinary {

// The stories whose field tables are read, in the order their text follows the main
// text's in the character positions of the document.
enum class FieldStory { Main, HeaderFooter, TextBox, HeaderTextBox };

struct Fib {
    bool encrypted = false;
    bool tableIsOne = false;  // the table stream is "1Table" (else "0Table")
    // The story lengths in characters: text, footnotes, headers, annotations, endnotes,
    // text boxes, header text boxes.
    std::int32_t ccpText = 0, ccpFtn = 0, ccpHdd = 0, ccpAtn = 0, ccpEdn = 0, ccpTxbx = 0,
                 ccpHdrTxbx = 0;
    struct Span {
        std::uint32_t fc = 0, lcb = 0;
    };
    Span clx, plcfBteChpx, sttbfFfn;
    Span fieldTables[4];  // by FieldStory

    // The first character position of a story's text.
    std::uint32_t StoryStart(FieldStory story) const;
    const char* TableStream() const { return tableIsOne ? "1Table" : "0Table"; }
};

Fib ReadFib(std::string_view wordDocument);

// One piece of the text: characters [cpStart, cpEnd) stored from byte fc of the
// WordDocument stream, one byte each (compressed) or two.
struct Piece {
    std::uint32_t cpStart = 0, cpEnd = 0, fc = 0;
    unsigned width = 2;
};

std::vector<Piece> ReadPieces(std::string_view table, const Fib& fib);

// The bytes of the WordDocument stream that hold a character.
struct ByteSpan {
    std::uint32_t start = 0, end = 0;
};
std::optional<ByteSpan> BytesOf(const std::vector<Piece>& pieces, std::uint32_t cp);

// A field as its marks stand in the text (absolute character positions).
struct Field {
    int type = 0;  // the field type of the begin mark (83: a drop-down form field)
    std::uint32_t begin = 0;
    std::optional<std::uint32_t> separator;
    std::uint32_t end = 0;
};

// The complete fields of a story, in the order of their begin marks.
std::vector<Field> ReadFields(std::string_view table, const Fib& fib, FieldStory story);

// The names of the font table, by font index.
std::vector<std::u16string> ReadFontNames(std::string_view table, const Fib& fib);

// One page of character runs: run k covers the bytes [fcs[k], fcs[k+1]) of the
// WordDocument stream and has the properties grpprls[k] (empty: none).
struct ChpxPage {
    std::uint32_t number = 0;  // the page's offset in the stream is number * 512
    std::vector<std::uint32_t> fcs;
    std::vector<std::uint8_t> offsets;  // where each run's properties are, in words
    std::vector<std::string> grpprls;
};

inline constexpr std::size_t kPageSize = 512;

// The pages of character runs, in the order of the text's bytes.
std::vector<std::uint32_t> ChpxPageNumbers(std::string_view table, const Fib& fib);
// The page's 512 bytes, at number * 512 in the stream.
std::string_view ChpxPageBytes(std::string_view wordDocument, std::uint32_t number);
ChpxPage ReadChpxPage(std::string_view pageBytes, std::uint32_t number);

// The page rebuilt with new runs: runs whose properties kept their offset keep them, and
// properties at offset 0 share identical ones of the page or are placed in its free
// space (identical ones once).
// nullopt when the runs and the new properties do not fit in the page. Every byte that
// is neither a run's bound, a run's offset nor a newly placed property is kept.
std::optional<std::string> RebuildChpxPage(std::string_view original, const ChpxPage& page);

// A property list with the sprms whose ids are in drop removed; nullopt when it cannot
// be parsed.
std::optional<std::string> WithoutSprms(std::string_view grpprl,
                                        const std::vector<std::uint16_t>& drop);
// The operand of the last sprm with that id.
std::optional<std::uint16_t> SprmWord(std::string_view grpprl, std::uint16_t id);

}  // namespace office::wordbinary
