// The program's "del" command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "app/Run.h"
#include "win/Processes.h"
#include "win/testing/RunningProgram.h"
#include "win/testing/ScriptedDialogs.h"
#include "win/testing/TempDrive.h"

namespace tavilo {
namespace {

using win::testing::RunningProgram;

class DelCommand : public win::testing::TempDriveTest {
  protected:
    testing::OfficeProcessTurn turn;
};

TEST_F(DelCommand, EndsRunningOfficeProcessesThenTellsTheUser) {
    RunningProgram word("C:\\Office\\WINWORD.EXE");
    RunningProgram excel("C:\\Office\\EXCEL.EXE");
    RunningProgram powerPoint("C:\\Other\\POWERPNT.EXE");
    RunningProgram other("C:\\Office\\MSACCESS.EXE");
    ASSERT_TRUE(word.running() && excel.running() && powerPoint.running() && other.running());
    win::testing::ScriptedDialogs dialogs;
    dialogs.answer(win::IDOK);

    EXPECT_TRUE(RunDelCommand({"del"}));

    EXPECT_TRUE(word.waitUntilEnded());
    EXPECT_TRUE(excel.waitUntilEnded());
    EXPECT_TRUE(powerPoint.waitUntilEnded());
    EXPECT_TRUE(other.running());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const win::DialogRequest& box = dialogs.shown()[0].request;
    EXPECT_EQ(box.caption, u"Success full");
    EXPECT_EQ(box.text, u"Disconnect to COM XP ...");
    EXPECT_EQ(box.owner, 0u);
    EXPECT_EQ(box.flags & 0x0Fu, unsigned{win::MB_OK});
}

TEST_F(DelCommand, EndsWordExcelPowerPointInOrderBeforeTheMessage) {
    std::vector<std::string> ended;
    for (const char* name : {"POWERPNT.EXE", "EXCEL.EXE", "WINWORD.EXE"})
        win::RegisterPseudoProcess(name, [&ended, name] { ended.push_back(name); });
    win::testing::ScriptedDialogs dialogs;
    std::vector<std::string> endedWhenShown;
    dialogs.answer([&](const win::DialogRequest&) {
        endedWhenShown = ended;
        return win::IDOK;
    });

    EXPECT_TRUE(RunDelCommand({"del", "ignored"}));

    EXPECT_EQ(endedWhenShown,
              (std::vector<std::string>{"WINWORD.EXE", "EXCEL.EXE", "POWERPNT.EXE"}));
}

TEST_F(DelCommand, AnythingElseStartsTheWizard) {
    bool wordEnded = false;
    const win::ProcessId word =
        win::RegisterPseudoProcess("WINWORD.EXE", [&] { wordEnded = true; });
    win::testing::ScriptedDialogs dialogs;  // any dialog would fail the test
    const std::vector<std::vector<std::string>> commandLines = {
        {}, {"Del"}, {"DEL"}, {"del "}, {" del"}, {"x", "del"}, {""}};
    for (const auto& arguments : commandLines) EXPECT_FALSE(RunDelCommand(arguments));
    EXPECT_FALSE(wordEnded);
    win::UnregisterPseudoProcess(word);
}

}  // namespace
}  // namespace tavilo
