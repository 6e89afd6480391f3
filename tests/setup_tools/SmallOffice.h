// Test support: small Office applications for the installers' registration
// routines. What they keep (startup folders, the command bars made by the Word
// template's macro, PowerPoint's add-ins) lives in one OfficeState that lasts
// across instances, the way Office keeps it.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace setup_test {

struct OfficeState {
    std::u16string wordStartup = u"C:\\Office\\Word\\Startup";
    std::u16string excelStartup = u"C:\\Office\\Excel\\XLStart";
    int toolBarsMade = 0;  // MakeToolBar runs that found the template loaded
    struct AddIn {
        std::u16string path;
        int autoLoad = -1;  // -1: never set
        int loaded = -1;
    };
    std::map<std::u16string, AddIn> powerPointAddIns;  // by name
};
extern OfficeState gState;

// Registers Word, Excel and PowerPoint with a fresh OfficeState; a Word finds its
// template loaded when "Fellan.dot" lies in its startup folder as it starts.
void RegisterSmallOffice();
void UnregisterSmallOffice();

extern const char* const kOfficeProgIds[3];
// Office instances of this program that still run.
int RunningOffice();
// Quit calls that succeeded on objects of that class.
int QuitsOf(std::string_view className);

}  // namespace setup_test
