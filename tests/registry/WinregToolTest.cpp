// The winreg command: what it sets, the programs read, and the other way round.
#include <gtest/gtest.h>

#include <cstdio>

#include "win/Registry.h"
#include "win/testing/TempDrive.h"

namespace win {
namespace {

// Result of one command run. A status of -1 means the command could not be started or did not exit
// normally; output holds stdout and stderr mixed in the order they were written.
struct Run {
    int status = -1;
    std::string output;
};

// Builds a shell command from WINREG_PROGRAM and the arguments as given, so the single quotes
// around backslashed paths are read by the shell and not by the tool. The appended 2>&1 sends
// error messages into the same pipe.
Run Winreg(const std::string& arguments) {
    Run run;
    FILE* pipe = ::popen((std::string(WINREG_PROGRAM) + " " + arguments + " 2>&1").c_str(), "r");
    // If popen fails, the Run comes back with status -1 and empty output.
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status. WIFEXITED and WEXITSTATUS take the exit code from it, and a
    // run ended by a signal is reported as -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class WinregToolTest : public testing::TempDriveTest {};

TEST_F(WinregToolTest, SetValuesAreReadByTheProgramsAndShownBack) {
    ASSERT_EQ(Winreg("set 'HKLM\\SOFTWARE\\Microsoft\\Office\\10.0\\Common\\InstallRoot' "
                     "Path 'C:\\Office XP\\'")
                  .status,
              0);
    ASSERT_EQ(Winreg("set 'HKCU\\Software\\Test' Count 42 REG_DWORD").status, 0);

    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Office\\10.0\\Common\\InstallRoot"));
    EXPECT_EQ(reg.ReadString("Path"), "C:\\Office XP\\");
    TRegistry user;  // reg only reads now: OpenKeyReadOnly took its rights down
    ASSERT_TRUE(user.OpenKey("Software\\Test", false));
    EXPECT_EQ(user.ReadInteger("Count"), 42);
    user.WriteString("Name", "say \"hi\"");

    // The key path is in lower case here, and the test expects it to find the key written as
    // Software\Test.
    EXPECT_EQ(Winreg("query 'HKCU\\software\\test' Count").output, "42\n");
    // 42 is written as eight hex digits, dword:0000002a (0x2a = 42). The quotes inside Name's data
    // are escaped with a backslash.
    EXPECT_EQ(Winreg("dump 'HKEY_CURRENT_USER\\Software\\Test'").output,
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Test]\n"
              "\"Count\"=dword:0000002a\n\"Name\"=\"say \\\"hi\\\"\"\n");
}

TEST_F(WinregToolTest, MissingThingsAndWrongUseAreReported) {
    // Exit code 1 covers a missing key or value, a refused delete and data that does not fit the
    // type. Code 2 is for an unknown root (HKXX) or an unknown command.
    EXPECT_EQ(Winreg("query 'HKCU\\Nothing'").status, 1);
    EXPECT_EQ(Winreg("query 'HKCU\\Software' Nothing").status, 1);
    EXPECT_EQ(Winreg("delete 'HKCU'").status, 1);  // a whole root is never emptied
    EXPECT_EQ(Winreg("set 'HKCU\\Software' x notanumber REG_DWORD").status, 1);
    EXPECT_EQ(Winreg("query 'HKXX\\Software'").status, 2);
    EXPECT_EQ(Winreg("frobnicate 'HKCU\\Software'").status, 2);

    ASSERT_EQ(Winreg("set 'HKCU\\Software\\Gone' a b").status, 0);
    // The value is deleted first and then the key. The check below expects only Gone to disappear,
    // with its parent Software still there.
    EXPECT_EQ(Winreg("delete 'HKCU\\Software\\Gone' a").status, 0);
    EXPECT_EQ(Winreg("delete 'HKCU\\Software\\Gone'").status, 0);
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists("Software\\Gone"));
    EXPECT_TRUE(reg.KeyExists("Software"));
}

}  // namespace
}  // namespace win
