// Test support for the installers: the stand-in Word, Excel and PowerPoint, whose
// startup folders, command bars and add-ins are kept in the registry store of the
// test's drive, and another program of the suite that looks at that state
// (office_state_probe, see tests/office_state/StateProbe.cpp).
//
//   installer_test::StandInOffice office;        // registers the three stand-ins
//   RunTheInstaller();
//   EXPECT_EQ(installer_test::Probe("word"), "bar Tavilo_1.3: Tavilo\n" + ...);
//   EXPECT_EQ(office.running(), 0);
#pragma once

#include <string>
#include <string_view>

#include "office/state/AddInFile.h"

namespace installer_test {

class StandInOffice {
  public:
    StandInOffice();
    ~StandInOffice();
    StandInOffice(const StandInOffice&) = delete;
    StandInOffice& operator=(const StandInOffice&) = delete;

    // Instances of this program that still run (every application counts as
    // installed again afterwards).
    int running() const;
};

// What another program sees: "word", "excel" (started by a user, so it loads its
// startup add-ins), "powerpoint"; one line per fact.
std::string Probe(std::string_view what);

// The startup folder's add-in file of Office 2003's Word or Excel.
std::string StartupAddIn(office::state::OfficeApp app);

// The probe's line for the built-in menu bar with the suite's menu added, and for it
// as built.
std::string MenuWithSuite(office::state::OfficeApp app);
std::string MenuAsBuilt(office::state::OfficeApp app);

// A user's own control added to the application's built-in menu bar.
void AddUserControl(office::state::OfficeApp app, std::u16string control);

}  // namespace installer_test
