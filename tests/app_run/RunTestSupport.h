// A stand-in for the wizard and the progress window around a run: it records
// what the run asks of them and the messages it sends, in order.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/Run.h"
#include "win/Messages.h"
#include "win/testing/RunningProgram.h"

namespace tavilo::testing {

struct SentMessage {
    win::WPARAM wParam;
    win::LPARAM lParam;
    bool operator==(const SentMessage&) const = default;
};
inline void PrintTo(const SentMessage& m, std::ostream* os) {
    *os << "(" << m.wParam << ", " << m.lParam << ")";
}

class FakeRunHost : public RunHost {
  public:
    FakeRunHost();
    ~FakeRunHost() override;
    FakeRunHost(const FakeRunHost&) = delete;
    FakeRunHost& operator=(const FakeRunHost&) = delete;

    // What the options page would hold.
    std::uint8_t sourceKind = 0;
    std::uint8_t targetKind = 6;
    bool canConvert = true;
    std::string sourceFolderText = "C:\\docs";
    std::string extensionText = "*.doc;*.xls;*.ppt;*.html;*.htm;*.txt;*.rtf;";
    int filesFound = 0;
    std::array<std::uint8_t, 12> options{};  // the option boxes; their defaults at first
    bool failReadingSourceFolder = false;    // stands for any failure outside the engines

    // What the run did.
    std::vector<std::string> events;  // window steps and prompts, in order
    std::vector<std::pair<int, std::string>> prompts;
    std::vector<SentMessage> fileResults;  // WM_FILE_RESULT to the wizard
    std::vector<SentMessage> progress;     // WM_CONVERT_PROGRESS to the progress window
    int errorCount = -1;
    std::string logPlace;

    void ReadConversionOptions() override;
    bool CanConvert() override { return canConvert; }
    void ShowPrompt(int index, const std::string& text) override;
    std::string SourceFolderText() override;
    std::string ExtensionText() override { return extensionText; }
    int FilesFound() override { return filesFound; }
    void SetErrorCount(int errors) override { errorCount = errors; }
    void EnableReconvertBoxes() override { events.push_back("enable re-convert boxes"); }
    void ShowLogPlace(const std::string& logPath) override { logPlace = logPath; }
    win::HWND WizardWindow() override { return wizard_; }
    void ShowWizard(bool visible) override;
    win::HWND ProgressWindowHandle() override { return progressWindow_; }
    void ShowProgress() override { events.push_back("show progress"); }
    void CloseProgress() override { events.push_back("close progress"); }

  private:
    win::HWND wizard_ = 0;
    win::HWND progressWindow_ = 0;
};

using win::testing::OfficeProcessTurn;

// The wizard's selection as the run finds it: full paths in list order, each row
// with no status yet; the host found exactly these files.
void SelectFiles(FakeRunHost& host, const std::vector<std::string>& paths);

// "Việt" in TCVN3, and what the text engine makes of it.
inline const std::string kTcvn3Text = "Vi\xd6t";
inline const std::string kConvertedText(
    "\xff\xfe"
    "V\0i\0\xc7\x1et\0",
    10);

// Lines of a CR LF text; fails the test when a line lacks its CR LF.
std::vector<std::string> SplitCrLfLines(const std::string& text);

}  // namespace tavilo::testing
