// The names by which Setup, UnInstall and Kormel meet on disk and inside Office.
// Setup writes what these name, UnInstall removes it by the same names, and Kormel
// installs and removes the Office part on its own. Tables indexed by component
// number (1..4, the Tag of Setup's tree items) leave slot 0 empty.
#pragma once

#include <array>
#include <string_view>

namespace setup {

// Setup's fixed install folder, with its trailing backslash.
inline constexpr std::string_view kInstallDir = "C:\\Tavilo\\";
// Kormel's own folder for the three add-in documents.
inline constexpr std::string_view kKormelDir = "C:\\Kormel\\";

inline constexpr int kComponentCount = 4;
// Component folders under the install folder: the Office add-in set, the
// converter, the diary program, the fonts.
inline constexpr std::array<std::string_view, kComponentCount + 1> ComponentFolders = {
    "", "Kormel", "Tavilo", "Perlin", "Font"};
// Captions of the components (Setup's tree, UnInstall's check boxes 1..3).
inline constexpr std::array<std::string_view, kComponentCount + 1> TreeItemTexts = {
    "", "Kormel", "Plemsa", "Perlin", "Unicode Fonts"};

// Shortcuts of the converter (2), the diary program (3) and the remover (4):
// targets relative to the install folder, and the link files' names.
inline constexpr std::array<std::string_view, 5> ShortcutTargets = {
    "", "", "Tavilo\\Tavilo.exe", "Perlin\\Marvo.exe", "UnInstall.exe"};
inline constexpr std::array<std::string_view, 5> ShortcutNames = {"", "", "Plemsa.lnk", "Marvo.lnk",
                                                                  "UnInstall.lnk"};
// The add-in set has no shortcut; UnInstall still tries to delete this one.
inline constexpr std::string_view kAddInShortcutName = "Kormel.lnk";
// The suite's Start-menu folder, below the user's "Start Menu" shell folder.
inline constexpr std::string_view kStartMenuFolder = "\\Programs\\Vanteo";
// The remover, in the install folder.
inline constexpr std::string_view kRemoverFile = "UnInstall.exe";

// The Office add-in documents.
inline constexpr std::string_view kWordTemplate = "Fellan.dot";      // into Word's startup folder
inline constexpr std::string_view kExcelAddIn = "Grisbe.xla";        // into Excel's startup folder
inline constexpr std::string_view kPowerPointAddIn = "Morrick.ppa";  // registered where it lies
inline constexpr std::string_view kPowerPointAddInName = "Morrick";
// The Word template's macro that makes the suite's command bar.
inline constexpr std::string_view kMakeToolBarMacro = "MakeToolBar";
// The suite's command bar in Word and Excel (made by the add-in documents).
inline constexpr std::string_view kCommandBarName = "Tavilo_1.3";

}  // namespace setup
