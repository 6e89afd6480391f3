// The program's "del" command line.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Processes.h"
#include "Run.h"
#include "testing/ScriptedDialogs.h"

extern char** environ;

namespace tavilo {
namespace {

namespace fs = std::filesystem;

// A host process whose executable is named like an Office program: a copy of
// sleep(1) under that name.
class NamedProcess {
  public:
    NamedProcess(const fs::path& folder, const std::string& exeName) {
        const fs::path exe = folder / exeName;
        fs::copy_file("/bin/sleep", exe, fs::copy_options::overwrite_existing);
        const std::string program = exe.string();
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("60"), nullptr};
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    }
    ~NamedProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }
    // Waits up to a few seconds for the process to end; true when SIGKILL ended it.
    bool killed() {
        for (int tries = 0; tries < 500; ++tries) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// Waits until /proc shows the process under its new name (after exec).
void WaitUntilListed(const std::string& exeName) {
    for (int tries = 0; tries < 500; ++tries) {
        for (const win::ProcessEntry& entry : win::SnapshotProcesses())
            if (entry.exeFile.ends_with(exeName)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(DelCommand, EndsRunningOfficeProcessesThenTellsTheUser) {
    const fs::path folder = fs::temp_directory_path() / ("tavilo-del-" + std::to_string(getpid()));
    fs::create_directories(folder);
    {
        NamedProcess word(folder, "WINWORD.EXE");
        NamedProcess excel(folder, "EXCEL.EXE");
        NamedProcess powerPoint(folder, "POWERPNT.EXE");
        NamedProcess other(folder, "NOTEPAD.EXE");
        ASSERT_TRUE(word.started() && excel.started() && powerPoint.started() && other.started());
        for (const char* name : {"WINWORD.EXE", "EXCEL.EXE", "POWERPNT.EXE"}) WaitUntilListed(name);

        win::testing::ScriptedDialogs dialogs;
        dialogs.answer(win::IDOK);
        EXPECT_TRUE(RunDelCommand({"del"}));

        EXPECT_TRUE(word.killed());
        EXPECT_TRUE(excel.killed());
        EXPECT_TRUE(powerPoint.killed());
        EXPECT_TRUE(other.running());
        ASSERT_EQ(dialogs.shown().size(), 1u);
        const win::DialogRequest& box = dialogs.shown()[0].request;
        EXPECT_EQ(box.caption, u"Success full");
        EXPECT_EQ(box.text, u"Disconnect to COM XP ...");
        EXPECT_EQ(box.owner, 0u);
        EXPECT_EQ(box.flags & 0x0Fu, unsigned{win::MB_OK});
    }
    fs::remove_all(folder);
}

TEST(DelCommand, EndsWordExcelPowerPointInOrderBeforeTheMessage) {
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

TEST(DelCommand, AnythingElseStartsTheWizard) {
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
