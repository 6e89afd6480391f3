// Test support for Setup's wizard: a fresh temporary C: drive with a machine
// profile, the application object, the message module, scripted dialogs and the
// stand-in Office applications, and the wizard form shown off screen.
#pragma once

#include <gtest/gtest.h>

#include <QGroupBox>
#include <memory>
#include <string>
#include <vector>

#include "office/excel/ExcelServer.h"
#include "office/powerpoint/PowerPointServer.h"
#include "office/word/WordServer.h"
#include "ole/automation/Automation.h"
#include "setup/Mymessages.h"
#include "setup/wizard/UMain.h"
#include "ui/Application.h"
#include "ui/GraphicButton.h"
#include "win/Files.h"
#include "win/MachineProfile.h"
#include "win/testing/ScriptedDialogs.h"
#include "win/testing/TempDrive.h"

namespace setup_test {

// A profile with the user's desktop and Start menu and the given Office versions.
inline win::MachineProfile ProfileWithOffice(const std::vector<int>& versions) {
    win::MachineProfile profile = win::DefaultMachineProfile();
    profile.office.clear();
    for (int version : versions)
        profile.office.push_back({version, "C:\\Program Files\\Microsoft Office\\OFFICE" +
                                               std::to_string(version) + "\\"});
    return profile;
}

inline constexpr const char* kOfficeProgIds[] = {"Word.Application", "Excel.Application",
                                                 "PowerPoint.Application"};

// Office instances of this program that still run.
inline int RunningOffice() {
    int running = 0;
    for (const char* progId : kOfficeProgIds) {
        ole::DispatchPtr active;
        running += ole::GetActiveObject(ole::ProgIDToClassID(progId), active) == ole::S_OK;
    }
    return running;
}

class SetupWizardTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        ASSERT_TRUE(win::ApplyMachineProfile(ProfileWithOffice({11})));
        application_ = std::make_unique<ui::Application>();
        dialogs_ = std::make_unique<win::testing::ScriptedDialogs>();
        office::word::RegisterWordServer();
        office::excel::RegisterExcelServer();
        office::powerpoint::RegisterPowerPointServer();
        myMessage_ = std::make_unique<setup::TMyMessage>();
        form_ = std::make_unique<setup::TfrmInstall>();
        form_->show();
    }
    void TearDown() override {
        form_.reset();
        myMessage_.reset();
        EXPECT_EQ(RunningOffice(), 0) << "an Office instance was left running";
        for (const char* progId : kOfficeProgIds) ole::UnregisterServer(progId);
        dialogs_.reset();
        application_.reset();
        TempDriveTest::TearDown();
    }

    setup::TfrmInstall& form() { return *form_; }
    // A new start of the program: a fresh form, shown.
    void restart() {
        form_.reset();
        form_ = std::make_unique<setup::TfrmInstall>();
        form_->show();
    }
    win::testing::ScriptedDialogs& dialogs() { return *dialogs_; }
    void next() { form_->btNext->click(); }
    // The page whose group box is shown, 0 when none or more than one is.
    int shownPage() const {
        int shown = 0;
        const QGroupBox* pages[] = {form_->grInfor, form_->grSetup, form_->grSelect,
                                    form_->ElGroupBox1};
        for (int i = 0; i < 4; ++i) {
            if (pages[i]->isHidden()) continue;
            if (shown) return 0;
            shown = i + 1;
        }
        return shown;
    }
    // Pages 1 and 2 on the accepted Office of the fixture's profile.
    void goToComponents() {
        next();
        next();
        ASSERT_EQ(shownPage(), 3);
    }

  private:
    std::unique_ptr<ui::Application> application_;
    std::unique_ptr<win::testing::ScriptedDialogs> dialogs_;
    std::unique_ptr<setup::TMyMessage> myMessage_;
    std::unique_ptr<setup::TfrmInstall> form_;
};

}  // namespace setup_test
