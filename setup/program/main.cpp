// The installer Setup: the wizard that puts the suite into C:\Tavilo\. It reads
// no command-line arguments; everything it installs is carried inside it.
#include <cstdio>

#include "office/excel/ExcelServer.h"
#include "office/powerpoint/PowerPointServer.h"
#include "office/word/WordServer.h"
#include "setup/Mymessages.h"
#include "setup/wizard/UMain.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    if (!ui::DisplayAvailable()) {
        std::fputs(
            "Setup: no display (DISPLAY is unset or its X server does not answer).\n"
            "Setup: start it from a desktop session, or under Xvfb: xvfb-run -a Setup\n",
            stderr);
        return 1;
    }
    ui::Application application(argc, argv);
    application.setTitle(u"Setup");
    // The Office applications Setup registers the add-ins with.
    office::word::RegisterWordServer();
    office::excel::RegisterExcelServer();
    office::powerpoint::RegisterPowerPointServer();
    application.CreateForm<setup::TfrmInstall>();
    setup::TMyMessage myMessage;
    return application.Run();
}
