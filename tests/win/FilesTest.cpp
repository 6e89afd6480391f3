/*
 * Tests the Windows-style file calls on two temporary drives, C: and D:, each backed by a host
 * folder. It covers attributes kept on disk, read-only protection, move, copy and folder rules,
 * the access modes of copies, file times and sharing locks. A path matches ignoring case but
 * resolves to the name already on disk, so another spelling names the same file. After a failing
 * call, GetLastError tells why.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "win/Files.h"
#include "win/Paths.h"
#include "win/testing/TempDrive.h"

namespace fs = std::filesystem;
using namespace win;

namespace {

class FilesTest : public win::testing::TempDriveTest {
  protected:
    std::string driveLetters() const override { return "CD"; }
};

TEST_F(FilesTest, ReadOnlyFileIsKeptUntilTheAttributeIsCleared) {
    writeFile("C:\\docs\\a.doc", "original");
    writeFile("C:\\docs\\b.doc", "other");
    ASSERT_TRUE(SetFileAttributes("C:\\docs\\a.doc", FILE_ATTRIBUTE_READONLY));
    // Another spelling reaches the same file. Its attributes read back as exactly the set given,
    // without the archive bit a new file had.
    EXPECT_EQ(GetFileAttributes("c:\\DOCS\\A.DOC"), FILE_ATTRIBUTE_READONLY);

    // While read-only is set, delete, overwrite and copy onto the file all fail and keep its
    // content; only clearing the attribute lets DeleteFile through.
    EXPECT_FALSE(DeleteFile("C:\\docs\\a.doc"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(WriteWholeFile("C:\\docs\\a.doc", "changed"));
    EXPECT_FALSE(CopyFile("C:\\docs\\b.doc", "C:\\docs\\a.doc", false));
    EXPECT_EQ(readFile("C:\\docs\\a.doc"), "original");

    ASSERT_TRUE(SetFileAttributes("C:\\docs\\a.doc", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFile("C:\\docs\\a.doc"));
    EXPECT_FALSE(FileExists("C:\\docs\\a.doc"));
}

TEST_F(FilesTest, AttributesAreStoredWithTheFile) {
    writeFile("C:\\a.txt", "x");
    EXPECT_EQ(GetFileAttributes("C:\\a.txt"), FILE_ATTRIBUTE_ARCHIVE);  // a new file
    ASSERT_TRUE(SetFileAttributes(
        "C:\\a.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
    // Stored on disk: the host sees the mode bits and the extended attribute.
    EXPECT_EQ(fs::status(host("C:\\a.txt")).permissions() & fs::perms::owner_write,
              fs::perms::none);
    EXPECT_EQ(GetFileAttributes("C:\\A.TXT"),
              FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
    // Setting 0 clears every bit, and the empty set reads back as FILE_ATTRIBUTE_NORMAL rather
    // than 0.
    ASSERT_TRUE(SetFileAttributes("C:\\a.txt", 0));
    EXPECT_EQ(GetFileAttributes("C:\\a.txt"), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(WriteWholeFile("C:\\a.txt", "y"));  // writing marks it for archiving again
    EXPECT_EQ(GetFileAttributes("C:\\a.txt"), FILE_ATTRIBUTE_ARCHIVE);

    ASSERT_TRUE(CreateDirectory("C:\\dir"));
    ASSERT_TRUE(SetFileAttributes("C:\\dir", FILE_ATTRIBUTE_HIDDEN));
    // A folder reports FILE_ATTRIBUTE_DIRECTORY besides the bits set on it; a missing path gives
    // INVALID_FILE_ATTRIBUTES.
    EXPECT_EQ(GetFileAttributes("C:\\dir"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributes("C:\\missing"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, MoveNeverReplacesAnExistingTarget) {
    writeFile("C:\\a.doc", "a");
    writeFile("C:\\b.doc", "b");
    // B.DOC names the existing b.doc ignoring case, so the target exists and both files are left
    // untouched.
    EXPECT_FALSE(MoveFile("C:\\a.doc", "C:\\B.DOC"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(readFile("C:\\a.doc"), "a");
    EXPECT_EQ(readFile("C:\\b.doc"), "b");

    ASSERT_TRUE(SetFileAttributes("C:\\a.doc", FILE_ATTRIBUTE_READONLY));
    // The target is normalised first: C:\sub\..\c.doc becomes C:\c.doc although sub does not exist
    // yet, and the read-only attribute moves with the file.
    EXPECT_TRUE(MoveFile("C:\\a.doc", "C:\\sub\\..\\c.doc"));  // a read-only file may move
    EXPECT_FALSE(FileExists("C:\\a.doc"));
    EXPECT_EQ(GetFileAttributes("C:\\c.doc"), FILE_ATTRIBUTE_READONLY);

    // Source and target are the same file by case, so this is a rename in place, not a clash; the
    // host name takes the new spelling.
    EXPECT_TRUE(MoveFile("C:\\b.doc", "C:\\B.DOC"));  // only the case changes
    EXPECT_TRUE(fs::exists(hostRoot('C') / "B.DOC"));
    EXPECT_FALSE(fs::exists(hostRoot('C') / "b.doc"));
    writeFile("C:\\sub\\e.doc", "e");
    EXPECT_TRUE(MoveFile("C:\\sub\\e.doc", "C:/Sub/E.doc"));  // "/" separates too
    EXPECT_EQ(readFile("C:\\sub\\E.doc"), "e");
    EXPECT_FALSE(fs::exists(hostRoot('C') / "sub" / "e.doc"));
    // A target of the file's own path with "\." appended is refused and the file stays where it
    // was.
    EXPECT_FALSE(MoveFile("C:\\sub\\E.doc", "C:\\sub\\E.doc\\."));
    EXPECT_EQ(readFile("C:\\sub\\E.doc"), "e");

    EXPECT_FALSE(MoveFile("C:\\B.DOC", "C:\\missing\\b.doc"));
    EXPECT_FALSE(MoveFile("C:\\none.doc", "C:\\x.doc"));
    EXPECT_TRUE(MoveFile("C:\\B.DOC", "D:\\b.doc"));  // to another drive
    EXPECT_EQ(readFile("D:\\b.doc"), "b");
}

TEST_F(FilesTest, FoldersAreRemovedOnlyWhenEmpty) {
    writeFile("C:\\full\\a.txt", "x");
    // A non-empty folder is refused with ERROR_DIR_NOT_EMPTY and nothing inside it is removed.
    EXPECT_FALSE(RemoveDirectory("C:\\full"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(FileExists("C:\\full\\a.txt"));
    EXPECT_FALSE(DeleteFile("C:\\full"));  // a folder is no file
    ASSERT_TRUE(DeleteFile("C:\\full\\a.txt"));
    EXPECT_TRUE(RemoveDirectory("C:\\FULL\\"));
    EXPECT_FALSE(DirectoryExists("C:\\full"));
    // Neither drive root can be removed; D:'s host folder is checked before and after to show the
    // call left it in place.
    EXPECT_FALSE(RemoveDirectory("C:\\"));  // never the drive itself, even when empty
    EXPECT_TRUE(fs::is_directory(hostRoot('D')));
    EXPECT_FALSE(RemoveDirectory("D:\\"));
    EXPECT_TRUE(fs::is_directory(hostRoot('D')));
}

TEST_F(FilesTest, FoldersAreCreatedOneLevelOrForced) {
    EXPECT_FALSE(CreateDirectory("C:\\a\\b"));  // parent missing
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(CreateDirectory("C:\\a"));
    EXPECT_FALSE(CreateDirectory("C:\\A"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Each missing level is made, an existing "a" is reused ignoring case and a trailing backslash
    // is accepted; new levels keep the spelling given.
    EXPECT_TRUE(ForceDirectories("c:\\A\\Sub\\Deeper\\"));
    EXPECT_TRUE(fs::is_directory(hostRoot('C') / "a" / "Sub" / "Deeper"));
    EXPECT_TRUE(ForceDirectories("C:\\a\\sub"));  // already there
    writeFile("C:\\file", "x");
    // A plain file in the way stops ForceDirectories, and the file stays a file.
    EXPECT_FALSE(ForceDirectories("C:\\file\\x"));
    EXPECT_FALSE(DirectoryExists("C:\\file"));
    EXPECT_TRUE(FileExists("C:\\file"));
}

TEST_F(FilesTest, CopyHonoursFailIfExistsAndNeverEmptiesItsSource) {
    writeFile("C:\\a.doc", "source");
    writeFile("C:\\b.doc", "target");
    ASSERT_TRUE(SetFileAttributes("C:\\a.doc", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(SetFileLastWriteTime("C:\\a.doc", 132223104000000000ull));

    // With failIfExists true, an existing target is refused with ERROR_FILE_EXISTS. With false,
    // the target (named here by another spelling) is overwritten and takes the source's attributes
    // and last-write time.
    EXPECT_FALSE(CopyFile("C:\\a.doc", "C:\\b.doc", true));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(readFile("C:\\b.doc"), "target");
    EXPECT_TRUE(CopyFile("C:\\a.doc", "C:\\B.doc", false));
    EXPECT_EQ(readFile("C:\\b.doc"), "source");
    EXPECT_EQ(GetFileAttributes("C:\\b.doc"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileTimes("C:\\b.doc")->lastWrite, 132223104000000000ull);

    // Copying onto another spelling of the source itself fails, and the source keeps its content.
    EXPECT_FALSE(CopyFile("C:\\a.doc", "C:\\A.DOC", false));  // onto itself
    EXPECT_EQ(readFile("C:\\a.doc"), "source");
    EXPECT_FALSE(CopyFile("C:\\missing.doc", "C:\\c.doc", false));
    EXPECT_FALSE(FileExists("C:\\c.doc"));
    EXPECT_TRUE(CopyFile("C:\\a.doc", "D:\\copy.doc", true));
    EXPECT_EQ(readFile("D:\\copy.doc"), "source");
}

// Copies, and files written in place of a document, give the host's other users
// no access the original denies them; the owner keeps reading and writing.
TEST_F(FilesTest, CopiesAndReplacementsExposeNoMoreThanTheirOriginal) {
    // The caller's umask is put back at the end so later tests are unaffected.
    const mode_t saved = ::umask(022);  // new files are 0644
    struct Case {
        mode_t original;
        mode_t copy;     // what CopyFile gives
        mode_t limited;  // what LimitAccessTo leaves of a new file
    };
    // Take {0400, 0400, 0600}: the copy of a read-only original keeps mode 0400. LimitAccessTo
    // leaves the writable new file at 0600: group and other lose access, and the owner keeps
    // write. In {0666, 0644, 0644}, the 0644 from the umask is never widened to match the
    // original's group and other write.
    const Case cases[] = {
        {0600, 0600, 0600}, {0640, 0640, 0640}, {0644, 0644, 0644},
        {0604, 0604, 0604}, {0400, 0400, 0600},  // read-only: the copy keeps the attribute
        {0666, 0644, 0644},                      // nothing is widened either
    };
    // Returns only the permission and special bits of the drive path's host file; a failed stat
    // fails the test and names the path.
    auto modeOf = [&](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(host(path).c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.original));
        writeFile("C:\\original.doc", "secret");
        writeFile("C:\\new.doc", "converted");
        ASSERT_EQ(::chmod(host("C:\\original.doc").c_str(), c.original), 0);
        EXPECT_TRUE(CopyFile("C:\\original.doc", "D:\\copy.doc", false));
        EXPECT_EQ(modeOf("D:\\copy.doc"), c.copy);
        EXPECT_TRUE(LimitAccessTo("C:\\new.doc", "C:\\original.doc"));
        EXPECT_EQ(modeOf("C:\\new.doc"), c.limited);
        // Attributes are cleared first because a read-only file could not be deleted; each case
        // then starts with no files.
        for (const char* path : {"C:\\original.doc", "C:\\new.doc", "D:\\copy.doc"}) {
            ASSERT_TRUE(SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL));
            ASSERT_TRUE(DeleteFile(path));
        }
    }
    // A link in the document's place is never followed to what it names.
    writeFile("C:\\original.doc", "secret");
    ASSERT_EQ(::chmod(host("C:\\original.doc").c_str(), 0600), 0);
    writeFile("D:\\elsewhere.txt", "not ours");
    fs::create_symlink(host("D:\\elsewhere.txt"), host("C:\\link.doc"));
    // LimitAccessTo refuses a link in the document's place, and the file the link names keeps its
    // 0644.
    EXPECT_FALSE(LimitAccessTo("C:\\link.doc", "C:\\original.doc"));
    EXPECT_EQ(modeOf("D:\\elsewhere.txt"), 0644u);
    ::umask(saved);
}

TEST_F(FilesTest, FileTimesUseTheWindowsEpoch) {
    writeFile("C:\\a.txt", "x");
    // 2020-01-01 00:00:00 UTC.
    ASSERT_TRUE(SetFileLastWriteTime("C:\\a.txt", 132223104000000000ull));
    struct stat st {};
    ASSERT_EQ(::stat(host("C:\\a.txt").c_str(), &st), 0);
    // 132223104000000000 ticks of 100 ns are 13222310400 seconds after the Windows epoch.
    // Subtracting the 11644473600 seconds up to the Unix epoch gives 1577836800, the value the
    // host stores.
    EXPECT_EQ(st.st_mtim.tv_sec, 1577836800);
    const auto times = GetFileTimes("C:\\a.txt");
    ASSERT_TRUE(times);
    EXPECT_EQ(times->lastWrite, 132223104000000000ull);
    EXPECT_GT(times->creation, 132223104000000000ull);  // made today
    EXPECT_FALSE(GetFileTimes("C:\\missing"));
}

TEST_F(FilesTest, WholeFilesKeepEveryByte) {
    // Six bytes, including a NUL, 0xFF and a CR LF pair, so cutting at NUL or translating line
    // ends would show.
    const std::string bytes("a\0b\xFF\r\n", 6);
    ASSERT_TRUE(WriteWholeFile("C:\\bin.dat", bytes));
    EXPECT_EQ(ReadWholeFile("C:\\BIN.DAT"), bytes);
    ASSERT_TRUE(WriteWholeFile("C:\\Bin.Dat", "xy"));  // the same file, emptied first
    EXPECT_EQ(ReadWholeFile("C:\\bin.dat"), "xy");
    // The write under the other spelling went to the existing bin.dat; no second host file
    // appears.
    EXPECT_FALSE(fs::exists(hostRoot() / "Bin.Dat"));
    EXPECT_FALSE(WriteWholeFile("C:\\missing\\x.dat", bytes));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(ReadWholeFile("C:\\missing.dat"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A folder and a named pipe are refused for whole-file reads, writes and copies; the pipe has
    // no reader, so the calls must fail rather than wait.
    EXPECT_FALSE(ReadWholeFile("C:\\WINDOWS"));
    EXPECT_FALSE(WriteWholeFile("C:\\WINDOWS", bytes));
    ASSERT_EQ(::mkfifo(host("C:\\pipe").c_str(), 0666), 0);  // no reader ever comes
    EXPECT_FALSE(WriteWholeFile("C:\\PIPE", bytes));
    EXPECT_FALSE(CopyFile("C:\\bin.dat", "C:\\pipe", false));
    EXPECT_FALSE(ReadWholeFile("C:\\pipe"));
}

TEST_F(FilesTest, DenyWriteHolderBlocksDeleteOverwriteAndMoveButNotReading) {
    writeFile("C:\\held.doc", "content");
    {
        DenyWriteLock lock("c:\\HELD.doc");
        ASSERT_TRUE(lock.held());
        // A deny-write holder makes delete, overwrite and move fail with a sharing violation,
        // while reading and a second deny-write holder still succeed.
        EXPECT_FALSE(DeleteFile("C:\\held.doc"));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_FALSE(WriteWholeFile("C:\\held.doc", "other"));
        EXPECT_FALSE(MoveFile("C:\\held.doc", "C:\\moved.doc"));
        EXPECT_EQ(ReadWholeFile("C:\\held.doc"), "content");
        DenyWriteLock second("C:\\held.doc");  // readers may share
        EXPECT_TRUE(second.held());
    }
    EXPECT_TRUE(WriteWholeFile("C:\\held.doc", "other"));
    EXPECT_TRUE(DeleteFile("C:\\held.doc"));
    EXPECT_FALSE(DenyWriteLock("C:\\held.doc").held());
}

TEST_F(FilesTest, DenyAllHolderKeepsEveryoneElseOut) {
    writeFile("C:\\locked.doc", "content");
    {
        DenyAllLock lock("C:\\locked.doc");
        ASSERT_TRUE(lock.held());
        // A deny-all holder refuses even reads, and no other lock of either kind can be taken
        // while it lives.
        EXPECT_FALSE(ReadWholeFile("C:\\locked.doc"));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_FALSE(DenyWriteLock("C:\\locked.doc").held());
        EXPECT_FALSE(DenyAllLock("C:\\locked.doc").held());
        EXPECT_FALSE(CopyFile("C:\\locked.doc", "C:\\copy.doc", false));
        EXPECT_FALSE(DeleteFile("C:\\locked.doc"));
    }
    EXPECT_EQ(ReadWholeFile("C:\\locked.doc"), "content");
    DenyWriteLock reader("C:\\locked.doc");
    // Deny-all needs the file to have no holder at all, so a single deny-write reader is enough to
    // block it.
    EXPECT_FALSE(DenyAllLock("C:\\locked.doc").held());  // a reader holds it now
}

}  // namespace
