// The machine profile: what a new drive's registry holds and what tests set.
#include <gtest/gtest.h>

#include "win/Files.h"
#include "win/MachineProfile.h"
#include "win/Registry.h"
#include "win/testing/TempDrive.h"

namespace win {
namespace {

class MachineProfileTest : public testing::TempDriveTest {};

// The Office install folder of a version from HKLM: versions up to 8 keep it in "OfficeBin", later
// ones in "Path". Returns "" when the key is missing.
std::string InstallRoot(int version) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    const std::string key =
        "SOFTWARE\\Microsoft\\Office\\" + std::to_string(version) + ".0\\Common\\InstallRoot";
    if (!reg.OpenKeyReadOnly(key)) return "";
    return reg.ReadString(version <= 8 ? "OfficeBin" : "Path");
}

TEST_F(MachineProfileTest, ANewDriveHasTheDefaultProfileWithItsFolders) {
    // The key is spelled "MicroSoft" on purpose; the lookup must still find it.
    TRegIniFile ini("Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer");
    EXPECT_EQ(ini.ReadString("Shell Folders", "Desktop", ""),
              "C:\\Documents and Settings\\User\\Desktop");
    EXPECT_EQ(ini.ReadString("Shell Folders", "Start Menu", ""),
              "C:\\Documents and Settings\\User\\Start Menu");
    EXPECT_TRUE(DirectoryExists("C:\\Documents and Settings\\User\\Desktop"));
    EXPECT_TRUE(DirectoryExists("C:\\Documents and Settings\\User\\Start Menu\\Programs"));

    EXPECT_EQ(InstallRoot(11), "C:\\Program Files\\Microsoft Office\\OFFICE11\\");
    // The default profile installs Office 11 only, so every other version has no InstallRoot key.
    for (int version : {7, 8, 9, 10, 12, 13}) EXPECT_EQ(InstallRoot(version), "") << version;

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Microsoft\\Office\\11.0\\Word\\Options"));
    const std::string wordStartup = reg.ReadString("STARTUP-PATH");
    EXPECT_EQ(wordStartup,
              "C:\\Documents and Settings\\User\\Application Data\\Microsoft\\Word\\STARTUP");
    EXPECT_TRUE(DirectoryExists(wordStartup));
}

// Applying a profile replaces the whole Office version list, writes only the folders it sets, and
// puts the Word startup path under 9.0 only. A read-only hive makes it fail without changing
// anything.
TEST_F(MachineProfileTest, AnAppliedProfileReplacesTheOfficeVersionsAndFolders) {
    MachineProfile profile;
    profile.desktop = "C:\\Users\\An\\Desk";
    profile.office = {{9, "C:\\Office2000\\"}, {8, "C:\\Office97\\"}};
    profile.wordStartup = "C:\\Word Startup";
    ASSERT_TRUE(ApplyMachineProfile(profile));

    EXPECT_EQ(InstallRoot(8), "C:\\Office97\\");
    EXPECT_EQ(InstallRoot(9), "C:\\Office2000\\");
    // Office 11 is not in the profile, so the default profile's key is removed rather than kept.
    EXPECT_EQ(InstallRoot(11), "");  // the default Office 2003 is gone

    TRegIniFile ini("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer");
    EXPECT_EQ(ini.ReadString("Shell Folders", "Desktop", "?"), "C:\\Users\\An\\Desk");
    // The profile sets no Start Menu, so the default's value is gone and the fallback "?" is
    // returned.
    EXPECT_EQ(ini.ReadString("Shell Folders", "Start Menu", "?"), "?");  // left out
    EXPECT_TRUE(DirectoryExists("C:\\Users\\An\\Desk"));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Microsoft\\Office\\9.0\\Word\\Options"));
    EXPECT_EQ(reg.ReadString("STARTUP-PATH"), "C:\\Word Startup");
    // A leading backslash resolves from the root, not from the key that is currently open. Only
    // Word options were written for 9.0.
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Microsoft\\Office\\9.0\\Excel\\Options"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Microsoft\\Office\\11.0\\Word\\Options"));
    // The 11.0 Word options key still exists, but its startup value was removed.
    EXPECT_FALSE(reg.ValueExists("STARTUP-PATH"));

    // A hive that may not be written cannot take a profile.
    ASSERT_TRUE(SetFileAttributes(RegistryHiveFile(HKEY_LOCAL_MACHINE), FILE_ATTRIBUTE_READONLY));
    // The default profile would restore Office 11; the unchanged "" shows that nothing was
    // written.
    EXPECT_FALSE(ApplyMachineProfile(DefaultMachineProfile()));
    EXPECT_EQ(InstallRoot(11), "");
}

}  // namespace
}  // namespace win
