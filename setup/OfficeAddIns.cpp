#include "setup/OfficeAddIns.h"

#include <chrono>
#include <string>
#include <thread>

#include "ole/automation/Automation.h"
#include "setup/Vocabulary.h"
#include "win/CodePage.h"
#include "win/Files.h"

namespace setup {
namespace {

std::string AddInSource(std::string_view installDir, std::string_view file) {
    return std::string(installDir) + std::string(ComponentFolders[1]) + "\\" + std::string(file);
}

// Where a startup-folder add-in goes; "" when the application gave no folder, so the
// copy is skipped rather than aimed at the root of the current drive.
std::string StartupTarget(const ole::Variant& application, std::string_view file) {
    const std::u16string folder = application.Get("StartupPath").ToString();
    if (folder.empty()) return {};
    return win::WideToUtf8(folder) + "\\" + std::string(file);
}

void CopyIfTargetKnown(const std::string& source, const std::string& target) {
    // The add-in is copied as it has always been: a copy that fails is not reported.
    if (!target.empty()) (void)win::CopyFile(source, target, /*failIfExists=*/false);
}

}  // namespace

Failures InstallWord(bool add, std::string_view installDir) {
    Failures failures;
    std::string target;
    try {
        const ole::Variant word = ole::CreateOleObject("Word.Application");
        target = StartupTarget(word, kWordTemplate);
        word.Call("Quit");
    } catch (...) {  // no Word, or it failed: nothing to copy into
        target.clear();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!add) return failures;
    try {
        CopyIfTargetKnown(AddInSource(installDir, kWordTemplate), target);
        // A fresh Word loads the templates of its startup folder, so the macro is there.
        const ole::Variant word = ole::CreateOleObject("Word.Application");
        try {
            word.Call("Run", win::Utf8ToWide(kMakeToolBarMacro));
        } catch (...) {  // a failing macro must not keep Word running
        }
        // The bar the macro made lasts only when Word keeps it as it quits.
        QuitNamingFailure(word, "Word", failures);
    } catch (...) {
    }
    return failures;
}

void InstallExcel(bool add, std::string_view installDir) {
    try {
        const ole::Variant excel = ole::CreateOleObject("Excel.Application");
        const std::string target = StartupTarget(excel, kExcelAddIn);
        excel.Call("Quit");
        // Excel opens the workbooks of its startup folder when it starts.
        if (add) CopyIfTargetKnown(AddInSource(installDir, kExcelAddIn), target);
    } catch (...) {
    }
}

void InstallPoint(bool add, std::string_view installDir) {
    ole::Variant powerPoint;
    try {
        powerPoint = ole::CreateOleObject("PowerPoint.Application");
    } catch (...) {
        return;
    }
    try {
        if (add) {
            const ole::Variant addIn = powerPoint.Get("Addins").Call(
                "Add", win::Utf8ToWide(AddInSource(installDir, kPowerPointAddIn)));
            addIn.Put("AutoLoad", ole::Variant(1));
            addIn.Put("Loaded", ole::Variant(1));
        } else {
            try {
                const ole::Variant addIn =
                    powerPoint.Get("Addins").Call("item", win::Utf8ToWide(kPowerPointAddInName));
                addIn.Put("AutoLoad", ole::Variant(0));
                addIn.Put("Loaded", ole::Variant(0));
            } catch (...) {  // not registered: nothing to unload
            }
        }
    } catch (...) {  // a failed registration still ends PowerPoint below
    }
    try {
        powerPoint.Call("Quit");
    } catch (...) {
    }
}

}  // namespace setup
