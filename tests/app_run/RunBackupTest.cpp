// The file steps of a run: backup moves, folders, numbered names, file kinds.
#include <gtest/gtest.h>

#include <string>

#include "app/Run.h"
#include "win/Files.h"
#include "win/testing/TempDrive.h"

namespace tavilo {
namespace {

// It ends with a backslash, and relative paths are appended to it directly.
constexpr const char* kBackupRoot = "C:\\NON_UNICODE_BACKUP\\";

// The run makes the backup root before it moves anything.
class RunBackupTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        // MoveToBackup creates folders below this root, but the root must already exist.
        ASSERT_TRUE(win::CreateDirectory(kBackupRoot));
    }
};

TEST_F(RunBackupTest, MovesFileIntoBackupTreeByteForByte) {
    // The length constructor keeps the embedded NUL, so the backup must match all seven raw bytes
    // with no text conversion.
    const std::string bytes("V\xd6t\r\n\x00\xff", 7);
    writeFile("C:\\docs\\sub\\a.txt", bytes);

    EXPECT_TRUE(MoveToBackup("C:\\", kBackupRoot, "docs\\sub\\a.txt"));

    EXPECT_FALSE(win::FileExists("C:\\docs\\sub\\a.txt"));
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\sub\\a.txt"), bytes);
}

TEST_F(RunBackupTest, ReadOnlyFileIsMoved) {
    writeFile("C:\\docs\\a.txt", "abc");
    // Neither the read-only nor the hidden attribute stops the move.
    ASSERT_TRUE(win::SetFileAttributes("C:\\docs\\a.txt",
                                       win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_HIDDEN));

    EXPECT_TRUE(MoveToBackup("C:\\", kBackupRoot, "docs\\a.txt"));

    EXPECT_FALSE(win::FileExists("C:\\docs\\a.txt"));
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\a.txt"), "abc");
}

// Every attribute is cleared for the move, the archive attribute too: the
// backup copy keeps none.
TEST_F(RunBackupTest, BackupCopyKeepsNoAttribute) {
    writeFile("C:\\docs\\a.txt", "abc");
    ASSERT_TRUE(win::SetFileAttributes("C:\\docs\\a.txt", win::FILE_ATTRIBUTE_ARCHIVE));

    EXPECT_TRUE(MoveToBackup("C:\\", kBackupRoot, "docs\\a.txt"));

    // GetFileAttributes reports FILE_ATTRIBUTE_NORMAL when no other attribute is set.
    EXPECT_EQ(win::GetFileAttributes("C:\\NON_UNICODE_BACKUP\\docs\\a.txt"),
              win::FILE_ATTRIBUTE_NORMAL);
}

// The newest copy always takes the plain name. An earlier copy moves to the lowest free number:
// the second move sends "first" to a (1), and the third sends "second" to a (2).
TEST_F(RunBackupTest, EarlierBackupCopiesAreKeptUnderNumberedNames) {
    for (const char* version : {"first", "second", "third"}) {
        writeFile("C:\\docs\\a.txt", version);
        ASSERT_TRUE(MoveToBackup("C:\\", kBackupRoot, "docs\\a.txt")) << version;
    }
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\a.txt"), "third");
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\a (1).txt"), "first");
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\a (2).txt"), "second");
}

TEST_F(RunBackupTest, FailedMoveLeavesOriginalWithItsAttributes) {
    writeFile("C:\\docs\\a.txt", "abc");
    ASSERT_TRUE(win::SetFileAttributes("C:\\docs\\a.txt", win::FILE_ATTRIBUTE_READONLY));
    // A file where the backup folder should be: the folder cannot be made.
    writeFile("C:\\NON_UNICODE_BACKUP\\docs", "in the way");

    // The failure comes after the attributes were cleared, so the test also checks that they come
    // back.
    EXPECT_FALSE(MoveToBackup("C:\\", kBackupRoot, "docs\\a.txt"));

    EXPECT_EQ(readFile("C:\\docs\\a.txt"), "abc");
    EXPECT_EQ(win::GetFileAttributes("C:\\docs\\a.txt"), win::FILE_ATTRIBUTE_READONLY);
}

TEST_F(RunBackupTest, LockedOriginalStaysAndBackupTreeIsUnchanged) {
    writeFile("C:\\NON_UNICODE_BACKUP\\docs\\a.txt", "older backup");
    writeFile("C:\\docs\\a.txt", "current");
    ASSERT_TRUE(win::SetFileAttributes("C:\\docs\\a.txt", win::FILE_ATTRIBUTE_HIDDEN));
    // The lock lasts until the end of the test, covering the whole move attempt.
    win::DenyWriteLock lock("C:\\docs\\a.txt");
    ASSERT_TRUE(lock.held());

    EXPECT_FALSE(MoveToBackup("C:\\", kBackupRoot, "docs\\a.txt"));

    EXPECT_EQ(readFile("C:\\docs\\a.txt"), "current");
    EXPECT_EQ(win::GetFileAttributes("C:\\docs\\a.txt"), win::FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\a.txt"), "older backup");
    // The older backup keeps its plain name, and no numbered copy is made when the original cannot
    // be moved.
    EXPECT_FALSE(win::FileExists("C:\\NON_UNICODE_BACKUP\\docs\\a (1).txt"));
}

TEST_F(RunBackupTest, MissingFileOrFolderIsNotMoved) {
    // A folder with a file-like name is not moved, whatever its name says.
    ASSERT_TRUE(win::ForceDirectories("C:\\docs\\folder.txt"));
    EXPECT_FALSE(MoveToBackup("C:\\", kBackupRoot, "docs\\missing.txt"));
    EXPECT_FALSE(MoveToBackup("C:\\", kBackupRoot, "docs\\folder.txt"));
    EXPECT_TRUE(win::DirectoryExists("C:\\docs\\folder.txt"));
}

TEST_F(RunBackupTest, ForceFolderPathCreatesEachLevelAndStopsAtFirstFailure) {
    ASSERT_TRUE(win::ForceDirectories("C:\\base"));
    // The last part is taken as a file name. Only one and two are created, and nothing named
    // file.txt of either kind.
    EXPECT_TRUE(ForceFolderPath("C:\\base\\", "one\\two\\file.txt"));
    EXPECT_TRUE(win::DirectoryExists("C:\\base\\one\\two"));
    EXPECT_FALSE(win::FileExists("C:\\base\\one\\two\\file.txt"));
    EXPECT_FALSE(win::DirectoryExists("C:\\base\\one\\two\\file.txt"));

    writeFile("C:\\base\\blocked", "a file");
    // Creation stops at blocked, which is a file, so deeper is never made.
    EXPECT_FALSE(ForceFolderPath("C:\\base\\", "blocked\\deeper\\x.txt"));
    EXPECT_FALSE(win::DirectoryExists("C:\\base\\blocked\\deeper"));

    // The base itself is never created.
    EXPECT_FALSE(ForceFolderPath("C:\\nobase\\", "one\\x.txt"));
    // Nothing below or at the missing base is created.
    EXPECT_FALSE(win::DirectoryExists("C:\\nobase"));
}

TEST_F(RunBackupTest, FreeNumberedNameSkipsNamesInUse) {
    writeFile("C:\\d\\a (1).txt", "");
    ASSERT_TRUE(win::ForceDirectories("C:\\d\\a (2).txt"));
    // The name a (1).txt is taken by a file and a (2).txt by a folder, and both count as in use,
    // giving a (3). Without an extension the number goes at the end. Only the last dot splits
    // a.b.htm.
    EXPECT_EQ(FreeNumberedName("C:\\d\\a.txt"), "C:\\d\\a (3).txt");
    EXPECT_EQ(FreeNumberedName("C:\\d\\readme"), "C:\\d\\readme (1)");
    EXPECT_EQ(FreeNumberedName("C:\\d\\a.b.htm"), "C:\\d\\a.b (1).htm");
}

TEST(RunFileKind, ByExtensionInLowerCase) {
    const struct {
        const char* path;
        std::uint8_t kind;
    } cases[] = {
        {"c:\\a.doc", 0},
        {"c:\\A.DOC", 0},
        {"c:\\a.xls", 1},
        {"c:\\a.Ppt", 2},
        {"c:\\a.rtf", 3},
        {"c:\\a.htm", 4},
        {"c:\\a.HTML", 4},
        {"c:\\a.txt", 5},
        {"c:\\a.docx", kNoFileKind},
        {"c:\\a.xyz", kNoFileKind},
        {"c:\\a.txt.bak", kNoFileKind},
        {"c:\\txt", kNoFileKind},
        {"c:\\d.doc\\a", kNoFileKind},
    };
    // Only the final extension counts, in any case. A path with no dot and a dot in a folder name
    // both give kNoFileKind.
    for (const auto& c : cases) EXPECT_EQ(FileKindFromExtension(c.path), c.kind) << c.path;
}

TEST(RunFileKind, SourceKindMustSuitTheFileKind) {
    for (std::uint8_t source = 0; source <= 8; ++source) {
        // Kind 5 accepts sources 0 to 5. Kinds 0 to 4 accept any source up to 8 except 3 and 4.
        EXPECT_EQ(SourceKindFitsFileKind(source, 5), source <= 5) << int(source);
        for (std::uint8_t kind : {0, 1, 2, 3, 4})
            EXPECT_EQ(SourceKindFitsFileKind(source, kind), source != 3 && source != 4)
                << int(source) << " " << int(kind);
    }
    // 0xFF fits neither kind 5 nor kind 4.
    EXPECT_FALSE(SourceKindFitsFileKind(0xFF, 5));
    EXPECT_FALSE(SourceKindFitsFileKind(0xFF, 4));
}

TEST(RunPaths, AddTrailingBackslash) {
    EXPECT_EQ(AddTrailingBackslash("c:"), "c:\\");
    EXPECT_EQ(AddTrailingBackslash("c:\\docs\\"), "c:\\docs\\");
    // An empty path becomes a lone backslash.
    EXPECT_EQ(AddTrailingBackslash(""), "\\");
}

}  // namespace
}  // namespace tavilo
