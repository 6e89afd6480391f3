// UnInstall, the suite's remover: one small form. The user ticks the components to
// remove and presses "Đồng ý"; the remover deletes the ticked components' files and
// folders under its own folder, their shortcuts, the fonts left in the install tree,
// and, with "Kormel" ticked, the add-in libraries and the Office registrations. It
// keeps the installed fonts, the code-table library, the browser-button program and
// key, the install folder itself, and every file in a component folder that is not
// the suite's.
//
// It works only from the install folder "C:\Tavilo\": started anywhere else it
// refuses and deletes nothing. Once all three components are gone (removed now or
// in an earlier run) it also removes its own shortcut and the Start-menu folder, and
// deletes its own program file through a hidden batch file that waits for it to end.
// The diary's data file stays when the user has written to it since installation.
// The closing message names every step that failed. Closing the window quits the
// Office instances the remover started, and no other.
#pragma once

#include <QLabel>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ole/automation/Variant.h"
#include "setup/AddInRemoval.h"
#include "ui/Form.h"
#include "ui/GraphicButton.h"
#include "ui/HtmlCheckBox.h"
#include "ui/HtmlLabel.h"

namespace uninstall {

// Component folders and shortcuts by component number (1..3; 4 is the fonts'
// folder and the remover's own shortcut).
extern const std::array<std::string_view, 5> ComponentFolders;
extern const std::array<std::string_view, 5> LinkFiles;
// The add-in libraries deleted from the Windows folder.
extern const std::array<std::string_view, 3> AddInLibraries;

inline constexpr std::string_view kShellFoldersKey =
    "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer";
inline constexpr std::string_view kBatchFile = "$$$$$$$$.BAT";
inline constexpr char16_t kRemovalDone[] = u"Remove all component complete !";

// The folder of the remover's program file, with a trailing backslash ("" when the
// file lies outside every drive).
std::string GetExeDir();

class TForm1 : public ui::Form {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    ui::HtmlLabel* ElHTMLLabel5;
    ui::HtmlCheckBox* ElCheckBox1;
    ui::HtmlCheckBox* ElCheckBox2;
    ui::HtmlCheckBox* ElCheckBox3;
    QLabel* lblFile;
    QLabel* Image1;
    ui::HtmlLabel* ElHTMLLabel1;
    ui::HtmlLabel* ElHTMLLabel2;
    ui::HtmlLabel* ElHTMLLabel3;
    ui::HtmlLabel* ElHTMLLabel4;
    ui::GraphicButton* ElGraphicButton1;

    // Every suite file of the folder being removed.
    std::vector<std::string> FileList;
    // Which components are ticked, by component number (slot 0 unused).
    std::array<bool, 4> Selected{};

    void FormShow();
    void ElCheckBox1Click(QObject* sender);
    void ElGraphicButton1Click();
    void FormClose();

    // Deletes the suite files of the subfolder name of GetExeDir and removes it
    // when nothing else is left in it.
    void RemoveDirectory(std::string_view name);
    // Deletes shortcut index from the desktop and the suite's Start-menu folder,
    // and with removeFolder that folder when it is empty.
    void RemoveLinkFile(int index, bool removeFolder);
    // Writes and starts the hidden batch file that deletes the program file once
    // the program has ended.
    void DeleteMe();

    // Whether the batch file was started in this run.
    bool batchStarted() const { return batchStarted_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool AllComponentsGone() const;
    void RemoveOfficeRegistrations();
    // Deletes a file that is there; one that stays is noted as a failure.
    void DeleteNamed(const std::string& path);
    // Deletes a listed file; one that stays is noted, one gone meanwhile is not.
    void DeleteListed(const std::string& path);

    setup::Failures failures_;
    // Office instances this remover started and has not quit yet.
    std::vector<ole::Variant> startedOffice_;
    bool batchStarted_ = false;
};

}  // namespace uninstall
