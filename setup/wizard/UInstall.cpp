// The installation that the wizard's third page starts: the five resources are
// written into the install folder, the four archives unpacked, the remover made,
// the fonts moved; then each component is installed or taken away again, and the
// remover gets its shortcut.
//
// A step that fails does not end the installation: it is noted, everything that
// can still be done is done, and the closing message names what failed instead
// of claiming success.
#include <QCheckBox>
#include <QLabel>
#include <QTreeWidgetItem>
#include <stdexcept>

#include "setup/BrowserButton.h"
#include "setup/Convert.h"
#include "setup/Mymessages.h"
#include "setup/OfficeAddIns.h"
#include "setup/wizard/UMain.h"
#include "ui/CheckTree.h"
#include "ui/GraphicButton.h"
#include "ui/HtmlCheckBox.h"
#include "ui/ProgressBar.h"
#include "unzip/VCLUnZip.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Messages.h"
#include "win/Paths.h"
#include "win/Registry.h"
#include "win/Resources.h"
#include "win/ShellLink.h"

namespace setup {

const std::array<UItem, 5> ResourceItems = {{
    {"MDesktop", "Plemsa", "Tavilo.zip"},
    {"MOffice", "UAddIns", "Kormel.zip"},
    {"MMarvo", "Perlin", "Perlin.zip"},
    {"MFont", "UFont", "Font.zip"},
    {"MRemove", "URemove", "UnInstall.zip"},
}};

const std::array<const char*, 3> OfficeCheckBoxNames = {"chkWord", "chkExcel", "chkPPoint"};

namespace {

// The component whose files each resource carries (by ResourceItems' order); the
// fifth is the remover, which belongs to no component of the tree.
constexpr std::array<int, 5> kResourceComponent = {2, 1, 3, 4, 0};
constexpr std::string_view kRemoverName = "UnInstall";

// TCVN3: "Thông báo"; "Bộ phần mềm Tavilo đã đựoc cài đặt trên máy tình của bạn";
// "Bộ phần mềm Tavilo chưa được cài đặt đầy đủ. Các thành phần bị lỗi:".
constexpr std::string_view kMessageCaption =
    "Th\xAB"
    "ng b\xB8o";
constexpr std::string_view kCompletionText =
    "B\xE9 ph\xC7n m\xD2m Tavilo \xAE\xB7 \xAE\xF9o"
    "c c\xB5i \xAE\xC6t tr\xAAn m\xB8y t\xD7nh "
    "c\xF1"
    "a b\xB9n";
constexpr std::string_view kIncompleteText =
    "B\xE9 ph\xC7n m\xD2m Tavilo ch\xAD"
    "a \xAE\xAD\xEE"
    "c c\xB5i \xAE\xC6t \xAE\xC7y \xAE\xF1. "
    "C\xB8"
    "c th\xB5nh ph\xC7n b\xDE l\xE7i:";

constexpr std::string_view kPreparing = "Chu&#7849;n b&#7883; c&#224;i &#273;&#7863;t";
constexpr std::string_view kShellFoldersKey =
    "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer";

std::string_view ComponentName(int tag) {
    return tag >= 1 && tag <= kComponentCount ? TreeItemTexts[tag] : kRemoverName;
}

void ShowMessage(std::string_view tcvnText, ui::MsgDlgType type) {
    ShowVnMessage(win::AnsiToWide(kMessageCaption), win::AnsiToWide(tcvnText), type,
                  ui::MsgDlgButtons{ui::mbOK}, "VietNamese");
}

// A failure's text (UTF-8: it may name a folder with Vietnamese letters) in the
// TCVN3 bytes the message dialog widens; a character TCVN3 has no byte for
// becomes "?".
std::string TcvnForDisplay(std::string_view utf8) {
    std::string bytes;
    for (char16_t unit : win::Utf8ToWide(utf8)) {
        char byte = '?';
        for (int b = 0; b < 256; ++b) {
            if (TcvnCharToUnicode(static_cast<unsigned char>(b)) == unit) {
                byte = static_cast<char>(b);
                break;
            }
        }
        bytes += byte;
    }
    return bytes;
}

}  // namespace

template <class Step>
void TfrmInstall::Attempt(std::string_view component, Step&& step) {
    try {
        step();
    } catch (const std::exception& error) {
        NoteFailure(component, error.what());
    }
}

void TfrmInstall::NoteFailure(std::string_view component, std::string_view what) {
    failures_.push_back(std::string(component) + ": " + std::string(what));
}

void TfrmInstall::RunInstallation() {
    installing_ = true;
    failures_.clear();
    archiveFailures_ = {};
    ShowScreen(4);
    lblWorkingDir->setText(QString::fromUtf8(InstallDir + "Tavilo"));
    win::ProcessMessages();
    Pr->setRange(0, TreeProducs->topLevelItemCount() - 1);
    Pr->setPosition(0);
    CaptionStr(kPreparing);

    ExtractFile();
    for (int i = 0; i < TreeProducs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = TreeProducs->topLevelItem(i);
        const int tag = ui::CheckTree::tagOf(item);
        if (ui::CheckTree::isChecked(item)) {
            // A component the user asked for whose archive failed is not complete.
            for (const std::string& failure : archiveFailures_[tag])
                NoteFailure(ComponentName(tag), failure);
            if (tag < kComponentCount) Attempt(ComponentName(tag), [&] { Install(tag); });
        } else if (!folderExisted_[tag]) {
            // A folder that was there before this run holds an earlier installation,
            // perhaps with the user's data: only what this run made is taken away.
            RemoveDirectory(ComponentFolders[tag]);
        }
        Pr->setPosition(i);
    }
    Attempt(kRemoverName, [&] {
        CreateShortcutToDesktop(InstallDir, ShortcutTargets[4], ShortcutNames[4], false);
    });

    installing_ = false;
    btNext->setEnabled(true);
    ShowCompletion();
}

void TfrmInstall::ShowCompletion() {
    if (failures_.empty()) {
        ShowMessage(kCompletionText, ui::mtInformation);
        return;
    }
    std::string text(kIncompleteText);
    for (const std::string& failure : failures_) text += "\r\n" + TcvnForDisplay(failure);
    ShowMessage(text, ui::mtWarning);
}

void TfrmInstall::ExtractFile() {
    (void)win::CreateDirectory(InstallDir);
    for (int tag = 1; tag <= kComponentCount; ++tag)
        folderExisted_[tag] = win::DirectoryExists(InstallDir + std::string(ComponentFolders[tag]));

    for (int i = 1; i <= static_cast<int>(ResourceItems.size()); ++i) {
        const UItem& item = ResourceItems[i - 1];
        const int component = kResourceComponent[i - 1];
        const std::string file = InstallDir + std::string(item.FileName);
        Attempt(ComponentName(component), [&] {
            win::TResourceStream(item.ResName, item.ResType).SaveToFile(file);
            win::ProcessMessages();
            CaptionStr(file);
            Pr->setPosition(i);
            if (component == 0) {
                // The new remover replaces an old one in one step; the old one stays
                // only when it cannot be replaced (it runs), and that is said.
                const std::string remover = InstallDir + std::string(kRemoverFile);
                if (!win::MoveFileEx(file, remover, win::MOVEFILE_REPLACE_EXISTING)) {
                    (void)win::DeleteFile(file);
                    throw std::runtime_error("Cannot replace " + remover);
                }
            } else {
                UnzipFile(file);
                (void)win::DeleteFile(file);
            }
        });
    }

    FontList.clear();
    ListInstallFiles(FontList, InstallDir + std::string(ComponentFolders[4]) + "\\");
    // The fonts go into the fonts folder only when the user asked for them. A font
    // of the same name there stays as it is, and the new one stays behind.
    if (!isTicked(4)) return;
    for (const std::string& font : FontList)
        (void)win::MoveFile(font, WindowsDir + "Fonts\\" + win::ExtractFileName(font));
}

void TfrmInstall::UnzipFile(const std::string& zipPath) {
    unzip::TVCLUnZip& unZip = VCLUnZip1;
    unZip.DestDir = InstallDir;
    unZip.ZipName = zipPath;
    unZip.RecreateDirs = true;
    unZip.DoAll = true;
    try {
        unZip.UnZip();
    } catch (const std::exception& error) {
        // Entries that were refused or damaged are named; a component whose
        // archive failed is reported when the user asked for it.
        int tag = 0;
        for (std::size_t i = 0; i < ResourceItems.size(); ++i)
            if (win::SameText(InstallDir + std::string(ResourceItems[i].FileName), zipPath))
                tag = kResourceComponent[i];
        std::vector<std::string>& notes = archiveFailures_[tag];
        if (unZip.Failures().empty()) notes.push_back(error.what());
        for (const unzip::EntryFailure& failure : unZip.Failures())
            notes.push_back(win::ExtractFileName(zipPath) + ": " + failure.entry + ": " +
                            failure.reason);
    }
}

void TfrmInstall::Install(int index) {
    if (index == 1) {
        const std::string addIns = InstallDir + std::string(ComponentFolders[1]) + "\\";
        for (std::string_view payload : AddInPayloadFiles) {
            // The old copy is replaced only by a new one that is there; a copy that a
            // running program holds stays, and the new one waits in the add-in folder.
            const std::string source = addIns + std::string(payload);
            if (win::FileExists(source))
                (void)win::MoveFileEx(source, WindowsDir + std::string(payload),
                                      win::MOVEFILE_REPLACE_EXISTING);
        }
        for (const char* name : OfficeCheckBoxNames) {
            const auto* box = findChild<QCheckBox*>(QString::fromLatin1(name));
            std::string message;
            if (box && box->isChecked() &&
                OfficeRunningMessage(message, box->property("Tag").toInt())) {
                ShowMessage(message, ui::mtWarning);
                return;
            }
        }
        if (chkWord->isChecked())
            for (const std::string& failure : InstallWord(true, InstallDir))
                NoteFailure(ComponentName(index), failure);
        if (chkExcel->isChecked()) InstallExcel(true, InstallDir);
        if (chkPPoint->isChecked()) InstallPoint(true, InstallDir);
        InstallExplorer(true);
    } else if (index == 2 || index == 3) {
        CreateShortcutToDesktop(InstallDir, ShortcutTargets[index], ShortcutNames[index],
                                chkShortCutToDesktop->isChecked());
    }
}

void TfrmInstall::RemoveDirectory(std::string_view name) {
    const std::string folder = InstallDir + std::string(name) + "\\";
    std::vector<std::string> files;
    ListInstallFiles(files, folder);
    for (const std::string& file : files) (void)win::DeleteFile(file);
    // Stays while it holds anything else: the user's own files, subfolders.
    (void)win::RemoveDirectory(InstallDir + std::string(name));
}

void TfrmInstall::CreateShortcutToDesktop(std::string_view dir, std::string_view target,
                                          std::string_view linkName, bool toDesktop) {
    const std::string path = std::string(dir) + std::string(target);
    // A link to a program that did not arrive (its archive or resource failed, already
    // reported) would start nothing; the failure is named instead.
    if (!win::FileExists(path))
        throw std::runtime_error("no shortcut to " + path + ": it was not installed");
    win::ShellLink link;
    link.SetPath(path);
    link.SetWorkingDirectory(win::ExtractFilePath(path));
    win::TRegIniFile shellFolders(kShellFoldersKey, win::KEY_READ);
    // A shell folder the registry does not name is not guessed (the link would land
    // at the root of the current drive): that link is not made, and that is said.
    std::string problems;
    const auto saveIn = [&](std::string_view shellFolder, const std::string& folder) {
        const std::string file = folder + "\\" + std::string(linkName);
        if (folder.empty())
            problems +=
                "no " + std::string(shellFolder) + " folder for " + std::string(linkName) + "; ";
        else if (!link.Save(win::AnsiToWide(file), false))
            problems += "cannot create shortcut " + file + "; ";
    };
    if (toDesktop) saveIn("Desktop", shellFolders.ReadString("Shell Folders", "Desktop", ""));
    const std::string menu = shellFolders.ReadString("Shell Folders", "Start Menu", "");
    const std::string programs = menu.empty() ? "" : menu + std::string(kStartMenuFolder);
    if (!programs.empty()) (void)win::ForceDirectories(programs);
    saveIn("Start Menu", programs);
    if (!problems.empty()) {
        problems.resize(problems.size() - 2);
        throw std::runtime_error(problems);
    }
}

}  // namespace setup
