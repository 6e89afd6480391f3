// The installation behind the third page's button, on a fresh temporary drive,
// with the resources this test program carries (the same five as Setup's).
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QTreeWidgetItem>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "../CommandOutput.h"
#include "../registry/HiveReader.h"
#include "SetupFixture.h"
#include "ole/automation/Automation.h"
#include "setup/BrowserButton.h"
#include "setup/Vocabulary.h"
#include "ui/CheckTree.h"
#include "ui/HtmlCheckBox.h"
#include "ui/ProgressBar.h"
#include "win/CodePage.h"
#include "win/Registry.h"
#include "win/WinReg.h"

namespace {

using namespace setup_test;
namespace fs = std::filesystem;

constexpr char16_t kCompletion[] = u"Bộ phần mềm Tavilo đã đựoc cài đặt trên máy tình của bạn";
constexpr char16_t kIncomplete[] =
    u"Bộ phần mềm Tavilo chưa được cài đặt đầy đủ. Các thành phần bị lỗi:";
constexpr const char* kDesktop = "C:\\Documents and Settings\\User\\Desktop";
constexpr const char* kStartMenu = "C:\\Documents and Settings\\User\\Start Menu";
constexpr const char* kWordStartup =
    "C:\\Documents and Settings\\User\\Application Data\\Microsoft\\Word\\STARTUP";
constexpr const char* kExcelStartup =
    "C:\\Documents and Settings\\User\\Application Data\\Microsoft\\Excel\\XLSTART";
constexpr const char* kVanteo = "C:\\Documents and Settings\\User\\Start Menu\\Programs\\Vanteo";

const std::vector<std::string> kFonts = {
    "DejaVuSans-Bold.ttf",
    "DejaVuSans-BoldOblique.ttf",
    "DejaVuSans-ExtraLight.ttf",
    "DejaVuSans-Oblique.ttf",
    "DejaVuSans.ttf",
    "DejaVuSansCondensed-Bold.ttf",
    "DejaVuSansCondensed-BoldOblique.ttf",
    "DejaVuSansCondensed-Oblique.ttf",
    "DejaVuSansCondensed.ttf",
    "DejaVuSerif-Bold.ttf",
    "DejaVuSerif-BoldItalic.ttf",
    "DejaVuSerif-Italic.ttf",
    "DejaVuSerif.ttf",
    "DejaVuSerifCondensed-Bold.ttf",
    "DejaVuSerifCondensed-BoldItalic.ttf",
    "DejaVuSerifCondensed-Italic.ttf",
    "DejaVuSerifCondensed.ttf",
};

using tavilo_test::CommandResult;
using tavilo_test::RunCommand;

// The value of the first "label : value" line of a reader's output.
std::string Field(const std::string& output, const std::string& label) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name != label) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\r") + 1);
        return value;
    }
    return "(none)";
}

std::string HostBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compared without printing: the files are programs.
bool SameBytes(const fs::path& a, const fs::path& b) {
    const std::string bytes = HostBytes(a);
    return !bytes.empty() && bytes == HostBytes(b);
}

class SetupInstallTest : public SetupWizardTest {
  protected:
    // Every entry of the drive ("Tavilo/Kormel/", "Tavilo/UnInstall.exe"), but the
    // registry's hives and the system's own folders.
    std::set<std::string> listing() const {
        std::set<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(hostRoot())) {
            std::string path = fs::relative(entry.path(), hostRoot()).generic_string();
            if (path.rfind("WINDOWS/system32", 0) == 0 || path.rfind("WINDOWS/Temp", 0) == 0 ||
                path.find("NTUSER.DAT") != std::string::npos)
                continue;
            entries.insert(entry.is_directory() ? path + "/" : path);
        }
        return entries;
    }
    // What the installation added to the drive.
    std::set<std::string> added(const std::set<std::string>& before) const {
        std::set<std::string> entries;
        for (const std::string& e : listing())
            if (!before.count(e)) entries.insert(e);
        return entries;
    }
    // Ticks the components in the tree (by Tag) and the desktop box; the Office
    // boxes follow "Kormel".
    void choose(std::set<int> components, bool desktop) {
        goToComponents();
        for (int row = 0; row < form().TreeProducs->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = form().TreeProducs->topLevelItem(row);
            form().TreeProducs->setChecked(item, components.count(ui::CheckTree::tagOf(item)) > 0);
        }
        form().chkShortCutToDesktop->setChecked(desktop);
    }
    // Presses "Cài đặt"; the closing message is answered OK.
    void install() {
        dialogs().answerAlways(win::IDOK);
        next();
        EXPECT_FALSE(form().installing());
        EXPECT_EQ(form().btNext->text(), QStringLiteral("Thoát"));
        EXPECT_TRUE(form().btNext->isEnabled());
    }
    const win::DialogRequest& lastDialog() { return dialogs().shown().back().request; }
    void expectLink(const std::string& link, const std::string& target, const std::string& folder) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(win::FileExists(link));
        const CommandResult info = RunCommand("lnkinfo '" + host(link).string() + "'");
        EXPECT_EQ(info.status, 0) << info.output;
        EXPECT_EQ(Field(info.output, "Local path"), target) << info.output;
        EXPECT_EQ(Field(info.output, "Working directory"), folder);
        const CommandResult exif = RunCommand("exiftool '" + host(link).string() + "'");
        EXPECT_EQ(exif.status, 0) << exif.output;
        EXPECT_EQ(Field(exif.output, "Local Base Path"), target) << exif.output;
        EXPECT_EQ(Field(exif.output, "Working Directory"), folder);
        EXPECT_EQ(Field(exif.output, "Run Window"), "Normal");
    }
    // What a second program finds in the stand-in Office applications: the bars
    // that are not built in, and PowerPoint's add-ins.
    std::multiset<std::string> officeProbe() const {
        const CommandResult probe = RunCommand(std::string("'") + OFFICE_PROBE + "'");
        EXPECT_EQ(probe.status, 0) << probe.output;
        std::multiset<std::string> found;
        std::istringstream lines(probe.output);
        std::string line;
        while (std::getline(lines, line))
            if (line.find("Tavilo") != std::string::npos || line.rfind("PowerPoint", 0) == 0)
                found.insert(line);
        return found;
    }
    std::vector<registry_test::ReadValue> browserButtonValues(bool& ok) const {
        return registry_test::ReadValuesIndependently(
            host(win::RegistryHiveFile(win::HKEY_LOCAL_MACHINE)),
            "Microsoft\\Internet Explorer\\Extensions\\{10954C80-4F0F-11d3-B17C-00C0DFE39736}", ok);
    }
};

TEST_F(SetupInstallTest, EverythingTickedInstallsTheWholeSuite) {
    choose({1, 2, 3, 4}, true);
    const std::set<std::string> before = listing();
    install();

    std::set<std::string> expected = {
        "Documents and Settings/User/Desktop/Marvo.lnk",
        "Documents and Settings/User/Desktop/Plemsa.lnk",
        "Documents and Settings/User/Start Menu/Programs/Vanteo/",
        "Documents and Settings/User/Start Menu/Programs/Vanteo/Marvo.lnk",
        "Documents and Settings/User/Start Menu/Programs/Vanteo/Plemsa.lnk",
        "Documents and Settings/User/Start Menu/Programs/Vanteo/UnInstall.lnk",
        "Documents and Settings/User/Application Data/Microsoft/Excel/XLSTART/Grisbe.xla",
        "Documents and Settings/User/Application Data/Microsoft/Word/STARTUP/Fellan.dot",
        "Tavilo/",
        "Tavilo/Font/",  // its fonts were all moved
        "Tavilo/Kormel/",
        "Tavilo/Kormel/Fellan.dot",
        "Tavilo/Kormel/Grisbe.xla",
        "Tavilo/Kormel/Morrick.ppa",
        "Tavilo/Perlin/",
        "Tavilo/Perlin/Data.edb",
        "Tavilo/Perlin/Marvo.exe",
        "Tavilo/Tavilo/",
        "Tavilo/Tavilo/Tavilo.exe",
        "Tavilo/UnInstall.exe",
        "WINDOWS/Brenlo.dll",
        "WINDOWS/Dulmar.dll",
        "WINDOWS/Quismo.dll",
        "WINDOWS/Sarnic.exe",
        "WINDOWS/Taddle.dll",
    };
    for (const std::string& font : kFonts) expected.insert("WINDOWS/Fonts/" + font);
    EXPECT_EQ(added(before), expected);

    // The programs are the ones carried, byte for byte, and the archives are gone.
    EXPECT_TRUE(SameBytes(host("C:\\Tavilo\\UnInstall.exe"),
                          fs::path(SETUP_PAYLOAD_DIR) / "UnInstall.exe"));
    EXPECT_TRUE(SameBytes(host("C:\\Tavilo\\Tavilo\\Tavilo.exe"),
                          fs::path(SETUP_PAYLOAD_DIR) / "stage/Tavilo/Tavilo.exe"));
    EXPECT_EQ(readFile("C:\\Tavilo\\Perlin\\Data.edb"),
              HostBytes(fs::path(TAVILO_SOURCE_DIR) / "setup/payloads/Data.edb"));
    EXPECT_EQ(readFile(std::string(kExcelStartup) + "\\Grisbe.xla"),
              readFile("C:\\Tavilo\\Kormel\\Grisbe.xla"));

    // fontconfig, pointed at the fonts folder, finds every Vietnamese font there.
    const fs::path fontsHost = host("C:\\WINDOWS\\Fonts");
    const fs::path conf = hostRoot().parent_path() / "fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                        << "<fontconfig><dir>" << fontsHost.string() << "</dir><cachedir>"
                        << (hostRoot().parent_path() / "fc-cache").string()
                        << "</cachedir></fontconfig>\n";
    const CommandResult fcList = RunCommand("FONTCONFIG_FILE='" + conf.string() +
                                            "' fc-list :lang=vi --format '%{file}\\n' | sort");
    std::string expectedFiles;
    for (const std::string& font : kFonts) expectedFiles += (fontsHost / font).string() + "\n";
    EXPECT_EQ(fcList.output, expectedFiles);

    expectLink(std::string(kDesktop) + "\\Plemsa.lnk", "C:\\Tavilo\\Tavilo\\Tavilo.exe",
               "C:\\Tavilo\\Tavilo\\");
    expectLink(std::string(kVanteo) + "\\Plemsa.lnk", "C:\\Tavilo\\Tavilo\\Tavilo.exe",
               "C:\\Tavilo\\Tavilo\\");
    expectLink(std::string(kDesktop) + "\\Marvo.lnk", "C:\\Tavilo\\Perlin\\Marvo.exe",
               "C:\\Tavilo\\Perlin\\");
    expectLink(std::string(kVanteo) + "\\Marvo.lnk", "C:\\Tavilo\\Perlin\\Marvo.exe",
               "C:\\Tavilo\\Perlin\\");
    expectLink(std::string(kVanteo) + "\\UnInstall.lnk", "C:\\Tavilo\\UnInstall.exe",
               "C:\\Tavilo\\");

    bool ok = false;
    const auto values = browserButtonValues(ok);
    ASSERT_TRUE(ok);
    std::vector<std::string> names;
    for (const auto& v : values) names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ButtonText", "MenuText", "ClSid", "Default Visible",
                                               "Exec", "HotIcon", "Icon"}));

    // Another program finds the suite's bar in Word (made by the template's macro)
    // and in Excel (made by the add-in as a user's Excel loads it), and PowerPoint's
    // add-in loaded from where it lies.
    EXPECT_EQ(officeProbe(), (std::multiset<std::string>{
                                 "Excel bar Tavilo_1.3",
                                 "PowerPoint add-in Morrick AutoLoad=-1 Loaded=-1 "  // true
                                 "FullName=C:\\Tavilo\\Kormel\\Morrick.ppa",
                                 "Word bar Tavilo_1.3",
                             }));

    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(lastDialog().caption, u"Thông báo");
    EXPECT_EQ(lastDialog().text, kCompletion);
    EXPECT_TRUE(form().failures().empty());
    EXPECT_EQ(form().Pr->position(), 3);

    next();  // "Thoát" closes the wizard
    EXPECT_FALSE(form().isVisible());
}

TEST_F(SetupInstallTest, NothingTickedLeavesOnlyTheRemoverAndItsShortcut) {
    choose({}, true);
    const std::set<std::string> before = listing();
    install();
    // No component, no font and no add-in payload; no desktop link either.
    EXPECT_EQ(added(before),
              (std::set<std::string>{
                  "Documents and Settings/User/Start Menu/Programs/Vanteo/",
                  "Documents and Settings/User/Start Menu/Programs/Vanteo/UnInstall.lnk",
                  "Tavilo/",
                  "Tavilo/UnInstall.exe",
              }));
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists(std::string("SOFTWARE\\") + std::string(setup::kBrowserButtonKey)));
    EXPECT_TRUE(officeProbe().empty());
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(lastDialog().text, kCompletion);
}

// Over a first installation: the unzip component asks once per file that is there
// already; "No" keeps the user's diary; the remover is replaced; a close request
// while it runs is refused; an unticked component that was installed before stays.
TEST_F(SetupInstallTest, SecondInstallationAsksPerFileAndKeepsWhatTheUserSaysNoTo) {
    choose({1, 2, 3, 4}, false);
    install();
    writeFile("C:\\Tavilo\\Perlin\\Data.edb", "my own diary");
    writeFile("C:\\Tavilo\\Perlin\\notes.txt", "the user's notes");
    writeFile("C:\\Tavilo\\UnInstall.exe", "an old remover");
    restart();
    choose({1, 2, 4}, false);

    std::vector<std::u16string> asked;
    bool closeRefused = false;
    bool nextWaits = false;  // "Thoát", but disabled while the installation runs
    for (int i = 0; i < 6; ++i) {
        dialogs().answer([&](const win::DialogRequest& request) {
            asked.push_back(request.text);
            if (asked.size() == 1) {
                nextWaits =
                    form().btNext->text() == QStringLiteral("Thoát") && !form().btNext->isEnabled();
                form().close();
                closeRefused = form().isVisible() && form().installing();
            }
            EXPECT_EQ(request.caption, u"File Exists Alert");
            return request.text.find(u"Data.edb") != std::u16string::npos ? win::IDNO : win::IDYES;
        });
    }
    const std::size_t before = dialogs().shown().size();
    install();

    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::u16string>{
                         u"Replace existing file C:\\Tavilo\\Kormel\\Fellan.dot?",
                         u"Replace existing file C:\\Tavilo\\Kormel\\Grisbe.xla?",
                         u"Replace existing file C:\\Tavilo\\Kormel\\Morrick.ppa?",
                         u"Replace existing file C:\\Tavilo\\Perlin\\Data.edb?",
                         u"Replace existing file C:\\Tavilo\\Perlin\\Marvo.exe?",
                         u"Replace existing file C:\\Tavilo\\Tavilo\\Tavilo.exe?",
                     }));
    EXPECT_TRUE(nextWaits);
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(readFile("C:\\Tavilo\\Perlin\\Data.edb"), "my own diary");
    EXPECT_EQ(readFile("C:\\Tavilo\\Perlin\\notes.txt"), "the user's notes");
    EXPECT_TRUE(win::FileExists("C:\\Tavilo\\Perlin\\Marvo.exe"));
    EXPECT_TRUE(SameBytes(host("C:\\Tavilo\\UnInstall.exe"),
                          fs::path(SETUP_PAYLOAD_DIR) / "UnInstall.exe"));
    // The template's macro ran again and still left one bar.
    EXPECT_EQ(officeProbe().count("Word bar Tavilo_1.3"), 1u);
    ASSERT_EQ(dialogs().shown().size(), before + 7);
    EXPECT_EQ(lastDialog().text, kCompletion);
}

// A Word that another program of the suite runs: the payloads are moved, the
// warning is shown, nothing is registered; the other components still install.
TEST_F(SetupInstallTest, WordRunningInAnotherProgramWarnsAndRegistersNothing) {
    // The probe program holds a Word until it is killed; it says "r" once Word runs.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(OFFICE_PROBE, OFFICE_PROBE, "hold-word", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char ready = 0;
    const bool started = ::read(fds[0], &ready, 1) == 1 && ready == 'r';
    ::close(fds[0]);

    choose({1, 2}, false);
    install();
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ASSERT_TRUE(started);

    ASSERT_EQ(dialogs().shown().size(), 2u);
    EXPECT_EQ(dialogs().shown()[0].request.text, u"Có tiến trình Word đang chạy trong Hệ thống!");
    EXPECT_EQ(lastDialog().text, kCompletion);
    EXPECT_TRUE(win::FileExists("C:\\WINDOWS\\Brenlo.dll"));
    EXPECT_TRUE(win::FileExists("C:\\WINDOWS\\Sarnic.exe"));
    EXPECT_FALSE(win::FileExists(std::string(kWordStartup) + "\\Fellan.dot"));
    EXPECT_TRUE(officeProbe().empty());
    bool ok = false;
    EXPECT_TRUE(browserButtonValues(ok).empty());
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\Plemsa.lnk"));
}

// A step that fails is reported by name in the closing warning, everything else is
// still done, and the wizard can be left with "Thoát".
class SetupFailureTest : public SetupInstallTest {
  protected:
    void expectReported(const std::vector<std::string>& lines) {
        ASSERT_FALSE(dialogs().shown().empty());
        const std::u16string text = lastDialog().text;
        EXPECT_EQ(text.rfind(kIncomplete, 0), 0u) << win::WideToUtf8(text);
        for (const std::string& line : lines)
            EXPECT_NE(text.find(u"\r\n" + win::Utf8ToWide(line)), std::u16string::npos)
                << line << " not in " << win::WideToUtf8(text);
        EXPECT_EQ(form().failures().size(), lines.size());
    }
};

TEST_F(SetupFailureTest, HklmThatMayNotBeWrittenFailsTheAddInsOnly) {
    ASSERT_TRUE(win::SetFileAttributes(win::RegistryHiveFile(win::HKEY_LOCAL_MACHINE),
                                       win::FILE_ATTRIBUTE_READONLY));
    choose({1, 2, 3, 4}, false);
    install();
    expectReported({"Kormel: Failed to set data for 'ButtonText'"});
    // The items after "Kormel" were still handled.
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\Plemsa.lnk"));
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\Marvo.lnk"));
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\UnInstall.lnk"));
    EXPECT_TRUE(win::FileExists("C:\\WINDOWS\\Fonts\\DejaVuSans.ttf"));
    ASSERT_TRUE(win::SetFileAttributes(win::RegistryHiveFile(win::HKEY_LOCAL_MACHINE),
                                       win::FILE_ATTRIBUTE_NORMAL));
}

// Without the right to write the user's registry Word cannot keep the bar its macro
// made when it quits: that is reported instead of the completion text.
TEST_F(SetupFailureTest, AWordThatCannotKeepItsBarIsReported) {
    const std::string hive = win::RegistryHiveFile(win::HKEY_CURRENT_USER);
    ASSERT_TRUE(win::FileExists(hive));
    ASSERT_TRUE(win::SetFileAttributes(hive, win::FILE_ATTRIBUTE_READONLY));
    choose({1}, false);
    install();
    expectReported(
        {"Kormel: Word: The changes to the command bars could not be saved to the registry."});
    ASSERT_TRUE(win::SetFileAttributes(hive, win::FILE_ATTRIBUTE_NORMAL));
    // Word's bar is not there for another program; Excel makes its own on a user start.
    EXPECT_EQ(officeProbe(), std::multiset<std::string>{"Excel bar Tavilo_1.3"});
}

TEST_F(SetupFailureTest, EmptyShellFoldersMakeNoLinkAtTheDriveRoot) {
    win::MachineProfile profile = ProfileWithOffice({11});
    profile.desktop.clear();
    profile.startMenu.clear();
    ASSERT_TRUE(win::ApplyMachineProfile(profile));
    choose({1, 2, 3, 4}, true);
    install();
    expectReported({"Plemsa: no Desktop folder for Plemsa.lnk; no Start Menu folder for Plemsa.lnk",
                    "Perlin: no Desktop folder for Marvo.lnk; no Start Menu folder for Marvo.lnk",
                    "UnInstall: no Start Menu folder for UnInstall.lnk"});
    for (const std::string& entry : listing())
        EXPECT_EQ(entry.find(".lnk"), std::string::npos) << entry;
    EXPECT_FALSE(win::DirectoryExists("C:\\Programs"));
    EXPECT_TRUE(win::FileExists("C:\\Tavilo\\Tavilo\\Tavilo.exe"));
}

TEST_F(SetupFailureTest, AnArchiveEntryThatCannotBeWrittenNamesItsComponent) {
    writeFile("C:\\Tavilo\\Perlin\\Data.edb", "a diary the user made read-only");
    ASSERT_TRUE(
        win::SetFileAttributes("C:\\Tavilo\\Perlin\\Data.edb", win::FILE_ATTRIBUTE_READONLY));
    dialogs().answer(win::IDYES);  // replace it
    choose({2, 3}, false);
    install();
    ASSERT_EQ(form().failures().size(), 1u);
    EXPECT_EQ(form().failures()[0].rfind("Perlin: Perlin.zip: Perlin/Data.edb: ", 0), 0u)
        << form().failures()[0];
    expectReported({form().failures()[0]});
    EXPECT_EQ(readFile("C:\\Tavilo\\Perlin\\Data.edb"), "a diary the user made read-only");
    EXPECT_TRUE(win::FileExists("C:\\Tavilo\\Perlin\\Marvo.exe"));
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\Marvo.lnk"));
}

// The converter that could not be installed gets no shortcut on the desktop or in
// the Start menu: such a link would start nothing.
TEST_F(SetupFailureTest, AResourceFileThatCannotBeCreatedIsReportedAndItsProgramGetsNoLink) {
    writeFile("C:\\Tavilo\\Tavilo.zip", "in the way");
    ASSERT_TRUE(win::SetFileAttributes("C:\\Tavilo\\Tavilo.zip", win::FILE_ATTRIBUTE_READONLY));
    choose({2, 3}, true);
    install();
    expectReported({"Plemsa: Cannot create file \"C:\\Tavilo\\Tavilo.zip\"",
                    "Plemsa: no shortcut to C:\\Tavilo\\Tavilo\\Tavilo.exe: it was not installed"});
    EXPECT_FALSE(win::FileExists("C:\\Tavilo\\Tavilo\\Tavilo.exe"));
    EXPECT_FALSE(win::FileExists(std::string(kVanteo) + "\\Plemsa.lnk"));
    EXPECT_FALSE(win::FileExists(std::string(kDesktop) + "\\Plemsa.lnk"));
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\Marvo.lnk"));
    EXPECT_TRUE(win::FileExists(std::string(kDesktop) + "\\Marvo.lnk"));
    EXPECT_TRUE(win::FileExists("C:\\Tavilo\\Perlin\\Marvo.exe"));
    EXPECT_TRUE(win::FileExists("C:\\Tavilo\\UnInstall.exe"));
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\UnInstall.lnk"));
}

}  // namespace

namespace {

using namespace setup_test;

// A library in the Windows folder is replaced only by a new one that is there, and
// one that a running program holds stays; its new copy waits in the add-in folder.
TEST_F(SetupFailureTest, AddInLibrariesAreReplacedOnlyByNewOnesThatArrived) {
    writeFile("C:\\WINDOWS\\Brenlo.dll", "old Word library");
    writeFile("C:\\WINDOWS\\Quismo.dll", "old Excel library, in use");
    writeFile("C:\\WINDOWS\\Taddle.dll", "old PowerPoint library");
    // Where the new Word library would be unpacked lies a folder of that name.
    ASSERT_TRUE(win::ForceDirectories("C:\\Tavilo\\Kormel\\Brenlo.dll"));
    const win::DenyWriteLock held("C:\\WINDOWS\\Quismo.dll");
    ASSERT_TRUE(held.held());
    choose({1}, false);
    install();

    EXPECT_EQ(readFile("C:\\WINDOWS\\Brenlo.dll"), "old Word library");
    EXPECT_EQ(readFile("C:\\WINDOWS\\Quismo.dll"), "old Excel library, in use");
    EXPECT_TRUE(win::FileExists("C:\\Tavilo\\Kormel\\Quismo.dll"));
    EXPECT_NE(readFile("C:\\WINDOWS\\Taddle.dll"), "old PowerPoint library");
    EXPECT_FALSE(win::FileExists("C:\\Tavilo\\Kormel\\Taddle.dll"));
    ASSERT_EQ(form().failures().size(), 1u);
    EXPECT_EQ(form().failures()[0].rfind("Kormel: Kormel.zip: Kormel/Brenlo.dll: ", 0), 0u)
        << form().failures()[0];
}

// The Start-menu folder is made with its missing parents; without the desktop box
// the link goes to the Start menu only.
TEST_F(SetupInstallTest, TheStartMenuFolderIsMadeWithItsMissingParents) {
    std::filesystem::remove_all(host(std::string(kStartMenu) + "\\Programs"));
    choose({2}, false);
    install();
    EXPECT_TRUE(form().failures().empty());
    expectLink(std::string(kVanteo) + "\\Plemsa.lnk", "C:\\Tavilo\\Tavilo\\Tavilo.exe",
               "C:\\Tavilo\\Tavilo\\");
    EXPECT_FALSE(win::FileExists(std::string(kDesktop) + "\\Plemsa.lnk"));
}

}  // namespace

namespace {

using namespace setup_test;

// A font of the same name in the fonts folder stays as it is; the new one stays
// behind in the install folder.
TEST_F(SetupInstallTest, AFontAlreadyInTheFontsFolderIsNotReplaced) {
    writeFile("C:\\WINDOWS\\Fonts\\DejaVuSans.ttf", "the user's own font");
    choose({4}, false);
    install();
    EXPECT_EQ(readFile("C:\\WINDOWS\\Fonts\\DejaVuSans.ttf"), "the user's own font");
    EXPECT_TRUE(win::FileExists("C:\\Tavilo\\Font\\DejaVuSans.ttf"));
    EXPECT_TRUE(win::FileExists("C:\\WINDOWS\\Fonts\\DejaVuSerif.ttf"));
    EXPECT_FALSE(win::FileExists("C:\\Tavilo\\Font\\DejaVuSerif.ttf"));
    EXPECT_EQ(form().FontList.size(), 17u);
}

// A link that cannot be written is reported by its component, with the folder's
// Vietnamese name readable in the message.
TEST_F(SetupFailureTest, ALinkThatCannotBeWrittenIsReported) {
    win::MachineProfile profile = ProfileWithOffice({11});
    profile.startMenu = "C:\\Documents and Settings\\User\\Thực đơn Bắt đầu";
    ASSERT_TRUE(win::ApplyMachineProfile(profile));
    const std::string link = profile.startMenu + "\\Programs\\Vanteo\\Marvo.lnk";
    writeFile(link, "a link the user protected");
    ASSERT_TRUE(win::SetFileAttributes(link, win::FILE_ATTRIBUTE_READONLY));
    choose({2, 3}, false);
    install();
    expectReported({"Perlin: cannot create shortcut " + link});
    EXPECT_EQ(readFile(link), "a link the user protected");
    EXPECT_TRUE(win::FileExists(profile.startMenu + "\\Programs\\Vanteo\\Plemsa.lnk"));
}
}  // namespace
