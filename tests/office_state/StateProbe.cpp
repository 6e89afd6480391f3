// office_state_probe <what>: another program of the suite looking at the Office state
// on the drive map it inherits (TAVILO_DRIVES), through the stand-ins. One line per
// fact on standard output:
//
//   word        Word's custom bars and its "Menu Bar", then Quit
//   excel       the same for Excel started by a user ("Worksheet Menu Bar"), then Quit
//   powerpoint  PowerPoint's add-ins, then Quit
//   word-killed Word runs "MakeToolBar", and the program ends without Quit
//   running     the applications another program of the suite runs, as the
//               installers' running check sees them
#include <unistd.h>

#include <cstdio>
#include <string>

#include "office/excel/ExcelServer.h"
#include "office/powerpoint/PowerPointServer.h"
#include "office/state/SavedState.h"
#include "office/word/WordServer.h"
#include "ole/automation/Automation.h"
#include "ole/automation/SharedRunningObjects.h"
#include "win/CodePage.h"

namespace {

using office::state::OfficeApp;
using ole::Variant;

void Print(const std::u16string& line) {
    std::printf("%s\n", win::WideToUtf8(line).c_str());
}

std::u16string Joined(const Variant& bar) {
    std::u16string text;
    const Variant controls = bar.Get("Controls");
    for (int i = 1; i <= controls.Get("Count").ToInt32(); ++i)
        text += (i > 1 ? u"," : u"") + controls.Item(i).Get("Caption").ToString();
    return text;
}

// The custom bars with their controls, and the menu bar: "as built" while it has
// its default controls.
void PrintBars(const Variant& application, OfficeApp app, const std::u16string& menuBar) {
    const Variant bars = application.Get("CommandBars");
    for (int i = 1; i <= bars.Get("Count").ToInt32(); ++i) {
        const Variant bar = bars.Item(i);
        if (!bar.Get("BuiltIn").ToBool())
            Print(u"bar " + bar.Get("Name").ToString() + u": " + Joined(bar));
    }
    std::u16string defaults;
    for (const office::state::CommandBar& builtIn : office::state::BuiltInBars(app))
        if (builtIn.name == menuBar)
            for (const std::u16string& control : builtIn.controls)
                defaults += (defaults.empty() ? u"" : u",") + control;
    const std::u16string controls = Joined(bars.Item(menuBar));
    Print(menuBar + u": " + (controls == defaults ? u"as built" : controls));
}

void PrintAddIns(const Variant& powerPoint) {
    const Variant addIns = powerPoint.Get("Addins");
    for (int i = 1; i <= addIns.Get("Count").ToInt32(); ++i) {
        const Variant addIn = addIns.Item(i);
        Print(u"addin " + addIn.Get("Name").ToString() + u" " + addIn.Get("FullName").ToString() +
              u" autoload=" + (addIn.Get("AutoLoad").ToBool() ? u"1" : u"0") + u" loaded=" +
              (addIn.Get("Loaded").ToBool() ? u"1" : u"0"));
    }
}

int Probe(const std::string& what) {
    if (what == "word" || what == "word-killed") {
        office::word::RegisterWordServer();
        const Variant word = ole::CreateOleObject("Word.Application");
        if (what == "word-killed") {
            word.Call("Run", u"MakeToolBar");
            std::fflush(stdout);
            ::_exit(0);  // the program ends as a killed one does: nothing more is written
        }
        PrintBars(word, OfficeApp::Word, u"Menu Bar");
        word.Call("Quit");
    } else if (what == "excel") {
        office::excel::RegisterExcelServer({.userStart = true});
        const Variant excel = ole::CreateOleObject("Excel.Application");
        PrintBars(excel, OfficeApp::Excel, u"Worksheet Menu Bar");
        excel.Call("Quit");
    } else if (what == "powerpoint") {
        office::powerpoint::RegisterPowerPointServer();
        const Variant powerPoint = ole::CreateOleObject("PowerPoint.Application");
        PrintAddIns(powerPoint);
        powerPoint.Call("Quit");
    } else if (what == "running") {
        office::word::RegisterWordServer();
        office::excel::RegisterExcelServer();
        office::powerpoint::RegisterPowerPointServer();
        for (const char* progId :
             {"Word.Application", "Excel.Application", "Powerpoint.Application"}) {
            ole::DispatchPtr active;
            if (ole::GetActiveObjectInSuite(ole::ProgIDToClassID(progId), active) == ole::S_OK)
                std::printf("running %s\n", progId);
        }
    } else {
        std::fprintf(stderr, "office_state_probe: unknown probe %s\n", what.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: office_state_probe word|excel|powerpoint|word-killed|running\n");
        return 2;
    }
    try {
        return Probe(argv[1]);
    } catch (const ole::OleException& error) {
        std::printf("error %s\n", win::WideToUtf8(error.Description()).c_str());
        return 1;
    }
}
