// Whole runs over a small folder tree on a temporary drive, with the real text
// and HTML engines and a stand-in for the windows around the run.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "app/Run.h"
#include "conversion/FileRoutines.h"
#include "conversion/VarConst.h"
#include "engines/UTEngine.h"
#include "win/Files.h"
#include "win/Paths.h"
#include "win/Processes.h"
#include "win/testing/TempDrive.h"

namespace tavilo {
namespace {

using testing::FakeRunHost;
using testing::kConvertedText;
using testing::kTcvn3Text;
using testing::SentMessage;
using testing::SplitCrLfLines;

// A page in the .VnTime font. MixedFolderTree expects the face rewritten to "Times New Roman" and
// the text turned into a numeric character reference, with each tag and text run on its own CRLF
// line.
const std::string kLegacyPage =
    "<html><body>\r\n<p><font face=\".VnTime\">Vi\xd6t</font></p>\r\n</body></html>\r\n";
// Split after \xfe because \xfea would be a single hex escape; the length 4 keeps the embedded
// '\0' that would otherwise end the string.
const std::string kUtf16Text(
    "\xff\xfe"
    "a\0",
    4);

// Each test runs RunConversion on a temporary drive, with either the real engines or a table whose
// slot 5 wraps ConvertTextFile. A FakeRunHost records prompts, events, progress and per-file
// results, and these add up across runs within one test.
class RunTest : public win::testing::TempDriveTest {
  protected:
    // Restores the roots and FileKind before each test, because a run leaves SourceRoot and
    // DestinationRoot pointing into the backup tree.
    void SetUp() override {
        TempDriveTest::SetUp();
        // As the wizard's first page leaves them.
        SourceRoot = "c:\\docs\\";
        DestinationRoot = "result\\";
        ChosenFolder.clear();
        FileKind = 0;
    }

    // The wizard's selection: full paths in list order.
    void Select(const std::vector<std::string>& paths) { testing::SelectFiles(host, paths); }

    // The log's lines in order; the log is written beside the documents (see host.logPlace).
    std::vector<std::string> LogLines() { return SplitCrLfLines(readFile("C:\\docs\\ZT_Log.log")); }

    testing::OfficeProcessTurn turn;
    FakeRunHost host;
};

// One run over converted, read-only, refused, unknown-kind and nested files, plus one left
// unselected. It checks files, backups, Error copies, the log, the summary and the messages sent
// to the host.
TEST_F(RunTest, MixedFolderTree) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    writeFile("C:\\docs\\readonly.txt", kTcvn3Text);
    ASSERT_TRUE(win::SetFileAttributes("C:\\docs\\readonly.txt", win::FILE_ATTRIBUTE_READONLY));
    writeFile("C:\\docs\\wide.txt", kUtf16Text);  // the text engine refuses UTF-16
    writeFile("C:\\docs\\notes.xyz", "unknown kind");
    writeFile("C:\\docs\\sub\\b.txt", kTcvn3Text);
    writeFile("C:\\docs\\sub\\page.htm", kLegacyPage);
    writeFile("C:\\docs\\unselected.txt", kTcvn3Text);
    Select({"c:\\docs\\a.txt", "c:\\docs\\readonly.txt", "c:\\docs\\wide.txt",
            "c:\\docs\\notes.xyz", "c:\\docs\\sub\\b.txt", "c:\\docs\\sub\\page.htm"});
    // Set apart from the selection: 8 found against 6 selected, and these are the summary's first
    // two numbers.
    host.filesFound = 8;

    RunConversion(host);

    // Converted files are where they were; their originals are in the backup tree.
    for (const char* name : {"a.txt", "readonly.txt", "sub\\b.txt"}) {
        EXPECT_EQ(readFile(std::string("C:\\docs\\") + name), kConvertedText) << name;
        EXPECT_EQ(readFile(std::string("C:\\NON_UNICODE_BACKUP\\docs\\") + name), kTcvn3Text)
            << name;
    }
    // Each tag and text run comes out on its own CRLF line.
    EXPECT_EQ(
        SplitCrLfLines(readFile("C:\\docs\\sub\\page.htm")),
        (std::vector<std::string>{"<html>", "<body>", "<p>", "<font face=\"Times New Roman\">",
                                  "Vi&#7879;t", "</font>", "</p>", "</body>", "</html>"}));
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\sub\\page.htm"), kLegacyPage);
    // The refused file: back in place, its backup kept, a copy in the Error folder.
    EXPECT_EQ(readFile("C:\\docs\\wide.txt"), kUtf16Text);
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\wide.txt"), kUtf16Text);
    EXPECT_EQ(readFile("C:\\Error\\NON_UNICODE_BACKUP\\docs\\wide.txt"), kUtf16Text);
    // A file no engine takes is never moved.
    EXPECT_EQ(readFile("C:\\docs\\notes.xyz"), "unknown kind");
    EXPECT_FALSE(win::FileExists("C:\\NON_UNICODE_BACKUP\\docs\\notes.xyz"));
    EXPECT_FALSE(win::FileExists("C:\\Error\\docs\\notes.xyz"));
    // A file left out of the selection is never touched.
    EXPECT_EQ(readFile("C:\\docs\\unselected.txt"), kTcvn3Text);

    // Three header lines come first, the source naming the backup root the run switched to. Then
    // each selected file gets three lines: its name, the folder it was converted from, and
    // Converted or Error. notes.xyz was never moved, so it names its own folder.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "Source      : c:\\NON_UNICODE_BACKUP\\",
                              "Destination : C:\\docs\\",
                              "Type        : *.doc;*.xls;*.ppt;*.html;*.htm;*.txt;*.rtf;",
                              "a.txt",
                              "c:\\NON_UNICODE_BACKUP\\docs\\",
                              "Converted",
                              "readonly.txt",
                              "c:\\NON_UNICODE_BACKUP\\docs\\",
                              "Converted",
                              "wide.txt",
                              "c:\\NON_UNICODE_BACKUP\\docs\\",
                              "Error",
                              "notes.xyz",
                              "c:\\docs\\",
                              "Error",
                              "b.txt",
                              "c:\\NON_UNICODE_BACKUP\\docs\\sub\\",
                              "Converted",
                              "page.htm",
                              "c:\\NON_UNICODE_BACKUP\\docs\\sub\\",
                              "Converted",
                          }));

    ASSERT_EQ(host.prompts.size(), 1u);
    // The numbers trace as 8 = filesFound, 6 selected, 4 converted (a, readonly, b, page), 2 =
    // errorCount (wide, notes), and the last 2 = 8 − 4 − 2.
    EXPECT_EQ(host.prompts[0].second,
              "S&#7889; file t&#236;m th&#7845;y : <b>8</b><br>"
              "S&#7889; file l&#7921;a ch&#7885;n : <b>6</b><br>"
              "S&#7889; file chuy&#7875;n &#273;&#7893;i th&#224;nh c&#244;ng : "
              "<b>4</b> <br>"
              "<font color=red>S&#7889; file xu&#7845;t hi&#7879;n l&#7895;i : "
              "<b>2</b></font><br>"
              "S&#7889; file ch&#432;a chuy&#7875;n &#273;&#7893;i : <b>2</b>");
    EXPECT_EQ(host.errorCount, 2);
    // A second value of 1 marks an error: wide.txt (2) and notes.xyz (3).
    EXPECT_EQ(host.fileResults,
              (std::vector<SentMessage>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}));
    // Each file starts with (i, 0); the HTML engine adds its stages.
    EXPECT_EQ(host.progress,
              (std::vector<SentMessage>{
                  {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
    // The exact order of calls to the host. The one prompt here is the summary checked above, and
    // the wizard is shown again last.
    EXPECT_EQ(host.events, (std::vector<std::string>{"read options", "hide wizard", "show progress",
                                                     "prompt", "enable re-convert boxes",
                                                     "close progress", "show wizard"}));
    EXPECT_EQ(host.logPlace, "C:\\docs\\ZT_Log.log");

    // The roots stay switched to the backup tree until the first page sets them anew.
    EXPECT_EQ(SourceRoot, "c:\\NON_UNICODE_BACKUP\\");
    EXPECT_EQ(DestinationRoot, "c:\\");
    // Each moved file's entry now names its backup copy, so converting again takes those copies
    // (see ConvertingAgainRightAwayTakesTheBackupCopies). notes.xyz was never moved and keeps its
    // own path.
    EXPECT_EQ(SelectedFiles[0], "c:\\NON_UNICODE_BACKUP\\docs\\a.txt");
    EXPECT_EQ(SelectedFiles[3], "c:\\docs\\notes.xyz");
}

TEST_F(RunTest, SecondRunKeepsFirstBackups) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    Select({"c:\\docs\\a.txt"});
    RunConversion(host);
    ASSERT_EQ(readFile("C:\\docs\\a.txt"), kConvertedText);

    // The user starts over from the first page and converts the same folder
    // again.
    SourceRoot = "c:\\docs\\";
    DestinationRoot = "result\\";
    Select({"c:\\docs\\a.txt"});
    RunConversion(host);

    // The first run's original is set aside under a numbered name so this run's file can take the
    // plain backup name; neither copy is lost.
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\a (1).txt"), kTcvn3Text);
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\a.txt"), kConvertedText);
    // UTF-16 text is refused, so the file comes back as it was before this run.
    EXPECT_EQ(readFile("C:\\docs\\a.txt"), kConvertedText);
}

TEST_F(RunTest, ConvertingAgainRightAwayTakesTheBackupCopies) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    Select({"c:\\docs\\a.txt"});
    RunConversion(host);

    // "Chuyển đổi" once more without going back: the list now names the backup
    // copy, which moves one level deeper and is converted where it lay.
    RunConversion(host);

    EXPECT_EQ(readFile("C:\\docs\\a.txt"), kConvertedText);
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\NON_UNICODE_BACKUP\\docs\\a.txt"), kTcvn3Text);
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\a.txt"), kConvertedText);
    EXPECT_EQ(SelectedFiles,
              std::vector<std::string>{"c:\\NON_UNICODE_BACKUP\\NON_UNICODE_BACKUP\\docs\\a.txt"});
    // The host's records add up over both runs: each run is a success at list index 0.
    EXPECT_EQ(host.fileResults, (std::vector<SentMessage>{{0, 0}, {0, 0}}));
}

TEST_F(RunTest, RefusedChoiceTouchesNothing) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    Select({"c:\\docs\\a.txt"});
    // With canConvert false, the run stops at its first prompt.
    host.canConvert = false;
    bool wordEnded = false;
    const win::ProcessId word =
        win::RegisterPseudoProcess("WINWORD.EXE", [&] { wordEnded = true; });

    RunConversion(host);

    // Office processes are ended only after the choice is accepted.
    EXPECT_FALSE(wordEnded);
    win::UnregisterPseudoProcess(word);
    ASSERT_EQ(host.prompts.size(), 1u);
    // A single prompt of kind 2 with empty text, and no summary.
    EXPECT_EQ(host.prompts[0], std::make_pair(2, std::string()));
    EXPECT_EQ(host.events, (std::vector<std::string>{"read options", "prompt"}));
    EXPECT_EQ(readFile("C:\\docs\\a.txt"), kTcvn3Text);
    // No backup tree is made, and the roots keep their first-page values.
    EXPECT_FALSE(win::DirectoryExists("C:\\NON_UNICODE_BACKUP"));
    EXPECT_EQ(SourceRoot, "c:\\docs\\");
}

TEST_F(RunTest, OfficeIsEndedBeforeAndAfterTheRun) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    Select({"c:\\docs\\a.txt"});
    std::vector<std::string> ended;
    // Each callback runs when the run ends that process and records whether it was before or after
    // the files.
    win::RegisterPseudoProcess("POWERPNT.EXE", [&] { ended.push_back("before: POWERPNT.EXE"); });
    win::RegisterPseudoProcess("WINWORD.EXE", [&] { ended.push_back("before: WINWORD.EXE"); });
    EngineTable engines = DefaultEngines();
    engines[5] = [&](const std::string& path) {
        // Registered only while the file is converted, so only the closing round can end it.
        win::RegisterPseudoProcess("EXCEL.EXE", [&] { ended.push_back("after: EXCEL.EXE"); });
        return ConvertTextFile(path);
    };

    RunConversion(host, engines);

    // WINWORD is ended before POWERPNT even though it was registered after it: the order is the
    // run's own, not the order of registration.
    EXPECT_EQ(ended, (std::vector<std::string>{"before: WINWORD.EXE", "before: POWERPNT.EXE",
                                               "after: EXCEL.EXE"}));
}

// "Kết thúc" pressed while the second file is converted: that file is finished,
// the files after it go back exactly as they were (content, attributes and the
// earlier backup copy they set aside), and the log and summary come as for a
// whole run, with those files counted as not converted.
TEST_F(RunTest, StopAfterTheCurrentFileRestoresTheRest) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    writeFile("C:\\docs\\b.txt", kTcvn3Text);
    writeFile("C:\\docs\\c.txt", "third, read-only");
    ASSERT_TRUE(win::SetFileAttributes("C:\\docs\\c.txt",
                                       win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_ARCHIVE));
    // An earlier backup already holds c.txt's name in the backup tree.
    writeFile("C:\\NON_UNICODE_BACKUP\\docs\\c.txt", "an earlier run's backup");
    writeFile("C:\\docs\\sub\\d.htm", kLegacyPage);
    Select({"c:\\docs\\a.txt", "c:\\docs\\b.txt", "c:\\docs\\c.txt", "c:\\docs\\sub\\d.htm"});
    host.filesFound = 5;
    EngineTable engines = DefaultEngines();
    engines[5] = [](const std::string& path) {
        // Sets the stop flag while b.txt is converted, as the button would.
        if (win::ExtractFileName(path) == "b.txt") AbortRequested = 1;
        return ConvertTextFile(path);
    };

    RunConversion(host, engines);

    EXPECT_EQ(readFile("C:\\docs\\a.txt"), kConvertedText);
    EXPECT_EQ(readFile("C:\\docs\\b.txt"), kConvertedText);
    EXPECT_EQ(readFile("C:\\docs\\c.txt"), "third, read-only");
    EXPECT_EQ(win::GetFileAttributes("C:\\docs\\c.txt"),
              win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\c.txt"), "an earlier run's backup");
    // No numbered copy remains, so the earlier backup got its own name back after being set aside.
    EXPECT_FALSE(win::FileExists("C:\\NON_UNICODE_BACKUP\\docs\\c (1).txt"));
    EXPECT_EQ(readFile("C:\\docs\\sub\\d.htm"), kLegacyPage);
    // d.htm has no copy in the backup tree.
    EXPECT_FALSE(win::FileExists("C:\\NON_UNICODE_BACKUP\\docs\\sub\\d.htm"));
    // c.txt was put back, not failed, so it gets no Error copy.
    EXPECT_FALSE(win::FileExists("C:\\Error\\NON_UNICODE_BACKUP\\docs\\c.txt"));

    // Only the two files that finished are logged.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "Source      : c:\\NON_UNICODE_BACKUP\\",
                              "Destination : C:\\docs\\",
                              "Type        : *.doc;*.xls;*.ppt;*.html;*.htm;*.txt;*.rtf;",
                              "a.txt",
                              "c:\\NON_UNICODE_BACKUP\\docs\\",
                              "Converted",
                              "b.txt",
                              "c:\\NON_UNICODE_BACKUP\\docs\\",
                              "Converted",
                          }));
    ASSERT_EQ(host.prompts.size(), 1u);
    const std::string& summary = host.prompts[0].second;
    // 4 is the selection, 2 the converted files, 0 the errors, and 3 = filesFound 5 − 2 converted
    // − 0 errors.
    for (const char* line :
         {"l&#7921;a ch&#7885;n : <b>4</b>", "c&#244;ng : <b>2</b>", "l&#7895;i : <b>0</b>",
          "ch&#432;a chuy&#7875;n &#273;&#7893;i : <b>3</b>"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << " in " << summary;
    // Only the two files the run reached were reported.
    EXPECT_EQ(host.fileResults, (std::vector<SentMessage>{{0, 0}, {1, 0}}));
    EXPECT_EQ(host.progress, (std::vector<SentMessage>{{0, 0}, {1, 0}}));
    EXPECT_EQ(host.events.back(), "show wizard");
    // Converting again starts from the files' own places.
    EXPECT_EQ(SelectedFiles[2], "c:\\docs\\c.txt");
    EXPECT_EQ(SelectedFiles[3], "c:\\docs\\sub\\d.htm");
    // AbortRequested is shared state; it is cleared so later runs do not stop at once.
    AbortRequested = 0;
}

TEST_F(RunTest, EngineFailuresAreTheFilesErrors) {
    // Each file meets an engine that fails in its own way; the run goes on.
    writeFile("C:\\docs\\throws.txt", kTcvn3Text);
    writeFile("C:\\docs\\partial.txt", kTcvn3Text);
    writeFile("C:\\docs\\unsaved.txt", kTcvn3Text);
    writeFile("C:\\docs\\good.txt", kTcvn3Text);
    Select({"c:\\docs\\throws.txt", "c:\\docs\\partial.txt", "c:\\docs\\unsaved.txt",
            "c:\\docs\\good.txt"});
    EngineTable engines = DefaultEngines();
    engines[5] = [](const std::string& path) {
        const std::string name = win::ExtractFileName(path);
        // The exception does not end the run: good.txt after it still converts.
        if (name == "throws.txt") throw std::runtime_error("engine broke");
        if (name == "partial.txt") {
            // The partial result is written at the file's own place, and the run replaces it with
            // the original.
            EXPECT_TRUE(win::WriteWholeFile("c:\\docs\\partial.txt", "half"));
            return false;
        }
        if (name == "unsaved.txt") return true;  // claims success, writes nothing
        return ConvertTextFile(path);
    };

    RunConversion(host, engines);

    for (const char* name : {"throws.txt", "partial.txt", "unsaved.txt"}) {
        EXPECT_EQ(readFile(std::string("C:\\docs\\") + name), kTcvn3Text) << name;
        EXPECT_EQ(readFile(std::string("C:\\Error\\NON_UNICODE_BACKUP\\docs\\") + name), kTcvn3Text)
            << name;
    }
    EXPECT_EQ(readFile("C:\\docs\\good.txt"), kConvertedText);
    // All three failures count as errors; only good.txt succeeds.
    EXPECT_EQ(host.fileResults, (std::vector<SentMessage>{{0, 1}, {1, 1}, {2, 1}, {3, 0}}));
    EXPECT_EQ(host.errorCount, 3);
    // The last log entry is good.txt's, so the run went on past the throw.
    EXPECT_EQ(LogLines().back(), "Converted");
    EXPECT_EQ(host.events.back(), "show wizard");
}

// A file that failed is put back as it was before its move into the backup tree,
// attributes included, whether its engine left nothing or a partial result.
TEST_F(RunTest, AFailedFileComesBackWithItsAttributes) {
    const struct {
        const char* path;
        std::string content;
        std::uint32_t attributes;
    } files[] = {
        {"C:\\docs\\wide.txt", kUtf16Text,
         win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_HIDDEN},
        {"C:\\docs\\partial.txt", kTcvn3Text, win::FILE_ATTRIBUTE_READONLY},
    };
    for (const auto& file : files) {
        writeFile(file.path, file.content);
        ASSERT_TRUE(win::SetFileAttributes(file.path, file.attributes)) << file.path;
    }
    Select({"c:\\docs\\wide.txt", "c:\\docs\\partial.txt"});
    EngineTable engines = DefaultEngines();
    engines[5] = [](const std::string& path) {
        // wide.txt goes to the real text engine, which refuses it; partial.txt leaves "half"
        // behind and fails.
        if (win::ExtractFileName(path) != "partial.txt") return ConvertTextFile(path);
        EXPECT_TRUE(win::WriteWholeFile("c:\\docs\\partial.txt", "half"));
        return false;
    };

    RunConversion(host, engines);

    EXPECT_EQ(host.errorCount, 2);
    for (const auto& file : files) {
        EXPECT_EQ(readFile(file.path), file.content) << file.path;
        // Attributes come back unchanged, the hidden bit included.
        EXPECT_EQ(win::GetFileAttributes(file.path), file.attributes) << file.path;
    }
}

TEST_F(RunTest, OfficeSaveOfAComplexFileStaysDespiteItsError) {
    // Word (also for Rich Text), Excel and PowerPoint save a document whose stages
    // failed when option 5 asks them to keep going; without the option a leftover is
    // only a partial result.
    const struct {
        const char* name;
        std::uint8_t saveComplexFiles;
        bool keptSaved;
    } cases[] = {
        {"on\\letter.doc", 1, true}, {"on\\book.xls", 1, true},     {"on\\memo.rtf", 1, true},
        {"on\\slides.ppt", 1, true}, {"off\\letter.doc", 0, false}, {"off\\book.xls", 0, false},
    };
    // Default-constructed, so slots 4 and up stay empty. Each of slots 0 to 3 writes "saved" as
    // its result and reports failure.
    EngineTable engines;
    for (std::size_t kind = 0; kind < 4; ++kind)
        engines[kind] = [](const std::string& path) {
            EXPECT_TRUE(win::WriteWholeFile(MakeTargetPath(path, true), "saved"));
            return false;
        };
    for (const auto& c : cases) {
        const std::string original = std::string("C:\\docs\\") + c.name;
        writeFile(original, "original");
        // Reset on each round, since each run leaves the roots in the backup tree.
        SourceRoot = "c:\\docs\\";
        DestinationRoot = "result\\";
        Select({original});
        host.options[optSaveComplexFiles] = c.saveComplexFiles;

        RunConversion(host, engines);

        // With the option on, the saved result stays in place; with it off, the original comes
        // back.
        EXPECT_EQ(readFile(original), c.keptSaved ? "saved" : "original") << c.name;
        // Either way the original goes into the Error tree.
        EXPECT_EQ(readFile(std::string("C:\\Error\\NON_UNICODE_BACKUP\\docs\\") + c.name),
                  "original")
            << c.name;
        // back() because results add up over the rounds; each round's file is an error.
        EXPECT_EQ(host.fileResults.back(), (SentMessage{0, 1})) << c.name;
        EXPECT_EQ(LogLines().back(), "Error") << c.name;
    }
}

TEST_F(RunTest, FailureOutsideTheEnginesStillEndsTheRun) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    writeFile("C:\\docs\\b.txt", kTcvn3Text);
    Select({"c:\\docs\\a.txt", "c:\\docs\\b.txt"});
    host.failReadingSourceFolder = true;  // after the files were moved

    RunConversion(host);

    EXPECT_EQ(readFile("C:\\docs\\a.txt"), kTcvn3Text);
    EXPECT_EQ(readFile("C:\\docs\\b.txt"), kTcvn3Text);
    // Putting a file back copies it, so its backup stays.
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\a.txt"), kTcvn3Text);
    // Nothing was converted, and the summary says so.
    ASSERT_EQ(host.prompts.size(), 1u);
    // Zero converted, even though no engine failed.
    EXPECT_NE(host.prompts[0].second.find("th&#224;nh c&#244;ng : <b>0</b>"), std::string::npos)
        << host.prompts[0].second;
    // The run still ends with the wizard shown again.
    EXPECT_EQ(host.events.back(), "show wizard");
}

TEST_F(RunTest, FilesTheRunCannotTakeStayUntouched) {
    // Source kind 8 (detection from fonts) cannot serve plain text; a locked file
    // cannot be backed up, and an older backup copy of it must not be converted.
    writeFile("C:\\docs\\page.htm", "<p>x</p>");
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    writeFile("C:\\docs\\locked.htm", "<p>current</p>");
    writeFile("C:\\NON_UNICODE_BACKUP\\docs\\locked.htm", "<p>stale</p>");
    // The lock is held for the test's scope.
    win::DenyWriteLock lock("C:\\docs\\locked.htm");
    ASSERT_TRUE(lock.held());
    Select({"c:\\docs\\page.htm", "c:\\docs\\a.txt", "c:\\docs\\locked.htm"});
    host.sourceKind = 8;
    std::vector<std::string> engineCalls;
    EngineTable engines = DefaultEngines();
    for (std::size_t kind = 0; kind < engines.size(); ++kind)
        engines[kind] = [&, real = engines[kind]](const std::string& path) {
            engineCalls.push_back(win::ExtractFileName(path));
            return real ? real(path) : false;
        };

    RunConversion(host, engines);

    // Only page.htm reached an engine. a.txt is refused first, and locked.htm is never backed up,
    // so its stale backup is not converted.
    EXPECT_EQ(engineCalls, std::vector<std::string>{"page.htm"});
    EXPECT_EQ(readFile("C:\\docs\\a.txt"), kTcvn3Text);
    // a.txt was not moved.
    EXPECT_FALSE(win::FileExists("C:\\NON_UNICODE_BACKUP\\docs\\a.txt"));
    EXPECT_EQ(readFile("C:\\docs\\locked.htm"), "<p>current</p>");
    // The older backup stays unconverted.
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\locked.htm"), "<p>stale</p>");
    // page.htm succeeds, and both other files are errors.
    EXPECT_EQ(host.fileResults, (std::vector<SentMessage>{{0, 0}, {1, 1}, {2, 1}}));
    EXPECT_EQ(host.errorCount, 2);
}

TEST_F(RunTest, AWordFileWordCannotTakeComesBack) {
    writeFile("C:\\docs\\letter.doc", "word");
    Select({"c:\\docs\\letter.doc"});

    RunConversion(host);

    // The Word engine refuses a .doc that is no Word file: its original is back.
    EXPECT_EQ(readFile("C:\\docs\\letter.doc"), "word");
    // The original is back and its backup is kept.
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\letter.doc"), "word");
    EXPECT_EQ(host.fileResults, (std::vector<SentMessage>{{0, 1}}));
}

TEST_F(RunTest, FontListStartsEmpty) {
    writeFile("C:\\docs\\a.txt", kTcvn3Text);
    Select({"c:\\docs\\a.txt"});
    UnicodeFontName = "Arial";
    // Fonts registered before the run; the engine sees none of them.
    RegisterFont(".VnTime", 0);
    RegisterFont("VNI-Times", 1);
    EngineTable engines = DefaultEngines();
    std::int32_t fontsSeen = -1;
    std::int32_t kindsSeen = -1;
    engines[5] = [&](const std::string& path) {
        // Captures the counts as the engine sees them, after the run has cleared the list.
        fontsSeen = FontCount;
        kindsSeen = UsedKindCount;
        return ConvertTextFile(path);
    };

    RunConversion(host, engines);

    EXPECT_EQ(fontsSeen, 0);
    EXPECT_EQ(kindsSeen, 0);
    // The list is still empty after the run.
    EXPECT_TRUE(FontList.empty());
    EXPECT_EQ(UsedKinds, 0u);
}

}  // namespace
}  // namespace tavilo
