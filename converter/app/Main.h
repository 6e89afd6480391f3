// The converter's wizard: three pages in one page control with hidden tabs.
// Page 1 picks the folder, subfolders and document kinds; page 2 lists the files
// found and takes the user's selection; page 3 (MainOptions.cpp) holds the code
// tables, the Unicode font and the option boxes, and its Next starts the run.
#pragma once

#include <QRect>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/VRControls.h"
#include "ui/Form.h"
#include "win/Messages.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QTreeWidgetItem;

namespace ui {
class GraphicButton;
class HtmlLabel;
class ListView;
class ShellTree;
}  // namespace ui

namespace tavilo {

// ---- File search -------------------------------------------------------------

// Extension patterns of the six kind boxes, by their Tag (the file kind).
extern const std::array<std::string_view, 6> KindPatterns;

// Adds pattern at the end of text (even when text holds it already), or cuts out
// its first occurrence; a text without the pattern stays as it is.
void ToggleFilterPattern(std::string_view pattern, std::string& text, bool add);

// The filter test: "*" + the lower-cased extension + ";" must occur in fileFilter,
// or fileFilter is just ";" (every file). Names starting with "~" or holding "?"
// never count.
bool IsWantedFile(std::string_view name, std::string_view fileFilter);

struct FoundFile {
    std::string name;    // with its extension
    std::string folder;  // ending in "\"
    std::uint64_t size = 0;
};

// Appends every wanted file under folder (ending in "\"), depth first in the order
// the folder enumerates: a subfolder's files come where the subfolder was met. At
// a drive root the converter's own "NON_UNICODE_BACKUP" and "Error" trees are left
// out, since a run moves files into them, and so is any folder whose real place
// lies in such a tree of a mapped drive (a link into it). Each real folder is
// searched once, so links back up the tree cannot make the search run away.
void ScanFolder(std::vector<FoundFile>& list, const std::string& folder,
                std::string_view fileFilter, bool includeSubfolders);

// Whether a folder (lower-cased, ending in "\") may be converted: a plain drive path
// "x:\..." that the run can take apart (no "/", no empty, "." or ".." parts), on a
// mapped drive, and outside the drive's "NON_UNICODE_BACKUP" and "Error" trees.
bool IsConvertibleFolder(std::string_view folder);

// ---- Code-table check ---------------------------------------------------------

// Bit k set for each file kind k among the selected files (kinds from extensions).
std::uint16_t SelectedFileKinds();

// Checks SourceKind and TargetKind for files of the given kinds (bit per kind) and
// sets SourceKindSet once the pair itself is sound. A source outside 0..8 (a name
// typed into the source combo) is refused.
bool CanConvertKinds(std::uint16_t fileKinds);

// ---- The form -----------------------------------------------------------------

// Prompt texts by index: 0 to 3 as the wizard has always had them, then the two
// that say why Next does nothing.
constexpr int kPromptNoDocuments = 4;
constexpr int kPromptNothingSelected = 5;

class TfrmMain : public ui::Form {
    Q_OBJECT
  public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Frame.
    TVRPageControl* pagAll = nullptr;
    QWidget* Tab1 = nullptr;
    QWidget* Tab2 = nullptr;
    QWidget* Tab3 = nullptr;
    QWidget* ElTabSheet1 = nullptr;  // never shown
    TVRPanel* PanCmd = nullptr;
    ui::GraphicButton* cmdExit = nullptr;
    ui::GraphicButton* cmdBack = nullptr;
    ui::GraphicButton* cmdNext = nullptr;

    // Page 1: folder and document kinds.
    ui::ShellTree* TreePath = nullptr;
    TVRPanel* panStart = nullptr;
    ui::HtmlLabel* lblSrc = nullptr;
    TVREdit* txtSrc = nullptr;
    TVRCheckBox* chkSub = nullptr;
    ui::HtmlLabel* ElHTMLLabel2 = nullptr;
    ui::HtmlLabel* lblBlink = nullptr;
    TVRPanel* panOption = nullptr;
    QCheckBox* chWord = nullptr;
    QCheckBox* chExcel = nullptr;
    QCheckBox* chPPoint = nullptr;
    QCheckBox* chRtf = nullptr;
    QCheckBox* chHTML = nullptr;
    QCheckBox* chText = nullptr;
    TVRHTMLLabel* lblPatten = nullptr;
    TVREdit* txtExt = nullptr;
    TVRHTMLLabel* VRHTMLLabel4 = nullptr;
    TVREdit* txtDes = nullptr;  // hidden; its fixed text is the destination root

    // Page 2: the files found.
    TVRHeader* Hder = nullptr;
    ui::ListView* LVFiles = nullptr;
    TVRPanel* PanCode = nullptr;
    TVRCheckBox* ChkAll = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuSrc = nullptr;
    QAction* mnuDes = nullptr;

    // Page 3: code tables, font and options.
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    ui::HtmlLabel* ElHTMLLabel1 = nullptr;
    TVREdit* txtLogNow = nullptr;
    TVRHTMLLabel* lblSource = nullptr;
    TVRPanel* panSource = nullptr;
    TVRRadioButton* rbTCVN3 = nullptr;
    TVRRadioButton* rbVNI = nullptr;
    TVRRadioButton* rbVietware = nullptr;
    TVRRadioButton* rbSOther = nullptr;
    TVRHTMLComboBox* cobCodeSrc = nullptr;
    TVRHTMLLabel* lblDestination = nullptr;
    TVRPanel* PanDestination = nullptr;
    TVRRadioButton* rbTCVN6909 = nullptr;
    TVRRadioButton* rbWin1258 = nullptr;
    TVRRadioButton* rbDOther = nullptr;  // hidden
    TVRHTMLComboBox* cobCodeDes = nullptr;
    TVRHTMLLabel* lblFont = nullptr;
    TVRHTMLComboBox* cobFont = nullptr;
    // The twelve option boxes, indexed by Conversion option.
    std::array<TVRCheckBox*, 12> OptionBoxes{};
    TVRCheckBox*& chkInogeArt = OptionBoxes[0];
    TVRCheckBox*& chkInogeTxt = OptionBoxes[1];
    TVRCheckBox*& chkInogeHeader = OptionBoxes[2];
    TVRCheckBox*& chkInogeFooter = OptionBoxes[3];
    TVRCheckBox*& chkClear = OptionBoxes[4];
    TVRCheckBox*& chkSaveError = OptionBoxes[5];
    TVRCheckBox*& chkInogeFFace = OptionBoxes[6];
    TVRCheckBox*& chkInogeStyle = OptionBoxes[7];
    TVRCheckBox*& chkInogeISO = OptionBoxes[8];
    TVRCheckBox*& chkInogeUTF8 = OptionBoxes[9];
    TVRCheckBox*& chkError = OptionBoxes[10];
    TVRCheckBox*& chkAgain = OptionBoxes[11];

    // State of the form.
    std::int32_t FilesFound = 0;
    bool IncludeSubfolders = true;
    bool SelectAll = false;
    std::string FileFilter;       // txtExt lower-cased, with ";" appended
    std::int32_t ErrorCount = 0;  // failed files of the last run (kept by the run)

    // Shows the prompt dialog with text, or with indexed text index when text is
    // empty. Texts use the caption markup (character references, <b>, <br>,
    // <font color>); the 8-bit form takes each byte as the character of its value.
    void ShowPrompt(int index, const std::u16string& text = {});
    void ShowPrompt(int index, std::string_view ansiText);

    bool CheckSourceFolder();
    void ReadFileFilter();
    void ListFoundFiles();
    void AddFileItem(int number, const FoundFile& entry);
    int CollectSelectedFiles();
    // The selected row's file (source) or its converted file, and whether it exists.
    bool GetItemFilePath(std::string& path, bool source) const;

    // Page 3 (MainOptions.cpp).
    void PrepareOptionsPage();
    void ReadConversionOptions();
    bool CanConvert();

    // WM_FILE_RESULT: file index of SelectedFiles converted (0) or failed (1).
    void WMFileResult(win::WPARAM index, win::LPARAM status);

    // Event handlers, named after control and event.
    void pagAllChange();
    void cmdBackClick();
    void cmdNextClick();
    void cmdExitClick();
    void TreePathAfterSelectionChange();
    void chWordClick(QCheckBox* box);
    void HderSectionResize();
    void LVFilesSelectItem(QTreeWidgetItem* item);
    void mnuSrcClick(QAction* entry);
    void rbTCVN3Click(TVRRadioButton* radio);
    void rbTCVN6909Click(TVRRadioButton* radio);
    void cobFontChange();

  protected:
    win::LRESULT WndProc(unsigned msg, win::WPARAM wParam, win::LPARAM lParam) override;

  private:
    // Names a new control after its member and puts it in place.
    template <class Control>
    static Control* Placed(Control* control, const char* name, QRect place) {
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(place);
        return control;
    }

    void FormCreate();
    void BuildFrame();
    void BuildStartPage();
    void BuildListPage();
    void BuildOptionsPage();
    void BuildCodeTablePanels(QWidget* page);
    void BuildOptionGroups(QWidget* page);
    void NextOnStartPage();
    void NextOnListPage();
    void OpenInWord(const std::string& path);

    std::vector<FoundFile> foundFiles_;  // the rows of LVFiles, in order
};

// The wizard, set when it is created.
extern TfrmMain* frmMain;

}  // namespace tavilo
