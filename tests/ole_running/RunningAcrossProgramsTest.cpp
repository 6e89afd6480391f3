// An automation instance started by one program is seen by the running checks of
// the others, until its program ends it or is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "../QuitOnlyApplication.h"
#include "ole/automation/Automation.h"
#include "ole/automation/SharedRunningObjects.h"
#include "win/testing/TempDrive.h"

namespace {

// A class id and ProgID of this file's own, separate from the shared test server's.
const ole::Guid kClassId = ole::Guid::Of("{0A5C1E7E-6A53-4E4D-9C1B-5D2B7E0F1A01}");
constexpr const char* kProgId = "Tavilo.RunningTest";

// Each instance gets a QuitOnlyApplication built for the process that asked for it.
void RegisterApp() {
    ole::RegisterServer(
        {kProgId, kClassId, "TESTAPP.EXE", [](const std::shared_ptr<ole::ServerProcess>& process) {
             return std::make_shared<ole_test::QuitOnlyApplication>(process);
         }});
}

// Another program: starts an instance, quits it again when asked to, reports each
// step on the pipe and then waits to be killed.
pid_t StartOtherProgram(bool quitAfterStart, int& readEnd) {
    // The pipe tells the parent that the child's instance is in place, or, by end of file, that
    // the child died first.
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    // The child creates its instance, quits it if asked, writes one byte and then pauses forever,
    // so its instance stays alive until the test kills it; _exit leaves without the inherited
    // atexit work.
    if (pid == 0) {
        ::close(fds[0]);
        RegisterApp();
        ole::Variant app = ole::CreateOleObject(kProgId);
        if (quitAfterStart) app.Call("Quit");
        const char ready = 'r';
        if (::write(fds[1], &ready, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    readEnd = fds[0];
    return pid;
}

bool WaitReady(int readEnd) {
    char ready = 0;
    // The parent closed its write end, so once the child exits without writing, read returns 0
    // instead of blocking, giving false.
    const bool ok = ::read(readEnd, &ready, 1) == 1;
    ::close(readEnd);
    return ok;
}

class RunningAcrossProgramsTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        RegisterApp();
    }
    void TearDown() override {
        ole::UnregisterServer(kProgId);
        TempDriveTest::TearDown();
    }
    // GetActiveObjectInSuite looks across programs, unlike GetActiveObject below, which finds
    // nothing of the other program.
    ole::HRESULT Check(ole::DispatchPtr& found) {
        return ole::GetActiveObjectInSuite(ole::ProgIDToClassID(kProgId), found);
    }
    // Counts files in the temporary drive's running-object directory; the error_code makes a
    // missing directory count as zero instead of throwing.
    std::size_t EntriesLeft() {
        std::size_t count = 0;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(host("C:\\WINDOWS\\system32\\ROT"), error)) {
            (void)entry;
            ++count;
        }
        return count;
    }
};

TEST_F(RunningAcrossProgramsTest, AnInstanceOfAnotherProgramIsSeenUntilThatProgramIsKilled) {
    ole::DispatchPtr found;
    EXPECT_EQ(Check(found), ole::MK_E_UNAVAILABLE);

    int readEnd = -1;
    const pid_t other = StartOtherProgram(false, readEnd);
    ASSERT_GT(other, 0);
    ASSERT_TRUE(WaitReady(readEnd));

    ASSERT_EQ(Check(found), ole::S_OK);
    ASSERT_NE(found, nullptr);
    // It lives in the other program: this one cannot call it, nor connect to it.
    try {
        // found stands for an object in another program, so a call on it must fail with
        // RPC_E_DISCONNECTED rather than run Quit there.
        ole::Variant(found).Call("Quit");
        ADD_FAILURE() << "a call reached the other program's instance";
    } catch (const ole::OleException& e) {
        EXPECT_EQ(e.Code(), ole::RPC_E_DISCONNECTED);
    }
    ole::DispatchPtr local;
    EXPECT_EQ(ole::GetActiveObject(kClassId, local), ole::MK_E_UNAVAILABLE);

    // SIGKILL gives the child no chance to remove its own entry; waitpid makes sure it has ended
    // before the check runs.
    ASSERT_EQ(::kill(other, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_EQ(Check(found), ole::MK_E_UNAVAILABLE);
    EXPECT_EQ(EntriesLeft(), 0u);  // the killed program's entry was cleared away
}

// Quit happens before the child writes its byte, so its entry is already gone while that program
// still runs.
TEST_F(RunningAcrossProgramsTest, AnInstanceThatQuitIsGoneAtOnce) {
    int readEnd = -1;
    const pid_t other = StartOtherProgram(true, readEnd);
    ASSERT_GT(other, 0);
    ASSERT_TRUE(WaitReady(readEnd));
    EXPECT_EQ(EntriesLeft(), 0u);
    ole::DispatchPtr found;
    EXPECT_EQ(Check(found), ole::MK_E_UNAVAILABLE);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
}

// In this program the check hands back the very object created, and Quit removes the single entry
// at once.
TEST_F(RunningAcrossProgramsTest, ThisProgramsOwnInstanceIsTheRealObject) {
    ole::Variant app = ole::CreateOleObject(kProgId);
    EXPECT_EQ(EntriesLeft(), 1u);
    ole::DispatchPtr found;
    ASSERT_EQ(Check(found), ole::S_OK);
    EXPECT_EQ(ole::Variant(found), app);
    app.Call("Quit");
    EXPECT_EQ(Check(found), ole::MK_E_UNAVAILABLE);
    EXPECT_EQ(EntriesLeft(), 0u);
}

}  // namespace
