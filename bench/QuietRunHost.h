// A run without windows for the benchmarks: nothing is shown, every file is taken, and
// the summary and the error count are kept. A benchmark says which options and files.
#pragma once

#include <string>

#include "app/Run.h"

namespace bench {

class QuietRunHost : public tavilo::RunHost {
  public:
    bool CanConvert() override { return true; }
    void ShowPrompt(int, const std::string& text) override { summary = text; }
    std::string SourceFolderText() override { return "C:\\docs"; }
    void SetErrorCount(int errors) override { errorCount = errors; }
    void EnableReconvertBoxes() override {}
    void ShowLogPlace(const std::string&) override {}
    win::HWND WizardWindow() override { return 0; }
    void ShowWizard(bool) override {}
    win::HWND ProgressWindowHandle() override { return 0; }
    void ShowProgress() override {}
    void CloseProgress() override {}

    std::string summary;
    int errorCount = 0;
};

}  // namespace bench
