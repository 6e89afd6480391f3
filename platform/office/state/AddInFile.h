// Add-in files of the stand-in Office applications: a Word template (.dot), an Excel
// add-in workbook (.xla) or a PowerPoint add-in (.ppa), and what they do when they
// are loaded or when one of their macros is run.
//
// The file is a compound file (version 3) with a SummaryInformation stream naming
// the application it is for, and an "AddInActions" stream of UTF-8 lines:
//
//   application=Word
//   [macro MakeToolBar]        actions Run("MakeToolBar") performs
//   bar=Tavilo_1.3|Tavilo      make the bar (or change it) and give it these controls
//   bar=Menu Bar|Tavilo        a built-in bar gets the control added
//   [load]                     actions performed when the application loads the file
//
// A bar line names a bar and the controls it must have; the action adds what is
// missing, so performing it again changes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace office::state {

enum class OfficeApp { Word, Excel, PowerPoint };

// "Word", "Excel", "PowerPoint": the application's registry key name.
std::string_view AppKeyName(OfficeApp app);

// A bar the action makes or adds controls to.
struct BarChange {
    std::u16string bar;
    std::vector<std::u16string> controls;
    bool operator==(const BarChange&) const = default;
};

struct AddInAction {
    std::u16string macro;  // the name Run knows it by; empty: performed on load
    std::vector<BarChange> bars;
    bool operator==(const AddInAction&) const = default;
};

struct AddInContent {
    OfficeApp application = OfficeApp::Word;
    std::vector<AddInAction> actions;
    bool operator==(const AddInContent&) const = default;
};

// The file's bytes.
std::string BuildAddInFile(const AddInContent& content);
// What an add-in file holds; nullopt when the bytes are not an add-in file (not a
// compound file, no actions stream, a line that does not parse).
std::optional<AddInContent> ParseAddInFile(std::string bytes);

// The suite's add-in set: "Fellan.dot", whose macro "MakeToolBar" makes the bar
// "Tavilo_1.3" and adds the suite's menu to Word's "Menu Bar"; "Grisbe.xla", which
// does the same for Excel when it is loaded; "Morrick.ppa", PowerPoint's add-in.
inline constexpr char16_t kSuiteCommandBar[] = u"Tavilo_1.3";
inline constexpr char16_t kSuiteControl[] = u"Tavilo";
AddInContent SuiteWordTemplate();
AddInContent SuiteExcelAddIn();
AddInContent SuitePowerPointAddIn();

struct NamedAddIn {
    std::string fileName;  // "Fellan.dot"
    AddInContent content;
};
// The three files of the set, by their file names.
std::vector<NamedAddIn> SuiteAddInFiles();

}  // namespace office::state
