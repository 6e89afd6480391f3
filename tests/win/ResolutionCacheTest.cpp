// What path resolution remembers between calls (the drive map, folder name
// indexes) must never hide a change: changes made by another process, or to the
// drive map, show in the very next call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "win/Files.h"
#include "win/Paths.h"
#include "win/testing/TempDrive.h"

namespace fs = std::filesystem;

namespace {

// Runs change in a child process and waits for it, so the change is made by
// another process and is complete when this returns.
void InAnotherProcess(const std::function<bool()>& change) {
    // A failed ASSERT in this void helper only returns from the helper, but it still marks the
    // test failed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips static destructors and stdio flushing, so the child does not repeat the parent's
    // buffered output or cleanup; the change's result becomes exit status 0 or 1.
    if (child == 0) ::_exit(change() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

bool Touch(const fs::path& path) {
    // Creates the file or truncates it to empty; success is read from the stream's state.
    return static_cast<bool>(std::ofstream(path));
}
bool Rename(const fs::path& from, const fs::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}
// Swaps two entries in one step.
bool Exchange(const fs::path& a, const fs::path& b) {
    // Both entries must already exist for RENAME_EXCHANGE, which is why the exchange cases touch
    // docs/other.txt first.
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}
bool MakeFolder(const fs::path& path) {
    // Returns false when the folder already exists, which makes the change fail.
    return fs::create_directory(path);
}

class ResolutionCacheTest : public win::testing::TempDriveTest {
  protected:
    // The host path relative to C:'s root, as resolution gives it.
    std::string resolved(const char* windowsPath) const {
        const auto host = win::ToHostPath(windowsPath);
        // Turns a refused path into "<refused>" so results compare as plain strings.
        return host ? host->lexically_relative(hostRoot()).string() : "<refused>";
    }
};

TEST_F(ResolutionCacheTest, ChangesByAnotherProcessShowInTheNextCall) {
    // before and after are host paths relative to the case's own root; a name with no match comes
    // back spelled as asked, such as docs/REPORT.TXT.
    struct Case {
        const char* name;
        const char* existing;  // files made first, relative to C:'s root
        const char* lookup;    // looked up before and after the change
        const char* before;
        std::function<bool(const fs::path& root)> change;
        const char* after;
    };
    const Case cases[] = {
        {"created", nullptr, "C:\\docs\\REPORT.TXT", "docs/REPORT.TXT",
         [](const fs::path& r) { return Touch(r / "docs/report.txt"); }, "docs/report.txt"},
        {"removed", "docs/report.txt", "C:\\docs\\REPORT.TXT", "docs/report.txt",
         [](const fs::path& r) { return fs::remove(r / "docs/report.txt"); }, "docs/REPORT.TXT"},
        {"renamed", "docs/report.txt", "C:\\docs\\REPORT.TXT", "docs/report.txt",
         [](const fs::path& r) { return Rename(r / "docs/report.txt", r / "docs/Report.Txt"); },
         "docs/Report.Txt"},
        {"moved away", "docs/report.txt", "C:\\docs\\REPORT.TXT", "docs/report.txt",
         [](const fs::path& r) { return Rename(r / "docs/report.txt", r / "report.txt"); },
         "docs/REPORT.TXT"},
        {"a second spelling", "docs/report.txt", "C:\\docs\\Report.txt", "docs/report.txt",
         [](const fs::path& r) { return Touch(r / "docs/REPORT.TXT"); },
         "docs/REPORT.TXT"},  // the first in byte order wins
        {"one of two spellings left", "docs/report.txt", "C:\\docs\\Report.txt", "docs/report.txt",
         [](const fs::path& r) {
             // Afterwards only REPORT.TXT is left, so the remembered match report.txt must be
             // dropped and not reused.
             return Touch(r / "docs/REPORT.TXT") && fs::remove(r / "docs/report.txt");
         },
         "docs/REPORT.TXT"},
        {"folder replaced by a link", "docs/report.txt", "C:\\DOCS\\REPORT.TXT", "docs/report.txt",
         [](const fs::path& r) {
             // The link is made first, pointing at "other" relative to its own folder; the last
             // rename puts it where docs was, so the folder path is now a link into other, which
             // holds Report.txt.
             fs::create_directory_symlink("other", r / "linked");
             // docs is moved away to old first, which is why the link can take its name with a
             // plain rename.
             return Rename(r / "docs", r / "old") && MakeFolder(r / "other") &&
                    Touch(r / "other/Report.txt") && Rename(r / "linked", r / "docs");
         },
         "docs/Report.txt"},
        {"exchanged with another", "docs/report.txt", "C:\\docs\\REPORT.TXT", "docs/report.txt",
         [](const fs::path& r) {
             // After the swap both names still exist, so the lookup must give the same report.txt
             // as before.
             return Touch(r / "docs/other.txt") &&
                    Exchange(r / "docs/report.txt", r / "docs/other.txt");
         },
         "docs/report.txt"},
        {"exchanged, other asked", "docs/report.txt", "C:\\docs\\OTHER.TXT", "docs/OTHER.TXT",
         [](const fs::path& r) {
             // Before the change no OTHER.TXT exists; after the touch and swap, other.txt does and
             // is the match.
             return Touch(r / "docs/other.txt") &&
                    Exchange(r / "docs/other.txt", r / "docs/report.txt");
         },
         "docs/other.txt"},
        {"folder replaced", "docs/report.txt", "C:\\DOCS\\REPORT.TXT", "docs/report.txt",
         [](const fs::path& r) {
             // The old folder's names now belong to old; the new docs has only Report.txt, which
             // the lookup must find.
             return Rename(r / "docs", r / "old") && MakeFolder(r / "docs") &&
                    Touch(r / "docs/Report.txt");
         },
         "docs/Report.txt"},
        {"parent renamed", "a/b/report.txt", "C:\\a\\b\\REPORT.TXT", "a/b/report.txt",
         [](const fs::path& r) {
             // Renaming the grandparent a to x makes a/b a different folder, which must be read
             // afresh.
             return Rename(r / "a", r / "x") && fs::create_directories(r / "a/b") &&
                    Touch(r / "a/b/Report.txt");
         },
         "a/b/Report.txt"},
    };
    // Each case gets its own root and the drive map points C: at it, so no case reuses what
    // another case left remembered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = hostRoot() / c.name;
        fs::create_directories(root / "docs");
        const std::string drive = "C=" + root.string();
        ::setenv("TAVILO_DRIVES", drive.c_str(), 1);
        if (c.existing) {
            fs::create_directories((root / c.existing).parent_path());
            ASSERT_TRUE(Touch(root / c.existing));
        }
        const auto relative = [&] {
            const auto host = win::ToHostPath(c.lookup);
            return host ? host->lexically_relative(root).string() : "<refused>";
        };
        // The first call fills what resolution remembers; the second must answer from it
        // unchanged.
        EXPECT_EQ(relative(), c.before);
        EXPECT_EQ(relative(), c.before);  // asked twice: now from what was remembered
        InAnotherProcess([&] { return c.change(root); });
        EXPECT_EQ(relative(), c.after);
    }
}

TEST_F(ResolutionCacheTest, FileRulesSeeFilesOfAnotherProcessAtOnce) {
    writeFile("C:\\docs\\keep.txt", "x");
    EXPECT_FALSE(win::FileExists("C:\\DOCS\\NEW.TXT"));
    InAnotherProcess([&] { return Touch(hostRoot() / "docs" / "new.txt"); });
    EXPECT_TRUE(win::FileExists("C:\\DOCS\\NEW.TXT"));
    // A move never replaces a file, also one that appeared a moment ago.
    EXPECT_FALSE(win::MoveFile("C:\\docs\\keep.txt", "C:\\docs\\New.txt"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
    InAnotherProcess([&] { return fs::remove(hostRoot() / "docs" / "new.txt"); });
    EXPECT_FALSE(win::FileExists("C:\\DOCS\\NEW.TXT"));
    // Once the other process has removed new.txt, the same move succeeds and keeps the spelling it
    // was asked for.
    EXPECT_TRUE(win::MoveFile("C:\\docs\\keep.txt", "C:\\docs\\New.txt"));
    EXPECT_TRUE(fs::exists(hostRoot() / "docs" / "New.txt"));
}

TEST_F(ResolutionCacheTest, AForkedChildResolvingPathsLeavesTheParentsNoticesAlone) {
    writeFile("C:\\docs\\keep.txt", "x");
    EXPECT_EQ(resolved("C:\\docs\\NEW.TXT"), "docs/NEW.TXT");
    // The child shares the parent's open descriptors; what it learns of the
    // folder must not be taken from the parent.
    InAnotherProcess([&] {
        // The child both creates the file and resolves through the descriptors it shares with the
        // parent.
        return Touch(hostRoot() / "docs" / "new.txt") && win::FileExists("C:\\DOCS\\NEW.TXT");
    });
    // The parent must still see new.txt, even though the child resolved the same folder in
    // between.
    EXPECT_EQ(resolved("C:\\docs\\NEW.TXT"), "docs/new.txt");
}

// The open descriptors of this process that are inotify instances, and whether
// each one is closed on exec.
std::vector<bool> InotifyDescriptorsClosedOnExec() {
    std::vector<bool> closedOnExec;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // On error the link reads as an empty path and is skipped, as is the descriptor the
        // iterator itself holds.
        if (fs::read_symlink(entry.path(), ec).string() != "anon_inode:inotify") continue;
        const int fd = std::stoi(entry.path().filename().string());
        closedOnExec.push_back((::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    }
    return closedOnExec;
}

int OpenDescriptorCount() {
    // The listing's own descriptor is counted as well; since every count is taken the same way,
    // that extra one cancels out.
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

TEST_F(ResolutionCacheTest, ManyFoldersStayExactWithoutGatheringDescriptors) {
    constexpr int kFolders = 300;  // far more than are remembered at once
    const auto folder = [](int i) { return "f" + std::to_string(i); };
    for (int i = 0; i < kFolders; ++i) writeFile("C:\\" + folder(i) + "\\Name.TXT", "x");
    const auto lookUpAll = [&](const char* name) {
        std::string spellings;
        for (int i = 0; i < kFolders; ++i) {
            const auto host = win::ToHostPath("C:\\" + folder(i) + "\\" + name);
            spellings += host ? host->filename().string() + " " : "<refused> ";
        }
        return spellings;
    };
    const auto repeated = [&](const std::string& name) {
        std::string all;
        for (int i = 0; i < kFolders; ++i) all += name + " ";
        return all;
    };
    EXPECT_EQ(lookUpAll("NAME.txt"), repeated("Name.TXT"));
    // Counted after a full pass, so whatever resolution keeps open for the folders is already
    // included.
    const int descriptors = OpenDescriptorCount();
    EXPECT_EQ(lookUpAll("name.txt"), repeated("Name.TXT"));
    InAnotherProcess([&] {
        for (int i = 0; i < kFolders; ++i)
            if (!Rename(hostRoot() / folder(i) / "Name.TXT", hostRoot() / folder(i) / "nAME.txt"))
                return false;
        return true;
    });
    EXPECT_EQ(lookUpAll("NAME.txt"), repeated("nAME.txt"));
    // 300 folders and a round of renames by another process must not add descriptors.
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    const std::vector<bool> inotify = InotifyDescriptorsClosedOnExec();
    // At most one inotify instance may exist, and it must close on exec so that started programs
    // do not inherit it.
    EXPECT_LE(inotify.size(), 1u);
    for (bool closed : inotify) EXPECT_TRUE(closed);
}

// More changes than the host queues between two calls: the notices that were
// dropped must not leave a folder's names behind.
TEST_F(ResolutionCacheTest, ChangesBeyondTheNoticeQueueStillShow) {
    int queued = 16384;
    // If the limit cannot be read, the failed extraction leaves the default of 16384.
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    writeFile("C:\\docs\\keep.txt", "x");
    EXPECT_EQ(resolved("C:\\docs\\LATE.TXT"), "docs/LATE.TXT");
    InAnotherProcess([&] {
        // Creates queued + 1 files, for example 16385 with the default, one more than the queue
        // holds, so notices are dropped before Late.txt appears.
        for (int i = 0; i <= queued; ++i)
            if (!Touch(hostRoot() / "docs" / ("n" + std::to_string(i)))) return false;
        return Touch(hostRoot() / "docs" / "Late.txt");
    });
    EXPECT_EQ(resolved("C:\\docs\\LATE.TXT"), "docs/Late.txt");
    // n0, made first, must be found too, not only the last file created.
    EXPECT_EQ(resolved("C:\\docs\\N0"), "docs/n0");
}

bool WriteText(const char* path, const std::string& text) {
    std::ofstream out(path);
    // The flush makes a write error to a /proc file show before the function returns.
    return static_cast<bool>(out << text << std::flush);
}

// Moves this process into a user namespace of its own, mapped to the same user,
// where the inotify limit /proc/sys/user/<limit> is value. False when the host
// allows no such namespace.
bool LimitInotify(const std::string& limit, int value) {
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    // In the new namespace, id 0 maps to the current user and group. setgroups must read "deny"
    // before an unprivileged gid_map write is allowed. Any failed step gives false.
    return ::unshare(CLONE_NEWUSER) == 0 && WriteText("/proc/self/setgroups", "deny") &&
           WriteText("/proc/self/uid_map", "0 " + uid + " 1") &&
           WriteText("/proc/self/gid_map", "0 " + gid + " 1") &&
           WriteText(("/proc/sys/user/" + limit).c_str(), std::to_string(value));
}

// Folders that cannot be watched (too many watches, no notice queue at all) are
// read on every look-up instead.
TEST_F(ResolutionCacheTest, FoldersBeyondTheInotifyLimitsAreStillSearched) {
    constexpr int kFolders = 6;
    const auto folder = [](int i) { return "w" + std::to_string(i); };
    for (int i = 0; i < kFolders; ++i) writeFile("C:\\" + folder(i) + "\\Name.TXT", "x");
    const auto allResolveTo = [&](const char* expected) {
        for (int i = 0; i < kFolders; ++i) {
            const auto host = win::ToHostPath("C:\\" + folder(i) + "\\NAME.txt");
            if (!host || host->filename() != expected) return false;
        }
        return true;
    };
    const auto renameAll = [&](const char* from, const char* to) {
        for (int i = 0; i < kFolders; ++i)
            if (!Rename(hostRoot() / folder(i) / from, hostRoot() / folder(i) / to)) return false;
        return true;
    };
    // Exit status 2 tells "no namespace available" apart from 1, a wrong answer.
    constexpr int kNoNamespace = 2;
    // Six folders against two watches leaves most folders unwatched; zero instances allows no
    // inotify at all.
    const std::pair<const char*, int> limits[] = {{"max_inotify_watches", 2},
                                                  {"max_inotify_instances", 0}};
    for (const auto& [limit, value] : limits) {
        SCOPED_TRACE(limit);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!LimitInotify(limit, value)) ::_exit(kNoNamespace);
            // Renaming back restores Name.TXT, which the next limit's child expects to find.
            const bool exact = allResolveTo("Name.TXT") && renameAll("Name.TXT", "nAME.txt") &&
                               allResolveTo("nAME.txt") && renameAll("nAME.txt", "Name.TXT");
            ::_exit(exact ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // GTEST_SKIP returns from the test, so the limits after this one are not tried either.
        if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no user namespace for limits";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST_F(ResolutionCacheTest, DriveMapChangesAreHonouredInTheNextCall) {
    const fs::path other = hostRoot() / "other";
    fs::create_directories(other / "Data");
    // Saved so that the map can be restored at the end.
    const std::string original = std::getenv("TAVILO_DRIVES");
    // No data folder exists at C:'s root, so the name comes back as asked.
    EXPECT_EQ(resolved("C:\\data"), "data");

    ::setenv("TAVILO_DRIVES", ("C=" + other.string()).c_str(), 1);
    const auto moved = win::ToHostPath("C:\\data");
    ASSERT_TRUE(moved);
    // Under the new root, "data" matches the existing Data folder without regard to case.
    EXPECT_EQ(*moved, other / "Data");
    // The drive list reflects the new variable at once.
    EXPECT_EQ(win::MappedDrives().front().hostRoot, other);

    ::setenv("TAVILO_DRIVES", ("D=" + other.string()).c_str(), 1);
    // With only D: mapped, a C: path is refused.
    EXPECT_FALSE(win::ToHostPath("C:\\data"));
    EXPECT_TRUE(win::DirectoryExists("D:\\DATA"));

    ::setenv("TAVILO_DRIVES", original.c_str(), 1);
    // After restoring the map, C: resolves as it did before, and D: is gone again.
    EXPECT_EQ(resolved("C:\\data"), "data");
    EXPECT_FALSE(win::DirectoryExists("D:\\DATA"));
}

TEST_F(ResolutionCacheTest, DriveRootReachedThroughALinkFollowsTheLink) {
    const fs::path first = hostRoot() / "first";
    const fs::path second = hostRoot() / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    const fs::path link = hostRoot() / "drive";
    fs::create_directory_symlink(first, link);
    ::setenv("TAVILO_DRIVES", ("C=" + link.string() + "/").c_str(), 1);
    EXPECT_EQ(win::ToHostPath("C:\\x"), first / "x");
    fs::remove(link);
    fs::create_directory_symlink(second, link);
    // The link is followed on each call, so retargeting it moves the drive to second.
    EXPECT_EQ(win::ToHostPath("C:\\x"), second / "x");
}

TEST(DefaultDriveMap, FollowsHomeChangedBetweenCalls) {
    // With neither variable set, the drive map falls back to one built from HOME.
    win::testing::ScopedTempDrives scratch;  // restores TAVILO_DRIVES
    const fs::path first = scratch.hostRoot() / "first";
    const fs::path second = scratch.hostRoot() / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    const char* oldHome = std::getenv("HOME");
    const std::string home = oldHome ? oldHome : "";
    ::unsetenv("TAVILO_DRIVES");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", first.c_str(), 1);
    // H: maps to HOME, read afresh on each call.
    EXPECT_EQ(win::ToHostPath("H:\\x"), first / "x");
    ::setenv("HOME", second.c_str(), 1);
    EXPECT_EQ(win::ToHostPath("H:\\x"), second / "x");
    // Resolving under the second home also made the default C: drive tree with WINDOWS/Temp under
    // its .local/share.
    EXPECT_TRUE(fs::is_directory(second / ".local/share/tavilo/drive_c/WINDOWS/Temp"));
    // Restores HOME, or unsets it when it was not set before.
    oldHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
