// Setup's wizard: one fixed-size form with four pages that lie on top of each
// other (the maker, the requirements, the choice of components, the installation),
// driven by one button whose caption is the wizard's state. Between page 2 and
// page 3 the registry is asked which Office is installed; only Office 97, XP and
// 2003 let the user go on. The installation itself (UInstall.cpp) runs inside the
// third page's click.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/UTools.h"
#include "setup/Vocabulary.h"
#include "ui/Form.h"
#include "unzip/VCLUnZip.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QTreeWidgetItem;

namespace ui {
class CheckTree;
class GraphicButton;
class HtmlCheckBox;
class HtmlLabel;
class ProgressBar;
}  // namespace ui

namespace setup {

// The install folder "C:\Tavilo\" and the Windows folder with its trailing "\";
// both set when the form is shown.
extern std::string InstallDir;
extern std::string WindowsDir;

// The comment under the tree for each component (1..4), as HTML-capable 8-bit text.
extern const std::array<std::string_view, kComponentCount + 1> ItemComments;

// btNext's caption on each page (1..4), as stored: the wizard's state.
extern const std::array<std::string_view, 5> NextCaptions;

// The lowest Office major version (7..13) the registry says is installed, 0 for
// none. A "Path" or "OfficeBin" value that is not a string raises the registry's
// "Invalid data type" error.
int DetectOfficeVersion();
// Office 97 (8), XP (10) and 2003 (11) carry the add-ins; every other answer is refused.
bool IsAcceptedOfficeVersion(int version);
// Sets WindowsDir from the Windows folder.
void ReadSystemFolders();

// The five resources Setup carries, in the order they are written.
extern const std::array<UItem, 5> ResourceItems;
// The Office boxes of page 3 the running check visits, in order, by name.
extern const std::array<const char*, 3> OfficeCheckBoxNames;

class TfrmInstall : public ui::Form {
    Q_OBJECT
  public:
    TfrmInstall();
    ~TfrmInstall() override;

    // ---- controls, named as the form has them
    ui::HtmlLabel* ElHTMLLabel2 = nullptr;
    ui::HtmlLabel* ElHTMLLabel3 = nullptr;
    ui::HtmlLabel* ElHTMLLabel20 = nullptr;
    ui::HtmlLabel* ElHTMLLabel21 = nullptr;
    ui::HtmlLabel* ElHTMLLabel22 = nullptr;
    QGroupBox* grInfor = nullptr;      // page 1
    QGroupBox* grSetup = nullptr;      // page 2
    QGroupBox* grSelect = nullptr;     // page 3
    QGroupBox* ElGroupBox1 = nullptr;  // page 4
    ui::CheckTree* TreeProducs = nullptr;
    QGroupBox* grDetail = nullptr;
    ui::HtmlLabel* lblDetail = nullptr;
    QCheckBox* chkWord = nullptr;
    QCheckBox* chkExcel = nullptr;
    QCheckBox* chkPPoint = nullptr;
    ui::HtmlCheckBox* chkShortCutToDesktop = nullptr;
    ui::HtmlLabel* lblComments = nullptr;
    QLabel* lblWorkingDir = nullptr;
    ui::HtmlLabel* lblProcess = nullptr;
    ui::ProgressBar* Pr = nullptr;
    ui::GraphicButton* btBack = nullptr;
    ui::GraphicButton* btNext = nullptr;

    std::uint8_t CurrentScreen = 0;
    std::vector<std::string> FontList;  // the font files found after unzipping

    // ---- the wizard (UMain.cpp)
    void FormCreate();
    void FormShow();
    // The form closes: FontList is let go.
    void FormClose();
    void ShowScreen(std::uint8_t n);
    void btNextClick();
    void btBackClick();
    void TreeProducsItemFocused();
    void TreeProducsItemChecked(QTreeWidgetItem* item);
    void Detail(bool value);
    // Shows a progress text (8-bit, HTML-capable) at once.
    void CaptionStr(std::string_view text);

    // ---- the installation (UInstall.cpp)
    // The third page's Next: extract everything, install or remove each
    // component, make the remover's shortcut, say how it went.
    void RunInstallation();
    void ExtractFile();
    void UnzipFile(const std::string& zipPath);
    void Install(int index);
    void RemoveDirectory(std::string_view name);
    void CreateShortcutToDesktop(std::string_view dir, std::string_view target,
                                 std::string_view linkName, bool toDesktop);

    bool installing() const { return installing_; }
    // What went wrong in the last installation, one line per failed step
    // ("Kormel: Failed to set data for 'ButtonText'"); empty when all went well.
    const std::vector<std::string>& failures() const { return failures_; }

  protected:
    void showEvent(QShowEvent* event) override;
    // A close request while the installation runs is refused: the installation
    // uses the form, its controls and FontList until it ends.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildHeader();
    void buildInfoPage();
    void buildSetupPage();
    void buildSelectPage();
    void buildProgressPage();
    void buildButtons();
    QTreeWidgetItem* treeItemOfTag(int tag) const;
    bool isTicked(int tag) const;
    // Runs one step; an exception is noted as a failure of component and the
    // installation goes on with the next step.
    template <class Step>
    void Attempt(std::string_view component, Step&& step);
    void NoteFailure(std::string_view component, std::string_view what);
    void ShowCompletion();

    bool shownOnce_ = false;
    bool installing_ = false;
    std::vector<std::string> failures_;
    // Component folders that existed before this installation unpacked its
    // archives: an unticked one of them keeps its files (the user's data too).
    std::array<bool, kComponentCount + 1> folderExisted_{};
    // What went wrong unpacking each component's archive.
    std::array<std::vector<std::string>, kComponentCount + 1> archiveFailures_{};
    unzip::TVCLUnZip VCLUnZip1;
};

}  // namespace setup
