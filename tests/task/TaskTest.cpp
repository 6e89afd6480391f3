/*
 * Tests the task engine's process killer, text replacer and success box. KillProcessByName is run
 * against real programs started on the temporary drive and against pseudo-processes whose
 * termination calls back into the test. Each executable string is upper-cased for ASCII letters
 * only. It is then compared, whole or by its file name after the last backslash or colon, with the
 * name exactly as passed. A nonzero result means a termination happened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/Task.h"
#include "win/Dialogs.h"
#include "win/Processes.h"
#include "win/testing/RunningProgram.h"
#include "win/testing/ScriptedDialogs.h"
#include "win/testing/TempDrive.h"

using tavilo::KillProcessByName;
using win::testing::RunningProgram;

namespace {

class KillProcessByNameTest : public win::testing::TempDriveTest {
  protected:
    win::testing::OfficeProcessTurn turn_;
};

TEST_F(KillProcessByNameTest, EndsEveryRealProcessOfTheNameInAnyFolder) {
    // The same file name in two folders shows that a bare name matches regardless of folder.
    RunningProgram first("C:\\Office\\WINWORD.EXE");
    RunningProgram second("C:\\Other Folder\\WINWORD.EXE");
    ASSERT_TRUE(first.running());
    ASSERT_TRUE(second.running());

    EXPECT_EQ(KillProcessByName("winword.exe"), 0);  // compared with the upper-cased names
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());

    EXPECT_NE(KillProcessByName("WINWORD.EXE"), 0);
    EXPECT_TRUE(first.waitUntilEnded());
    EXPECT_TRUE(second.waitUntilEnded());
}

TEST_F(KillProcessByNameTest, FullPathMatchesOnlyThatProgram) {
    RunningProgram office("C:\\Office\\WINWORD.EXE");
    RunningProgram other("C:\\Other\\WINWORD.EXE");
    ASSERT_TRUE(office.running());
    ASSERT_TRUE(other.running());
    // A full path matches only the whole upper-cased executable string, so the program in C:\Other
    // keeps running.
    EXPECT_NE(KillProcessByName("C:\\OFFICE\\WINWORD.EXE"), 0);
    EXPECT_TRUE(office.waitUntilEnded());
    EXPECT_TRUE(other.running());
}

// Executable strings as snapshots give them (a bare name, a full path, odd case),
// met through pseudo-processes so that no host process is touched.
TEST(KillProcessByName, ComparesFileNameAndWholeStringUpperCasedAsciiOnly) {
    struct Case {
        const char* exeFile;
        const char* name;
        bool terminated;
    };
    // For example, C:\Program Files\Office\QzWord.Exe upper-cases to C:\PROGRAM
    // FILES\OFFICE\QZWORD.EXE, and both its whole string and its file name QZWORD.EXE match.
    // OFFICE\QZWORD.EXE is neither of these, so it does not match.
    const Case cases[] = {
        {"QZWORD.EXE", "QZWORD.EXE", true},
        {"qzword.exe", "QZWORD.EXE", true},
        {"C:\\Program Files\\Office\\QzWord.Exe", "QZWORD.EXE", true},
        {"D:QZWORD.EXE", "QZWORD.EXE", true},  // the name follows the drive's ":"
        {"C:\\Program Files\\Office\\QzWord.Exe", "C:\\PROGRAM FILES\\OFFICE\\QZWORD.EXE", true},
        {"QZWORD.EXE", "qzword.exe", false},
        {"QZWORD.EXE", "QZWORD", false},
        {"XQZWORD.EXE", "QZWORD.EXE", false},
        {"QZWORD.EXE.BAK", "QZWORD.EXE", false},
        {"C:\\Office\\QZWORD.EXE", "OFFICE\\QZWORD.EXE", false},
        {"qzword\xE9.exe", "QZWORD\xC9.EXE", false},  // letters beyond a-z keep their case
        {"qzword\xE9.exe", "QZWORD\xE9.EXE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exeFile) + " / " + c.name);
        bool told = false;
        // The callback stands for termination. The pseudo-process is unregistered right after the
        // call so it cannot match a later case.
        const win::ProcessId pid = win::RegisterPseudoProcess(c.exeFile, [&] { told = true; });
        const std::int32_t result = KillProcessByName(c.name);
        win::UnregisterPseudoProcess(pid);
        EXPECT_EQ(told, c.terminated);
        EXPECT_EQ(result != 0, c.terminated);
    }
}

TEST(KillProcessByName, ResultIsThatOfTheLastTermination) {
    std::vector<int> order;
    const win::ProcessId a = win::RegisterPseudoProcess("QZEXCEL.EXE", [&] { order.push_back(1); });
    const win::ProcessId b = win::RegisterPseudoProcess("QZEXCEL.EXE", [&] { order.push_back(2); });
    // Both matches end in registration order, and the call returns 1, the last termination's
    // result. The second call expects 0 because nothing is left to end.
    EXPECT_EQ(KillProcessByName("QZEXCEL.EXE"), 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(KillProcessByName("QZEXCEL.EXE"), 0);
    win::UnregisterPseudoProcess(a);
    win::UnregisterPseudoProcess(b);
}

// With "aaa" and "aa" the result is "ba": after a match the scan resumes past it, so matches never
// overlap. An empty search returns the text unchanged.
TEST(ReplaceAllText, ReplacesLeftToRightWithoutOverlapOrRescanning) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "x", "y", "abc"},
        {"abc", "abc", "XYZ", "XYZ"},
        {"abc", "", "y", "abc"},
        {"", "a", "b", ""},
        {"a-b-c", "-", "", "abc"},
        {"ab", "a", "aa", "aab"},  // the replacement is not searched again
        {"&amp;amp;", "&amp;", "&", "&amp;"},
        {"Abc abc", "abc", "x", "Abc x"},  // letter case counts
        {"\xE0\xE0", "\xE0", "&#224;", "&#224;&#224;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tavilo::ReplaceAllText(c.text, c.search, c.replacement), c.expected)
            << c.text << " / " << c.search;
    }
}

// The box has no owner, the caption Success full and MB_OK alone as its flags. OK is queued so the
// call can return.
TEST(ShowSuccessMessage, ShowsAnOwnerlessOkBoxCaptionedSuccessFull) {
    win::testing::ScriptedDialogs dialogs;
    dialogs.answer(win::IDOK);
    tavilo::ShowSuccessMessage("Disconnect to COM XP ... \xE9");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const win::DialogRequest& box = dialogs.shown()[0].request;
    EXPECT_EQ(box.kind, "MessageBox");
    EXPECT_EQ(box.owner, 0u);
    EXPECT_EQ(box.caption, u"Success full");
    EXPECT_EQ(box.text, u"Disconnect to COM XP ... \u00E9");
    EXPECT_EQ(box.flags, win::MB_OK);
}

}  // namespace
