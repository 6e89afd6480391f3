#include "InstallerOffice.h"

#include "office/excel/ExcelServer.h"
#include "office/powerpoint/PowerPointServer.h"
#include "office/state/SavedState.h"
#include "office/word/WordServer.h"
#include "office_state/ProbeSupport.h"
#include "ole/automation/Automation.h"
#include "win/CodePage.h"

namespace installer_test {
namespace {

using office::state::OfficeApp;

constexpr const char* kProgIds[] = {"Word.Application", "Excel.Application",
                                    "PowerPoint.Application"};
constexpr int kOffice2003 = 11;

std::u16string MenuBarOf(OfficeApp app) {
    return app == OfficeApp::Word ? u"Menu Bar" : u"Worksheet Menu Bar";
}

std::string MenuLine(OfficeApp app, const std::u16string& extra) {
    // Controls come from the built-in bar list, each followed by a comma, then the extra control:
    // built-in controls A and B with extra E give "Menu Bar: A,B,E\n".
    std::string line = win::WideToUtf8(MenuBarOf(app)) + ": ";
    for (const office::state::CommandBar& bar : office::state::BuiltInBars(app))
        if (bar.name == MenuBarOf(app))
            for (const std::u16string& control : bar.controls)
                line += win::WideToUtf8(control) + ",";
    return line + win::WideToUtf8(extra) + "\n";
}

}  // namespace

StandInOffice::StandInOffice() {
    office::word::RegisterWordServer();
    office::excel::RegisterExcelServer();
    office::powerpoint::RegisterPowerPointServer();
}

StandInOffice::~StandInOffice() {
    for (const char* progId : kProgIds) ole::UnregisterServer(progId);
}

int StandInOffice::running() const {
    int running = 0;
    for (const char* progId : kProgIds) {
        // Each server is set back to installed before the lookup, so a test that marked one not
        // installed does not leave it that way.
        ole::SetServerState(progId, ole::ServerState::Installed);
        ole::DispatchPtr active;
        running += ole::GetActiveObject(ole::ProgIDToClassID(progId), active) == ole::S_OK;
    }
    return running;
}

std::string Probe(std::string_view what) {
    return statetest::Probe(what, STATE_PROBE);
}

std::string StartupAddIn(OfficeApp app) {
    return office::state::StartupFolder(app, kOffice2003) +
           (app == OfficeApp::Word ? "\\Fellan.dot" : "\\Grisbe.xla");
}

std::string MenuWithSuite(OfficeApp app) {
    return MenuLine(app, office::state::kSuiteControl);
}

std::string MenuAsBuilt(OfficeApp app) {
    return win::WideToUtf8(MenuBarOf(app)) + ": as built\n";
}

void AddUserControl(OfficeApp app, std::u16string control) {
    // Both the unchanged copy and the edited one go to the save, so the only change it sees is the
    // control added to the built-in menu bar; the result is not checked.
    const auto before = office::state::LoadCommandBars(app, kOffice2003);
    auto after = before;
    for (office::state::CommandBar& bar : after)
        if (bar.name == MenuBarOf(app)) bar.controls.push_back(std::move(control));
    (void)office::state::SaveCommandBarChanges(app, kOffice2003, before, after);
}

}  // namespace installer_test
