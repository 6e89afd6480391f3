// UnInstall, the suite's remover: one small form.
#include <cstdio>

#include "office/excel/ExcelServer.h"
#include "office/powerpoint/PowerPointServer.h"
#include "office/word/WordServer.h"
#include "ui/Application.h"
#include "uninstall/UMain.h"

int main(int argc, char** argv) {
    if (!ui::DisplayAvailable()) {
        std::fputs(
            "UnInstall: no display (DISPLAY is unset or its X server does not answer).\n"
            "UnInstall: start it from a desktop session, or under Xvfb: xvfb-run -a "
            "UnInstall\n",
            stderr);
        return 1;
    }
    // The stand-in Office applications, whose startup folders, command bars and
    // add-ins are kept across the suite's programs.
    office::word::RegisterWordServer();
    office::excel::RegisterExcelServer();
    office::powerpoint::RegisterPowerPointServer();
    ui::Application application(argc, argv);
    application.setTitle(u"UnInstall");
    application.CreateForm<uninstall::TForm1>();
    return application.Run();
}
