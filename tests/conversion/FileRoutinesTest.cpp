// The shared file routines on a temporary drive C:.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/VarConst.h"
#include "win/Files.h"
#include "win/Messages.h"
#include "win/testing/TempDrive.h"

namespace tavilo {
namespace {

// Sets SourceRoot and DestinationRoot for every test. Both end in a backslash, and MakeTargetPath
// swaps the first for the second.
class FileRoutinesTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        SourceRoot = "c:\\non_unicode_backup\\docs\\";
        DestinationRoot = "c:\\";
    }
};

// The root is matched regardless of letter case and replaced by the lower-case destination root.
// The rest of the path, including non-ASCII names, is kept as written.
TEST_F(FileRoutinesTest, TargetPathsReplaceTheSourceRoot) {
    const struct {
        const char* path;
        const char* target;
    } cases[] = {
        {"c:\\non_unicode_backup\\docs\\a\\b.doc", "c:\\a\\b.doc"},
        {"C:\\NON_UNICODE_BACKUP\\Docs\\Thư mục\\x.txt", "c:\\Thư mục\\x.txt"},
        {"c:\\non_unicode_backup\\docs\\b.doc", "c:\\b.doc"},
        {"c:\\non_unicode_backup\\docs\\", "c:\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeTargetPath(c.path, false), c.target) << c.path;
    // With false, no folder is created for any of these paths.
    EXPECT_FALSE(win::DirectoryExists("c:\\a\\"));
}

TEST_F(FileRoutinesTest, TargetPathCreatesTheMissingFolders) {
    // With true, the folders up to the file are created, but the file itself is not.
    EXPECT_EQ(MakeTargetPath("c:\\non_unicode_backup\\docs\\a\\b\\c.doc", true), "c:\\a\\b\\c.doc");
    EXPECT_TRUE(win::DirectoryExists("c:\\a\\b\\"));
    EXPECT_FALSE(win::FileExists("c:\\a\\b\\c.doc"));
    // Existing folders are fine.
    EXPECT_EQ(MakeTargetPath("c:\\non_unicode_backup\\docs\\a\\d.doc", true), "c:\\a\\d.doc");
}

// Refused paths include another root, the root followed by more letters (docsX), a prefix shorter
// than the root, and the empty string.
TEST_F(FileRoutinesTest, TargetPathOutsideTheSourceRootIsRefused) {
    const char* outside[] = {
        "c:\\other\\docs\\a\\b.doc",
        "c:\\non_unicode_backup\\docsX\\a\\b.doc",
        "c:\\non_unicode_backup\\doc",
        "",
    };
    for (const char* path : outside) {
        EXPECT_THROW(MakeTargetPath(path, true), std::invalid_argument) << path;
    }
    // Even with create set, none of the refused paths made a folder.
    EXPECT_EQ(win::FindAll("c:\\*.*", 255).size(), 1u);  // only WINDOWS
}

TEST_F(FileRoutinesTest, TargetPathReportsAFolderItCannotCreate) {
    // A file at c:\a blocks the folder that the path needs, and this is reported as runtime_error.
    writeFile("c:\\a", "a file where a folder should go");
    EXPECT_THROW(MakeTargetPath("c:\\non_unicode_backup\\docs\\a\\b\\c.doc", true),
                 std::runtime_error);
}

TEST_F(FileRoutinesTest, TempFileNameKeepsTheExtension) {
    TempFolder = "C:\\WINDOWS\\Temp\\";
    // The extension is taken after the last dot of the file name only. So report.final.doc keeps
    // .doc, and the dot in docs.old gives README no extension.
    EXPECT_EQ(MakeTempFileName("c:\\docs\\report.final.doc"), "C:\\WINDOWS\\Temp\\Temp.doc");
    EXPECT_EQ(MakeTempFileName("c:\\docs.old\\README"), "C:\\WINDOWS\\Temp\\Temp");
}

TEST_F(FileRoutinesTest, ForceDeleteRemovesProtectedFiles) {
    writeFile("c:\\locked.doc", "x");
    writeFile("c:\\protected.doc", "x");
    ASSERT_TRUE(win::SetFileAttributes("c:\\protected.doc", win::FILE_ATTRIBUTE_READONLY |
                                                                win::FILE_ATTRIBUTE_HIDDEN |
                                                                win::FILE_ATTRIBUTE_SYSTEM));
    // The file goes even though it is read-only, hidden and system.
    ForceDeleteFile("c:\\protected.doc");
    EXPECT_FALSE(win::FileExists("c:\\protected.doc"));

    ForceDeleteFile("c:\\missing.doc");  // nothing to do, no error

    const win::DenyWriteLock held("c:\\locked.doc");
    ASSERT_TRUE(held.held());
    // While another handle denies writing, the file stays and no exception escapes.
    ForceDeleteFile("c:\\locked.doc");
    EXPECT_TRUE(win::FileExists("c:\\locked.doc"));
}

TEST_F(FileRoutinesTest, EncodingFromTheFirstBytes) {
    using namespace std::string_literals;
    const struct {
        std::string bytes;
        std::uint8_t encoding;
    } cases[] = {
        {"\xEF\xBB\xBFVi\xE1\xBB\x87t"s, kEncodingUtf8},
        {"\xEF"
         "ab"s,
         kEncodingUtf8},
        {"\xFF\xFEV\0"s, kEncodingUtf16Le},
        {"\xFF\xFE"s, kEncodingOther},
        {"\xEF\xBB"s, kEncodingOther},
        {""s, kEncodingOther},
        {"\xFE\xFF\0V"s, kEncodingOther},
        {"plain text"s, kEncodingOther},
    };
    // The cases show that files of two bytes or fewer read as other even when they start like a
    // mark, that three bytes starting with EF read as UTF-8 whatever follows, and that FE FF is
    // not taken as UTF-16.
    for (const auto& c : cases) {
        writeFile("c:\\a.txt", c.bytes);
        EXPECT_EQ(DetectFileEncoding("c:\\a.txt"), c.encoding) << c.bytes;
    }
    // A missing file, a folder, and a file locked against all access each give kEncodingOther
    // without throwing.
    EXPECT_EQ(DetectFileEncoding("c:\\missing.txt"), kEncodingOther);
    EXPECT_EQ(DetectFileEncoding("c:\\WINDOWS"), kEncodingOther);

    writeFile("c:\\locked.txt", "\xEF\xBB\xBFx");
    const win::DenyAllLock locked("c:\\locked.txt");
    ASSERT_TRUE(locked.held());
    EXPECT_EQ(DetectFileEncoding("c:\\locked.txt"), kEncodingOther);
}

TEST(ReportFileResult, SendsTheResultToTheWizard) {
    std::vector<std::pair<win::WPARAM, win::LPARAM>> received;
    const win::HWND wizard = win::RegisterWindow([&](unsigned msg, win::WPARAM w, win::LPARAM l) {
        if (msg == WM_FILE_RESULT) received.emplace_back(w, l);
        return win::LRESULT{0};
    });
    MainWindow = wizard;
    ReportFileResult(0, true);
    ReportFileResult(7, false);
    // WPARAM carries the index. LPARAM is 0 for success and 1 for failure.
    EXPECT_EQ(received, (std::vector<std::pair<win::WPARAM, win::LPARAM>>{{0, 0}, {7, 1}}));
    win::UnregisterWindow(wizard);

    const win::HWND failing = win::RegisterWindow(
        [](unsigned, win::WPARAM, win::LPARAM) -> win::LRESULT { throw std::runtime_error("x"); });
    MainWindow = failing;
    // An exception from the window procedure, or a MainWindow of 0, must not leave
    // ReportFileResult.
    EXPECT_NO_THROW(ReportFileResult(1, true));
    win::UnregisterWindow(failing);
    MainWindow = 0;
    EXPECT_NO_THROW(ReportFileResult(1, true));
}

TEST(WideToNumericEntities, Cases) {
    const struct {
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {u"", ""},
        {u"\u00A9", "\xA9"},
        {u"\u00BF", "\xBF"},
        {u"\u00C0", "&#192;"},
        {u"Việt Nam", "Vi&#7879;t Nam"},
        {u"a\u0301", "a&#769;"},
        {u"\U0001F600", "&#128512;"},
        {std::u16string(1, u'\xD83D') + u"x", "&#55357;x"},
    };
    // Units up to 0xBF stay as one byte, and from 0xC0 up they become decimal entities. A
    // surrogate pair gives one entity for the full code point (0x1F600 is 128512), and a lone high
    // surrogate gives its own value (0xD83D is 55357).
    for (const auto& c : cases) EXPECT_EQ(WideToNumericEntities(c.text), c.bytes) << c.bytes;
}

TEST(FileTimeToText, LocalDateAndTime) {
    const char* oldZone = std::getenv("TZ");
    const std::string saved = oldZone ? oldZone : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // A zero time is shown as "-". Other times are formatted in the zone TZ names, so TZ is set
    // and tzset called before each check.
    EXPECT_EQ(FileTimeToText(0), "-");
    EXPECT_EQ(FileTimeToText(134419520290000000ull), "17/12/2026 03:33:49");
    ::setenv("TZ", "ICT-7", 1);  // seven hours east of UTC
    ::tzset();
    EXPECT_EQ(FileTimeToText(125911443001234567ull), "01/01/2000 03:05:00");
    // TZ is restored or removed as it was found, so later tests see the same local time as before.
    if (oldZone)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace tavilo
