// The document service against the real office: round trips of each format, the
// stories of each family, damaged and foreign files, a killed and a hung office, the
// summary information, and no office left behind.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "../CommandOutput.h"
#include "../WaitFor.h"
#include "ServiceTestSupport.h"
#include "conversion/OfficeCheck.h"
#include "conversion/State.h"
#include "conversion/VarConst.h"
#include "office/service/OfficeProcess.h"
#include "office/service/SummaryWriteBack.h"
#include "ole/storage/CompoundFileWriter.h"
#include "ole/storage/PropertySet.h"
#include "win/CodePage.h"
#include "win/testing/TempDrive.h"

namespace {

using namespace servicetest;
using office::CharFormat;
using office::Document;
using office::DocumentServiceError;
using office::Family;
using office::FileFormat;
using office::StoryKind;

const char kRunStyles[] =
    R"(<style:style style:name="T1" style:family="text"><style:text-properties style:font-name=".VnTime" fo:font-size="13pt"/></style:style>)"
    R"(<style:style style:name="T2" style:family="text"><style:text-properties style:font-name=".VnArial" fo:font-size="10pt" fo:font-weight="bold"/></style:style>)"
    R"(<style:style style:name="P1" style:family="paragraph"><style:text-properties style:font-name=".VnTime" fo:font-size="11pt"/></style:style>)";

const std::string kTwoRuns =
    R"(<text:p><text:span text:style-name="T1">Tieng Viet </text:span><text:span text:style-name="T2">dam</text:span></text:p>)";

// Something of every kind of story a text document has.
const std::string kTextBody =
    kTwoRuns +
    R"(<text:p>chu<text:note text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>chu thich</text:p></text:note-body></text:note></text:p>)"
    R"(<table:table table:name="B"><table:table-column table:number-columns-repeated="2"/>)"
    R"(<table:table-row><table:table-cell><text:p>o1</text:p></table:table-cell><table:table-cell><text:p>o2</text:p></table:table-cell></table:table-row></table:table>)"
    R"(<text:p><draw:frame draw:name="Khung" text:anchor-type="paragraph" svg:width="5cm" svg:height="2cm"><draw:text-box><text:p text:style-name="P1">trong khung</text:p></draw:text-box></draw:frame>sau</text:p>)";
const std::string kTextMaster =
    R"(<style:header><text:p text:style-name="P1">dau trang</text:p></style:header><style:footer><text:p>chan trang</text:p></style:footer>)";

const CharFormat kTimes{u"Times New Roman", 13, false, false};
const CharFormat kArial{u"Arial", 11, false, false};

office::Story* StoryOf(Document& document, StoryKind kind) {
    for (auto& story : document.stories)
        if (story.kind == kind) return &story;
    return nullptr;
}

// Sets the text and format of the run holding text (all of it).
void Change(Document& document, std::u16string_view text, std::u16string newText,
            CharFormat format) {
    for (auto& story : document.stories)
        for (auto& run : story.runs)
            if (run.text == text) {
                run.text = std::move(newText);
                run.format = std::move(format);
                return;
            }
    ADD_FAILURE() << "no run holds the text";
}

void ExpectRun(const Document& document, std::u16string_view text, const CharFormat& format) {
    const office::Run* run = FindRun(document, text);
    ASSERT_NE(run, nullptr) << "text not found";
    EXPECT_EQ(run->format.font, format.font);
    EXPECT_EQ(run->format.size, format.size);
    EXPECT_EQ(run->format.bold, format.bold);
    EXPECT_EQ(run->format.italic, format.italic);
}

// What python3-olefile sees: the streams, then the summary's title, author,
// application and creation year.
const char kOlefileScript[] = R"(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
print("streams", sorted("/".join(e) for e in ole.listdir()))
m = ole.get_metadata()
print("title", m.title)
print("author", m.author)
print("app", m.creating_application)
print("created", m.create_time.year if m.create_time else None)
)";

// Each test works in a folder of its own on drive C:, where CheckOfficeFile looks.
class ServiceTest : public ::testing::Test {
  protected:
    win::testing::ScopedTempDrives drives;
    std::string folder = drives.hostRoot('C').string();

    bool CheckedAs(std::uint8_t kind, const std::string& name) {
        tavilo::FileKind = kind;
        return tavilo::CheckOfficeFile("C:\\" + name);
    }
};

// ---- text documents ----

struct TextFormatCase {
    const char* extension;
    FileFormat format;
};

class TextRoundTripTest : public ServiceTest,
                          public ::testing::WithParamInterface<TextFormatCase> {};

TEST_P(TextRoundTripTest, ChangedRunsOfEveryStoryComeBack) {
    const std::string ext = GetParam().extension;
    std::string path =
        MakeFixture(folder, "in." + ext, FlatText(kTextBody, kRunStyles, kTextMaster), "fodt",
                    Family::Text, GetParam().format);
    office::OfficeDocument loaded = Service().Load(path, Family::Text);
    Document edited = loaded.Loaded();
    for (StoryKind kind : {StoryKind::MainText, StoryKind::Header, StoryKind::Footer,
                           StoryKind::Footnote, StoryKind::TextFrame})
        EXPECT_NE(StoryOf(edited, kind), nullptr) << static_cast<int>(kind);
    ExpectRun(edited, u"Tieng Viet ", CharFormat{u".VnTime", 13, false, false});

    // One run split in two fonts, and a run of each other story changed.
    auto& main = StoryOf(edited, StoryKind::MainText)->runs;
    main[0] = office::Run{u"Tiếng ", kTimes, office::RunKind::Text, main[0].origin};
    main.insert(main.begin() + 1,
                office::Run{u"Việt ", kArial, office::RunKind::Text, main[0].origin});
    Change(edited, u"dau trang", u"Đầu trang", kArial);
    Change(edited, u"trong khung", u"Trong khung có chữ", kTimes);
    Change(edited, u"o2", u"Ô hai", kTimes);
    Change(edited, u"chu thich", u"Chú thích", kTimes);
    std::string out = folder + "/out." + ext;
    loaded.Save(office::Diff(loaded.Loaded(), edited), out);

    Document again = Service().Load(out, Family::Text).Loaded();
    ExpectRun(again, u"Tiếng ", kTimes);
    ExpectRun(again, u"Việt ", kArial);
    ExpectRun(again, u"dam", CharFormat{u".VnArial", 10, true, false});
    ExpectRun(again, u"Đầu trang", kArial);
    ExpectRun(again, u"Trong khung có chữ", kTimes);
    ExpectRun(again, u"Ô hai", kTimes);
    ExpectRun(again, u"Chú thích", kTimes);
    EXPECT_EQ(again.filter, loaded.Loaded().filter);
    EXPECT_TRUE(CheckedAs(ext == "doc" ? tavilo::kFileWord : tavilo::kFileRichText, "out." + ext));
    if (ext == "doc") {
        EXPECT_NE(Python(kOlefileScript, out).find("'WordDocument'"), std::string::npos);
    } else {
        EXPECT_EQ(ReadFile(out).rfind("{\\rtf", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TextRoundTripTest,
                         ::testing::Values(TextFormatCase{"doc", FileFormat::Word97},
                                           TextFormatCase{"rtf", FileFormat::RichText}),
                         [](const auto& info) { return std::string(info.param.extension); });

TEST_F(ServiceTest, TableCellsEndInCellMarksAndRowsInRowMarks) {
    std::string path = MakeFixture(folder, "t.doc", FlatText(kTextBody, kRunStyles), "fodt",
                                   Family::Text, FileFormat::Word97);
    Document d = Service().Load(path, Family::Text).Loaded();
    std::u16string text = StoryOf(d, StoryKind::MainText)->Text();
    EXPECT_NE(text.find(u"\ro1\r\ao2\r\a\r\a"), std::u16string::npos);
    EXPECT_EQ(text.back(), u'\r');
}

TEST_F(ServiceTest, RichTextNamedDocIsSavedAsRichText) {
    std::string path = folder + "/rich.doc";
    WriteFile(path, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 .VnTime;}}\\f0\\fs24 Van ban\\par}");
    office::OfficeDocument d = Service().Load(path, Family::Text);
    EXPECT_EQ(d.Loaded().filter, "Rich Text Format");
    Document edited = d.Loaded();
    Change(edited, u"Van ban", u"Văn bản", kTimes);
    d.Save(office::Diff(d.Loaded(), edited), folder + "/saved.doc");
    EXPECT_EQ(ReadFile(folder + "/saved.doc").rfind("{\\rtf", 0), 0u);
    ExpectRun(Service().Load(folder + "/saved.doc", Family::Text).Loaded(), u"Văn bản", kTimes);
}

// Bytes 0x80 to 0x9F of legacy text read as the Western code page does, as Word reads
// them (0x8C is U+0152); a byte that code page leaves undefined (0x8F) is its own unit
// U+008F, as in Word, not the private character the office reads it as. The run changes
// and is found again by that text.
TEST_F(ServiceTest, BytesOfTheWesternCodePageReadAsWordReadsThem) {
    std::string path = folder + "/western.rtf";
    WriteFile(path,
              "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 VISCII Times;}}\\f0\\fs24 "
              "QU\\'8fC VI\\'8cT\\par}");
    office::OfficeDocument d = Service().Load(path, Family::Text);
    ASSERT_NE(FindRun(d.Loaded(), u"QU\u008FC VI\u0152T"), nullptr);
    Document edited = d.Loaded();
    Change(edited, u"QU\u008FC VI\u0152T", u"QUỐC VIỆT", kTimes);
    d.Save(office::Diff(d.Loaded(), edited), folder + "/saved.rtf");
    ExpectRun(Service().Load(folder + "/saved.rtf", Family::Text).Loaded(), u"QUỐC VIỆT", kTimes);
}

TEST_F(ServiceTest, EachTextFormatOfTheTableStoresAFileOfItsKind) {
    std::string path = MakeFixture(folder, "f.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                   Family::Text, FileFormat::Word97);
    office::OfficeDocument d = Service().Load(path, Family::Text);
    const std::pair<FileFormat, std::string> formats[] = {
        {FileFormat::Word97, std::string("\xD0\xCF\x11\xE0", 4)},
        {FileFormat::RichText, "{\\rtf"},
        {FileFormat::Html, "<!DOCTYPE"},
        {FileFormat::AsLoaded, std::string("\xD0\xCF\x11\xE0", 4)},
    };
    for (const auto& [format, start] : formats) {
        std::string out = folder + "/out" + std::to_string(static_cast<int>(format));
        d.Save({}, out, format);
        EXPECT_EQ(ReadFile(out).substr(0, start.size()), start) << static_cast<int>(format);
    }
    EXPECT_EQ(office::FilterName(FileFormat::Excel97), "MS Excel 97");
    EXPECT_EQ(office::FilterName(FileFormat::PowerPoint97), "MS PowerPoint 97");
}

TEST_F(ServiceTest, UnpairedSurrogateCrossesExactlyAndLeavesTheConnectionUp) {
    std::string path = folder + "/lone.rtf";
    // \u-10240 is the unit D800 with nothing after it that could pair with it.
    WriteFile(
        path,
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ab\\u-10240?cd\\par xyz\\par}");
    office::OfficeDocument d = Service().Load(path, Family::Text);
    const std::u16string lone = std::u16string(u"ab") + char16_t(0xD800) + u"cd";
    ASSERT_NE(FindRun(d.Loaded(), lone), nullptr) << office::DocumentToJson(d.Loaded());
    Document edited = d.Loaded();
    Change(edited, u"xyz", u"xyz đã đổi", kTimes);
    d.Save(office::Diff(d.Loaded(), edited), folder + "/out.rtf");
    Document again = Service().Load(folder + "/out.rtf", Family::Text).Loaded();
    ExpectRun(again, u"xyz đã đổi", kTimes);
}

// Many runs of one paragraph, of many paragraphs and of table cells changed in one save:
// each change lands on its own run, the runs between them keep text and font.
TEST_F(ServiceTest, EveryChangeOfABatchLandsOnItsOwnRun) {
    const std::string styles =
        R"(<style:style style:name="A" style:family="text"><style:text-properties style:font-name=".VnTime" fo:font-size="12pt"/></style:style>)"
        R"(<style:style style:name="B" style:family="text"><style:text-properties fo:font-family="VNI-Times" fo:font-size="12pt"/></style:style>)"
        R"(<style:style style:name="C" style:family="text"><style:text-properties style:font-name=".VnArial" fo:font-size="12pt"/></style:style>)";
    auto paragraph = [](const std::string& n) {
        return "<text:p><text:span text:style-name=\"A\">a" + n +
               " </text:span><text:span text:style-name=\"B\">b" + n +
               " </text:span><text:span text:style-name=\"C\">c" + n + "</text:span></text:p>";
    };
    std::string body, cells;
    const int paragraphs = 12;
    for (int i = 0; i < paragraphs; ++i) body += paragraph(std::to_string(i));
    for (const char* cell : {"t0", "t1"})
        cells += "<table:table-cell>" + paragraph(cell) + "</table:table-cell>";
    body += R"(<table:table table:name="B"><table:table-column table:number-columns-repeated="2"/>)"
            "<table:table-row>" +
            cells + "</table:table-row></table:table>";
    std::string path = MakeFixture(folder, "many.doc", FlatText(body, styles), "fodt", Family::Text,
                                   FileFormat::Word97);
    office::OfficeDocument loaded = Service().Load(path, Family::Text);
    Document edited = loaded.Loaded();

    // The first run of each paragraph gets new text; the last is split in two fonts.
    const CharFormat times{u"Times New Roman", 12, false, false};
    const CharFormat arial{u"Arial", 12, false, false};
    std::vector<std::u16string> names;
    for (int i = 0; i < paragraphs; ++i) {
        std::string n = std::to_string(i);
        names.emplace_back(n.begin(), n.end());
    }
    names.insert(names.end(), {u"t0", u"t1"});
    for (const auto& n : names) {
        Change(edited, u"a" + n + u" ", u"Ắ" + n + u" ", times);
        auto& runs = StoryOf(edited, StoryKind::MainText)->runs;
        auto last = std::find_if(runs.begin(), runs.end(),
                                 [&](const office::Run& r) { return r.text == u"c" + n; });
        ASSERT_NE(last, runs.end());
        *last = office::Run{u"Ờ" + n, arial, office::RunKind::Text, last->origin};
        runs.insert(last + 1, office::Run{u"ư" + n, times, office::RunKind::Text, last->origin});
    }
    std::string out = folder + "/many-out.doc";
    loaded.Save(office::Diff(loaded.Loaded(), edited), out);

    Document again = Service().Load(out, Family::Text).Loaded();
    std::u16string text = StoryOf(again, StoryKind::MainText)->Text();
    for (const auto& n : names) {
        SCOPED_TRACE(std::string(n.begin(), n.end()));
        EXPECT_NE(text.find(u"Ắ" + n + u" b" + n + u" Ờ" + n + u"ư" + n + u"\r"),
                  std::u16string::npos);
        ExpectRun(again, u"Ắ" + n + u" ", times);
        ExpectRun(again, u"b" + n + u" ", CharFormat{u"VNI-Times", 12, false, false});
        ExpectRun(again, u"Ờ" + n, arial);
        ExpectRun(again, u"ư" + n, times);
    }
}

// The text a stored file shows inside a mark (kind, set before the script: "link", the link to
// http://example.org/, or "bookmark", the bookmark named "dau_muc"), read from the file
// itself: the link field's result in a Word file's text stream, or the text between the
// marks in a Rich Text file. Of a bookmark in a Word file, only its name in the table
// stream is looked for: "named" when it is there.
const char kMarkedTextScript[] = R"(
import re, sys
path = sys.argv[1]
data = open(path, 'rb').read()
text = ''
if data.startswith(b'{\\rtf'):
    pattern = {'link': r'HYPERLINK\s+"http://example\.org/".*?\\fldrslt(.*?)\}\s*\}',
               'bookmark': r'\\bkmkstart dau_muc\}(.*?)\{\\\*\\bkmkend dau_muc'}[kind]
    m = re.search(pattern, data.decode('latin-1'), re.S)
    if m:
        body = re.sub(r'\\u(-?\d+)\s?(\\\'[0-9a-f]{2}|\?)?',
                      lambda u: chr(int(u.group(1)) % 65536), m.group(1))
        text = re.sub(r'\\[a-z]+-?\d* ?|[{}]', '', body)
else:
    import olefile
    ole = olefile.OleFileIO(path)
    if kind == 'bookmark':
        table = b''.join(ole.openstream(n).read() for n in ('0Table', '1Table') if ole.exists(n))
        text = 'named' if 'dau_muc'.encode('utf-16-le') in table else ''
    stream = ole.openstream('WordDocument').read()
    for decoded in (stream.decode('latin-1'), stream.decode('utf-16-le', 'replace'),
                    stream[1:].decode('utf-16-le', 'replace')):
        m = kind == 'link' and re.search(
            'HYPERLINK "http://example\\.org/"[^\x14\x15]*\x14([^\x15]*)\x15', decoded)
        if m:
            text = m.group(1)
            break
sys.stdout.buffer.write(re.sub(r'[\r\n]', '', text).strip().encode('utf-8'))
)";

// A run's new text goes in at its place, and the old text goes: a link or a bookmark
// around the run must hold the new text afterwards (a link does not grow at its end,
// and a bookmark whose text is all removed goes with it).
TEST_F(ServiceTest, AChangedRunStaysInTheLinkOrBookmarkAroundIt) {
    const auto link = [](const std::string& run) {
        return R"(<text:a xmlns:xlink="http://www.w3.org/1999/xlink" xlink:type="simple" xlink:href="http://example.org/">)" +
               run + "</text:a>";
    };
    const auto bookmark = [](const std::string& run) {
        return R"(<text:bookmark-start text:name="dau_muc"/>)" + run +
               R"(<text:bookmark-end text:name="dau_muc"/>)";
    };
    struct Mark {
        const char* kind;
        std::function<std::string(const std::string&)> around;
        std::string oldText;
        std::string newText;  // UTF-8
    };
    const Mark marks[] = {
        {"link", link, "trang chu", "trang chủ"},
        {"link", link, "u", "ủ"},  // a run of one character: the new text goes after it
        {"bookmark", bookmark, "trang chu", "trang chủ"},
    };
    for (const Mark& mark : marks) {
        const std::string body =
            R"(<text:p><text:span text:style-name="T1">Xem </text:span>)" +
            mark.around(R"(<text:span text:style-name="T1">)" + mark.oldText + "</text:span>") +
            R"(<text:span text:style-name="T1"> nhe</text:span></text:p>)";
        const std::u16string oldText(mark.oldText.begin(), mark.oldText.end());
        const std::u16string newText = win::Utf8ToWide(mark.newText);
        for (const auto& [extension, format] :
             {std::pair{"doc", FileFormat::Word97}, std::pair{"rtf", FileFormat::RichText}}) {
            const std::string name = std::string(mark.kind) + "." + extension;
            SCOPED_TRACE(name + " " + mark.oldText);
            // Of a bookmark in a Word file, the script reads only that it is there.
            const bool nameOnly =
                format == FileFormat::Word97 && mark.kind == std::string("bookmark");
            const std::string path =
                MakeFixture(folder, name, FlatText(body, kRunStyles), "fodt", Family::Text, format);
            const std::string script =
                "kind = '" + std::string(mark.kind) + "'\n" + kMarkedTextScript;
            ASSERT_EQ(Python(script, path), nameOnly ? "named" : mark.oldText);
            office::OfficeDocument loaded = Service().Load(path, Family::Text);
            Document edited = loaded.Loaded();
            Change(edited, oldText, newText, kTimes);
            const std::string out = folder + "/out-" + name;
            loaded.Save(office::Diff(loaded.Loaded(), edited), out);

            EXPECT_EQ(Python(script, out), nameOnly ? "named" : mark.newText);
            ExpectRun(Service().Load(out, Family::Text).Loaded(), newText, kTimes);
        }
    }
}

// The text of the comments of a stored file, read from the file itself: each Rich Text
// annotation group, or, in a Word file, the text stream where the comments' text follows
// the main text. One comment a line.
const char kCommentsScript[] = R"(
import re, sys
data = open(sys.argv[1], 'rb').read()
if data.startswith(b'{\\rtf'):
    found = re.findall(r'\{\\\*\\annotation(.*?)\}\s*\}', data.decode('latin-1'), re.S)
    found = [re.sub(r'\\[a-z]+-?\d* ?|[{}\r\n]', '', f).strip() for f in found]
else:
    import olefile
    stream = olefile.OleFileIO(sys.argv[1]).openstream('WordDocument').read()
    text = stream.decode('utf-16-le', 'replace') + stream[1:].decode('utf-16-le', 'replace')
    found = [m for m in re.findall(r'ghi ch\S*', text)]
print('\n'.join(found))
)";

// A document with comments loads, converts and keeps them: the office builds a window
// for each comment of a loaded document, from files its packages must hold.
TEST_F(ServiceTest, ADocumentWithACommentConvertsAndKeepsIt) {
    const std::string body =
        R"(<text:p><text:span text:style-name="T1">Xem <office:annotation><dc:creator>Lan</dc:creator><text:p>ghi chu</text:p></office:annotation>trang chu</text:span></text:p>)";
    for (const auto& [extension, format] :
         {std::pair{"doc", FileFormat::Word97}, std::pair{"rtf", FileFormat::RichText}}) {
        const std::string name = std::string("comment.") + extension;
        SCOPED_TRACE(name);
        const std::string path =
            MakeFixture(folder, name, FlatText(body, kRunStyles), "fodt", Family::Text, format);
        ASSERT_NE(Python(kCommentsScript, path).find("ghi chu"), std::string::npos);
        office::OfficeDocument loaded = Service().Load(path, Family::Text);
        Document edited = loaded.Loaded();
        Change(edited, u"trang chu", u"trang ch\u1EE7", kTimes);
        const std::string out = folder + "/out-" + name;
        loaded.Save(office::Diff(loaded.Loaded(), edited), out);

        ExpectRun(Service().Load(out, Family::Text).Loaded(), u"trang ch\u1EE7", kTimes);
        EXPECT_NE(Python(kCommentsScript, out).find("ghi chu"), std::string::npos);
    }
}

// The text of the tracked deletions and insertions of a Rich Text file, read from the
// file itself: "deleted <text>" or "inserted <text>" for each, one a line.
const char kTrackedChangesScript[] = R"(
import re, sys
rtf = open(sys.argv[1], 'rb').read().decode('latin-1')
for m in re.finditer(r'\{\\(deleted|revised)\\[^{}]*\}', rtf):
    body = re.sub(r'\\u(-?\d+)\s?(\\\'[0-9a-f]{2}|\?)?', lambda u: chr(int(u.group(1)) % 65536),
                  m.group(0))
    text = re.sub(r'\\[a-z]+-?\d* ?|[{}\r\n]', '', body)
    kind = 'deleted' if m.group(1) == 'deleted' else 'inserted'
    sys.stdout.buffer.write((kind + ' ' + text + '\n').encode('utf-8'))
)";

// Text in a tracked deletion or insertion that is not yet accepted stays so when its runs
// change: editing the text of a tracked change ends the change there, and the deleted
// text would read as kept (the insertion as accepted).
TEST_F(ServiceTest, ChangedRunsStayInTheirTrackedChanges) {
    const std::string info =
        R"(<office:change-info><dc:creator xmlns:dc="http://purl.org/dc/elements/1.1/">Lan</dc:creator><dc:date xmlns:dc="http://purl.org/dc/elements/1.1/">2020-01-02T03:04:05</dc:date></office:change-info>)";
    const std::string body =
        R"(<text:tracked-changes text:track-changes="false"><text:changed-region text:id="d1"><text:deletion>)" +
        info +
        R"(</text:deletion></text:changed-region><text:changed-region text:id="i1"><text:insertion>)" +
        info +
        R"(</text:insertion></text:changed-region></text:tracked-changes><text:p><text:span text:style-name="T1">Con lai </text:span><text:change-start text:change-id="d1"/><text:span text:style-name="T1">da xoa</text:span><text:change-end text:change-id="d1"/><text:span text:style-name="T1"> giua </text:span><text:change-start text:change-id="i1"/><text:span text:style-name="T1">moi them</text:span><text:change-end text:change-id="i1"/><text:span text:style-name="T1"> het</text:span></text:p>)";
    for (const auto& [name, format] : {std::pair{"tracked.doc", FileFormat::Word97},
                                       std::pair{"tracked.rtf", FileFormat::RichText}}) {
        SCOPED_TRACE(name);
        const std::string path =
            MakeFixture(folder, name, FlatText(body, kRunStyles), "fodt", Family::Text, format);
        // A Word file's changes are read from the Rich Text file the office makes of it.
        const auto changes = [&](const std::string& file) {
            const std::string rtf = folder + "/changes.rtf";
            Service().Load(file, Family::Text).Save({}, rtf, FileFormat::RichText);
            return Python(kTrackedChangesScript, rtf);
        };
        ASSERT_EQ(changes(path), "deleted da xoa\ninserted moi them\n");
        office::OfficeDocument loaded = Service().Load(path, Family::Text);
        Document edited = loaded.Loaded();
        Change(edited, u"da xoa", u"đã xóa", kTimes);
        Change(edited, u"moi them", u"mới thêm", kTimes);
        const std::string out = folder + "/out-" + name;
        loaded.Save(office::Diff(loaded.Loaded(), edited), out);

        EXPECT_EQ(changes(out), "deleted đã xóa\ninserted mới thêm\n");
    }
}

// A change is checked against the text its run holds before anything changes: one that
// does not match (or names no run) refuses the whole save and leaves the document as it was.
TEST_F(ServiceTest, ChangeWhoseRunNoLongerHoldsItsTextRefusesTheWholeSave) {
    std::string path = MakeFixture(folder, "check.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                   Family::Text, FileFormat::Word97);
    office::OfficeDocument d = Service().Load(path, Family::Text);
    const office::Run* first = FindRun(d.Loaded(), u"Tieng Viet ");
    const office::Run* second = FindRun(d.Loaded(), u"dam");
    ASSERT_TRUE(first && second);
    const office::RunChange good{first->origin,
                                 first->text,
                                 {office::Run{u"Tiếng Việt ", kTimes, office::RunKind::Text, {}}}};
    struct Case {
        const char* name;
        office::RunChange bad;
        const char* says;
    };
    const Case cases[] = {
        {"other text",
         {second->origin, u"khac", {office::Run{u"đậm", kTimes, office::RunKind::Text, {}}}},
         "does not hold"},
        {"no such run",
         {"main/99.0", u"dam", {office::Run{u"đậm", kTimes, office::RunKind::Text, {}}}},
         "no run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        office::Changes changes;
        changes.runs = {good, c.bad};
        std::string out = folder + "/refused.doc";
        try {
            d.Save(changes, out);
            ADD_FAILURE() << "saved";
        } catch (const DocumentServiceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Neither the good change nor the bad one was made.
    d.Save({}, folder + "/unchanged.doc");
    Document again = Service().Load(folder + "/unchanged.doc", Family::Text).Loaded();
    ExpectRun(again, u"Tieng Viet ", CharFormat{u".VnTime", 13, false, false});
    ExpectRun(again, u"dam", CharFormat{u".VnArial", 10, true, false});
}

// Storing lays the document out, which splits the runs at the ends of pages: a save
// after a save (a repair copy, then the converted file) finds its runs in the document
// as the first store left it.
TEST_F(ServiceTest, SaveAfterASaveChangesRunsSplitAtPageEnds) {
    const std::string sentence = "Cong hoa xa hoi chu nghia Viet Nam, doc lap tu do hanh phuc. ";
    std::string body;  // three pages of paragraphs too long to end where a page does
    for (int i = 0; i < 12; ++i) {
        body += R"(<text:p><text:span text:style-name="T1">Doan )" + std::to_string(i) + ": ";
        for (int s = 0; s < 12; ++s) body += sentence;
        body += "</text:span></text:p>";
    }
    std::string path = MakeFixture(folder, "pages.doc", FlatText(body, kRunStyles), "fodt",
                                   Family::Text, FileFormat::Word97);
    office::OfficeDocument d = Service().Load(path, Family::Text);
    d.Save({}, folder + "/copy.doc");
    Document edited = d.Loaded();
    std::u16string expected;
    for (auto& run : StoryOf(edited, StoryKind::MainText)->runs) {
        if (run.kind == office::RunKind::Text) {
            for (auto& c : run.text)
                if (c == u'o') c = u'ô';
            run.format = kTimes;
        }
        expected += run.text;
    }
    std::string out = folder + "/out.doc";
    d.Save(office::Diff(d.Loaded(), edited), out);
    Document again = Service().Load(out, Family::Text).Loaded();
    EXPECT_EQ(StoryOf(again, StoryKind::MainText)->Text(), expected);
}

// An apply that fails after its first change leaves the office's document with some of
// the changes: nothing is stored, then or later. The failures are ones the walker meets
// only while changing: a size the office refuses on the second run it changes (the runs
// change from the last one), and a group to dissolve that is not there.
TEST_F(ServiceTest, ApplyFailingPartWayStoresNothingThenOrLater) {
    std::string path = MakeFixture(folder, "part.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                   Family::Text, FileFormat::Word97);
    const std::string original = ReadFile(path);
    struct Case {
        const char* name;
        double firstRunSize;
        std::vector<std::string> ungrouped;
    };
    const Case cases[] = {
        {"size refused", 1e6, {}},
        {"no such group", 13, {"shape.1.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        office::OfficeDocument d = Service().Load(path, Family::Text);
        const office::Run* first = FindRun(d.Loaded(), u"Tieng Viet ");
        const office::Run* second = FindRun(d.Loaded(), u"dam");
        ASSERT_TRUE(first && second);
        office::Changes changes;
        changes.runs = {{first->origin,
                         first->text,
                         {office::Run{u"Tiếng Việt ",
                                      CharFormat{u"Times New Roman", c.firstRunSize, false, false},
                                      office::RunKind::Text,
                                      {}}}},
                        {second->origin,
                         second->text,
                         {office::Run{u"đậm", kTimes, office::RunKind::Text, {}}}}};
        changes.ungrouped = c.ungrouped;
        const std::string out = folder + "/part-out.doc";
        try {
            d.Save(changes, out);
            ADD_FAILURE() << "saved";
        } catch (const DocumentServiceError& e) {
            EXPECT_NE(std::string(e.what()).find("changed in part"), std::string::npos) << e.what();
        }
        try {
            d.Save({}, out);
            ADD_FAILURE() << "saved after the failed change";
        } catch (const DocumentServiceError& e) {
            EXPECT_NE(std::string(e.what()).find("load it again"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(ReadFile(path), original);
        // The file loads again as it was, in the same office.
        ExpectRun(Service().Load(path, Family::Text).Loaded(), u"dam",
                  CharFormat{u".VnArial", 10, true, false});
    }
}

// What python3-olefile finds in a saved .doc: the size of each PNG picture in its Data
// stream, and the result of each word-count field in its text.
const char kPicturesAndCountsScript[] = R"(
import sys, struct, olefile
ole = olefile.OleFileIO(sys.argv[1])
data = ole.openstream("Data").read() if ole.exists("Data") else b""
at = data.find(b"\x89PNG\r\n\x1a\n")
while at >= 0:
    print("png %dx%d" % struct.unpack(">II", data[at + 16:at + 24]))
    at = data.find(b"\x89PNG\r\n\x1a\n", at + 1)
text = ole.openstream("WordDocument").read()
at = text.find("NUMWORDS".encode("utf-16-le"))
while at >= 0:
    begin = text.find(b"\x14\x00", at) + 2
    print("words", text[begin:text.find(b"\x15\x00", begin)].decode("utf-16-le"))
    at = text.find("NUMWORDS".encode("utf-16-le"), at + 1)
)";

// A 4 x 3 PNG.
const char kPng[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAIAAAA7ljmRAAAAKUlEQVR4nA3HMQ0AAAgEsdP0M3IQgRI0nSxIuhRBIi2L9W"
    "K19"
    "ZkXp509Fx4PtXxWUUIAAAAASUVORK5CYII=";

// A .doc without a count field is stored without the office's word count, through an
// option named after pictures: they must still be stored.
TEST_F(ServiceTest, WordFileStoredWithoutTheWordCountKeepsItsPictures) {
    const std::string body =
        R"(<text:p><text:span text:style-name="T1">Anh </text:span><draw:frame draw:name="Anh" text:anchor-type="as-char" svg:width="2cm" svg:height="1.5cm"><draw:image><office:binary-data>)" +
        std::string(kPng) + R"(</office:binary-data></draw:image></draw:frame></text:p>)";
    std::string doc = MakeFixture(folder, "p.doc", FlatText(body, kRunStyles), "fodt", Family::Text,
                                  FileFormat::Word97);
    office::OfficeDocument d = Service().Load(doc, Family::Text);
    Document edited = d.Loaded();
    Change(edited, u"Anh ", u"Ảnh ", kTimes);
    std::string out = folder + "/out.doc";
    d.Save(office::Diff(d.Loaded(), edited), out);
    EXPECT_EQ(Python(kPicturesAndCountsScript, out), "png 4x3\n");
    ExpectRun(Service().Load(out, Family::Text).Loaded(), u"Ảnh ", kTimes);
}

// A field that shows the number of words is counted again on every store: two words
// more in the text are two more in the field.
TEST_F(ServiceTest, WordCountFieldShowsTheCountOfTheSavedText) {
    const std::string body =
        R"(<text:p><text:span text:style-name="T1">mot hai ba</text:span></text:p>)"
        R"(<text:p>So tu: <text:word-count>999</text:word-count></text:p>)";
    std::string doc = MakeFixture(folder, "w.doc", FlatText(body, kRunStyles), "fodt", Family::Text,
                                  FileFormat::Word97);
    const std::string before = Python(kPicturesAndCountsScript, doc);
    ASSERT_EQ(before.rfind("words ", 0), 0u) << before;
    const int counted = std::stoi(before.substr(6));
    EXPECT_NE(counted, 999) << "the field was not counted when the fixture was made";

    office::OfficeDocument d = Service().Load(doc, Family::Text);
    Document edited = d.Loaded();
    Change(edited, u"mot hai ba", u"một hai ba bốn năm", kTimes);
    std::string out = folder + "/out.doc";
    d.Save(office::Diff(d.Loaded(), edited), out);
    EXPECT_EQ(Python(kPicturesAndCountsScript, out), "words " + std::to_string(counted + 2) + "\n");
}

// ---- spreadsheets ----

TEST_F(ServiceTest, SpreadsheetCellsShapesAndPageSetupTextsRoundTrip) {
    const std::string tables =
        R"(<table:table table:name="Trang1"><table:shapes><draw:custom-shape draw:name="Hinh" svg:x="1cm" svg:y="3cm" svg:width="4cm" svg:height="2cm"><text:p>chu hinh</text:p><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape></table:shapes>)"
        R"(<table:table-column table:number-columns-repeated="3"/>)"
        R"(<table:table-row><table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">Mot </text:span><text:span text:style-name="T2">hai</text:span></text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell>)"
        R"(<table:table-cell table:formula="of:=&quot;cong&quot;" office:value-type="string" office:string-value="cong"><text:p>cong</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:table-cell/><table:table-cell office:value-type="string"><text:p>ba</text:p></table:table-cell></table:table-row></table:table>)"
        R"(<table:table table:name="An"><table:table-row><table:table-cell office:value-type="string"><text:p>bon</text:p></table:table-cell></table:table-row></table:table>)";
    const std::string master =
        R"(<style:header><style:region-left><text:p>trai</text:p></style:region-left><style:region-right><text:p>phai</text:p></style:region-right></style:header>)";
    std::string path = MakeFixture(folder, "in.xls", FlatSpreadsheet(tables, kRunStyles, master),
                                   "fods", Family::Spreadsheet, FileFormat::Excel97);
    office::OfficeDocument loaded = Service().Load(path, Family::Spreadsheet);
    Document edited = loaded.Loaded();
    EXPECT_EQ(edited.filter, "MS Excel 97");
    ASSERT_EQ(edited.containers.size(), 2u);
    EXPECT_EQ(edited.containers[0].name, u"Trang1");

    std::vector<std::tuple<int, int, int, std::u16string>> cells;
    for (const auto& story : edited.stories)
        if (story.kind == StoryKind::Cell)
            cells.emplace_back(story.container, story.row, story.column, story.Text());
    // Text constants only: no number, no formula.
    EXPECT_EQ(cells, (std::vector<std::tuple<int, int, int, std::u16string>>{
                         {1, 1, 1, u"Mot hai"}, {1, 2, 2, u"ba"}, {2, 1, 1, u"bon"}}));
    ExpectRun(edited, u"Mot ", CharFormat{u".VnTime", 13, false, false});
    ExpectRun(edited, u"hai", CharFormat{u".VnArial", 10, true, false});

    Change(edited, u"Mot ", u"Một ", kTimes);
    Change(edited, u"trai", u"Trái", kArial);
    Change(edited, u"chu hinh", u"Chữ hình", kTimes);
    std::string out = folder + "/out.xls";
    loaded.Save(office::Diff(loaded.Loaded(), edited), out);

    Document again = Service().Load(out, Family::Spreadsheet).Loaded();
    ExpectRun(again, u"Một ", kTimes);
    ExpectRun(again, u"hai", CharFormat{u".VnArial", 10, true, false});
    ExpectRun(again, u"Trái", kArial);
    EXPECT_NE(FindRun(again, u"phai"), nullptr);
    ExpectRun(again, u"Chữ hình", kTimes);
    EXPECT_TRUE(CheckedAs(tavilo::kFileExcel, "out.xls"));
    EXPECT_NE(Python(kOlefileScript, out).find("'Workbook'"), std::string::npos);
}

// A cell of several lines in several fonts: a change of a later line makes the office
// cut the runs of the lines before it anew, and their changes still find them.
TEST_F(ServiceTest, EveryLineOfACellOfSeveralLinesChanges) {
    const std::string tables =
        R"(<table:table table:name="Trang1"><table:table-row><table:table-cell office:value-type="string">)"
        R"(<text:p><text:span text:style-name="T2">Tieáng Vieät</text:span></text:p><text:p><text:span text:style-name="T1">Hµ Néi</text:span></text:p><text:p>abc</text:p>)"
        R"(</table:table-cell></table:table-row></table:table>)";
    std::string path = MakeFixture(folder, "in.xls", FlatSpreadsheet(tables, kRunStyles), "fods",
                                   Family::Spreadsheet, FileFormat::Excel97);
    struct Case {
        const char* name;
        std::u16string first, second;  // the new texts of the first two lines
    };
    const Case cases[] = {{"Font", u"Tieáng Vieät", u"Hµ Néi"},
                          {"TextAndFont", u"Tiếng Việt", u"Hà Nội"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        office::OfficeDocument loaded = Service().Load(path, Family::Spreadsheet);
        Document edited = loaded.Loaded();
        Change(edited, u"Tieáng Vieät", c.first, kTimes);
        Change(edited, u"Hµ Néi", c.second, kTimes);
        std::string out = folder + "/out.xls";
        loaded.Save(office::Diff(loaded.Loaded(), edited), out);

        Document again = Service().Load(out, Family::Spreadsheet).Loaded();
        ExpectRun(again, c.first, kTimes);
        ExpectRun(again, c.second, kTimes);
        ExpectRun(again, u"abc", CharFormat{u"Arial", 10, false, false});
    }
}

// How many times the file's stream holds the address of the fixtures' hyperlinks
// (as the records keep it, in UTF-16), read without the office.
int LinkAddressesIn(const std::string& path, const char* stream) {
    const std::string found = Python(std::string(R"(
import sys, olefile
data = olefile.OleFileIO(sys.argv[1]).openstream(")") +
                                         stream + R"(").read()
print(data.count("http://example.com/".encode("utf-16-le")))
)",
                                     path);
    return std::atoi(found.c_str());
}

// The text a hyperlink shows in a cell is the cell's text: a run like any other, whose
// change keeps the link.
TEST_F(ServiceTest, TheTextOfAHyperlinkInACellIsARunAndKeepsItsLink) {
    auto link = [](const char* text) {
        return std::string(
                   R"(<text:a xmlns:xlink="http://www.w3.org/1999/xlink" xlink:type="simple" xlink:href="http://example.com/">)") +
               text + "</text:a>";
    };
    // A cell's link covers all of its text.
    const std::string tables =
        R"(<table:table table:name="Trang1"><table:table-row><table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">)" +
        link("trang chu") +
        R"(</text:span></text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>)" +
        link("o day") +
        R"(</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>nhe</text:p></table:table-cell>)"
        R"(</table:table-row></table:table>)";
    std::string path = MakeFixture(folder, "in.xls", FlatSpreadsheet(tables, kRunStyles), "fods",
                                   Family::Spreadsheet, FileFormat::Excel97);
    office::OfficeDocument loaded = Service().Load(path, Family::Spreadsheet);
    Document edited = loaded.Loaded();
    std::vector<std::u16string> texts;
    for (const auto& story : edited.stories)
        if (story.kind == StoryKind::Cell) texts.push_back(story.Text());
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"trang chu", u"o day", u"nhe"}));
    ExpectRun(edited, u"trang chu", CharFormat{u".VnTime", 13, false, false});

    Change(edited, u"trang chu", u"trang chủ", kTimes);
    Change(edited, u"o day", u"ở đây", kTimes);
    Change(edited, u"nhe", u"nhé", kTimes);
    std::string out = folder + "/out.xls";
    loaded.Save(office::Diff(loaded.Loaded(), edited), out);

    Document again = Service().Load(out, Family::Spreadsheet).Loaded();
    ExpectRun(again, u"trang chủ", kTimes);
    ExpectRun(again, u"ở đây", kTimes);
    ExpectRun(again, u"nhé", kTimes);
    // The file's own records: both links are still there.
    EXPECT_EQ(LinkAddressesIn(out, "Workbook"), 2);
}

// A cell of plain text (no formatted runs) is changed through the cell itself, unless
// its text or the change needs its runs: a text that reads as a number, a change into
// several formats, a cell with formatted runs.
TEST_F(ServiceTest, SpreadsheetCellsOfPlainTextAndOfFormattedRunsChangeAlike) {
    const std::string styles =
        std::string(kRunStyles) +
        R"(<style:style style:name="ce1" style:family="table-cell"><style:text-properties style:font-name=".VnTime" fo:font-size="12pt" fo:font-weight="bold"/></style:style>)";
    auto cell = [](const char* content) {
        return std::string(
                   R"(<table:table-cell table:style-name="ce1" office:value-type="string"><text:p>)") +
               content + "</text:p></table:table-cell>";
    };
    const std::string tables =
        R"(<table:table table:name="Trang1"><table:table-column table:number-columns-repeated="3"/><table:table-row>)" +
        cell("Viet Nam") + cell("123") + cell("hai mau") +
        R"(</table:table-row><table:table-row><table:table-cell table:formula="of:=[.A1]" office:value-type="string" office:string-value="Viet Nam"><text:p>Viet Nam</text:p></table:table-cell>)" +
        cell("'nhay") +
        R"(<table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">Mot </text:span><text:span text:style-name="T2">hai</text:span></text:p></table:table-cell>)"
        "</table:table-row></table:table>";
    std::string path = MakeFixture(folder, "plain.xls", FlatSpreadsheet(tables, styles), "fods",
                                   Family::Spreadsheet, FileFormat::Excel97);
    office::OfficeDocument loaded = Service().Load(path, Family::Spreadsheet);
    const CharFormat boldTime{u".VnTime", 12, true, false};
    for (const char16_t* text : {u"Viet Nam", u"123", u"hai mau", u"'nhay"})
        ExpectRun(loaded.Loaded(), text, boldTime);

    Document edited = loaded.Loaded();
    // Checked before any change: a run that no longer holds its text refuses them all.
    {
        Document stale = edited;
        Change(stale, u"Viet Nam", u"Việt Nam", kTimes);
        office::Changes changes = office::Diff(loaded.Loaded(), stale);
        changes.runs.push_back({FindRun(loaded.Loaded(), u"123")->origin, u"124", {}});
        EXPECT_THROW(loaded.Save(changes, folder + "/refused.xls"), DocumentServiceError);
    }
    // Set as text: what reads as a formula stays text.
    Change(edited, u"Viet Nam", u"=1+2", kTimes);
    Change(edited, u"123", u"một hai ba", kArial);
    Change(edited, u"'nhay", u"'nháy", kTimes);
    Change(edited, u"Mot ", u"Một ", kTimes);
    for (auto& story : edited.stories)
        for (auto& run : story.runs)
            if (run.text == u"hai mau") {
                // Two formats in one cell: the cell gets runs.
                office::Run second = run;
                run.text = u"hai ";
                run.format = kTimes;
                second.text = u"màu";
                second.format = kArial;
                story.runs.push_back(second);
                break;
            }
    std::string out = folder + "/out.xls";
    loaded.Save(office::Diff(loaded.Loaded(), edited), out);

    Document again = Service().Load(out, Family::Spreadsheet).Loaded();
    ExpectRun(again, u"=1+2", kTimes);
    ExpectRun(again, u"một hai ba", kArial);
    ExpectRun(again, u"'nháy", kTimes);
    ExpectRun(again, u"hai ", kTimes);
    ExpectRun(again, u"màu", kArial);
    ExpectRun(again, u"Một ", kTimes);
    ExpectRun(again, u"hai", CharFormat{u".VnArial", 10, true, false});
    std::vector<std::tuple<int, int, std::u16string>> cells;
    for (const auto& story : again.stories)
        if (story.kind == StoryKind::Cell)
            cells.emplace_back(story.row, story.column, story.Text());
    // The formula is still a formula: no text constant took its place.
    EXPECT_EQ(cells, (std::vector<std::tuple<int, int, std::u16string>>{{1, 1, u"=1+2"},
                                                                        {1, 2, u"một hai ba"},
                                                                        {1, 3, u"hai màu"},
                                                                        {2, 2, u"'nháy"},
                                                                        {2, 3, u"Một hai"}}));
}

// ---- presentations ----

TEST_F(ServiceTest, PresentationShapesAndGroupsRoundTrip) {
    const std::string pages =
        R"(<draw:page draw:name="Trang1" draw:master-page-name="Default">)"
        R"(<draw:frame svg:x="1cm" svg:y="1cm" svg:width="10cm" svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="T1">Tieu de </text:span><text:span text:style-name="T2">dam</text:span></text:p></draw:text-box></draw:frame>)"
        R"(<draw:g><draw:custom-shape svg:x="1cm" svg:y="5cm" svg:width="4cm" svg:height="2cm"><text:p>trong nhom</text:p><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape>)"
        R"(<draw:custom-shape svg:x="6cm" svg:y="5cm" svg:width="4cm" svg:height="2cm"><draw:enhanced-geometry draw:type="ellipse"/></draw:custom-shape></draw:g>)"
        R"(<draw:custom-shape svg:x="1cm" svg:y="9cm" svg:width="8cm" svg:height="3cm"><text:p><text:span text:style-name="T1">Chu nghe thuat</text:span></text:p><draw:enhanced-geometry draw:type="fontwork-plain-text" draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape"/></draw:custom-shape>)"
        R"(</draw:page><draw:page draw:name="Trang2" draw:master-page-name="Default"><draw:frame svg:x="1cm" svg:y="1cm" svg:width="10cm" svg:height="3cm"><draw:text-box><text:p>hai</text:p><text:p>dong</text:p></draw:text-box></draw:frame></draw:page>)";
    std::string path = MakeFixture(folder, "in.ppt", FlatPresentation(pages, kRunStyles), "fodp",
                                   Family::Presentation, FileFormat::PowerPoint97);
    office::OfficeDocument loaded = Service().Load(path, Family::Presentation);
    Document edited = loaded.Loaded();
    EXPECT_EQ(edited.filter, "MS PowerPoint 97");
    ASSERT_EQ(edited.containers.size(), 2u);
    const office::Story* group = nullptr;
    for (const auto& s : edited.stories)
        if (s.shapeType == 6) group = &s;
    ASSERT_NE(group, nullptr);
    int members = 0;
    for (const auto& s : edited.stories) members += s.parent == group->id;
    EXPECT_EQ(members, 2);
    for (const auto& s : edited.stories) {
        if (s.Text() == u"hai\rdong") {
            EXPECT_EQ(s.container, 2);
        }
        if (s.Text() == u"Chu nghe thuat") {
            EXPECT_EQ(s.kind, StoryKind::WordArt);
            EXPECT_EQ(s.shapeType, 15);
        }
    }

    Change(edited, u"Tieu de ", u"Tiêu đề ", kTimes);
    Change(edited, u"trong nhom", u"Trong nhóm", kArial);
    Change(edited, u"dong", u"dòng", kArial);
    Change(edited, u"Chu nghe thuat", u"Chữ nghệ thuật", kTimes);
    std::string out = folder + "/out.ppt";
    loaded.Save(office::Diff(loaded.Loaded(), edited), out);

    Document again = Service().Load(out, Family::Presentation).Loaded();
    ExpectRun(again, u"Tiêu đề ", kTimes);
    ExpectRun(again, u"dam", CharFormat{u".VnArial", 10, true, false});
    ExpectRun(again, u"Trong nhóm", kArial);
    ExpectRun(again, u"dòng", kArial);
    // A WordArt text is sized to its shape: only its font is kept.
    ASSERT_NE(FindRun(again, u"Chữ nghệ thuật"), nullptr);
    EXPECT_EQ(FindRun(again, u"Chữ nghệ thuật")->format.font, kTimes.font);
    EXPECT_TRUE(CheckedAs(tavilo::kFilePowerPoint, "out.ppt"));
    EXPECT_NE(Python(kOlefileScript, out).find("'PowerPoint Document'"), std::string::npos);
}

// A line break inside a paragraph of a shape is a run of its own; a change of its
// font (the converter re-fonts whole runs) must not turn it into a paragraph end.
TEST_F(ServiceTest, ALineBreakInAShapeStaysALineBreakWhenItsRunChanges) {
    const std::string pages =
        R"(<draw:page draw:name="Trang1" draw:master-page-name="Default">)"
        R"(<draw:frame svg:x="1cm" svg:y="1cm" svg:width="10cm" svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="T1">mot</text:span><text:line-break/><text:span text:style-name="T1">hai</text:span></text:p></draw:text-box></draw:frame>)"
        R"(</draw:page>)";
    std::string path = MakeFixture(folder, "in.ppt", FlatPresentation(pages, kRunStyles), "fodp",
                                   Family::Presentation, FileFormat::PowerPoint97);
    office::OfficeDocument loaded = Service().Load(path, Family::Presentation);
    Document edited = loaded.Loaded();
    Change(edited, u"mot", u"một", kTimes);
    Change(edited, u"\n", u"\n", kTimes);
    Change(edited, u"hai", u"hài", kTimes);
    std::string out = folder + "/out.ppt";
    loaded.Save(office::Diff(loaded.Loaded(), edited), out);

    Document again = Service().Load(out, Family::Presentation).Loaded();
    const office::Story* shape = nullptr;
    for (const auto& story : again.stories)
        if (story.kind == StoryKind::Shape && !story.runs.empty()) shape = &story;
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Text(), u"một\nhài");
    for (const auto& run : shape->runs) {
        if (run.kind != office::RunKind::Text) continue;
        EXPECT_EQ(run.format.font, kTimes.font);
    }
}

// The text a hyperlink shows on a slide is text of its shape: a run, whose change
// keeps the link.
TEST_F(ServiceTest, TheTextOfAHyperlinkOnASlideIsARunAndKeepsItsLink) {
    const std::string pages =
        R"(<draw:page draw:name="Trang1" draw:master-page-name="Default">)"
        R"(<draw:frame svg:x="1cm" svg:y="1cm" svg:width="10cm" svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="T1">Xem </text:span>)"
        R"(<text:span text:style-name="T1"><text:a xmlns:xlink="http://www.w3.org/1999/xlink" xlink:type="simple" xlink:href="http://example.com/">trang chu</text:a></text:span>)"
        R"(<text:span text:style-name="T1"> nhe</text:span></text:p></draw:text-box></draw:frame>)"
        R"(</draw:page>)";
    std::string path = MakeFixture(folder, "in.ppt", FlatPresentation(pages, kRunStyles), "fodp",
                                   Family::Presentation, FileFormat::PowerPoint97);
    office::OfficeDocument loaded = Service().Load(path, Family::Presentation);
    Document edited = loaded.Loaded();
    const office::Story* shape = nullptr;
    for (const auto& story : edited.stories)
        if (story.kind == StoryKind::Shape && !story.runs.empty()) shape = &story;
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Text(), u"Xem trang chu nhe");
    ExpectRun(edited, u"trang chu", CharFormat{u".VnTime", 13, false, false});

    Change(edited, u"Xem ", u"Xem ", kTimes);
    Change(edited, u"trang chu", u"trang chủ", kTimes);
    Change(edited, u" nhe", u" nhé", kTimes);
    std::string out = folder + "/out.ppt";
    loaded.Save(office::Diff(loaded.Loaded(), edited), out);

    Document again = Service().Load(out, Family::Presentation).Loaded();
    ExpectRun(again, u"trang chủ", kTimes);
    ExpectRun(again, u" nhé", kTimes);
    // The file's own stream still holds the link's address.
    EXPECT_GT(LinkAddressesIn(out, "PowerPoint Document"), 0);
}

// ---- failures ----

// A workbook stream that starts with a password record (RC4 encryption).
std::string PasswordProtectedWorkbook() {
    std::string stream;
    auto record = [&](std::uint16_t type, const std::string& data) {
        stream += static_cast<char>(type & 0xFF);
        stream += static_cast<char>(type >> 8);
        stream += static_cast<char>(data.size() & 0xFF);
        stream += static_cast<char>(data.size() >> 8);
        stream += data;
    };
    record(0x0809,
           std::string("\x00\x06\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x06\x00\x00\x00", 16));
    std::string filepass("\x01\x00\x01\x00\x01\x00", 6);
    for (int i = 0; i < 48; ++i) filepass += static_cast<char>(i * 37 + 11);
    record(0x002F, filepass);
    record(0x000A, "");
    ole::CompoundFileWriter writer;
    writer.AddStream("Workbook", stream + std::string(4096, '\0'));
    return writer.Build();
}

TEST_F(ServiceTest, DamagedForeignAndProtectedFilesFailClearly) {
    std::string doc = MakeFixture(folder, "good.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                  Family::Text, FileFormat::Word97);
    std::string xls =
        MakeFixture(folder, "sheet.xls", FlatSpreadsheet("<table:table table:name=\"A\"/>"), "fods",
                    Family::Spreadsheet, FileFormat::Excel97);
    std::string good = ReadFile(doc);
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89",
                    33);
    struct Case {
        const char* name;
        std::string bytes;  // written to the file first; the "missing" case writes none
        Family family;
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", Family::Text, "empty"},
        {"truncated", good.substr(0, good.size() / 3), Family::Text, "could not read"},
        {"corrupt", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(3000, '\x5A'),
         Family::Text, ""},
        {"image", png, Family::Text, "could not read"},
        {"workbook", ReadFile(xls), Family::Text, "not a text document"},
        {"text", good, Family::Presentation, "not a presentation"},
        {"password", PasswordProtectedWorkbook(), Family::Spreadsheet, "password"},
        {"missing", "", Family::Text, "no such file"},
    };
    int pid = Service().OfficePid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "/" + c.name + ".doc";
        if (std::string(c.name) != "missing") WriteFile(path, c.bytes);
        try {
            Service().Load(path, c.family);
            ADD_FAILURE() << "loaded";
        } catch (const DocumentServiceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Service().OfficePid(), pid) << "a refused file must not cost the office";
}

TEST_F(ServiceTest, OfficeKilledWhileADocumentIsOpenFailsTheSaveAndTheNextLoadStartsAnother) {
    std::string doc = MakeFixture(folder, "k.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                  Family::Text, FileFormat::Word97);
    office::OfficeDocument d = Service().Load(doc, Family::Text);
    int pid = Service().OfficePid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    Document edited = d.Loaded();
    Change(edited, u"dam", u"đậm", kTimes);
    try {
        d.Save(office::Diff(d.Loaded(), edited), folder + "/out.doc");
        ADD_FAILURE() << "saved";
    } catch (const DocumentServiceError& e) {
        EXPECT_NE(std::string(e.what()).find("ended"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/out.doc"));
    office::OfficeDocument again = Service().Load(doc, Family::Text);
    EXPECT_NE(Service().OfficePid(), pid);
    EXPECT_NE(FindRun(again.Loaded(), u"dam"), nullptr);
}

// A saved document is walked again when its stories are asked for; once its office
// has ended that fails plainly, and an office started since for other documents is
// left alone.
TEST_F(ServiceTest, ASavedDocumentWhoseOfficeEndedIsNotWalkedAgain) {
    std::string doc = MakeFixture(folder, "w.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                  Family::Text, FileFormat::Word97);
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "another office started since" : "no office");
        office::OfficeDocument d = Service().Load(doc, Family::Text);
        Document edited = d.Loaded();
        Change(edited, u"dam", u"đậm", kTimes);
        d.Save(office::Diff(d.Loaded(), edited), folder + "/saved.doc");
        Service().Shutdown();
        std::optional<office::OfficeDocument> other;
        if (restarted) other.emplace(Service().Load(doc, Family::Text));
        const int office = Service().OfficePid();
        EXPECT_THROW(d.Loaded(), DocumentServiceError);
        EXPECT_EQ(Service().OfficePid(), office);
        if (other) {
            EXPECT_NE(FindRun(other->Loaded(), u"dam"), nullptr);
        }
    }
}

// A child of this process that waits to be ended, made to take the process id wanted
// (through the kernel's last-given pid, which needs root); -1 when it could not.
pid_t ChildWithPid(pid_t wanted) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (FILE* last = std::fopen("/proc/sys/kernel/ns_last_pid", "w")) {
            const bool set = std::fprintf(last, "%d", wanted - 1) > 0;
            if (std::fclose(last) != 0 || !set) return -1;
        } else {
            return -1;
        }
        const pid_t child = fork();
        if (child == 0)
            for (;;) pause();
        if (child == wanted) return child;
        // Another process of the machine took the pid first, or the kernel ignored us.
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    return -1;
}

TEST_F(ServiceTest, ANewProcessWithTheDeadOfficesPidIsNotKilled) {
    // Choosing a pid moves where the kernel hands pids out to every process of the pid
    // namespace, and a test running beside this one could then meet a pid it waits to
    // see gone in a new process: the test runs again in a namespace of its own.
    if (!std::getenv("TAVILO_OWN_PID_NAMESPACE")) {
        const tavilo_test::CommandResult own = tavilo_test::RunCommand(
            "TAVILO_OWN_PID_NAMESPACE=1 unshare --pid --fork --mount-proc '" +
            std::filesystem::read_symlink("/proc/self/exe").string() +
            "' --gtest_filter=ServiceTest.ANewProcessWithTheDeadOfficesPidIsNotKilled");
        if (own.output.find("unshare failed") != std::string::npos ||
            own.output.find("[  SKIPPED ] 1 test") != std::string::npos)
            GTEST_SKIP() << "no pid of its choice in a namespace of its own here: " << own.output;
        EXPECT_EQ(own.status, 0) << own.output;
        EXPECT_NE(own.output.find("[  PASSED  ] 1 test"), std::string::npos) << own.output;
        return;
    }
    MakeFixture(folder, "d.doc", FlatText(kTwoRuns, kRunStyles), "fodt", Family::Text,
                FileFormat::Word97);
    const int office = Service().OfficePid();
    ASSERT_GT(office, 0);
    kill(office, SIGKILL);
    // The service finds the office ended (and reaps it) when asked.
    ASSERT_TRUE(
        tavilo_test::WaitFor([] { return Service().OfficePid() == 0; }, std::chrono::seconds(10)));
    const pid_t taker = ChildWithPid(office);
    if (taker < 0) GTEST_SKIP() << "a new process cannot be given a chosen pid here";
    Service().Shutdown();
    int status = 0;
    EXPECT_EQ(waitpid(taker, &status, WNOHANG), 0) << "the process with the office's old pid ended";
    kill(taker, SIGKILL);
    waitpid(taker, nullptr, 0);
}

TEST_F(ServiceTest, TwoServicesOfOneProgramRunAnOfficeEach) {
    std::string doc = MakeFixture(folder, "two.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                  Family::Text, FileFormat::Word97);
    office::DocumentService other;
    office::OfficeDocument loaded = other.Load(doc, Family::Text);
    EXPECT_NE(FindRun(loaded.Loaded(), u"dam"), nullptr);
    EXPECT_GT(other.OfficePid(), 0);
    EXPECT_NE(other.OfficePid(), Service().OfficePid());
}

// The office's pipes are socket files in the temporary folder ("OSL_PIPE_<uid>_<name>",
// the name of the one we connect to starting with "tavilo-office-<our pid>-"); a
// killed office leaves them, and with an office per run they would pile up there.
std::vector<std::string> OwnAcceptPipes() {
    const std::string prefix =
        "OSL_PIPE_" + std::to_string(getuid()) + "_tavilo-office-" + std::to_string(getpid()) + "-";
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path().string());
    return found;
}

TEST_F(ServiceTest, AnEndedOfficeLeavesNoSocketFilesBehind) {
    std::string doc = MakeFixture(folder, "s.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                  Family::Text, FileFormat::Word97);
    Service().Shutdown();  // only the offices of the service below are counted
    EXPECT_TRUE(OwnAcceptPipes().empty());
    struct Ending {
        const char* name;
        std::function<void(office::DocumentService&, int pid)> end;
    };
    const Ending endings[] = {
        {"shut down", [](office::DocumentService& service, int) { service.Shutdown(); }},
        {"killed, then replaced by a later load",
         [&](office::DocumentService& service, int pid) {
             kill(pid, SIGKILL);
             // The first load may still meet the dying office, and fails; the next
             // starts another.
             for (int attempt = 0; attempt < 2; ++attempt) {
                 try {
                     service.Load(doc, Family::Text);
                     return;
                 } catch (const DocumentServiceError&) {
                 }
             }
             ADD_FAILURE() << "no office after the kill";
         }},
        {"the service ends", [](office::DocumentService&, int) {}},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        std::vector<std::string> sockets;
        {
            office::DocumentService service;
            service.Load(doc, Family::Text);
            const int pid = service.OfficePid();
            ASSERT_GT(pid, 0);
            const std::vector<std::string> accept = OwnAcceptPipes();
            ASSERT_EQ(accept.size(), 1u);
            sockets = office::BoundSocketFiles(pid);
            EXPECT_NE(std::find(sockets.begin(), sockets.end(), accept[0]), sockets.end());
            EXPECT_GE(sockets.size(), 2u) << "the office's own pipe, beside the one we named";
            ending.end(service, pid);
            EXPECT_EQ(OwnAcceptPipes().size(), service.OfficePid() > 0 ? 1u : 0u);
        }
        EXPECT_TRUE(OwnAcceptPipes().empty());
        for (const std::string& socket : sockets)
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket)))
                << socket;
    }
}

TEST_F(ServiceTest, HungOfficeIsKilledWhenTheCallOutlivesItsLimit) {
    std::string doc = MakeFixture(folder, "h.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                  Family::Text, FileFormat::Word97);
    int pid = Service().OfficePid();
    ASSERT_GT(pid, 0);
    Service().SetCallLimit(std::chrono::milliseconds(1500));
    kill(pid, SIGSTOP);  // the office stops answering
    try {
        Service().Load(doc, Family::Text);
        ADD_FAILURE() << "loaded";
    } catch (const DocumentServiceError& e) {
        EXPECT_NE(std::string(e.what()).find("did not answer"), std::string::npos) << e.what();
    }
    Service().SetCallLimit(std::chrono::seconds(60));
    EXPECT_NE(kill(pid, 0), 0) << "the hung office is gone";
    EXPECT_NE(FindRun(Service().Load(doc, Family::Text).Loaded(), u"dam"), nullptr);
}

// ---- summary information ----

TEST_F(ServiceTest, SavedFileKeepsTheOriginalSummaryInformation) {
    std::string doc = MakeFixture(folder, "s.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                  Family::Text, FileFormat::Word97);
    // The original as another application wrote it: with its name and a creation time,
    // both of which the office drops when it saves.
    auto summary = office::ReadSummary(doc);
    ASSERT_TRUE(summary);
    summary->section.values[4] = std::string("Nguyen Van A");
    summary->section.values[18] = std::string("Microsoft Word 8.0");
    summary->section.values[12] = ole::FileTime{126000000000000000ULL};  // 2000-04-14
    summary->section.codePage = ole::kCodePageLatin1;
    office::WriteSummary(doc, *summary);

    office::OfficeDocument d = Service().Load(doc, Family::Text);
    Document edited = d.Loaded();
    Change(edited, u"dam", u"đậm", kTimes);
    std::string out = folder + "/out.doc";
    d.Save(office::Diff(d.Loaded(), edited), out);
    std::string seen = Python(kOlefileScript, out);
    EXPECT_NE(seen.find("author b'Nguyen Van A'"), std::string::npos) << seen;
    EXPECT_NE(seen.find("app b'Microsoft Word 8.0'"), std::string::npos) << seen;
    EXPECT_NE(seen.find("created 2000"), std::string::npos) << seen;
    EXPECT_NE(seen.find("title b'V"), std::string::npos) << seen;
    EXPECT_TRUE(CheckedAs(tavilo::kFileWord, "out.doc"));
    ExpectRun(Service().Load(out, Family::Text).Loaded(), u"đậm", kTimes);
}

// The summary is written into a rebuilt copy of the stored file: the copy keeps the
// class ID and the times of the root and of every storage (python3-olefile reads them).
TEST(SummaryWriteBackTest, RebuiltFileKeepsClassIdsAndTimesOfItsStorages) {
    const char script[] = R"(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
print("root", ole.root.clsid, ole.root.modifyTime)
for path in sorted(ole.listdir(streams=False, storages=True)):
    e = ole.direntries[ole._find(path)]
    print("/".join(path), e.clsid, e.createTime, e.modifyTime)
print("title", ole.get_metadata().title)
)";
    const std::string wordDocument(
        "\x06\x09\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    const std::string object("\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF\x01",
                             16);
    ole::CompoundFileWriter writer;
    writer.AddStream("WordDocument", std::string(5000, 'w'));
    writer.AddStream("ObjectPool/_1/\x01Ole", std::string(20, 'o'));
    writer.SetStorageIdentity("", wordDocument, 0, 0);
    writer.SetStorageIdentity("ObjectPool", std::string(16, '\0'), 126000000000000000ULL,
                              126000000010000000ULL);
    writer.SetStorageIdentity("ObjectPool/_1", object, 127000000000000000ULL,
                              127000000020000000ULL);
    writer.AddStream(
        std::string(ole::kSummaryInformationStream),
        ole::BuildPropertySetStream(ole::kSummaryInformationFmtid, {{2, std::string("Cu")}}));
    std::string folder = TempFolder();
    std::string path = folder + "/stored.doc";
    WriteFile(path, writer.Build());
    std::string before = Python(script, path);

    auto summary = office::ReadSummary(path);
    ASSERT_TRUE(summary);
    summary->section.values[2] = std::string("Moi");
    office::WriteSummary(path, *summary);
    std::string after = Python(script, path);

    EXPECT_NE(before.find("root 00020906-0000-0000-C000-000000000046"), std::string::npos)
        << before;
    EXPECT_NE(before.find("ObjectPool/_1 44332211-6655-8877-99AA-BBCCDDEEFF01 "
                          "127000000000000000 127000000020000000"),
              std::string::npos)
        << before;
    EXPECT_NE(after.find("title b'Moi'"), std::string::npos) << after;
    EXPECT_EQ(before.substr(0, before.find("title")), after.substr(0, after.find("title")));
    std::filesystem::remove_all(folder);
}

// The summary stream and its preview picture (property 17, a clipboard value that the
// property reader does not keep), as python3-olefile reads them.
const char kSummaryStreamScript[] = R"(
import sys, hashlib, olefile
ole = olefile.OleFileIO(sys.argv[1])
print("stream", hashlib.sha1(ole.openstream("\x05SummaryInformation").read()).hexdigest())
props = ole.getproperties("\x05SummaryInformation")
print("title", props.get(2))
print("picture", hashlib.sha1(props[17]).hexdigest() if 17 in props else None)
)";

// A summary the service took from the original and did not change goes back whole: a
// preview picture (PowerPoint saves one in every file) is not dropped with the types
// the reader skips.
TEST(SummaryWriteBackTest, AnUnchangedSummaryKeepsItsPreviewPicture) {
    std::string stream;
    auto put32 = [&stream](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) stream += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Header, one section: code page 1252, title "Cu", a clipboard picture of 8 bytes.
    put32(0x0000FFFE), put32(0x00020005);
    stream += std::string(16, '\0');
    put32(1);
    stream.append(reinterpret_cast<const char*>(ole::kSummaryInformationFmtid.data()), 16);
    put32(48);
    put32(72), put32(3);
    put32(1), put32(32), put32(2), put32(40), put32(17), put32(52);
    put32(2), put32(1252);
    put32(30), put32(3), stream += std::string("Cu\0\0", 4);
    put32(71), put32(12), put32(0xFFFFFFFF), stream += "PICTURE!";
    ASSERT_EQ(stream.size(), 48u + 72u);

    ole::CompoundFileWriter writer;
    writer.AddStream("PowerPoint Document", std::string(5000, 'p'));
    writer.AddStream(std::string(ole::kSummaryInformationStream), stream);
    std::string folder = TempFolder();
    std::string original = folder + "/original.ppt";
    WriteFile(original, writer.Build());
    const std::string before = Python(kSummaryStreamScript, original);
    ASSERT_NE(before.find("title b'Cu'"), std::string::npos) << before;
    ASSERT_EQ(before.find("picture None"), std::string::npos) << before;

    // What the office stored: the same streams with a summary of its own.
    ole::CompoundFileWriter stored;
    stored.AddStream("PowerPoint Document", std::string(5000, 'p'));
    stored.AddStream(
        std::string(ole::kSummaryInformationStream),
        ole::BuildPropertySetStream(ole::kSummaryInformationFmtid, {{2, std::string("Moi")}}));
    std::string saved = folder + "/saved.ppt";
    WriteFile(saved, stored.Build());
    auto summary = office::ReadSummary(original);
    ASSERT_TRUE(summary);
    office::WriteSummary(saved, *summary);

    EXPECT_EQ(Python(kSummaryStreamScript, saved), before);
    std::filesystem::remove_all(folder);
}

// ---- no office left behind ----

// Listening sockets that take each connection and drop it, counting the callers.
class Listener {
  public:
    explicit Listener(std::vector<int> sockets) : sockets_(std::move(sockets)) {
        thread_ = std::thread([this] {
            while (!done_) {
                std::vector<pollfd> polls;
                for (int fd : sockets_) polls.push_back({fd, POLLIN, 0});
                if (poll(polls.data(), polls.size(), 20) <= 0) continue;
                for (const pollfd& p : polls) {
                    const int caller = (p.revents & POLLIN) ? accept(p.fd, nullptr, nullptr) : -1;
                    if (caller >= 0) ++callers_, close(caller);
                }
            }
        });
    }
    ~Listener() {
        done_ = true;
        thread_.join();
        for (int fd : sockets_) close(fd);
    }
    int Callers() const { return callers_; }

  private:
    std::vector<int> sockets_;
    std::atomic<bool> done_ = false;
    std::atomic<int> callers_ = 0;
    std::thread thread_;
};

// A document may link pictures, style sheets and frames on other machines: loading and
// saving it must contact none of them, and the saved file keeps the links.
TEST_F(ServiceTest, LinksToOtherMachinesAreNeverFetched) {
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 8), 0);
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string site = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    Listener listener({server});

    // A Word file as another application wrote it, with a linked picture; and a page
    // saved under a Word name, which the office reads as a text document.
    const std::string linkedPicture =
        R"(<text:p>a<draw:frame draw:name="g" text:anchor-type="as-char" svg:width="2cm" svg:height="2cm">)"
        R"(<draw:image xlink:href=")" +
        site +
        R"(/picture.png" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>b</text:p>)";
    const std::string word = MakeFixture(folder, "linked.doc", FlatText(linkedPicture), "fodt",
                                         Family::Text, FileFormat::Word97);
    const std::string page = folder + "/page.doc";
    WriteFile(page, "<html><head><link rel=\"stylesheet\" href=\"" + site +
                        "/style.css\"></head><body><p>abc <img src=\"" + site +
                        "/picture.png\"><iframe src=\"" + site +
                        "/frame.htm\"></iframe></p></body></html>");
    for (const std::string& path : {word, page}) {
        SCOPED_TRACE(path);
        office::OfficeDocument d = Service().Load(path, Family::Text);
        const std::string out = path + ".out.doc";
        d.Save({}, out, FileFormat::Word97);
        EXPECT_NE(ReadFile(out).find(site + "/picture.png"), std::string::npos)
            << "the link is kept";
    }
    EXPECT_EQ(listener.Callers(), 0);
}

// The folder the office of pid works in: the parent of its TMPDIR.
std::filesystem::path OfficeFolder(int pid) {
    std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
    std::string entry;
    while (std::getline(environ, entry, '\0'))
        if (entry.starts_with("TMPDIR="))
            return std::filesystem::path(entry.substr(7)).parent_path();
    return {};
}

// The office reads its profile and components from its folder and keeps its copies of
// the documents there: nobody else may enter it, or have made it first.
TEST(ServiceLifetimeTest, TheOfficeWorksInAFolderOnlyThisUserMayEnter) {
    std::string folder = TempFolder();
    const std::string doc = MakeFixture(folder, "p.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                        Family::Text, FileFormat::Word97);
    std::filesystem::path officeFolder;
    {
        office::DocumentService service;
        service.Load(doc, Family::Text);
        officeFolder = OfficeFolder(service.OfficePid());
        struct stat st {};
        ASSERT_EQ(stat(officeFolder.c_str(), &st), 0) << officeFolder;
        EXPECT_EQ(st.st_uid, getuid());
        EXPECT_EQ(st.st_mode & 077, 0u) << "others may enter " << officeFolder;
    }
    EXPECT_FALSE(std::filesystem::exists(officeFolder));
    std::filesystem::remove_all(folder);
}

// What a service leaves when its program is killed goes with the next service's start,
// but only when no program holds it, whatever number its name carries: a program in
// another process namespace (where numbers mean nothing here) still works in its folder
// and listens on its pipes, and a dead program's number may belong to a running one.
TEST(ServiceLifetimeTest, LeftoversGoOnlyWhenNoProgramHoldsThem) {
    // A number no process has (above any limit the host allows), and a running one's.
    const std::string held = "tavilo-office-99999999-heldAb",
                      gone = "tavilo-office-99999999-goneAb",
                      reused = "tavilo-office-" + std::to_string(getpid()) + "-reusedAb";
    const auto temporary = std::filesystem::temp_directory_path();
    auto pipeOf = [](const std::string& folder) {
        return "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + folder + "-0123abcd";
    };
    // Made under other names and moved into place, the held one once it is locked: the
    // services of tests running beside this one look at (and lock) such folders too.
    auto pending = [&](const std::string& folder) { return temporary / ("pending-" + folder); };
    std::vector<int> sockets;
    for (const std::string& folder : {held, gone, reused}) {
        std::filesystem::create_directories(pending(folder) / "profile");
        std::ofstream(pending(folder) / "office.sockets") << pipeOf(folder) << '\n';
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", pipeOf(folder).c_str());
        sockets.push_back(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_EQ(bind(sockets.back(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    const int lock = open(pending(held).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    for (const std::string& folder : {held, gone, reused})
        std::filesystem::rename(pending(folder), temporary / folder);

    char pattern[] = "/tmp/tavilo-office-bench-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path other = pattern;

    { office::DocumentService next; }

    EXPECT_TRUE(std::filesystem::exists(temporary / held / "profile"));
    EXPECT_TRUE(std::filesystem::exists(pipeOf(held)));
    // Nor is a folder of another kind whose name starts the same, such as a benchmark's.
    EXPECT_TRUE(std::filesystem::exists(other));
    for (const std::string& folder : {gone, reused}) {
        SCOPED_TRACE(folder);
        // A service of a test beside this one may be removing it (holding it meanwhile,
        // so the service above passed it by): it is gone once that one is done.
        EXPECT_TRUE(tavilo_test::WaitFor(
            [&] {
                return !std::filesystem::exists(temporary / folder) &&
                       !std::filesystem::exists(std::filesystem::symlink_status(pipeOf(folder)));
            },
            std::chrono::seconds(10)));
    }
    std::error_code ignored;
    std::filesystem::remove_all(temporary / held, ignored);  // still held: nobody else removes it
    std::filesystem::remove_all(other, ignored);
    close(lock);
    for (int fd : sockets) close(fd);
    for (const std::string& folder : {held, gone, reused}) unlink(pipeOf(folder).c_str());
}

// Another program may listen first under a pipe name it expects us to use.
TEST(ServiceLifetimeTest, AStrangersPipeUnderANameWeMightUseIsNeverTalkedTo) {
    std::string folder = TempFolder();
    const std::string doc = MakeFixture(folder, "q.doc", FlatText(kTwoRuns, kRunStyles), "fodt",
                                        Family::Text, FileFormat::Word97);
    std::vector<int> planted;
    std::vector<std::string> paths;
    for (int start = 0; start <= 8; ++start) {
        const std::string path = "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_tavilo-office-" +
                                 std::to_string(getpid()) + "-" + std::to_string(start);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd, 4) != 0) {
            close(fd);
            continue;
        }
        planted.push_back(fd);
        paths.push_back(path);
    }
    ASSERT_FALSE(planted.empty());
    {
        Listener stranger(planted);
        try {
            office::DocumentService service;
            EXPECT_NE(FindRun(service.Load(doc, Family::Text).Loaded(), u"dam"), nullptr);
        } catch (const DocumentServiceError& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(stranger.Callers(), 0);
    }
    for (const std::string& path : paths) unlink(path.c_str());
    std::filesystem::remove_all(folder);
}

// A call made while the service holds no office (its pid let go when the office was
// found ended) still runs under a deadline. Run in a child of a process group of its
// own: a deadline that killed "pid 0" would end the whole group.
TEST(OfficeSupervisorTest, ADeadlineWithoutAnOfficeKillsNothing) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setpgid(0, 0);
        office::OfficeSupervisor supervisor;
        office::OfficeSupervisor::Deadline deadline(supervisor, 0, std::chrono::milliseconds(1));
        const bool expired =
            tavilo_test::WaitFor([&] { return deadline.Expired(); }, std::chrono::seconds(10));
        _exit(expired ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// A call that fails ends its watch at once: the office may be reaped next, and its
// pid given to another process that the watch must never kill.
TEST(OfficeSupervisorTest, AStoppedDeadlineKillsNothingAndTellsWhetherItRanOut) {
    office::OfficeSupervisor supervisor;
    auto waiting = [] {
        const pid_t child = fork();
        if (child == 0)
            for (;;) pause();
        return child;
    };
    const pid_t kept = waiting();
    ASSERT_GT(kept, 0);
    {
        office::OfficeSupervisor::Deadline deadline(supervisor, kept,
                                                    std::chrono::milliseconds(20));
        EXPECT_FALSE(deadline.Stop());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well past its limit
    }
    EXPECT_EQ(waitpid(kept, nullptr, WNOHANG), 0) << "the stopped watch killed its process";
    kill(kept, SIGKILL);
    waitpid(kept, nullptr, 0);

    const pid_t hung = waiting();
    ASSERT_GT(hung, 0);
    office::OfficeSupervisor::Deadline deadline(supervisor, hung, std::chrono::milliseconds(1));
    ASSERT_TRUE(tavilo_test::WaitFor([&] { return deadline.Expired(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(deadline.Stop());
    int status = 0;
    ASSERT_EQ(waitpid(hung, &status, 0), hung);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Run by the test below in a child process: loads a document, prints the office's
// pid and its socket files, then ends as TAVILO_SERVICE_CHILD says: "exit" normally,
// "crash" by a signal.
TEST(ServiceChild, DISABLED_LoadAndEnd) {
    const char* mode = std::getenv("TAVILO_SERVICE_CHILD");
    ASSERT_NE(mode, nullptr);
    std::string folder = TempFolder();
    MakeFixture(folder, "c.doc", FlatText(kTwoRuns, kRunStyles), "fodt", Family::Text,
                FileFormat::Word97);
    std::printf("office %d\n", Service().OfficePid());
    for (const std::string& socket : office::BoundSocketFiles(Service().OfficePid()))
        std::printf("socket %s\n", socket.c_str());
    std::fflush(stdout);
    std::filesystem::remove_all(folder);
    if (std::string(mode) == "crash") raise(SIGKILL);
}

bool ProcessGone(int pid) {
    for (int i = 0; i < 500; ++i) {
        if (kill(pid, 0) != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ServiceLifetimeTest, NoOfficeIsLeftWhenTheProgramEndsOrCrashes) {
    for (const char* mode : {"exit", "crash"}) {
        SCOPED_TRACE(mode);
        std::string command =
            std::string("TAVILO_SERVICE_CHILD=") + mode + " exec /proc/" +
            std::to_string(getpid()) +
            "/exe --gtest_also_run_disabled_tests --gtest_filter=ServiceChild.DISABLED_LoadAndEnd";
        FILE* child = popen(command.c_str(), "r");
        ASSERT_NE(child, nullptr);
        int pid = 0;
        std::vector<std::string> sockets;
        char line[4096];
        while (std::fgets(line, sizeof line, child)) {
            const std::string text(line);
            if (text.starts_with("socket /")) sockets.push_back(text.substr(7, text.size() - 8));
            std::sscanf(line, "office %d", &pid);
        }
        pclose(child);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(ProcessGone(pid));
        // A crashed program's office leaves its pipes' files; the next service of any
        // program removes them with the rest of what the program left.
        EXPECT_GE(sockets.size(), 2u);
        office::DocumentService later;
        // (Or a service of a test beside this one is at it, and done in a moment.)
        for (const std::string& socket : sockets)
            EXPECT_TRUE(tavilo_test::WaitFor(
                [&] { return !std::filesystem::exists(std::filesystem::symlink_status(socket)); },
                std::chrono::seconds(10)))
                << socket;
    }
}

}  // namespace
