// Kormel's form: installs or removes the suite's Office add-ins (Word template,
// Excel add-in workbook, PowerPoint add-in) and the browser's toolbar button on
// their own, without Setup. It carries its payloads as resources: the three add-in
// documents go to "C:\Kormel\", the five libraries and programs to the Windows
// folder. A ticked Office application that runs stops both actions before they
// begin.
//
// The completion message says "Install successfull !" / "UnInstall successfull !"
// only when every step took; otherwise it names each step that failed.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "addin_setup/ULabels.h"
#include "setup/UTools.h"
#include "ui/Form.h"
#include "ui/GraphicButton.h"
#include "ui/HtmlLabel.h"
#include "ui/Panel.h"

namespace kormel {

// The captions of the wide labels (UTF-8), by the labels' Tag (1..5).
extern const std::array<std::string_view, 6> LabelTexts;
// Written into "C:\Kormel\".
extern const std::array<setup::UItem, 3> OleDocItems;
// Written into the Windows folder.
extern const std::array<setup::UItem, 5> PayloadItems;
// The check boxes the running check visits, in order.
extern const std::array<const char*, 3> OfficeCheckBoxNames;

inline constexpr char16_t kInstallDone[] = u"Install successfull !";
inline constexpr char16_t kInstallCaption[] = u"Kormel install";
inline constexpr char16_t kUninstallDone[] = u"UnInstall successfull !";
inline constexpr char16_t kUninstallCaption[] = u"Kormel Uninstall";

// What went wrong in the steps of one action, one line per step, in order.
using Failures = std::vector<std::string>;

class TfrmInstall : public ui::Form {
    Q_OBJECT
  public:
    explicit TfrmInstall(QWidget* parent = nullptr);

    QLabel* Image1;   // the title strip: dragging it moves the window
    QLabel* Image10;  // the close glyph
    TULabels* ULabels2;
    QFrame* Bevel2;
    QCheckBox* chkWord;
    QCheckBox* chkExcel;
    QCheckBox* chkPPoint;
    QCheckBox* chkIE;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    ui::Panel* panLogo;
    QLabel* imgLogo;
    TULabels* ULabels1;
    TULabels* ULabels3;
    QFrame* Bevel1;
    QLabel* Image11;
    TULabels* ULabels4;
    ui::HtmlLabel* ElHTMLLabel1;
    ui::HtmlLabel* ElHTMLLabel2;
    TULabels* lblComment;
    QFrame* Bevel3;
    ui::GraphicButton* cmdUninstall;
    ui::GraphicButton* cmdInstall;

    void FormCreate();
    // Writes the three add-in documents and the five payloads; raises on the first
    // resource that is missing or file that cannot be written.
    void ExtractPayloads();
    // Install (add) or remove one application's add-in; what failed is appended.
    void InstallWord(bool add, Failures& failures);
    void InstallExcel(bool add, Failures& failures);
    void InstallPoint(bool add, Failures& failures);
    void cmdInstallClick();
    void cmdUninstallClick();
    void Image10Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Warns about the first ticked Office application that runs; true when one does.
    bool OfficeIsRunning();
    void ShowCompletion(const Failures& failures, bool install);
};

}  // namespace kormel
