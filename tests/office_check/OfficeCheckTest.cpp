// The Office file check over small fixtures written on a temporary drive.
#include <gtest/gtest.h>

#include <optional>

#include "conversion/OfficeCheck.h"
#include "conversion/VarConst.h"
#include "ole/storage/CompoundFileWriter.h"
#include "ole/storage/PropertySet.h"
#include "win/Files.h"
#include "win/testing/TempDrive.h"

namespace tavilo {
namespace {

using Properties = std::map<std::uint32_t, ole::PropertyValue>;

// A compound file with a document stream and, unless summary is nullopt, a
// SummaryInformation set holding those properties.
std::string OfficeFile(const std::optional<Properties>& summary,
                       std::uint16_t codePage = ole::kCodePageLatin1) {
    // Every fixture holds the same 600-byte WordDocument stream; only the SummaryInformation set
    // changes from case to case.
    ole::CompoundFileWriter writer;
    writer.AddStream("WordDocument", std::string(600, 'd'));
    if (summary)
        writer.AddStream(
            ole::kSummaryInformationStream,
            ole::BuildPropertySetStream(ole::kSummaryInformationFmtid, *summary, codePage));
    return writer.Build();
}

// Property 18 carries the application name and 19 the security value. In the cases below, a
// security of 1 makes an Excel file refused unless the name is empty.
std::string Application(const std::string& name, std::int32_t security = 0) {
    return OfficeFile(Properties{{18, name}, {19, security}});
}

// The first 36 bytes of this text are accepted and the first 35 refused, as RichText35Bytes and
// RichText36Bytes show.
const std::string kRichText = "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}} Hello}";

struct CheckCase {
    const char* name;
    std::string content;
    std::uint8_t fileKind;
    bool accepted;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

// The expectations set these rules. The application name matches case-sensitively, and Word is
// found before Excel in a name that holds both. A UTF-16 name or a missing name property counts as
// empty and is accepted. A compound file without a SummaryInformation set, or one cut to 1500
// bytes, is refused. RTF content is accepted as both Word and Excel. Files shorter than 36 bytes,
// and 36-byte files that do not start as RTF, are refused.
const CheckCase kCases[] = {
    {"Word9AsWord", Application("Microsoft Word 9.0"), kFileWord, true},
    {"Word9AsRichText", Application("Microsoft Word 9.0"), kFileRichText, false},
    {"Word9AsExcel", Application("Microsoft Word 9.0"), kFileExcel, false},
    {"ExcelAsExcel", Application("Microsoft Excel"), kFileExcel, true},
    {"PowerPointAsPowerPoint", Application("Microsoft PowerPoint"), kFilePowerPoint, true},
    {"WordIsLookedForBeforeExcel", Application("Excel Word"), kFileWord, true},
    {"ExcelWithSecurity", Application("Microsoft Excel", 1), kFileExcel, false},
    {"ExcelInLowerCase", Application("microsoft excel"), kFileExcel, false},
    {"UnknownApplication", Application("Calligra Sheets"), kFileExcel, false},
    {"EmptyNameWithSecurity", Application("", 1), kFileExcel, true},
    {"NoApplicationProperty", OfficeFile(Properties{{2, std::string("t")}}), kFileWord, true},
    {"NoSummaryInformation", OfficeFile(std::nullopt), kFileWord, false},
    {"WideApplicationNameCountsAsEmpty",
     OfficeFile(Properties{{18, std::u16string(u"Microsoft Excel")}, {19, std::int32_t(1)}}),
     kFileWord, true},
    {"Utf16CodePageName",
     OfficeFile(Properties{{18, std::string("Microsoft Excel")}}, ole::kCodePageUtf16), kFileExcel,
     true},
    {"DamagedCompoundFile", Application("Microsoft Word").substr(0, 1500), kFileWord, false},
    {"RichTextAsWord", kRichText, kFileWord, true},
    {"RichTextAsExcel", kRichText, kFileExcel, true},
    {"PlainTextAsWord", "Plain text in a file named .doc, long enough.", kFileWord, false},
    {"RichText35Bytes", kRichText.substr(0, 35), kFileWord, false},
    {"RichText36Bytes", kRichText.substr(0, 36), kFileWord, true},
    {"Other36Bytes", std::string(36, 'x'), kFileWord, false},
    {"CompoundSignatureOnly36Bytes", OfficeFile(std::nullopt).substr(0, 36), kFileWord, false},
    {"Empty", "", kFileWord, false},
};

class CheckOfficeFileTest : public win::testing::TempDriveTest,
                            public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckOfficeFileTest, AcceptsOrRefuses) {
    writeFile("C:\\docs\\file.doc", GetParam().content);
    // FileKind is a global that the check reads, so it is set before each call.
    FileKind = GetParam().fileKind;
    EXPECT_EQ(CheckOfficeFile("C:\\docs\\file.doc"), GetParam().accepted);
}

// Each case's name becomes its test name, so the names must stay unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Files, CheckOfficeFileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class OfficeFileTest : public win::testing::TempDriveTest {};

TEST_F(OfficeFileTest, MissingFileIsRefused) {
    FileKind = kFileWord;
    EXPECT_FALSE(CheckOfficeFile("C:\\docs\\missing.doc"));
    // A directory path is refused the same way as a missing file.
    EXPECT_FALSE(CheckOfficeFile("C:\\"));
}

// A file another program holds locked cannot be opened, so it is refused like a
// missing one; once the lock is gone the same file is accepted.
TEST_F(OfficeFileTest, LockedFileIsRefused) {
    FileKind = kFileWord;
    const struct {
        const char* path;
        std::string content;
    } files[] = {
        {"C:\\locked.rtf", kRichText},
        {"C:\\locked.doc", Application("Microsoft Word")},
    };
    for (const auto& file : files) {
        writeFile(file.path, file.content);
        {
            // The lock lasts only for this block; leaving it releases the file, so the next check
            // can open it.
            const win::DenyAllLock locked(file.path);
            ASSERT_TRUE(locked.held());
            EXPECT_FALSE(CheckOfficeFile(file.path)) << file.path;
        }
        EXPECT_TRUE(CheckOfficeFile(file.path)) << file.path;
    }
}

// OfficeHeader is global. The refused Excel file still fills it from its set, and b.doc, which has
// no set, leaves those values in place.
TEST_F(OfficeFileTest, CheckKeepsTheValuesOfTheLastFileRead) {
    writeFile("C:\\a.xls", Application("Microsoft Excel", 1));
    writeFile("C:\\b.doc", OfficeFile(std::nullopt));
    FileKind = kFileExcel;
    EXPECT_FALSE(CheckOfficeFile("C:\\a.xls"));
    EXPECT_EQ(OfficeHeader.AppName, "Microsoft Excel");
    EXPECT_EQ(OfficeHeader.Security, 1);
    EXPECT_FALSE(CheckOfficeFile("C:\\b.doc"));  // no set: the record stays as it was
    EXPECT_EQ(OfficeHeader.AppName, "Microsoft Excel");
}

TEST_F(OfficeFileTest, SummaryFillsEveryFieldFromItsProperty) {
    const std::uint64_t created = 0x01D5A2B3C4D5E6F7ull;
    writeFile("C:\\full.doc",
              OfficeFile(Properties{{2, std::string("Ti\xEAu \xF0\xE8")},
                                    {3, std::string("Subject")},
                                    {4, std::u16string(u"Wide author")},  // not an 8-bit string
                                    {5, std::string("k1 k2")},
                                    {6, std::string("Comments")},
                                    {7, std::string("Normal.dot")},
                                    {8, std::string("Last")},
                                    {9, std::string("12")},
                                    {10, ole::FileTime{2500000000ull}},
                                    {12, ole::FileTime{created}},
                                    {14, std::int32_t(3)},
                                    {15, std::int16_t(450)},
                                    {16, std::string("not a number")},
                                    {17, std::int32_t(99)},  // the thumbnail is not read
                                    {18, std::string("Microsoft Word 9.0")},
                                    {19, std::int32_t(0)}}));
    // The record here is a local one, not the global OfficeHeader.
    TOfficeHeader header;
    ASSERT_TRUE(ReadSummaryInformation(u"C:\\full.doc", header));

    TOfficeHeader expected;
    expected.Title = "Ti\xEAu \xF0\xE8";
    expected.Subject = "Subject";
    expected.Keywords = "k1 k2";
    expected.Comments = "Comments";
    expected.Template = "Normal.dot";
    expected.LastAuthor = "Last";
    expected.RevNumber = "12";
    expected.EditTime = 3;  // 2.5 rounds up
    expected.LastPrinted = "-";
    // Created is built with FileTimeToText itself; the check below makes sure this gives a date
    // and not the "-" used for absent dates.
    expected.Created = FileTimeToText(created);
    expected.LastSaved = "-";
    expected.PageCount = 3;
    expected.WordCount = 450;
    expected.AppName = "Microsoft Word 9.0";
    EXPECT_EQ(header, expected);
    EXPECT_NE(expected.Created, "-");
}

// A successful read resets every field, even those the set lacks. The stale name and page count go
// back to their defaults, and the three date fields become "-".
TEST_F(OfficeFileTest, EmptySetGivesEveryFieldAsAbsent) {
    writeFile("C:\\empty.doc", OfficeFile(Properties{}));
    TOfficeHeader header;
    header.AppName = "stale";
    header.PageCount = 7;
    ASSERT_TRUE(ReadSummaryInformation(u"C:\\empty.doc", header));
    TOfficeHeader absent;
    absent.LastPrinted = absent.Created = absent.LastSaved = "-";
    EXPECT_EQ(header, absent);
}

// A file that is not a compound file, a compound file with no set, and a missing file all return
// false without touching the record.
TEST_F(OfficeFileTest, FailedReadLeavesTheRecordAsItWas) {
    writeFile("C:\\plain.doc", std::string(100, 'p'));
    writeFile("C:\\noset.doc", OfficeFile(std::nullopt));
    TOfficeHeader header;
    header.AppName = "kept";
    for (const char16_t* path : {u"C:\\plain.doc", u"C:\\noset.doc", u"C:\\missing.doc"}) {
        EXPECT_FALSE(ReadSummaryInformation(path, header));
        EXPECT_EQ(header.AppName, "kept");
    }
}

// The name is passed as UTF-8 bytes, and the check must reach the same file that writeFile created
// under that name.
TEST_F(OfficeFileTest, VietnameseFileNamesAreFound) {
    writeFile("C:\\t\xC3\xA0i li\xE1\xBB\x87u.doc", Application("Microsoft Word"));
    FileKind = kFileWord;
    EXPECT_TRUE(CheckOfficeFile("C:\\t\xC3\xA0i li\xE1\xBB\x87u.doc"));
}

}  // namespace
}  // namespace tavilo
