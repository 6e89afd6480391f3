/*
 * Tests how drive paths and host paths map onto each other. ToHostPath resolves each component
 * against the host ignoring case and refuses relative, unmapped, invalid or escaping paths.
 * ToWindowsPath maps a host path back to the innermost drive holding it. MappedDrives reads the
 * drive map from an environment variable, with defaults when it is unset. ScopedEnv keeps each
 * environment change to one scope; other tests cover the path-splitting helpers and the Temp and
 * WINDOWS folders.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "win/Files.h"
#include "win/Paths.h"
#include "win/testing/TempDrive.h"

namespace fs = std::filesystem;
using win::testing::ScopedTempDrives;

namespace {

class PathsTest : public win::testing::TempDriveTest {
  protected:
    std::string driveLetters() const override { return "CD"; }
};

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
  public:
    // Saves any previous value before the change; a null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Puts the saved value back, or unsets the variable if it had none.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    // Only the pointer is kept, so the name passed in must outlive this object.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(PathsTest, ResolvesEveryComponentIgnoringCase) {
    writeFile("C:\\Docs\\Report.TXT", "x");
    writeFile("D:\\a.doc", "y");
    struct Case {
        const char* windowsPath;
        std::optional<fs::path> relative;  // to the drive's host root; nullopt: refused
        char drive;
    };
    // Existing components take their host spelling, so docs becomes Docs, while new ones keep the
    // case given. "C:" and "C:\" both name the drive root.
    const Case cases[] = {
        {"C:\\Docs\\Report.TXT", fs::path("Docs/Report.TXT"), 'C'},
        {"c:\\docs\\report.txt", fs::path("Docs/Report.TXT"), 'C'},
        {"c:/DOCS/report.txt", fs::path("Docs/Report.TXT"), 'C'},
        {"C:\\docs\\New Folder\\x.doc", fs::path("Docs/New Folder/x.doc"),
         'C'},  // new names keep their case
        {"c:\\docs\\", fs::path("Docs"), 'C'},
        {"C:", fs::path(), 'C'},
        {"C:\\", fs::path(), 'C'},
        {"C:\\docs\\.\\..\\..\\..\\Docs", fs::path("Docs"), 'C'},  // ".." stops at the root
        {"d:\\A.DOC", fs::path("a.doc"), 'D'},
        {"docs\\report.txt", std::nullopt, 'C'},          // relative
        {"\\docs\\report.txt", std::nullopt, 'C'},        // no drive
        {"\\\\server\\share\\a.doc", std::nullopt, 'C'},  // UNC
        {"c:report.txt", std::nullopt, 'C'},              // drive-relative
        {"Q:\\a.doc", std::nullopt, 'C'},                 // not mapped
        {"C:\\a*b.doc", std::nullopt, 'C'},               // not a valid name
        {"C:\\a:b.doc", std::nullopt, 'C'},
        {"", std::nullopt, 'C'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowsPath);
        const auto host = win::ToHostPath(c.windowsPath);
        ASSERT_EQ(host.has_value(), c.relative.has_value());
        if (host) {
            const fs::path root = hostRoot(c.drive);
            // An empty relative path means the root itself; appending an empty path would add a
            // trailing separator and spoil the comparison.
            const fs::path expected = c.relative->empty() ? root : root / *c.relative;
            EXPECT_EQ(host->lexically_normal(), expected.lexically_normal());
        }
    }
}

TEST_F(PathsTest, SymbolicLinkOutOfEveryDriveIsRefused) {
    fs::create_directory_symlink("/etc", hostRoot('C') / "escape");
    fs::create_symlink("/etc/passwd", hostRoot('C') / "passwd.lnk");
    fs::create_directory_symlink(hostRoot('D'), hostRoot('C') / "to_d");
    writeFile("C:\\docs\\a.txt", "x");
    fs::create_symlink(hostRoot('C') / "docs" / "a.txt", hostRoot('C') / "docs" / "b.lnk");
    // Links to names not made yet: writing through one would make the file where it leads.
    const fs::path outside = hostRoot('C').parent_path() / "outside";
    fs::create_directory(outside);
    fs::create_symlink(outside / "new.txt", hostRoot('C') / "docs" / "out.lnk");
    fs::create_symlink("hop.lnk", hostRoot('C') / "docs" / "chain.lnk");
    fs::create_symlink("../../outside/new.txt", hostRoot('C') / "docs" / "hop.lnk");
    fs::create_symlink("new.txt", hostRoot('C') / "docs" / "in.lnk");
    struct Case {
        const char* windowsPath;
        bool resolves;
    };
    // A path is refused when any link along it, or its last component, leads outside every mapped
    // drive, even to a name not yet made. chain.lnk is refused because it goes through hop.lnk,
    // which climbs out to the outside folder. Links within a drive or into another mapped drive
    // resolve.
    const Case cases[] = {
        {"C:\\escape\\passwd", false},
        {"C:\\ESCAPE\\passwd", false},   // the link found ignoring case
        {"C:\\escape", false},           // the link itself
        {"C:\\escape\\new.txt", false},  // a name still to be made behind the link
        {"C:\\PASSWD.LNK", false},
        {"C:\\to_d\\x", true},      // into another drive
        {"C:\\docs\\B.LNK", true},  // within the drive
        {"C:\\docs\\out.lnk", false},
        {"C:\\docs\\OUT.LNK", false},
        {"C:\\docs\\chain.lnk", false},  // through a second link
        {"C:\\docs\\in.lnk", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowsPath);
        EXPECT_EQ(win::ToHostPath(c.windowsPath).has_value(), c.resolves);
    }
    // The file calls go through the same check: reading through an inside link works, while
    // writing or copying through an outward link fails and makes nothing outside.
    EXPECT_FALSE(win::FileExists("C:\\escape\\passwd"));
    EXPECT_EQ(win::ReadWholeFile("C:\\docs\\b.lnk"), "x");
    EXPECT_FALSE(win::WriteWholeFile("C:\\docs\\out.lnk", "x"));
    EXPECT_FALSE(win::CopyFile("C:\\docs\\a.txt", "C:\\docs\\chain.lnk", false));
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
}

TEST_F(PathsTest, HostPathsMapBackOnlyInsideADrive) {
    writeFile("C:\\Docs\\a.txt", "x");
    EXPECT_EQ(win::ToWindowsPath(hostRoot('C')), "C:\\");
    EXPECT_EQ(win::ToWindowsPath(hostRoot('C') / "Docs" / "a.txt"), "C:\\Docs\\a.txt");
    EXPECT_EQ(win::ToWindowsPath(hostRoot('D') / "new"), "D:\\new");
    EXPECT_FALSE(win::ToWindowsPath("/etc/passwd"));
    // The folder above a drive is refused, and so is a sibling whose name only starts with the
    // root's path, so the match is by whole components, not by string prefix.
    EXPECT_FALSE(win::ToWindowsPath(hostRoot('C').parent_path()));
    EXPECT_FALSE(win::ToWindowsPath(hostRoot('C').string() + "x"));  // a sibling sharing the prefix
}

TEST_F(PathsTest, NestedDrivesMapToTheInnermost) {
    const fs::path inner = hostRoot('D') / "inner";
    fs::create_directories(inner);
    // E: is a folder inside D:, so a path under it lies in both drives; the longer root wins.
    ScopedEnv env("TAVILO_DRIVES",
                  ("D=" + hostRoot('D').string() + ";E=" + inner.string()).c_str());
    EXPECT_EQ(win::ToWindowsPath(inner / "x.doc"), "E:\\x.doc");
    EXPECT_EQ(win::ToWindowsPath(hostRoot('D') / "x.doc"), "D:\\x.doc");
}

TEST_F(PathsTest, DriveMapSkipsMalformedEntriesAndKeepsTheFirstOfALetter) {
    // c=/srv/one is kept as C, upper-cased. "bad" has no '=', D's root is relative and "=/x" has
    // no letter, so all three are dropped. The second C repeats a letter and is ignored.
    // z=/srv/zed/ becomes Z without its trailing slash.
    ScopedEnv env("TAVILO_DRIVES", "c=/srv/one;bad;D=relative/dir;=/x;C=/srv/two;z=/srv/zed/;");
    const auto drives = win::MappedDrives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[0].hostRoot, fs::path("/srv/one"));
    EXPECT_EQ(drives[1].letter, 'Z');
    EXPECT_EQ(drives[1].hostRoot, fs::path("/srv/zed"));
}

TEST(DriveDefaults, UnsetMapGivesDriveCUnderDataHomeAndHomeAsH) {
    ScopedTempDrives scratch;  // a place for the fake home; restores TAVILO_DRIVES
    const fs::path home = scratch.hostRoot('C') / "home";
    fs::create_directories(home);
    // With no drive map, a fake HOME and no XDG_DATA_HOME, C: defaults to the drive_c folder under
    // HOME's .local/share, and H: to HOME itself.
    ScopedEnv drives("TAVILO_DRIVES", nullptr);
    ScopedEnv homeEnv("HOME", home.c_str());
    ScopedEnv data("XDG_DATA_HOME", nullptr);

    const auto map = win::MappedDrives();
    ASSERT_EQ(map.size(), 2u);
    const fs::path driveC = home / ".local/share/tavilo/drive_c";
    EXPECT_EQ(map[0].letter, 'C');
    EXPECT_EQ(map[0].hostRoot, fs::weakly_canonical(driveC));
    EXPECT_EQ(map[1].letter, 'H');
    EXPECT_EQ(map[1].hostRoot, fs::weakly_canonical(home));
    // Building the default map also makes WINDOWS with its Fonts and Temp folders on C:.
    for (const char* folder : {"WINDOWS", "WINDOWS/Fonts", "WINDOWS/Temp"})
        EXPECT_TRUE(fs::is_directory(driveC / folder)) << folder;
    // C: lies inside H:; its files belong to C:.
    EXPECT_EQ(win::ToWindowsPath(driveC / "WINDOWS"), "C:\\WINDOWS");
}

TEST(PathHelpers, SplitPathsTheWayTheSystemDoes) {
    struct Case {
        const char* path;
        const char* drive;
        const char* folder;
        const char* name;
        const char* ext;
    };
    // The extension comes from the last dot of the name only. "c:a.doc" has no drive part, and a
    // UNC share counts as folder, not drive.
    const Case cases[] = {
        {"c:\\docs\\a.doc", "c:", "c:\\docs\\", "a.doc", ".doc"},
        {"C:\\Docs\\Báo cáo.DOC", "C:", "C:\\Docs\\", "Báo cáo.DOC", ".DOC"},
        {"c:\\a.b\\name", "c:", "c:\\a.b\\", "name", ""},  // the dot of a folder is no extension
        {"c:\\docs\\", "c:", "c:\\docs\\", "", ""},
        {"c:\\archive.tar.gz", "c:", "c:\\", "archive.tar.gz", ".gz"},
        {"c:\\name.", "c:", "c:\\", "name.", "."},
        {"c:", "c:", "c:", "", ""},
        {"c:a.doc", "", "c:", "a.doc", ".doc"},
        {"docs\\a.doc", "", "docs\\", "a.doc", ".doc"},
        {"a.doc", "", "", "a.doc", ".doc"},
        {"\\\\server\\share\\a.doc", "", "\\\\server\\share\\", "a.doc", ".doc"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(win::ExtractFileDrive(c.path), c.drive);
        EXPECT_EQ(win::ExtractFilePath(c.path), c.folder);
        EXPECT_EQ(win::ExtractFileName(c.path), c.name);
        EXPECT_EQ(win::ExtractFileExt(c.path), c.ext);
    }
    EXPECT_EQ(win::IncludeTrailingBackslash("c:\\docs"), "c:\\docs\\");
    EXPECT_EQ(win::IncludeTrailingBackslash("c:\\docs\\"), "c:\\docs\\");
    EXPECT_EQ(win::IncludeTrailingBackslash("c:"), "c:\\");
    // An empty path also gets a backslash added, giving a lone one.
    EXPECT_EQ(win::IncludeTrailingBackslash(""), "\\");
}

TEST_F(PathsTest, TempAndWindowsFoldersLieOnTheMappedC) {
    // WINDOWS is removed first, so TempFolder must make C:\WINDOWS\Temp again when asked.
    fs::remove_all(hostRoot('C') / "WINDOWS");
    EXPECT_EQ(win::TempFolder(), "C:\\WINDOWS\\Temp\\");
    EXPECT_TRUE(fs::is_directory(hostRoot('C') / "WINDOWS" / "Temp"));
    EXPECT_EQ(win::WindowsFolder(), "C:\\WINDOWS");
    EXPECT_TRUE(win::DirectoryExists("c:\\windows\\temp\\"));
}

}  // namespace
