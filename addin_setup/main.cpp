// Kormel, the suite's stand-alone Office add-in installer: one borderless form.
#include "addin_setup/Main.h"

#include <cstdio>

#include "office/excel/ExcelServer.h"
#include "office/powerpoint/PowerPointServer.h"
#include "office/word/WordServer.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    if (!ui::DisplayAvailable()) {
        std::fputs(
            "Kormel: no display (DISPLAY is unset or its X server does not answer).\n"
            "Kormel: start it from a desktop session, or under Xvfb: xvfb-run -a Kormel\n",
            stderr);
        return 1;
    }
    // The stand-in Office applications, whose startup folders, command bars and
    // add-ins are kept across the suite's programs.
    office::word::RegisterWordServer();
    office::excel::RegisterExcelServer();
    office::powerpoint::RegisterPowerPointServer();
    ui::Application application(argc, argv);
    application.setTitle(u"Kormel");
    application.CreateForm<kormel::TfrmInstall>();
    return application.Run();
}
