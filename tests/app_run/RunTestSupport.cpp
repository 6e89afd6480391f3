/*
 * Implements the fake host: the constructor seeds the option boxes from their defaults and
 * registers two message-recording windows, and each override logs its step in `events` so tests
 * can check the order of calls. The helpers set up a selection and split a log.
 */
#include "RunTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Process.h"
#include "conversion/VarConst.h"

namespace tavilo::testing {

FakeRunHost::FakeRunHost() {
    // Assumes `kConversionOptionBoxes` has at least as many entries as `options`.
    for (std::size_t i = 0; i < options.size(); ++i)
        options[i] = kConversionOptionBoxes[i].checkedByDefault ? 1 : 0;
    // The callbacks capture `this`, so the destructor unregisters both windows before the host
    // dies.
    wizard_ = win::RegisterWindow([this](unsigned msg, win::WPARAM w, win::LPARAM l) {
        if (msg == WM_FILE_RESULT) fileResults.push_back({w, l});
        return win::LRESULT{0};
    });
    progressWindow_ = win::RegisterWindow([this](unsigned msg, win::WPARAM w, win::LPARAM l) {
        if (msg == WM_CONVERT_PROGRESS) progress.push_back({w, l});
        return win::LRESULT{0};
    });
}

FakeRunHost::~FakeRunHost() {
    win::UnregisterWindow(wizard_);
    win::UnregisterWindow(progressWindow_);
}

// Copies the fake options page into the globals the run reads; the font name is fixed.
void FakeRunHost::ReadConversionOptions() {
    events.push_back("read options");
    SourceKind = sourceKind;
    TargetKind = targetKind;
    UnicodeFontName = "Times New Roman";
    ConvertOptions = options;
}

void FakeRunHost::ShowPrompt(int index, const std::string& text) {
    events.push_back("prompt");
    prompts.emplace_back(index, text);
}

std::string FakeRunHost::SourceFolderText() {
    if (failReadingSourceFolder) throw std::runtime_error("the folder edit is gone");
    return sourceFolderText;
}

void FakeRunHost::ShowWizard(bool visible) {
    events.push_back(visible ? "show wizard" : "hide wizard");
}

// Row i maps to selection i: two paths give map {0,1} and statuses {"None","None"}.
void SelectFiles(FakeRunHost& host, const std::vector<std::string>& paths) {
    SelectedFiles = paths;
    ListIndexMap.clear();
    FileStatuses.assign(paths.size(), "None");
    for (std::size_t i = 0; i < paths.size(); ++i)
        ListIndexMap.push_back(static_cast<std::int32_t>(i));
    host.filesFound = static_cast<int>(paths.size());
}

// "a\r\nb\r\n" gives {"a","b"}; "a\r\nb" also does, but adds a failure; empty text gives no lines.
std::vector<std::string> SplitCrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line without CR LF: " << text.substr(start);
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace tavilo::testing
