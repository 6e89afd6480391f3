// The marks of a .doc's drop-down form fields given the field's font after the office
// stored the file: checked by a reader of our own in Python (doc_dropdown_fonts.py, over
// python3-olefile) and by LibreOffice reading the saved file back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "ServiceTestSupport.h"
#include "WordFilesSupport.h"
#include "office/service/DocumentService.h"
#include "office/service/DropDownFieldFonts.h"
#include "office/service/StreamRewrite.h"
#include "office/service/WordBinary.h"
#include "ole/storage/ByteOrder.h"
#include "ole/storage/CompoundFile.h"

namespace {

namespace fs = std::filesystem;
using servicetest::ReadFile;
using servicetest::WriteFile;

std::string DropDown(const std::string& name) {
    return R"(<field:fieldmark xmlns:field="urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0" field:type="vnd.oasis.opendocument.field.FORMDROPDOWN" text:name=")" +
           name +
           R"("><field:param field:name="Dropdown_ListEntry" field:value="Mot"/><field:param field:name="Dropdown_ListEntry" field:value="Hai"/></field:fieldmark>)";
}

// Paragraphs in .VnTime (the default font); a drop-down in Times New Roman in the main
// text, in the header and in a text box, and one in the paragraph's font.
std::string Source() {
    const std::string styles =
        R"(<style:style style:name="T1" style:family="text"><style:text-properties style:font-name="Times New Roman"/></style:style>)";
    const std::string body =
        R"(<text:p>Chon <text:span text:style-name="T1">)" + DropDown("Chon") +
        R"(</text:span> xong</text:p><text:p>Roi )" + DropDown("Nua") +
        R"( het<draw:frame draw:name="Khung" text:anchor-type="paragraph" svg:width="5cm" svg:height="2cm"><draw:text-box><text:p>Hop <text:span text:style-name="T1">)" +
        DropDown("Hop") + "</text:span></text:p></draw:text-box></draw:frame></text:p>";
    const std::string master = R"(<style:header><text:p>Dau <text:span text:style-name="T1">)" +
                               DropDown("Dau") + "</text:span> trang</text:p></style:header>";
    std::string source = servicetest::FlatText(body, styles, master);
    source.insert(
        source.find("<office:automatic-styles>"),
        R"(<office:styles><style:default-style style:family="paragraph"><style:text-properties style:font-name=".VnTime"/></style:default-style></office:styles>)");
    source.insert(
        source.find("</office:font-face-decls>"),
        R"(<style:font-face style:name="Times New Roman" svg:font-family="'Times New Roman'"/>)");
    return source;
}

// A drop-down's line of doc_dropdown_fonts.py: every mark in font.
std::string Line(const std::string& story, const std::string& font) {
    return story + " before=- begin=" + font + " code=" + font + " separator=" + font +
           " end=" + font + "\n";
}

// A drop-down as the office's own export writes it: only the end mark may have a font.
std::string AsStored(const std::string& story, const std::string& endFont = "Times New Roman") {
    return story + " before=- begin=- code=- separator=- end=" + endFont + "\n";
}

const std::string kStored =
    AsStored("main") + AsStored("main", "-") + AsStored("header") + AsStored("textbox");

struct Streams {
    std::string wordDocument, table;
};

Streams StreamsOf(const std::string& file) {
    const ole::CompoundFile compound(file);
    Streams streams{*compound.ReadStream("WordDocument"), {}};
    const bool one = ole::bytes::U16(streams.wordDocument, 0x0A) & 0x0200;
    streams.table = *compound.ReadStream(one ? "1Table" : "0Table");
    return streams;
}

class DropDownFontsTest : public ::testing::Test {
  protected:
    ~DropDownFontsTest() override { fs::remove_all(folder); }

    // The .doc files as the office's own export writes them (a soffice of its own: the
    // service's save gives the marks their font already), made once.
    static const std::map<std::string, std::string>& Stored() {
        static const std::map<std::string, std::string> files = [] {
            const std::string sources = servicetest::TempFolder();
            WriteFile(sources + "/fields.fodt", Source());
            WriteFile(sources + "/plain.fodt",
                      servicetest::FlatText("<text:p>Khong co truong</text:p>"));
            auto exported = wordfiles::Exported({sources + "/fields.fodt", sources + "/plain.fodt"},
                                                "doc:MS Word 97");
            fs::remove_all(sources);
            return exported;
        }();
        return files;
    }

    // The file with its WordDocument stream replaced, written to the test's folder.
    std::string Written(const std::string& file, const std::string& wordDocument) {
        const std::string path = folder + "/" + std::to_string(count++) + ".doc";
        WriteFile(path, file);
        office::ReplaceStreams(path, {{"WordDocument", wordDocument}});
        return path;
    }

    // The fonts of the drop-downs' marks in the file at path, and its pages of runs.
    static std::pair<std::string, std::string> Marks(const std::string& path) {
        const std::string out = servicetest::Python(
            ReadFile(std::string(TAVILO_TEST_DATA) + "/doc_dropdown_fonts.py"), path);
        const std::size_t pages = out.find("pages ");
        if (pages == std::string::npos) return {out, ""};
        return {out.substr(0, pages), out.substr(pages + 6)};
    }

    std::string folder = servicetest::TempFolder();
    int count = 0;
};

// Bytes of b that differ from a, as the numbers of their 512-byte pages.
std::set<std::size_t> ChangedPages(const std::string& a, const std::string& b) {
    std::set<std::size_t> pages;
    EXPECT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) pages.insert(i / 512);
    return pages;
}

std::set<std::size_t> PageNumbers(const std::string& listed) {
    std::set<std::size_t> pages;
    std::istringstream in(listed);
    for (std::size_t n; in >> n;) pages.insert(n);
    return pages;
}

TEST_F(DropDownFontsTest, MarksOfEachDropDownGetTheFieldsFontAndNothingElseChanges) {
    const std::string& file = Stored().at("fields.fodt");
    ASSERT_EQ(Marks(Written(file, StreamsOf(file).wordDocument)).first, kStored);

    struct Case {
        const char* name;
        std::vector<std::u16string> mainFonts;  // from the document model
        std::string second;                     // the second main drop-down's marks
        int fields;
        std::size_t skipped;
    };
    const Case cases[] = {
        {"end marks only", {}, AsStored("main", "-"), 3, 0},
        {"model fonts", {u"times new roman", u"Arial"}, Line("main", "Arial"), 4, 0},
        {"unknown model font", {u"Times New Roman", u"VNI-Times"}, AsStored("main", "-"), 3, 1},
        {"model of other fields", {u"Arial"}, AsStored("main", "-"), 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Streams streams = StreamsOf(file);
        office::DropDownFontReport report;
        const std::string patched = office::WithDropDownFieldFonts(
            streams.wordDocument, streams.table, c.mainFonts, report);
        EXPECT_EQ(report.fields, c.fields);
        EXPECT_EQ(report.skipped.size(), c.skipped) << ::testing::PrintToString(report.skipped);

        const auto [marks, pages] = Marks(Written(file, patched));
        EXPECT_EQ(marks, Line("main", "Times New Roman") + c.second +
                             Line("header", "Times New Roman") +
                             Line("textbox", "Times New Roman"));
        // Only pages of character runs changed.
        const std::set<std::size_t> changed = ChangedPages(streams.wordDocument, patched);
        EXPECT_FALSE(changed.empty());
        const std::set<std::size_t> runPages = PageNumbers(pages);
        for (const std::size_t page : changed) EXPECT_TRUE(runPages.contains(page)) << page;
    }
}

// The font LibreOffice gives each drop-down of the main text when it reads the file.
std::vector<std::u16string> FontsReadBack(const std::string& path) {
    office::OfficeDocument document = servicetest::Service().Load(path, office::Family::Text);
    std::vector<std::u16string> fonts;
    for (const office::Story& story : document.Loaded().stories)
        if (story.kind == office::StoryKind::FormField && !story.runs.empty())
            fonts.push_back(story.runs.front().format.font);
    return fonts;
}

TEST_F(DropDownFontsTest, LibreOfficeReadsTheGivenFontBack) {
    const std::string path = folder + "/fields.doc";
    WriteFile(path, Stored().at("fields.fodt"));
    // As the office exported it, the field reads in its paragraph's font.
    EXPECT_EQ(FontsReadBack(path), (std::vector<std::u16string>{u".VnTime", u".VnTime"}));

    const office::DropDownFontReport report = office::GiveDropDownFieldsTheirFonts(path, {});
    EXPECT_EQ(report.fields, 3);
    EXPECT_EQ(FontsReadBack(path), (std::vector<std::u16string>{u"Times New Roman", u".VnTime"}));
}

// The service's own Word 97 save gives the marks the fonts of its document model: the
// loaded font of a drop-down left alone, the font given to the entries of another.
TEST_F(DropDownFontsTest, TheServicesWord97SaveGivesTheMarksTheirFont) {
    const std::string source = folder + "/in.fodt";
    WriteFile(source, Source());
    office::OfficeDocument document = servicetest::Service().Load(source, office::Family::Text);
    office::Document edited = document.Loaded();
    int dropDowns = 0;
    for (office::Story& story : edited.stories) {
        if (story.kind != office::StoryKind::FormField || dropDowns++ != 1) continue;
        for (office::Run& run : story.runs)
            if (run.kind == office::RunKind::Text) run.format.font = u"Arial";
    }
    ASSERT_EQ(dropDowns, 2);
    const std::string path = folder + "/saved.doc";
    document.Save(office::Diff(document.Loaded(), edited), path, office::FileFormat::Word97);

    EXPECT_EQ(Marks(path).first, Line("main", "Times New Roman") + Line("main", "Arial") +
                                     Line("header", "Times New Roman") +
                                     Line("textbox", "Times New Roman"));
    EXPECT_EQ(FontsReadBack(path), (std::vector<std::u16string>{u"Times New Roman", u"Arial"}));
}

// The page of runs `number` of wordDocument with less room. With merge, the run before
// the first begin mark holds the mark too (the step has to cut it). Then runs of plain
// text get filler properties (bold off, repeated) until about room bytes are free.
std::string Crowded(std::string wordDocument, std::size_t number, bool merge, std::size_t room) {
    const std::size_t base = number * 512;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(wordDocument[at]); };
    std::size_t runs = byte(base + 511);
    std::vector<std::uint32_t> fcs;
    std::vector<std::size_t> words;
    for (std::size_t k = 0; k <= runs; ++k)
        fcs.push_back(ole::bytes::U32(wordDocument, base + 4 * k));
    for (std::size_t k = 0; k < runs; ++k) words.push_back(byte(base + 4 * (runs + 1) + k));
    const auto text = [&](std::size_t k) {  // the run's 16-bit characters
        std::u16string chars;
        for (std::uint32_t fc = fcs[k]; fc + 1 < fcs[k + 1]; fc += 2)
            chars += static_cast<char16_t>(ole::bytes::U16(wordDocument, fc));
        return chars;
    };
    if (merge) {
        for (std::size_t k = 0; k + 1 < runs; ++k) {
            if (text(k + 1) == u"" && text(k).find(u'') == std::u16string::npos) {
                fcs.erase(fcs.begin() + k + 1);
                words.erase(words.begin() + k + 1);
                --runs;
                break;
            }
        }
    }
    const std::size_t headerEnd = 4 * (runs + 1) + runs;
    std::size_t lowest = 511;
    for (const std::size_t word : words)
        if (word) lowest = std::min(lowest, 2 * word);
    for (std::size_t k = 0; k < runs && lowest > headerEnd + room + 1; ++k) {
        const std::u16string chars = text(k);
        const bool plain = words[k] == 0 && chars.find(u"FORMDROPDOWN") == std::u16string::npos &&
                           std::none_of(chars.begin(), chars.end(),
                                        [](char16_t c) { return c < 0x20 && c != u'\r'; });
        if (!plain) continue;
        // A property list holds at most 255 bytes.
        const std::size_t at =
            std::max((headerEnd + room + 1) & ~std::size_t(1), lowest >= 256 ? lowest - 256 : 0);
        const std::size_t size = (lowest - 1 - at) / 3 * 3;
        wordDocument[base + at] = static_cast<char>(size);
        for (std::size_t i = 0; i < size; i += 3)
            wordDocument.replace(base + at + 1 + i, 3, std::string("\x35\x08\x00", 3));
        words[k] = at / 2;
        lowest = at;
    }
    for (std::size_t k = 0; k <= runs; ++k)
        ole::bytes::PutLE(wordDocument, base + 4 * k, fcs[k], 4);
    for (std::size_t k = 0; k < runs; ++k)
        wordDocument[base + 4 * (runs + 1) + k] = static_cast<char>(words[k]);
    wordDocument[base + 511] = static_cast<char>(runs);
    return wordDocument;
}

TEST_F(DropDownFontsTest, APageWithoutRoomKeepsItsRuns) {
    const std::string& file = Stored().at("fields.fodt");
    const std::string unchanged = AsStored("main", "-");
    struct Case {
        const char* name;
        bool merge;
        std::size_t room;
        std::string marks;
        int fields;
    };
    const Case cases[] = {
        {"a cut run", true, 512,
         Line("main", "Times New Roman") + unchanged + Line("header", "Times New Roman") +
             Line("textbox", "Times New Roman"),
         3},
        {"no room", false, 0, kStored, 0},
        {"a cut run without room", true, 0, kStored, 0},
        // Room for the first drop-down's properties only: the others are left whole.
        {"room for one", false, 70,
         Line("main", "Times New Roman") + unchanged + AsStored("header") + AsStored("textbox"), 1},
    };
    const Streams streams = StreamsOf(file);
    const std::set<std::size_t> pages =
        PageNumbers(Marks(Written(file, streams.wordDocument)).second);
    ASSERT_EQ(pages.size(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string crowded = Crowded(streams.wordDocument, *pages.begin(), c.merge, c.room);
        office::DropDownFontReport report;
        const std::string patched =
            office::WithDropDownFieldFonts(crowded, streams.table, {}, report);
        EXPECT_EQ(report.fields, c.fields);
        const std::string path = Written(file, patched);
        EXPECT_EQ(Marks(path).first, c.marks) << ::testing::PrintToString(report.skipped);
        // Left as stored: the same bytes, not merely the same fonts.
        EXPECT_EQ(c.fields == 0, patched == crowded);
        EXPECT_EQ(FontsReadBack(path).front(),
                  c.fields == 0 ? std::u16string(u".VnTime") : u"Times New Roman");
    }
}

// Damaged streams are left as they are, without reading outside them.
TEST_F(DropDownFontsTest, DamagedStreamsAreLeftAsTheyAre) {
    const Streams stored = StreamsOf(Stored().at("fields.fodt"));
    const office::wordbinary::Fib fib = office::wordbinary::ReadFib(stored.wordDocument);
    // Where the office's file information block keeps the field tables' places and sizes.
    ASSERT_EQ(ole::bytes::U32(stored.wordDocument, 154 + 8 * 16), fib.fieldTables[0].fc);
    struct Case {
        const char* name;
        std::function<void(Streams&)> damage;
    };
    const Case cases[] = {
        {"short table", [](Streams& s) { s.table.resize(s.table.size() / 2); }},
        {"short text", [](Streams& s) { s.wordDocument.resize(1024); }},
        {"no word file", [](Streams& s) { s.wordDocument[0] = 'X'; }},
        {"field tables of another size",
         [&](Streams& s) {
             ole::bytes::PutLE(s.wordDocument, 154 + 8 * 16 + 4, fib.fieldTables[0].lcb + 1, 4);
             ole::bytes::PutLE(s.wordDocument, 154 + 8 * 17 + 4, fib.fieldTables[1].lcb - 2, 4);
         }},
        {"fields without end",
         [&](Streams& s) {
             // Every mark a begin mark of a drop-down.
             for (const auto& table : fib.fieldTables) {
                 const std::size_t marks = table.lcb < 4 ? 0 : (table.lcb - 4) / 6;
                 for (std::size_t i = 0; i < marks; ++i) {
                     s.table[table.fc + 4 * (marks + 1) + 2 * i] = 0x13;
                     s.table[table.fc + 4 * (marks + 1) + 2 * i + 1] = 83;
                 }
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Streams damaged = stored;
        c.damage(damaged);
        office::DropDownFontReport report;
        const std::string result =
            office::WithDropDownFieldFonts(damaged.wordDocument, damaged.table, {}, report);
        EXPECT_TRUE(result == damaged.wordDocument);
        EXPECT_EQ(report.fields, 0);
    }

    // A field whose end lies past the text: that field is left, the others get their font.
    Streams damaged = stored;
    ole::bytes::PutLE(damaged.table, fib.fieldTables[0].fc + 4 * 2, 0xFFFFFF00u, 4);
    office::DropDownFontReport report;
    (void)office::WithDropDownFieldFonts(damaged.wordDocument, damaged.table,
                                         {u"Times New Roman", u"Times New Roman"}, report);
    EXPECT_EQ(report.fields, 3);
    EXPECT_EQ(report.skipped.size(), 1u) << ::testing::PrintToString(report.skipped);
}

// Each byte that the step reads changed in turn (the file information block, the page of
// runs, and the piece, field, font and run tables): the stream keeps its size, and at
// most the file's four drop-downs are given a font (the sanitizers watch the reads).
TEST_F(DropDownFontsTest, EachChangedByteGivesAStreamOfTheSameSize) {
    const Streams stored = StreamsOf(Stored().at("fields.fodt"));
    const office::wordbinary::Fib fib = office::wordbinary::ReadFib(stored.wordDocument);
    const std::vector<std::uint32_t> pages = office::wordbinary::ChpxPageNumbers(stored.table, fib);
    ASSERT_EQ(pages.size(), 1u);
    using Span = office::wordbinary::Fib::Span;
    const std::vector<Span> textSpans = {{0, 1024}, {pages[0] * 512, 512}};
    const std::vector<Span> tableSpans = {
        fib.clx,           fib.plcfBteChpx, fib.sttbfFfn, fib.fieldTables[0], fib.fieldTables[1],
        fib.fieldTables[2]};
    const auto check = [](const Streams& streams) {
        office::DropDownFontReport report;
        const std::string result = office::WithDropDownFieldFonts(
            streams.wordDocument, streams.table, {u"Times New Roman", u"Arial"}, report);
        EXPECT_EQ(result.size(), streams.wordDocument.size());
        EXPECT_LE(report.fields, 4);
    };
    const auto sweep = [&](std::string Streams::*stream, const std::vector<Span>& spans) {
        for (const char value : {'\x00', '\x80', '\xFF'}) {
            Streams damaged = stored;
            std::string& bytes = damaged.*stream;
            for (const Span& span : spans) {
                for (std::size_t at = span.fc; at < span.fc + span.lcb && at < bytes.size(); ++at) {
                    const char kept = bytes[at];
                    bytes[at] = value;
                    check(damaged);
                    bytes[at] = kept;
                }
            }
        }
    };
    sweep(&Streams::wordDocument, textSpans);
    sweep(&Streams::table, tableSpans);
}

// A file without drop-downs, and files that are no Word 97 file, stay byte for byte.
TEST_F(DropDownFontsTest, FilesWithoutDropDownsAreLeftAsStored) {
    const std::string rtf = folder + "/a.rtf";
    WriteFile(rtf, R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 chu\par})");
    const std::string plain = folder + "/plain.doc";
    WriteFile(plain, Stored().at("plain.fodt"));
    for (const std::string& path : {plain, rtf}) {
        SCOPED_TRACE(path);
        const std::string before = ReadFile(path);
        const office::DropDownFontReport report =
            office::GiveDropDownFieldsTheirFonts(path, {u"Times New Roman"});
        EXPECT_EQ(report.fields, 0);
        EXPECT_EQ(ReadFile(path), before);
    }
}

}  // namespace
