// Test support: small Word, Excel and PowerPoint applications with the state the
// installers change, kept in this program for the test's life: the startup folders,
// the command bars (built-in bars with their default controls, the suite's bar made
// by the Word template's macro), and PowerPoint's add-ins.
//
//   installer_test::TestOffice office;   // registers the three servers
//   office.state().wordBars[u"Menu Bar"].push_back(u"My button");   // a user's change
//   ...
//   EXPECT_EQ(office.running(), 0);
#pragma once

#include <map>
#include <string>
#include <vector>

namespace installer_test {

using Controls = std::vector<std::u16string>;

struct OfficeState {
    std::u16string wordStartup = u"C:\\Office\\Word\\Startup";
    std::u16string excelStartup = u"C:\\Office\\Excel\\XLStart";
    // Command bars by name; "Menu Bar" and "Worksheet Menu Bar" are built in.
    std::map<std::u16string, Controls> wordBars;
    std::map<std::u16string, Controls> excelBars;
    struct AddIn {
        std::u16string path;
        int autoLoad = 0;
        int loaded = 0;
    };
    std::map<std::u16string, AddIn> powerPointAddIns;  // by name
};

// The controls a built-in bar gets back from Reset.
const Controls& DefaultControls();

class TestOffice {
  public:
    TestOffice();   // registers Word, Excel and PowerPoint with a fresh state
    ~TestOffice();  // unregisters them
    TestOffice(const TestOffice&) = delete;
    TestOffice& operator=(const TestOffice&) = delete;

    OfficeState& state();
    // Instances of this program that still run (every application counts as installed
    // again afterwards).
    int running() const;
};

}  // namespace installer_test
