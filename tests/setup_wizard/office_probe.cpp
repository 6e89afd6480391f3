// A second program of the suite asking the stand-in Office applications what an
// installation left with them: the command bars of Word and of an Excel that a
// user started (only then does Excel load its startup add-ins), and PowerPoint's
// add-ins. One line each:
//   Word bar <name>  /  Excel bar <name>
//   PowerPoint add-in <name> AutoLoad=<n> Loaded=<n> FullName=<path>
#include <iostream>
#include <string>

#include "office/excel/ExcelServer.h"
#include "office/powerpoint/PowerPointServer.h"
#include "office/word/WordServer.h"
#include "ole/automation/Automation.h"
#include "win/CodePage.h"

namespace {

void PrintBars(const char* app, const ole::Variant& application) {
    const ole::Variant bars = application.Get("CommandBars");
    for (int i = 1; i <= bars.Get("Count").ToInt32(); ++i)
        std::cout << app << " bar " << win::WideToUtf8(bars.Item(i).Get("Name").ToString()) << "\n";
}

}  // namespace

int main() {
    office::word::RegisterWordServer();
    office::excel::RegisterExcelServer({.userStart = true});
    office::powerpoint::RegisterPowerPointServer();
    try {
        const ole::Variant word = ole::CreateOleObject("Word.Application");
        PrintBars("Word", word);
        word.Call("Quit");
        const ole::Variant excel = ole::CreateOleObject("Excel.Application");
        PrintBars("Excel", excel);
        excel.Call("Quit");
        const ole::Variant powerPoint = ole::CreateOleObject("PowerPoint.Application");
        const ole::Variant addIns = powerPoint.Get("Addins");
        for (int i = 1; i <= addIns.Get("Count").ToInt32(); ++i) {
            const ole::Variant addIn = addIns.Item(i);
            std::cout << "PowerPoint add-in " << win::WideToUtf8(addIn.Get("Name").ToString())
                      << " AutoLoad=" << addIn.Get("AutoLoad").ToInt32()
                      << " Loaded=" << addIn.Get("Loaded").ToInt32()
                      << " FullName=" << win::WideToUtf8(addIn.Get("FullName").ToString()) << "\n";
        }
        powerPoint.Call("Quit");
    } catch (const std::exception& error) {
        std::cerr << "office_probe: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
