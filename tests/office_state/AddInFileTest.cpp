// Add-in files: what the writer makes is read back by the stand-ins and by an
// independent compound-file reader, and files that are no add-ins are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ProbeSupport.h"
#include "office/state/AddInFile.h"
#include "ole/storage/CompoundFileWriter.h"

namespace {

using office::state::AddInContent;
using office::state::BuildAddInFile;
using office::state::OfficeApp;
using office::state::ParseAddInFile;
using statetest::RunCommand;

// Each suite add-in must come back unchanged after a build and a parse; SCOPED_TRACE adds the file
// name to any failure inside the loop.
TEST(AddInFileTest, TheSuiteFilesReadBackAsWritten) {
    for (const office::state::NamedAddIn& addIn : office::state::SuiteAddInFiles()) {
        SCOPED_TRACE(addIn.fileName);
        EXPECT_EQ(ParseAddInFile(BuildAddInFile(addIn.content)), addIn.content);
    }
    // The Word template's macro is the one Setup runs; it makes the suite's bar.
    const AddInContent word = office::state::SuiteWordTemplate();
    // ASSERT ends the test when the count differs, so actions[0] below is read only when exactly
    // one action exists.
    ASSERT_EQ(word.actions.size(), 1u);
    EXPECT_EQ(word.actions[0].macro, u"MakeToolBar");
    EXPECT_EQ(word.actions[0].bars[0].bar, u"Tavilo_1.3");
}

TEST(AddInFileTest, AnIndependentReaderSeesACompoundFileOfTheApplication) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("addin-files-" + std::to_string(::getpid()));
    // Appending echo $? makes the output end in the writer's exit status, so "0" and a newline
    // means it printed nothing and exited with 0.
    ASSERT_EQ(RunCommand(std::string(STATE_ADDIN_WRITER) + " '" + folder.string() + "'; echo $?"),
              "0\n");
    // For each file given on the command line, prints the creating application from the compound
    // file's metadata and the first line of its AddInActions stream. The expected output shows
    // that line is application=.
    const std::string script =
        "import olefile, sys\n"
        "for name in sys.argv[1:]:\n"
        "    f = olefile.OleFileIO(name)\n"
        "    print(f.get_metadata().creating_application.decode(), "
        "f.openstream('AddInActions').read().decode().splitlines()[0])\n";
    // The script holds only single quotes, so it fits unchanged inside the double quotes passed to
    // -c.
    std::string command = std::string(PYTHON3) + " -c \"" + script + "\"";
    for (const char* name : {"Fellan.dot", "Grisbe.xla", "Morrick.ppa"})
        command += " '" + (folder / name).string() + "'";
    EXPECT_EQ(RunCommand(command + " 2>&1"),
              "Microsoft Word application=Word\n"
              "Microsoft Excel application=Excel\n"
              "Microsoft PowerPoint application=PowerPoint\n");
    std::filesystem::remove_all(folder);
}

TEST(AddInFileTest, FilesThatAreNoAddInsAreRefused) {
    // Builds a compound file whose only stream is AddInActions with the given text, so these cases
    // differ only in that text.
    const auto withActions = [](std::string actions) {
        ole::CompoundFileWriter writer;
        writer.AddStream("AddInActions", std::move(actions));
        return writer.Build();
    };
    ole::CompoundFileWriter noActions;
    noActions.AddStream("WordDocument", "text");
    // Each case breaks one rule of the container or the actions text and must parse to nullopt;
    // the label names the case on failure.
    const std::pair<const char*, std::string> cases[] = {
        {"plain text", "new template"},
        {"a compound file without actions", noActions.Build()},
        {"no application line", withActions("[load]\nbar=X\n")},
        {"an unknown application", withActions("application=Visio\n")},
        {"a bar outside any action", withActions("application=Word\nbar=X|Y\n")},
        {"an empty control", withActions("application=Word\n[load]\nbar=X||Y\n")},
        {"an unnamed macro", withActions("application=Word\n[macro ]\n")},
        {"a control character in a name", withActions("application=Word\n[load]\nbar=X\x01\n")},
        {"an unknown line", withActions("application=Word\nAutoExec\n")},
    };
    for (const auto& [what, bytes] : cases) EXPECT_EQ(ParseAddInFile(bytes), std::nullopt) << what;
    // The same bar line is accepted once it follows a known application and a [load] header, so
    // the refusals above come from the rule each case breaks, not from the bar syntax.
    EXPECT_NE(ParseAddInFile(withActions("application=Excel\n[load]\nbar=X|Y\n")), std::nullopt);
}

}  // namespace
