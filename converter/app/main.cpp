// The converter Tavilo. With the first argument "del" it ends every Word, Excel
// and PowerPoint process, says so and ends; otherwise it shows the wizard.
#include "app/Main.h"

#include <string>
#include <vector>

#include "app/Process.h"
#include "app/Run.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    ui::Application application(argc, argv);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (tavilo::RunDelCommand(arguments)) return 0;

    application.CreateForm<tavilo::TfrmMain>();
    tavilo::frmProcess = application.CreateForm<tavilo::TfrmProcess>();
    return application.Run();
}
