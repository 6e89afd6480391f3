// The machine the installers look at, kept in the registry as on Windows: the
// user's desktop and Start-menu folders, the Office versions installed and the
// Office applications' startup folders.
//
// A drive's registry starts with DefaultMachineProfile() (made when its hives are
// made, see WinReg.h); tests apply the machine they need. The registry places:
//
//   HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders
//        and ...\User Shell Folders              "Desktop", "Start Menu" (no final "\")
//   HKLM\SOFTWARE\Microsoft\Office\<n>.0\Common\InstallRoot
//                                                "OfficeBin" (n = 7, 8) or "Path" (n >= 9)
//   HKCU\Software\Microsoft\Office\<n>.0\Word\Options    "STARTUP-PATH"
//   HKCU\Software\Microsoft\Office\<n>.0\Excel\Options   "STARTUP-PATH"
#pragma once

#include <string>
#include <vector>

namespace win {

struct OfficeInstallation {
    int version = 11;         // major version: 8 Office 97, 9 2000, 10 XP, 11 2003 ...
    std::string installRoot;  // "C:\Program Files\Microsoft Office\OFFICE11\"
};

struct MachineProfile {
    // Folder paths without a final "\"; an empty one leaves its value out.
    std::string desktop;
    std::string startMenu;
    std::vector<OfficeInstallation> office;  // none: no Office installed
    std::string wordStartup;                 // written for every installed version
    std::string excelStartup;
};

// The profile of user <user> (see WinReg.h) on C: with Office 2003.
MachineProfile DefaultMachineProfile();

// Replaces what the registry says about the things above by the profile (values
// and Office versions not in it are removed) and makes its folders, the
// "Programs" folder of the Start menu included. False when a hive may not be written.
bool ApplyMachineProfile(const MachineProfile& profile);

}  // namespace win
