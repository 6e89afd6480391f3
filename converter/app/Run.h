// The conversion run behind "Chuyển đổi": every selected file is moved into a
// backup tree at the root of its drive, converted from there back to where it
// came from, logged, summed up, and copied back when it produced no result.
// A stop request (AbortRequested, from the progress window's Exit) ends the run
// after the file being converted: the files it did not reach are moved back to
// their places as they were and counted as not converted.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/Messages.h"

namespace tavilo {

class TfrmMain;

// What Next on the third wizard page calls: the whole run.
void RunConversion(TfrmMain& wizard);

// What the run needs from the two windows around it. RunConversion(TfrmMain&)
// adapts the wizard and the progress window to it; tests may stand in for both.
class RunHost {
  public:
    virtual ~RunHost() = default;

    // The wizard's options page.
    virtual void ReadConversionOptions() = 0;
    virtual bool CanConvert() = 0;
    virtual void ShowPrompt(int index, const std::string& text) = 0;
    virtual std::string SourceFolderText() = 0;  // txtSrc, as typed
    virtual std::string ExtensionText() = 0;     // txtExt
    virtual int FilesFound() = 0;
    virtual void SetErrorCount(int errors) = 0;
    virtual void EnableReconvertBoxes() = 0;                    // chkAgain, chkError
    virtual void ShowLogPlace(const std::string& logPath) = 0;  // txtLogNow
    virtual win::HWND WizardWindow() = 0;
    virtual void ShowWizard(bool visible) = 0;

    // The progress window: shown (and reset) for the run, closed after it.
    virtual win::HWND ProgressWindowHandle() = 0;
    virtual void ShowProgress() = 0;
    virtual void CloseProgress() = 0;
};

// An engine entry: converts the file at path (in the backup tree) and writes
// the result to its target; true when the file was converted and saved.
using Engine = std::function<bool(const std::string& path)>;
// The engine of each file kind (0 Word, 1 Excel, 2 PowerPoint, 3 Rich Text, 4
// HTML, 5 text); an empty slot means no engine in this build.
using EngineTable = std::array<Engine, 6>;
EngineTable DefaultEngines();

// The whole run over SelectedFiles, with the given engines.
void RunConversion(RunHost& host, const EngineTable& engines = DefaultEngines());

// What Tavilo does at its start before the wizard: puts back the files of a run
// that never ended (see RunJournal.h) and tells the user.
void RestoreUnfinishedRunsAtStart();

// Registers the Office applications the engines drive: the stand-ins over the
// document service. Called once, at the program's start.
void RegisterOfficeServers();

// Ends every running Word, Excel and PowerPoint process, in this order.
void TerminateOffice();

// The program's command line: true when it was the "del" command, which ends
// the Office processes and tells the user so; the program then ends.
bool RunDelCommand(const std::vector<std::string>& arguments);

// The path with "\" appended unless it already ends in one.
std::string AddTrailingBackslash(const std::string& path);

// Creates base + every prefix of relative that ends in "\", where missing.
// Stops at the first failure, false then; base itself is not created.
[[nodiscard]] bool ForceFolderPath(const std::string& base, const std::string& relative);

// A name beside path that nothing uses yet: "a (1).txt", "a (2).txt", ...
std::string FreeNumberedName(const std::string& path);

// Moves driveRoot + relative to backupRoot + relative, with every attribute of
// the file cleared. An existing copy at the backup place is first renamed to a
// free numbered name beside it (given in setAside when asked for), so no
// earlier backup is lost. True when the file now lies in the backup tree only;
// on any failure the original stays where it was, with its attributes, and the
// backup tree is as it was.
bool MoveToBackup(const std::string& driveRoot, const std::string& backupRoot,
                  const std::string& relative, std::string* setAside = nullptr);

// File kinds by extension, compared in lower case; kNoFileKind when none fits.
constexpr std::uint8_t kNoFileKind = 0xFF;
std::uint8_t FileKindFromExtension(const std::string& path);

// Whether the run's source code table suits files of this kind: plain text
// needs a fixed 8-bit table (0..5); the other kinds take 0..8 except VPS and
// VISCII (3, 4).
bool SourceKindFitsFileKind(std::uint8_t sourceKind, std::uint8_t fileKind);

}  // namespace tavilo
