// The file layer under faults and hostile neighbours: a full disk or a size limit
// in the middle of a write, special entries named like documents, names that
// differ only in letter case, and folders swapped for links while writing.
#include <fcntl.h>  // AT_FDCWD
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>  // renameat2
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "win/Files.h"
#include "win/Paths.h"
#include "win/testing/TempDrive.h"

namespace fs = std::filesystem;
using namespace win;

namespace {

class FileFaultsTest : public win::testing::TempDriveTest {
  protected:
    // Every entry of a host folder, recursively, by path.
    static std::vector<std::string> EntriesUnder(const fs::path& folder) {
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            entries.push_back(entry.path().lexically_relative(folder).string());
        std::sort(entries.begin(), entries.end());
        return entries;
    }
};

// The writes that replace or make a file, each as one call on C:\docs\a.txt.
struct WriteCase {
    const char* name;
    bool (*write)(const std::string& data);
};
const WriteCase kWrites[] = {
    {"WriteWholeFile",
     [](const std::string& data) { return WriteWholeFile("C:\\docs\\a.txt", data); }},
    {"CopyFile",
     [](const std::string& data) {
         return WriteWholeFile("C:\\big.bin", data) &&
                CopyFile("C:\\big.bin", "C:\\docs\\a.txt", false);
     }},
    {"FileWriter",
     [](const std::string& data) {
         FileWriter writer("C:\\docs\\a.txt");
         return writer.ok() && writer.Write(data.substr(0, data.size() / 2)) &&
                writer.Write(data.substr(data.size() / 2)) && writer.Commit();
     }},
};

// In a child process with a file-size limit (the signal ignored, as the run
// does): each write fails with its real cause and leaves the old file whole.
TEST_F(FileFaultsTest, WriteBeyondTheSizeLimitFailsAndKeepsTheOldFile) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.name);
        writeFile("C:\\docs\\a.txt", "old content");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            const bool written = c.write(std::string(3000, 'x') + std::string(3000, 'y'));
            _exit(written ? 1 : GetLastError() == ERROR_FILE_TOO_LARGE ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded, 2: another error";
        EXPECT_EQ(readFile("C:\\docs\\a.txt"), "old content");
        EXPECT_EQ(EntriesUnder(host("C:\\docs")), std::vector<std::string>{"a.txt"});
    }
}

// A small file system of its own, filled up: the write fails as "disk full".
TEST_F(FileFaultsTest, WriteOnAFullDiskSaysSoAndKeepsTheOldFile) {
    const fs::path small = hostRoot() / "small";
    fs::create_directory(small);
    if (mount("tavilo-test", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no right to mount a small file system here";
    writeFile("C:\\small\\a.txt", "old content");
    for (const WriteCase& c : kWrites) {
        if (std::string(c.name) == "CopyFile") continue;  // its source would not fit either
        SCOPED_TRACE(c.name);
        const bool written = [&] {
            const std::string data(256 * 1024, 'x');
            if (std::string(c.name) == "WriteWholeFile")
                return WriteWholeFile("C:\\small\\a.txt", data);
            FileWriter writer("C:\\small\\a.txt");
            return writer.ok() && writer.Write(data) && writer.Commit();
        }();
        EXPECT_FALSE(written);
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
        EXPECT_EQ(readFile("C:\\small\\a.txt"), "old content");
        EXPECT_EQ(EntriesUnder(small), std::vector<std::string>{"a.txt"});
    }
    // A failed append keeps the file's old length.
    EXPECT_FALSE(AppendToFile("C:\\small\\a.txt", std::string(256 * 1024, 'z')));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(readFile("C:\\small\\a.txt"), "old content");
    umount2(small.c_str(), MNT_DETACH);
}

TEST_F(FileFaultsTest, ReplacedFileKeepsItsAttributesAndDroppedWriterLeavesNothing) {
    writeFile("C:\\docs\\a.txt", "old");
    ASSERT_TRUE(SetFileAttributes("C:\\docs\\a.txt", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(WriteWholeFile("C:\\docs\\a.txt", "new"));
    EXPECT_EQ(GetFileAttributes("C:\\docs\\a.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    {
        FileWriter writer("C:\\docs\\a.txt");
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer.Write("never committed"));
        // Until Commit, nobody else may take the file being replaced.
        EXPECT_FALSE(DeleteFile("C:\\docs\\a.txt"));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(readFile("C:\\docs\\a.txt"), "new");
    EXPECT_EQ(EntriesUnder(host("C:\\docs")), std::vector<std::string>{"a.txt"});
    FileWriter noReplace("C:\\docs\\a.txt", /*replace=*/false);
    EXPECT_FALSE(noReplace.ok());
}

TEST_F(FileFaultsTest, OnlyPlainFilesAreListedAsFiles) {
    writeFile("C:\\docs\\real.txt", "text");
    writeFile("C:\\docs\\sub\\inner.txt", "inner");
    fs::create_symlink(host("C:\\docs\\real.txt"), host("C:\\docs") / "link.txt");
    fs::create_directory_symlink(host("C:\\docs\\sub"), host("C:\\docs") / "linked");
    ASSERT_EQ(mkfifo((host("C:\\docs") / "pipe.txt").c_str(), 0666), 0);

    std::vector<std::string> names;
    for (const SearchRec& rec : FindAll("C:\\docs\\*.*", 255)) names.push_back(rec.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "linked", "real.txt", "sub"}));

    EXPECT_TRUE(IsPlainFile("C:\\docs\\real.txt"));
    EXPECT_FALSE(IsPlainFile("C:\\docs\\link.txt"));
    EXPECT_FALSE(IsPlainFile("C:\\docs\\pipe.txt"));
    EXPECT_FALSE(IsPlainFile("C:\\docs\\sub"));
    EXPECT_FALSE(IsPlainFile("C:\\docs\\missing.txt"));
}

TEST_F(FileFaultsTest, CaseTwinsAreFoundAlongThePath) {
    // Made on the host: through the layer the second spelling would find the first.
    for (const char* path :
         {"docs/A.txt", "docs/a.txt", "docs/only.txt", "Twin/x.txt", "twin/x.txt"}) {
        fs::create_directories((hostRoot() / path).parent_path());
        std::ofstream(hostRoot() / path) << (path[5] == 'A' ? "upper" : "lower");
    }
    EXPECT_EQ(readFile("C:\\docs\\A.txt"), "upper");  // each found by its exact name
    EXPECT_EQ(readFile("C:\\docs\\a.txt"), "lower");
    EXPECT_TRUE(HasCaseTwin("C:\\docs\\a.txt"));
    EXPECT_TRUE(HasCaseTwin("C:\\docs\\A.txt"));
    EXPECT_TRUE(HasCaseTwin("C:\\twin\\x.txt"));
    EXPECT_FALSE(HasCaseTwin("C:\\docs\\only.txt"));
    EXPECT_FALSE(HasCaseTwin("C:\\DOCS\\ONLY.TXT"));
    EXPECT_FALSE(HasCaseTwin("C:\\docs\\missing.txt"));
}

// Another process swaps the folder being written for a link out of the drive,
// back and forth. Whichever it finds, no write may land outside the drive.
TEST_F(FileFaultsTest, FolderSwappedForALinkWhileWritingNeverLeadsOutOfTheDrive) {
    const fs::path outside = hostRoot().parent_path() / "outside";
    fs::create_directory(outside);
    writeFile("C:\\docs\\source.txt", "source");
    fs::create_directory_symlink(outside, host("C:\\") / "swap");
    const fs::path docs = host("C:\\docs");
    const fs::path swap = hostRoot() / "swap";

    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done.load())
            renameat2(AT_FDCWD, docs.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 20000 && std::chrono::steady_clock::now() < end; ++i) {
        const std::string n = std::to_string(i % 50);
        (void)WriteWholeFile("C:\\docs\\w" + n + ".txt", "x");
        (void)CopyFile("C:\\docs\\source.txt", "C:\\docs\\c" + n + ".txt", false);
        (void)AppendToFile("C:\\docs\\a" + n + ".txt", "x");
        (void)CreateDirectory("C:\\docs\\d" + n);
        (void)ForceDirectories("C:\\docs\\f" + n + "\\g");
        (void)MoveFile("C:\\docs\\w" + n + ".txt", "C:\\docs\\m" + n + ".txt");
    }
    done = true;
    swapper.join();
    EXPECT_EQ(EntriesUnder(outside), std::vector<std::string>{});
}

}  // namespace
