// The first page's filter text and the file search behind it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Main.h"
#include "win/Files.h"
#include "win/testing/TempDrive.h"

namespace tavilo {
namespace {

// Adding always appends at the end, even when the pattern is already there. Removing cuts only the
// first occurrence: "*.doc;*.xls;*.doc;" minus "*.doc;" keeps the trailing "*.doc;". An absent
// pattern or an empty text is left unchanged.
TEST(ToggleFilterPattern, AddsAtTheEndAndCutsTheFirstOccurrence) {
    struct Case {
        std::string text;
        std::string pattern;
        bool add;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"*.xls;", "*.doc;", true, "*.xls;*.doc;"},
        {"*.doc;", "*.doc;", true, "*.doc;*.doc;"},  // appended again, never merged
        {"*.doc;*.xls;*.doc;", "*.doc;", false, "*.xls;*.doc;"},
        {"*.xls;*.ppt;", "*.doc;", false, "*.xls;*.ppt;"},  // absent: unchanged
        {"*.html;*.htm;*.txt;", "*.html;*.htm;", false, "*.txt;"},
        {"", "*.txt;", false, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ToggleFilterPattern(c.pattern, text, c.add);
        EXPECT_EQ(text, c.expected) << c.text << (c.add ? " + " : " - ") << c.pattern;
    }
}

// A name matches when "*.<lower-cased extension>;" occurs in the filter. The closing semicolon is
// what keeps "*.htm;" from matching inside "*.html;". A name with no extension looks for "*;", and
// "a.b.txt" uses only its last extension.
TEST(IsWantedFile, MatchesStarExtensionSemicolonInsideTheFilter) {
    struct Case {
        const char* name;
        const char* filter;
        bool wanted;
    };
    const std::vector<Case> cases = {
        {"a.doc", "*.doc;*.xls;", true},
        {"A.DOC", "*.doc;", true},  // the name's extension is lower-cased
        {"a.docx", "*.doc;", false},
        {"page.html", "*.htm;", false},  // "*.htm;" does not hold "*.html;"
        {"page.htm", "*.htm;", true},
        {"page.html", "*.html;*.htm;", true},
        {"page.htm", "*.html;*.htm;", true},
        {"readme", "*.doc;", false},
        {"readme", "*;", true},  // no extension: the pattern is "*;"
        {"any.bin", ";", true},  // an empty edit lists every file
        {"~$temp.doc", "*.doc;", false},
        {"~lock", ";", false},
        {"wh?t.doc", "*.doc;", false},
        {"a.b.txt", "*.txt;", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWantedFile(c.name, c.filter), c.wanted) << c.name << " in " << c.filter;
}

// Only a fully written "x:\" path on a mapped drive is accepted. Relative, UNC, drive-relative,
// forward-slash, ".." and doubled-backslash forms are refused. The drive's NON_UNICODE_BACKUP and
// root Error trees are also refused, while a name that merely starts the same, such as
// non_unicode_backup2, passes.
TEST(IsConvertibleFolder, RefusesWhatTheRunCannotTakeApart) {
    // Maps only drive C for this test, which is why "d:\docs\" is refused.
    win::testing::ScopedTempDrives drives("C");
    struct Case {
        const char* folder;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"c:\\", true},
        {"c:\\docs\\", true},
        {"c:\\docs\\error\\", true},  // only the drive's own Error tree is refused
        {"docs\\", false},
        {"\\\\server\\share\\", false},
        {"\\docs\\", false},
        {"c:docs\\", false},
        {"d:\\docs\\", false},  // no such drive mapped
        {"c:/docs\\", false},
        {"c:\\docs\\..\\non_unicode_backup\\", false},
        {"c:\\docs\\\\a\\", false},
        {"c:\\non_unicode_backup\\", false},
        {"c:\\non_unicode_backup\\docs\\", false},
        {"c:\\error\\", false},
        {"c:\\error\\non_unicode_backup\\docs\\", false},
        {"c:\\non_unicode_backup2\\", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsConvertibleFolder(c.folder), c.accepted) << c.folder;
}

class ScanFolderTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        writeFile("C:\\docs\\b.doc", "bb");
        writeFile("C:\\docs\\a.doc", "a");
        writeFile("C:\\docs\\m\\c.doc", "ccc");
        writeFile("C:\\docs\\m\\deep\\d.doc", "dddd");
        writeFile("C:\\docs\\z.doc", "zzzzz");
        writeFile("C:\\docs\\skip.xls", "x");
        writeFile("C:\\docs\\~$owner.doc", "o");
    }

    // Joins each found folder and name into one path, so a whole result can be compared, in order,
    // with one vector.
    static std::vector<std::string> Paths(const std::vector<FoundFile>& found) {
        std::vector<std::string> paths;
        for (const FoundFile& file : found) paths.push_back(file.folder + file.name);
        return paths;
    }
};

// Files in a folder come sorted by name, and a subfolder's files are placed where its name sorts
// among them: a, b, then m\c and m\deep\d, then z.
TEST_F(ScanFolderTest, SubfolderFilesComeWhereTheSubfolderWasMet) {
    std::vector<FoundFile> found;
    ScanFolder(found, "c:\\docs\\", "*.doc;", true);
    EXPECT_EQ(Paths(found),
              (std::vector<std::string>{"c:\\docs\\a.doc", "c:\\docs\\b.doc", "c:\\docs\\m\\c.doc",
                                        "c:\\docs\\m\\deep\\d.doc", "c:\\docs\\z.doc"}));
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[3].name, "d.doc");
    EXPECT_EQ(found[3].folder, "c:\\docs\\m\\deep\\");
    // d.doc was written with "dddd", so its size is 4.
    EXPECT_EQ(found[3].size, 4u);
}

TEST_F(ScanFolderTest, WithoutSubfoldersOnlyTheFolderItself) {
    std::vector<FoundFile> found;
    ScanFolder(found, "c:\\docs\\", "*.doc;", false);
    EXPECT_EQ(Paths(found),
              (std::vector<std::string>{"c:\\docs\\a.doc", "c:\\docs\\b.doc", "c:\\docs\\z.doc"}));
}

TEST_F(ScanFolderTest, HiddenAndReadOnlyFilesAreListed) {
    ASSERT_TRUE(win::SetFileAttributes("c:\\docs\\a.doc", win::FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(win::SetFileAttributes("c:\\docs\\b.doc", win::FILE_ATTRIBUTE_READONLY));
    std::vector<FoundFile> found;
    ScanFolder(found, "c:\\docs\\", "*.doc;", false);
    EXPECT_EQ(found.size(), 3u);
}

// Searching from the drive root gives 6 files: a, b and z, the two under m, and
// docs\Error\kept.doc. The backup copies and the root Error copy are left out.
TEST_F(ScanFolderTest, TheDrivesBackupAndErrorTreesAreLeftOut) {
    writeFile("C:\\NON_UNICODE_BACKUP\\docs\\a.doc", "old");
    writeFile("C:\\Error\\NON_UNICODE_BACKUP\\docs\\a.doc", "bad");
    writeFile("C:\\docs\\Error\\kept.doc", "k");  // not at the drive root: searched
    std::vector<FoundFile> found;
    ScanFolder(found, "c:\\", "*.doc;", true);
    for (const std::string& path : Paths(found)) {
        EXPECT_EQ(path.find("NON_UNICODE_BACKUP"), std::string::npos) << path;
        // rfind with a start position of 0 only finds a match at the very beginning, so this
        // checks that the path does not begin with the root Error folder.
        EXPECT_NE(path.rfind("c:\\Error\\", 0), 0u) << path;
    }
    EXPECT_EQ(found.size(), 6u);
}

// Both links point back up the tree and would make a loop. The unchanged five-file list shows that
// neither one is walked into a second time.
TEST_F(ScanFolderTest, ALinkBackUpTheTreeIsNotFollowedAgain) {
    std::filesystem::create_directory_symlink(host("C:\\docs"), host("C:\\docs\\m\\up"));
    std::filesystem::create_directory_symlink(host("C:\\docs\\m"), host("C:\\docs\\m\\deep\\up"));
    std::vector<FoundFile> found;
    ScanFolder(found, "c:\\docs\\", "*.doc;", true);
    EXPECT_EQ(Paths(found),
              (std::vector<std::string>{"c:\\docs\\a.doc", "c:\\docs\\b.doc", "c:\\docs\\m\\c.doc",
                                        "c:\\docs\\m\\deep\\d.doc", "c:\\docs\\z.doc"}));
}

// Links may lead into a backup or Error tree, of this drive or another: the
// originals kept there are never listed, so no run takes them from their place.
class ScanFolderTwoDrivesTest : public ScanFolderTest {
  protected:
    // Maps drives C and D, so a link can lead onto a second drive's backup tree.
    std::string driveLetters() const override { return "CD"; }
};

TEST_F(ScanFolderTwoDrivesTest, LinksIntoBackupAndErrorTreesAreNotFollowed) {
    writeFile("C:\\NON_UNICODE_BACKUP\\docs\\old.doc", "old");
    writeFile("C:\\Error\\NON_UNICODE_BACKUP\\docs\\bad.doc", "bad");
    writeFile("D:\\NON_UNICODE_BACKUP\\work\\other.doc", "other");
    namespace fs = std::filesystem;
    fs::create_directory_symlink(host("C:\\NON_UNICODE_BACKUP"), host("C:\\docs\\backup"));
    fs::create_directory_symlink(host("C:\\Error\\NON_UNICODE_BACKUP"), host("C:\\docs\\m\\err"));
    fs::create_directory_symlink(host("D:\\NON_UNICODE_BACKUP\\work"), host("C:\\docs\\d"));
    const std::vector<std::string> expected = {"c:\\docs\\a.doc", "c:\\docs\\b.doc",
                                               "c:\\docs\\m\\c.doc", "c:\\docs\\m\\deep\\d.doc",
                                               "c:\\docs\\z.doc"};
    std::vector<FoundFile> found;
    ScanFolder(found, "c:\\docs\\", "*.doc;", true);
    EXPECT_EQ(Paths(found), expected);
    // Chosen through a link, such a tree holds nothing to convert either.
    for (const char* folder : {"c:\\docs\\backup\\", "c:\\docs\\d\\"}) {
        found.clear();
        ScanFolder(found, folder, "*.doc;", true);
        EXPECT_EQ(Paths(found), std::vector<std::string>{}) << folder;
    }
}

// A folder that does not exist gives an empty result rather than an error.
TEST_F(ScanFolderTest, AMissingFolderFindsNothing) {
    std::vector<FoundFile> found;
    ScanFolder(found, "c:\\nowhere\\", ";", true);
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace tavilo
