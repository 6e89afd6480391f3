// The program's "del" command line.
#include <gtest/gtest.h>

#include <cstdio>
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
    // Each test holds this turn for its whole run, because the del command ends running processes
    // that other tests may have started.
    testing::OfficeProcessTurn turn;
};

TEST_F(DelCommand, EndsRunningOfficeProcessesThenTellsTheUser) {
    RunningProgram word("C:\\Office\\WINWORD.EXE");
    RunningProgram excel("C:\\Office\\EXCEL.EXE");
    // POWERPNT.EXE sits in a different folder and is still ended, while MSACCESS.EXE, in the same
    // folder as the others, keeps running.
    RunningProgram powerPoint("C:\\Other\\POWERPNT.EXE");
    RunningProgram other("C:\\Office\\MSACCESS.EXE");
    ASSERT_TRUE(word.running() && excel.running() && powerPoint.running() && other.running());
    win::testing::ScriptedDialogs dialogs;
    // Answers the one message box the command shows, so the run does not wait on it.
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
    // The low four bits of the flags select the button set, and it must be the single OK button.
    EXPECT_EQ(box.flags & 0x0Fu, unsigned{win::MB_OK});
}

TEST_F(DelCommand, EndsWordExcelPowerPointInOrderBeforeTheMessage) {
    std::vector<std::string> ended;
    // The programs are registered in reverse order, so the recorded order comes from the command
    // and not from registration.
    for (const char* name : {"POWERPNT.EXE", "EXCEL.EXE", "WINWORD.EXE"})
        win::RegisterPseudoProcess(name, [&ended, name] { ended.push_back(name); });
    win::testing::ScriptedDialogs dialogs;
    std::vector<std::string> endedWhenShown;
    // The answer takes a copy of the ended list when the box appears. This shows that all three
    // programs ended before the message.
    dialogs.answer([&](const win::DialogRequest&) {
        endedWhenShown = ended;
        return win::IDOK;
    });

    // Any arguments after "del" are ignored.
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
    // Unregistering keeps this program from being ended in a later test.
    win::UnregisterPseudoProcess(word);
}

// What a program wrote (standard output and error together) and how it ended.
struct Ended {
    std::string output;
    std::string status;  // "exit N", or "signal N" from the shell's 128 + N
};

// Starts the program Tavilo as a person would from a console without any
// display: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset.
Ended RunTavilo(const std::string& arguments) {
    // The program path is single-quoted. The exit status is echoed after the merged output, so the
    // last "status=" marks where the output ends.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(TAVILO_PROGRAM) + "' " + arguments +
                                " 2>&1; echo \"status=$?\"";
    Ended ended;
    FILE* pipe = popen(command.c_str(), "r");
    // If the shell cannot be started, both fields stay empty and every status check fails.
    if (!pipe) return ended;
    char buffer[512];
    std::string all;
    while (std::fgets(buffer, sizeof buffer, pipe)) all += buffer;
    pclose(pipe);
    const auto at = all.rfind("status=");
    if (at == std::string::npos) return ended;
    // 7 is the length of "status=". A shell code of 139 reads as "signal 11", while 128 itself
    // stays "exit 128".
    const int code = std::stoi(all.substr(at + 7));
    ended.output = all.substr(0, at);
    ended.status =
        code > 128 ? "signal " + std::to_string(code - 128) : "exit " + std::to_string(code);
    return ended;
}

class NoDisplay : public win::testing::TempDriveTest {
  protected:
    testing::OfficeProcessTurn turn;  // "del" ends the Office processes of other tests
};

TEST_F(NoDisplay, StartSaysItNeedsADisplayAndEndsWithAnError) {
    const Ended ended = RunTavilo("");
    EXPECT_EQ(ended.status, "exit 1") << ended.output;
    EXPECT_NE(ended.output.find("no display"), std::string::npos) << ended.output;
}

TEST_F(NoDisplay, DelWorksFromAConsoleAndSaysSoThere) {
    const Ended ended = RunTavilo("del");
    EXPECT_EQ(ended.status, "exit 0") << ended.output;
    // The whole output is compared, so the console line must be exactly the message box's caption
    // and text with nothing more.
    EXPECT_EQ(ended.output, "Success full: Disconnect to COM XP ...\n");
}

}  // namespace
}  // namespace tavilo
