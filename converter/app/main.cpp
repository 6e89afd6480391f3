// The converter Tavilo. With the first argument "del" it ends every Word, Excel
// and PowerPoint process, says so and ends; otherwise it puts back the files of a
// run that never ended, then shows the wizard.
#include "app/Main.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/Process.h"
#include "app/Run.h"
#include "engines/UWEngine.h"
#include "office/word/WordServer.h"
#include "ui/Application.h"
#include "win/Dialogs.h"

namespace {

constexpr const char* kNoDisplay =
    "Tavilo: no display (DISPLAY is unset or its X server does not answer).\n"
    "Tavilo: start it from a desktop session, or under Xvfb: xvfb-run -a Tavilo\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!ui::DisplayAvailable()) {
        // "del" needs no window: its message goes to the terminal.
        win::SetDialogPresenter(win::ShowDialogOnTerminal);
        if (tavilo::RunDelCommand(arguments)) return 0;
        std::fputs(kNoDisplay, stderr);
        return 1;
    }

    // Word for the Word engine and for opening a source file: the stand-in over the
    // document service.
    office::word::RegisterWordServer();
    ui::Application application(argc, argv);
    if (tavilo::RunDelCommand(arguments)) return 0;
    tavilo::RestoreUnfinishedRunsAtStart();
    tavilo::RegisterOfficeServers();

    application.CreateForm<tavilo::TfrmMain>();
    tavilo::frmProcess = application.CreateForm<tavilo::TfrmProcess>();
    const int exitCode = application.Run();
    tavilo::ReleaseWordEngine();
    return exitCode;
}
