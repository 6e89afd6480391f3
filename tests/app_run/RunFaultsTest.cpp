// Runs under faults: names that differ only in letter case, special entries named
// like documents, file steps of the run that fail, a file-size limit, and a run
// killed part-way followed by a fresh start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "app/Run.h"
#include "app/RunJournal.h"
#include "conversion/FileRoutines.h"
#include "conversion/VarConst.h"
#include "engines/UTEngine.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"
#include "win/testing/ScriptedDialogs.h"
#include "win/testing/TempDrive.h"

namespace fs = std::filesystem;

namespace tavilo {
namespace {

using testing::FakeRunHost;
using testing::kConvertedText;
using testing::kTcvn3Text;
using testing::SentMessage;
using testing::SplitCrLfLines;

// Each test runs on a temporary drive whose C: tree lies under hostRoot() on the host. The
// TempDriveTest helpers (writeFile, readFile, host) go through the emulated paths, where "C:" and
// "c:" name the same file. WriteHostFile and ReadHostFile go straight to the host, which lets
// these tests make entries the layer would not, such as names that differ only in case.
class RunFaultsTest : public win::testing::TempDriveTest {
  protected:
    // Puts the run's shared globals back to what the first page leaves. A finished run switches
    // SourceRoot and DestinationRoot to the backup tree, so a previous test's values would
    // otherwise carry over.
    void SetUp() override {
        TempDriveTest::SetUp();
        SourceRoot = "c:\\docs\\";
        DestinationRoot = "result\\";
        ChosenFolder.clear();
    }

    // Builds the selection the way the wizard leaves it: list position i maps to SelectedFiles[i]
    // through ListIndexMap, each status starts as "None", and filesFound equals the number of
    // paths, so the found and selected counts agree.
    void Select(const std::vector<std::string>& paths) {
        SelectedFiles = paths;
        ListIndexMap.clear();
        FileStatuses.assign(paths.size(), "None");
        for (std::size_t i = 0; i < paths.size(); ++i)
            ListIndexMap.push_back(static_cast<std::int32_t>(i));
        runHost.filesFound = static_cast<int>(paths.size());
    }

    // A file made on the host, beside names the layer would take for it.
    void WriteHostFile(const std::string& relative, const std::string& bytes) {
        // create_directories lets docs/Sub and docs/sub exist side by side on the case-sensitive
        // host.
        fs::create_directories((hostRoot() / relative).parent_path());
        // Binary mode keeps the bytes exactly as given.
        std::ofstream(hostRoot() / relative, std::ios::binary) << bytes;
    }
    std::string ReadHostFile(const std::string& relative) {
        std::ifstream in(hostRoot() / relative, std::ios::binary);
        // Reads the whole stream; a file that does not exist yields an empty string rather than an
        // error.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Keeps only the log's problem lines, in the order the run wrote them; the log lies beside the
    // documents.
    std::vector<std::string> ProblemLines() {
        std::vector<std::string> problems;
        for (const std::string& line : SplitCrLfLines(readFile("C:\\docs\\ZT_Log.log")))
            if (line.starts_with("Problem: ")) problems.push_back(line);
        return problems;
    }

    testing::OfficeProcessTurn turn;
    // Records what the run sends to the windows around it (per-file results, prompts), so tests
    // can check it after RunConversion returns.
    FakeRunHost runHost;
};

// Two pairs of case twins: two files in one folder, and one name in two folders whose names differ
// only in case. Each of the four is refused and left untouched, while b.txt beside them converts
// normally.
TEST_F(RunFaultsTest, NamesThatDifferOnlyInCaseAreRefusedAndKeepTheirContent) {
    WriteHostFile("docs/A.txt", "upper " + kTcvn3Text);
    WriteHostFile("docs/a.txt", "lower " + kTcvn3Text);
    WriteHostFile("docs/Sub/x.txt", "folder one");
    WriteHostFile("docs/sub/x.txt", "folder two");
    WriteHostFile("docs/b.txt", kTcvn3Text);
    Select({"c:\\docs\\A.txt", "c:\\docs\\a.txt", "c:\\docs\\Sub\\x.txt", "c:\\docs\\sub\\x.txt",
            "c:\\docs\\b.txt"});
    win::testing::ScriptedDialogs dialogs;
    // The run shows one dialog listing its problems; the scripted OK lets it finish without
    // waiting.
    dialogs.answer(win::IDOK);

    RunConversion(runHost);

    EXPECT_EQ(ReadHostFile("docs/A.txt"), "upper " + kTcvn3Text);
    EXPECT_EQ(ReadHostFile("docs/a.txt"), "lower " + kTcvn3Text);
    EXPECT_EQ(ReadHostFile("docs/Sub/x.txt"), "folder one");
    EXPECT_EQ(ReadHostFile("docs/sub/x.txt"), "folder two");
    EXPECT_EQ(readFile("C:\\docs\\b.txt"), kConvertedText);
    // No backup copy exists for either pair, so the refusal comes before any file is moved.
    EXPECT_FALSE(fs::exists(hostRoot() / "NON_UNICODE_BACKUP" / "docs" / "A.txt"));
    EXPECT_FALSE(fs::exists(hostRoot() / "NON_UNICODE_BACKUP" / "docs" / "sub"));
    // The second value marks an error: indexes 0 to 3 (the twins) fail, and index 4 (b.txt)
    // succeeds.
    EXPECT_EQ(runHost.fileResults,
              (std::vector<SentMessage>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}}));
    // One problem line per refused twin, four in all, gathered into the single dialog checked
    // below.
    EXPECT_EQ(ProblemLines().size(), 4u);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_NE(dialogs.shown()[0].request.text.find(u"c:\\docs\\a.txt"), std::u16string::npos);
}

// Only a.txt is selected, yet its twin A.txt on disk is enough to refuse it. The check looks at
// what lies in the folder, not at the selection, so converting a.txt can never land on A.txt.
TEST_F(RunFaultsTest, UnselectedTwinIsNotOverwrittenByTheSelectedFile) {
    WriteHostFile("docs/A.txt", "keep me");
    WriteHostFile("docs/a.txt", kTcvn3Text);
    Select({"c:\\docs\\a.txt"});
    win::testing::ScriptedDialogs dialogs;
    dialogs.answer(win::IDOK);

    RunConversion(runHost);

    EXPECT_EQ(ReadHostFile("docs/A.txt"), "keep me");
    EXPECT_EQ(ReadHostFile("docs/a.txt"), kTcvn3Text);
    EXPECT_EQ(runHost.fileResults, (std::vector<SentMessage>{{0, 1}}));
}

// A symbolic link and a named pipe carry .txt names, but neither is a regular file; each is
// refused ({i, 1}) and left as it is.
TEST_F(RunFaultsTest, LinksAndPipesNamedLikeDocumentsStayWhereTheyAre) {
    writeFile("C:\\docs\\real.txt", kTcvn3Text);
    fs::create_symlink(host("C:\\docs\\real.txt"), host("C:\\docs") / "link.txt");
    // A pipe with no writer blocks any reader that opens it, so a run that tried to read it would
    // hang here.
    ASSERT_EQ(mkfifo((host("C:\\docs") / "pipe.txt").c_str(), 0666), 0);
    Select({"c:\\docs\\link.txt", "c:\\docs\\pipe.txt"});

    RunConversion(runHost);

    EXPECT_TRUE(fs::is_symlink(host("C:\\docs") / "link.txt"));
    EXPECT_TRUE(fs::is_fifo(host("C:\\docs") / "pipe.txt"));
    // The link target keeps its content, so the link was not followed.
    EXPECT_EQ(readFile("C:\\docs\\real.txt"), kTcvn3Text);
    // Nothing went into the backup tree, so neither entry was moved.
    EXPECT_FALSE(fs::exists(host("C:\\NON_UNICODE_BACKUP") / "docs"));
    EXPECT_EQ(runHost.fileResults, (std::vector<SentMessage>{{0, 1}, {1, 1}}));
}

// Two file steps fail in turn: making the Error folder, then copying the refused file's backup
// into it. Both are logged and shown, and the original still comes back.
TEST_F(RunFaultsTest, FailedFileStepsOfTheRunAreLoggedAndShown) {
    // A file where the Error folder belongs: no copy of a failed file can go there.
    writeFile("C:\\Error", "in the way");
    // The literal is split after \xfe because \xfea would read as a single hex escape; the length
    // 4 keeps the embedded '\0'.
    writeFile("C:\\docs\\wide.txt", std::string("\xff\xfe"
                                                "a\0",
                                                4));  // refused by the engine
    Select({"c:\\docs\\wide.txt"});
    win::testing::ScriptedDialogs dialogs;
    dialogs.answer(win::IDOK);

    RunConversion(runHost);

    EXPECT_EQ(readFile("C:\\docs\\wide.txt"), std::string("\xff\xfe"
                                                          "a\0",
                                                          4));
    const auto problems = ProblemLines();
    // The folder problem comes first, then the copy that needed that folder. Only the copy line's
    // opening is compared, since its reason follows.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "Problem: cannot create the folder c:\\Error (name already taken)");
    EXPECT_TRUE(
        problems[1].starts_with("Problem: cannot copy c:\\NON_UNICODE_BACKUP\\docs\\wide.txt"))
        << problems[1];
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_NE(dialogs.shown()[0].request.text.find(u"c:\\Error"), std::u16string::npos);
}

TEST_F(RunFaultsTest, ALogThatCannotBeWrittenIsToldOnce) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    ASSERT_TRUE(win::CreateDirectory("C:\\docs\\ZT_Log.log"));
    Select({"c:\\docs\\a.txt"});
    win::testing::ScriptedDialogs dialogs;
    dialogs.answer(win::IDOK);

    RunConversion(runHost);

    EXPECT_EQ(readFile("C:\\docs\\a.txt"), kConvertedText);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const std::u16string& text = dialogs.shown()[0].request.text;
    const std::u16string line = u"Không ghi được C:\\docs\\ZT_Log.log";
    // The dialog must name the unwritable log exactly once, however many writes failed; the second
    // search starts just past the first hit.
    const std::size_t first = text.find(line);
    ASSERT_NE(first, std::u16string::npos);
    EXPECT_EQ(text.find(line, first + 1), std::u16string::npos) << win::WideToUtf8(text);
}

TEST_F(RunFaultsTest, OriginalThatCannotComeBackIsShownWhereItLies) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    Select({"c:\\docs\\a.txt"});
    EngineTable engines = DefaultEngines();
    // A failed engine leaves a read-only folder in the file's place.
    engines[5] = [](const std::string&) {
        // CreateDirectory is called only for what it leaves on disk; && false makes the engine
        // report failure whatever it returned.
        return win::CreateDirectory("c:\\docs\\a.txt") && false;
    };
    win::testing::ScriptedDialogs dialogs;
    dialogs.answer(win::IDOK);

    RunConversion(runHost, engines);

    // The original stays in the backup tree when its place is taken.
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\a.txt"), kTcvn3Text);
    const auto problems = ProblemLines();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0],
              "Problem: the original of c:\\docs\\a.txt could not be put back; it lies at "
              "c:\\NON_UNICODE_BACKUP\\docs\\a.txt (name already taken)");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_NE(dialogs.shown()[0].request.text.find(u"c:\\NON_UNICODE_BACKUP\\docs\\a.txt"),
              std::u16string::npos);
    // The journal stays, so the next start tries again once the way is clear.
    EXPECT_TRUE(win::FileExists("C:\\NON_UNICODE_BACKUP\\ZT_Journal.log"));
    // Clearing the folder lets the journal-driven restore finish what the run could not.
    ASSERT_TRUE(win::RemoveDirectory("C:\\docs\\a.txt"));
    const RestoreReport report = RestoreUnfinishedRuns();
    // restored lists each path put back, here the single file left in the journal.
    EXPECT_EQ(report.restored, std::vector<std::string>{"c:\\docs\\a.txt"});
    EXPECT_EQ(readFile("C:\\docs\\a.txt"), kTcvn3Text);
    // The journal is removed once nothing is left to restore.
    EXPECT_FALSE(win::FileExists("C:\\NON_UNICODE_BACKUP\\ZT_Journal.log"));
}

// While the run works on one file, someone else saves a file (or makes a folder)
// where a later file was before its move: that newer entry is kept, neither
// converted over nor replaced by the original, and the next start leaves it too.
TEST_F(RunFaultsTest, AFileSavedAgainInItsPlaceDuringTheRunIsKept) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    writeFile("C:\\docs\\b.txt", "old " + kTcvn3Text);
    writeFile("C:\\docs\\c.htm", "<font face=.VnTime>\xB8</font>");
    writeFile("C:\\docs\\d.txt", kTcvn3Text);
    Select({"c:\\docs\\a.txt", "c:\\docs\\b.txt", "c:\\docs\\c.htm", "c:\\docs\\d.txt"});
    EngineTable engines = DefaultEngines();
    // Acts only on a.txt's turn, when b, c and d have left their places. The backup below keeps
    // their old content, which shows every selected file was moved before the first engine ran.
    engines[5] = [](const std::string& path) {
        if (win::ExtractFileName(path) == "a.txt") {
            EXPECT_TRUE(win::WriteWholeFile("c:\\docs\\b.txt", "saved by an editor"));
            EXPECT_TRUE(win::WriteWholeFile("c:\\docs\\c.htm", "<p>new page</p>"));
            // A folder, not a file, now stands where d.txt was.
            EXPECT_TRUE(win::CreateDirectory("c:\\docs\\d.txt"));
        }
        return ConvertTextFile(path);
    };
    win::testing::ScriptedDialogs dialogs;
    dialogs.answer(win::IDOK);

    RunConversion(runHost, engines);

    EXPECT_EQ(readFile("C:\\docs\\a.txt"), kConvertedText);
    EXPECT_EQ(readFile("C:\\docs\\b.txt"), "saved by an editor");
    EXPECT_EQ(readFile("C:\\docs\\c.htm"), "<p>new page</p>");
    EXPECT_TRUE(win::DirectoryExists("C:\\docs\\d.txt"));
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\b.txt"), "old " + kTcvn3Text);
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\c.htm"), "<font face=.VnTime>\xB8</font>");
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\d.txt"), kTcvn3Text);
    // Only a.txt succeeds; each file whose place was taken counts as an error.
    EXPECT_EQ(runHost.fileResults, (std::vector<SentMessage>{{0, 0}, {1, 1}, {2, 1}, {3, 1}}));
    const auto problems = ProblemLines();
    // One problem line per displaced entry; only b.txt's is checked word for word.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0],
              "Problem: c:\\docs\\b.txt was not converted: another entry took its place "
              "during the run; the original lies at c:\\NON_UNICODE_BACKUP\\docs\\b.txt");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_NE(dialogs.shown()[0].request.text.find(u"c:\\NON_UNICODE_BACKUP\\docs\\b.txt"),
              std::u16string::npos);
    // The run removed its journal, so the next start restores nothing and the editor's b.txt
    // survives.
    EXPECT_FALSE(win::FileExists("C:\\NON_UNICODE_BACKUP\\ZT_Journal.log"));
    EXPECT_TRUE(RestoreUnfinishedRuns().restored.empty());
    EXPECT_EQ(readFile("C:\\docs\\b.txt"), "saved by an editor");
}

// A document only its owner may read stays so: converted, copied into the Error
// tree, or put back after a failure.
TEST_F(RunFaultsTest, PrivateDocumentsStayPrivateInEveryCopyTheRunMakes) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    writeFile("C:\\docs\\b.htm", "<font face=.VnTime>\xB8</font>");
    writeFile("C:\\docs\\c.txt", "Vi\xE1\xBB\x87t");  // already Unicode: refused
    for (const char* name : {"a.txt", "b.htm", "c.txt"})
        fs::permissions(hostRoot() / "docs" / name, fs::perms::owner_read | fs::perms::owner_write);
    Select({"c:\\docs\\a.txt", "c:\\docs\\b.htm", "c:\\docs\\c.txt"});

    RunConversion(runHost);

    EXPECT_EQ(readFile("C:\\docs\\a.txt"), kConvertedText);
    // a.txt and b.htm convert. c.txt is refused, which gives the Error-tree copy checked below.
    EXPECT_EQ(runHost.fileResults, (std::vector<SentMessage>{{0, 0}, {1, 0}, {2, 1}}));
    // Covers the converted files in place, the refused file put back, its Error copy, and a backup
    // copy.
    for (const char* place :
         {"docs/a.txt", "docs/b.htm", "docs/c.txt", "Error/NON_UNICODE_BACKUP/docs/c.txt",
          "NON_UNICODE_BACKUP/docs/a.txt"}) {
        SCOPED_TRACE(place);
        ASSERT_TRUE(fs::exists(hostRoot() / place));
        // Masking with perms::all drops the bits that are not permissions, leaving 0600, which is
        // owner read and write only.
        EXPECT_EQ(static_cast<int>(fs::status(hostRoot() / place).permissions() & fs::perms::all),
                  0600);
    }
}

// In a child process with a file-size limit no copy of a file above the limit can
// be written: the engine fails, the copy for the Error folder fails and says why,
// and the original still comes back byte for byte (moved back, as no copy fits).
TEST_F(RunFaultsTest, SizeLimitIsAWriteErrorNotTheEndOfTheRun) {
    const std::string big = std::string(5000, 'a') + kTcvn3Text;
    writeFile("C:\\docs\\big.txt", big);
    writeFile("C:\\docs\\small.txt", kTcvn3Text);
    Select({"c:\\docs\\big.txt", "c:\\docs\\small.txt"});
    // Forked so the size limit binds only the child; the parent reads the results afterwards from
    // the same drive.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 4000 bytes is below big.txt, which holds at least 5000, so neither a converted nor a
        // copied big.txt can be written.
        const rlimit limit{4000, 4000};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child has no scripted dialogs, so the presenter answers OK at once and the child
        // never waits.
        win::SetDialogPresenter([](const win::DialogRequest&) { return win::IDOK; });
        RunConversion(runHost);
        // _exit ends the child without running the test framework's exit handlers.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. A normal
    // exit shows the run met the limit as a failed write and went on.
    ASSERT_TRUE(WIFEXITED(status)) << "the run died of signal " << WTERMSIG(status);

    EXPECT_EQ(readFile("C:\\docs\\big.txt"), big);
    // small.txt fits under the limit and converts.
    EXPECT_EQ(readFile("C:\\docs\\small.txt"), kConvertedText);
    const auto log = SplitCrLfLines(readFile("C:\\docs\\ZT_Log.log"));
    EXPECT_NE(std::find(log.begin(), log.end(), "Error"), log.end());
    // The engine's failure shows as an Error log entry, not a problem line. The only problem line
    // is the failed copy, with its reason.
    EXPECT_EQ(ProblemLines(),
              std::vector<std::string>{"Problem: cannot copy c:\\NON_UNICODE_BACKUP\\docs\\big.txt "
                                       "to c:\\Error\\NON_UNICODE_BACKUP\\docs\\big.txt "
                                       "(file size limit reached)"});
    EXPECT_FALSE(win::FileExists("C:\\NON_UNICODE_BACKUP\\ZT_Journal.log"));
}

// The run is killed while converting its third file, whose engine has already
// written part of a result. A fresh start puts every file back as it was.
TEST_F(RunFaultsTest, KilledRunIsUndoneAtTheNextStart) {
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        const std::string path = "c:\\docs\\f" + std::to_string(i) + ".txt";
        writeFile(path, kTcvn3Text + std::to_string(i));
        paths.push_back(path);
    }
    // A read-only file comes back read-only.
    ASSERT_TRUE(win::SetFileAttributes(paths[3], win::FILE_ATTRIBUTE_READONLY));
    Select(paths);
    // The child writes one byte here once the partial result is on disk, so the kill always lands
    // in the middle of a file.
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(started[0]);
        EngineTable engines = DefaultEngines();
        int converted = 0;
        engines[5] = [&](const std::string& path) {
            // Post-increment: calls 0 and 1 go through, and the third call (f2.txt) writes a
            // partial result and stops.
            if (converted++ == 2) {
                // Part of a result, written in place as an outside program might.
                (void)win::WriteWholeFile(MakeTargetPath(path, true), "half");
                (void)write(started[1], "x", 1);
                // Waits for a signal; the SIGKILL ends the child here.
                pause();
            }
            return ConvertTextFile(path);
        };
        RunConversion(runHost, engines);
        // Reached only if the run returned, which the parent rules out by asserting WIFSIGNALED.
        _exit(1);
    }
    // Once the parent closes its write end, a child that dies early gives end-of-file instead of a
    // read that blocks forever.
    close(started[1]);
    char byte = 0;
    ASSERT_EQ(read(started[0], &byte, 1), 1);
    close(started[0]);
    // SIGKILL cannot be caught, so the run gets no chance to clean up; only its journal is left.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Two files were finished; the others lie in the backup tree or half done.
    EXPECT_EQ(readFile("C:\\docs\\f1.txt"), kConvertedText + std::string("1\0", 2));
    // f3.txt is not in its place: it had already been moved into the backup tree when the run
    // died.
    EXPECT_FALSE(win::FileExists("C:\\docs\\f3.txt"));

    win::testing::ScriptedDialogs dialogs;
    dialogs.answer(win::IDOK);
    RestoreUnfinishedRunsAtStart();

    for (int i = 0; i < 5; ++i) {
        // f0 and f1 stay converted. f2 to f4 get their original content back, and f2 loses its
        // partial "half".
        const std::string expected = i < 2 ? kConvertedText + std::string{char('0' + i), '\0'}
                                           : kTcvn3Text + std::to_string(i);
        EXPECT_EQ(readFile(paths[i]), expected) << paths[i];
    }
    EXPECT_EQ(win::GetFileAttributes(paths[3]), win::FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const std::u16string& text = dialogs.shown()[0].request.text;
    // The one dialog names each file that was put back and none of those that had finished.
    for (const char16_t* name : {u"f2.txt", u"f3.txt", u"f4.txt"})
        EXPECT_NE(text.find(name), std::u16string::npos) << win::WideToUtf8(name);
    EXPECT_EQ(text.find(u"f1.txt"), std::u16string::npos);
    EXPECT_FALSE(win::FileExists("C:\\NON_UNICODE_BACKUP\\ZT_Journal.log"));
    // A second start finds nothing more to do and says nothing.
    RestoreUnfinishedRunsAtStart();
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

}  // namespace
}  // namespace tavilo
