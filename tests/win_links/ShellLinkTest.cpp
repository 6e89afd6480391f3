// Shell links are checked by two independent readers of the format: lnkinfo
// (structure, item list, local path, working folder) and exiftool (header fields;
// lnkinfo misreads the window state and the hot key).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "../CommandOutput.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/ShellLink.h"
#include "win/testing/TempDrive.h"

namespace {

using tavilo_test::CommandResult;
using tavilo_test::RunCommand;

// Strips blanks and tabs from both ends and a trailing carriage return; a line of only blanks and
// tabs gives "" because find_first_not_of returns npos.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// "label<blanks>: value" lines of both readers; the first line of a label wins.
std::multimap<std::string, std::string> Fields(const std::string& output) {
    // Splits at the first colon only, so "Local path : C:\Tavilo\Old.exe" keeps the drive colon in
    // its value "C:\Tavilo\Old.exe". Lines without a colon are skipped, and repeated labels such
    // as "Long name" all stay in the multimap.
    std::multimap<std::string, std::string> fields;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        fields.emplace(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return fields;
}

// Gives "(none)" for a label the reader did not print, so the HotKey check passes both when
// exiftool omits the tag and when it prints "(none)".
std::string Field(const std::multimap<std::string, std::string>& fields, const std::string& key) {
    const auto found = fields.find(key);
    return found == fields.end() ? "(none)" : found->second;
}

// equal_range keeps the values of one label in the order their lines were read, which is how the
// long names are compared root first.
std::vector<std::string> AllOf(const std::multimap<std::string, std::string>& fields,
                               const std::string& key) {
    std::vector<std::string> values;
    for (auto [it, end] = fields.equal_range(key); it != end; ++it) values.push_back(it->second);
    return values;
}

// label names both the link file and the trace. targetExists decides whether a 1234-byte target is
// written before the link is saved.
struct LinkCase {
    const char* label;
    std::string target;
    std::string workingDir;
    bool targetExists;
    std::vector<std::string> longNames;  // of the file items, root first
};

class ShellLinkTest : public win::testing::TempDriveTest {
  protected:
    // Builds and saves a link from drive paths, expecting each step to succeed, and returns the
    // link's host path so the outside readers can open it.
    std::filesystem::path save(const std::string& target, const std::string& workingDir,
                               const std::string& linkPath) {
        win::ShellLink link;
        EXPECT_TRUE(link.SetPath(target));
        EXPECT_TRUE(link.SetWorkingDirectory(workingDir));
        EXPECT_TRUE(link.Save(win::AnsiToWide(linkPath), false));
        return host(linkPath);
    }
};

// Each case is read by both tools. The item count is 2 plus one per file item, the two being the
// "My Computer" shell folder and the "C:\" volume checked below, so the converter case expects 2 +
// 3 = 5.
TEST_F(ShellLinkTest, ReadersSeeTargetWorkingFolderAndNormalWindow) {
    const std::vector<LinkCase> cases = {
        {"converter",
         "C:\\Tavilo\\Tavilo\\Tavilo.exe",
         "C:\\Tavilo\\Tavilo\\",
         true,
         {"Tavilo", "Tavilo", "Tavilo.exe"}},
        {"missing target",
         "C:\\Tavilo\\Perlin\\Marvo.exe",
         "C:\\Tavilo\\Perlin\\",
         false,
         {"Tavilo", "Perlin", "Marvo.exe"}},
        {"long and Vietnamese names",
         "C:\\Chương trình\\Tài liệu dài.exe",
         "C:\\Chương trình\\",
         true,
         {"Chương trình", "Tài liệu dài.exe"}},
    };
    // All links go into this folder of the temporary drive, which must exist before the first
    // Save.
    ASSERT_TRUE(win::CreateDirectory("C:\\Desktop"));
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.targetExists) writeFile(c.target, std::string(1234, 'x'));
        const auto lnk =
            save(c.target, c.workingDir, "C:\\Desktop\\" + std::string(c.label) + ".lnk");

        // The host path is single-quoted for the shell because labels such as "missing target"
        // hold blanks.
        const CommandResult info = RunCommand("lnkinfo '" + lnk.string() + "'");
        ASSERT_EQ(info.status, 0) << info.output;
        const auto lnkinfo = Fields(info.output);
        EXPECT_EQ(Field(lnkinfo, "Local path"), c.target) << info.output;
        EXPECT_EQ(Field(lnkinfo, "Working directory"), c.workingDir);
        EXPECT_EQ(Field(lnkinfo, "Number of items"), std::to_string(2 + c.longNames.size()));
        EXPECT_EQ(Field(lnkinfo, "Shell folder name"), "My Computer");
        EXPECT_EQ(Field(lnkinfo, "Volume name"), "C:\\");
        EXPECT_EQ(AllOf(lnkinfo, "Long name"), c.longNames);

        const CommandResult exif = RunCommand(
            "exiftool -s -Flags -LocalBasePath -WorkingDirectory "
            "-RunWindow -HotKey -TargetFileSize '" +
            lnk.string() + "'");
        ASSERT_EQ(exif.status, 0) << exif.output;
        const auto exiftool = Fields(exif.output);
        EXPECT_EQ(Field(exiftool, "RunWindow"), "Normal") << exif.output;
        EXPECT_EQ(Field(exiftool, "HotKey"), "(none)");
        EXPECT_EQ(Field(exiftool, "WorkingDirectory"), c.workingDir);
        // exiftool reports the size recorded in the link: 1234 when the target was written before
        // saving, 0 when it does not exist.
        EXPECT_EQ(Field(exiftool, "TargetFileSize"), c.targetExists ? "1234" : "0");
        EXPECT_EQ(Field(exiftool, "Flags"), "IDList, LinkInfo, WorkingDir, Unicode");
    }
}

// The second save over A.lnk must replace the first, so it reads back as New.exe. Once the file is
// read-only, Save returns false and leaves the access-denied error.
TEST_F(ShellLinkTest, SaveReplacesALinkButNotAReadOnlyOne) {
    ASSERT_TRUE(win::CreateDirectory("C:\\Menu"));
    save("C:\\Old.exe", "C:\\", "C:\\Menu\\A.lnk");
    save("C:\\New.exe", "C:\\", "C:\\Menu\\A.lnk");
    const auto replaced =
        Fields(RunCommand("lnkinfo '" + host("C:\\Menu\\A.lnk").string() + "'").output);
    EXPECT_EQ(Field(replaced, "Local path"), "C:\\New.exe");

    ASSERT_TRUE(win::SetFileAttributes("C:\\Menu\\A.lnk", win::FILE_ATTRIBUTE_READONLY));
    win::ShellLink link;
    ASSERT_TRUE(link.SetPath("C:\\Third.exe"));
    EXPECT_FALSE(link.Save(u"C:\\Menu\\A.lnk", false));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
}

// A target needs a drive letter, so a root-relative path, a bare name and a 303-character path are
// all refused. A link whose path was never set cannot be saved, and no file is left behind.
TEST_F(ShellLinkTest, OnlyDrivePathsAreTargets) {
    win::ShellLink link;
    EXPECT_FALSE(link.SetPath("\\Programs\\Vanteo\\x.exe"));
    EXPECT_FALSE(link.SetPath("relative.exe"));
    EXPECT_FALSE(link.SetPath("C:\\" + std::string(300, 'a')));
    EXPECT_FALSE(link.Save(u"C:\\x.lnk", false));
    EXPECT_FALSE(win::FileExists("C:\\x.lnk"));
}

}  // namespace
