/*
 * Builds the remover's fixed-size form and carries out the removal when the button is pressed.
 * Each checkbox's click stores its tick in Selected, indexed by the box's Tag. The button handler
 * first checks that the program runs from the install folder. It then deletes the ticked
 * components' folders and shortcuts, always the fonts' folder, the add-in libraries and Office
 * registrations when Kormel is ticked, and the remover's own shortcut and program file once no
 * component folder is left. Each step that fails appends a line to failures_, which the closing
 * message lists.
 */
#include "uninstall/UMain.h"

#include <QCloseEvent>
#include <QFrame>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>

#include "ole/automation/Automation.h"
#include "setup/UTools.h"
#include "setup/Vocabulary.h"
#include "ui/Application.h"
#include "win/CodePage.h"
#include "win/Dialogs.h"
#include "win/Files.h"
#include "win/Paths.h"
#include "win/Processes.h"
#include "win/Registry.h"
#include "win/Resources.h"

namespace uninstall {

// Slot 0 is empty so that a component number indexes these tables directly; slot 4 (kRemoverRow)
// is the fonts' folder and the remover's own shortcut.
const std::array<std::string_view, 5> ComponentFolders = {"", "Kormel", "Tavilo", "Perlin", "Font"};
const std::array<std::string_view, 5> LinkFiles = {"", "Kormel.lnk", "Plemsa.lnk", "Marvo.lnk",
                                                   "UnInstall.lnk"};
const std::array<std::string_view, 3> AddInLibraries = {"Brenlo.dll", "Quismo.dll", "Taddle.dll"};

namespace {

// Components are numbered 1..kComponents, matching the checkbox Tags and the Selected slots.
constexpr int kComponents = 3;
constexpr int kRemoverRow = 4;
// Component 1 (the first box, Kormel) also owns the add-in libraries and the Office registrations;
// component 3 is the folder whose diary data file may be kept.
constexpr int kAddInComponent = 1;
constexpr int kDiaryComponent = 3;
// The diary's data file and the program installed beside it from the same archive.
constexpr std::string_view kDiaryData = "Data.edb";
constexpr std::string_view kDiaryProgram = "Marvo.exe";

// Returns the widget it was given, so construction, naming and geometry fit in one assignment.
template <class Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

QFont Tahoma(bool bold = false) {
    QFont font("Tahoma", 8);
    font.setFamilies({"Tahoma", "DejaVu Sans Condensed"});
    font.setBold(bold);
    return font;
}

void BottomLine(QWidget* parent, const char* name, int left, int top, int width) {
    // The 2-pixel sunken line is drawn 3 pixels below top, inside the strip the caller names.
    auto* bevel = Place(new QFrame(parent), name, left, top + 3, width, 2);
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
}

QPixmap SmallLogo() {
    // 48x23 matches Image1's geometry, so the logo fills the label exactly.
    QPixmap logo(48, 23);
    logo.fill(QColor(0x10, 0x3c, 0x8c));
    QPainter painter(&logo);
    painter.setPen(Qt::white);
    QFont font = Tahoma(true);
    painter.setFont(font);
    painter.drawText(logo.rect(), Qt::AlignCenter, "Tavilo");
    return logo;
}

// A diary data file the user wrote to after installation: its last-write time is
// no longer that of the program unpacked beside it from the same archive. Without
// that program there is nothing to compare with, and the file is kept.
bool HoldsUserEntries(const std::string& folder, const std::string& file) {
    // Only a file named Data.edb (compared with SameText) can be held back. For any other name
    // this returns false and the file is deleted.
    if (!win::SameText(win::ExtractFileName(file), kDiaryData)) return false;
    const auto data = win::GetFileTimes(file);
    const auto program = win::GetFileTimes(folder + std::string(kDiaryProgram));
    // Kept when either time cannot be read, or when the two last-write times differ. Equal times
    // mean the file is still as it was unpacked.
    return !data || !program || data->lastWrite != program->lastWrite;
}

// False when the user's registry cannot be read at all (a damaged hive); a missing
// key is readable and names no folder.
bool ShellFoldersReadable() {
    const long result = win::RegKeyStatus(win::HKEY_CURRENT_USER,
                                          std::string(kShellFoldersKey) + "\\Shell Folders");
    // ERROR_FILE_NOT_FOUND counts as readable: the link paths then read as empty and nothing is
    // looked for, instead of a failure being reported.
    return result == win::ERROR_SUCCESS || result == win::ERROR_FILE_NOT_FOUND;
}

}  // namespace

std::string GetExeDir() {
    const std::string program = win::GetModuleFileName();
    // An empty module name gives "", which then fails the install-folder check in
    // ElGraphicButton1Click.
    return program.empty() ? std::string() : win::ExtractFilePath(program);
}

TForm1::TForm1(QWidget* parent) : ui::Form(parent) {
    setObjectName("Form1");
    setWindowTitle("UnInstall");
    setFixedClientSize(333, 230);
    setFont(Tahoma());

    ElHTMLLabel5 = Place(new ui::HtmlLabel("<b>L&#7921;a ch&#7885;n c&#225;c th&#224;nh "
                                           "ph&#7847;n c&#7847;n g&#7905; b&#7887;</b>",
                                           this),
                         "ElHTMLLabel5", 5, 3, 198, 13);
    ElCheckBox1 = Place(new ui::HtmlCheckBox("Kormel", this), "ElCheckBox1", 11, 23, 58, 17);
    ElCheckBox2 = Place(new ui::HtmlCheckBox("Plemsa", this), "ElCheckBox2", 11, 41, 68, 17);
    ElCheckBox3 = Place(new ui::HtmlCheckBox("Perlin", this), "ElCheckBox3", 11, 59, 52, 17);
    // Tags 1, 2 and 3 go to the boxes in order. All three share one handler, which finds the slot
    // through the Tag of the box captured in the lambda.
    int tag = 1;
    for (ui::HtmlCheckBox* box : {ElCheckBox1, ElCheckBox2, ElCheckBox3}) {
        box->setProperty("Tag", tag++);
        connect(box, &QCheckBox::clicked, this,
                [this, box] { ui::Guarded([&] { ElCheckBox1Click(box); }); });
    }
    // Shows the path being deleted during removal. Plain text keeps any markup characters in a
    // path literal, and word wrap fits long paths into 208x35.
    lblFile = Place(new QLabel(this), "lblFile", 120, 42, 208, 35);
    lblFile->setWordWrap(true);
    lblFile->setTextFormat(Qt::PlainText);
    lblFile->hide();
    BottomLine(this, "Bevel2", 4, 78, 327);
    Image1 = Place(new QLabel(this), "Image1", 6, 88, 48, 23);
    Image1->setPixmap(SmallLogo());
    ElHTMLLabel1 = Place(new ui::HtmlLabel("C&#7843;m &#417;n v&#236; &#273;&#227; d&#249;ng "
                                           "b&#7897; ph&#7847;n m&#7873;m Tavilo",
                                           this),
                         "ElHTMLLabel1", 6, 116, 206, 13);
    ElHTMLLabel2 =
        Place(new ui::HtmlLabel("<b>M&#7885;i chi ti&#7871;t xin li&#234;n h&#7879;</b>", this),
              "ElHTMLLabel2", 7, 135, 123, 13);
    ElHTMLLabel3 = Place(new ui::HtmlLabel("Nh&#243;m Tavilo, s&#7889; 1 &#273;&#432;&#7901;ng "
                                           "Tavilo, H&#224; N&#7897;i",
                                           this),
                         "ElHTMLLabel3", 6, 156, 271, 13);
    ElHTMLLabel4 = Place(new ui::HtmlLabel("&#272;i&#7879;n tho&#7841;i: 04 000 0000", this),
                         "ElHTMLLabel4", 6, 174, 212, 13);
    BottomLine(this, "Bevel1", 2, 193, 327);
    ElGraphicButton1 = Place(new ui::GraphicButton("&#272;&#7891;ng &#253;", this),
                             "ElGraphicButton1", 254, 202, 75, 25);
    ElGraphicButton1->setFont(Tahoma(true));
    connect(ElGraphicButton1, &QPushButton::clicked, this,
            [this] { ui::Guarded([&] { ElGraphicButton1Click(); }); });
}

TForm1::~TForm1() {
    // Reaches Office instances only if FormClose has not already quit and cleared them.
    for (const ole::Variant& office : startedOffice_) setup::QuitQuietly(office);
}

void TForm1::showEvent(QShowEvent* event) {
    // The window system shows a restored window again (a spontaneous event); the
    // boxes keep their ticks then, so the choice must stay with them.
    if (!event->spontaneous()) FormShow();
    ui::Form::showEvent(event);
}

void TForm1::FormShow() {
    // Every real show starts with nothing ticked, matching the fresh boxes.
    Selected.fill(false);
}

void TForm1::ElCheckBox1Click(QObject* sender) {
    const auto* box = qobject_cast<QCheckBox*>(sender);
    const int tag = sender->property("Tag").toInt();
    // The 1..kComponents range check keeps the write inside the 4-slot Selected array.
    if (box && tag >= 1 && tag <= kComponents) Selected[tag] = box->isChecked();
}

void TForm1::DeleteNamed(const std::string& path) {
    // A file that is not there is not counted as a failure, so absent shortcuts and libraries pass
    // silently.
    if (win::FileExists(path)) DeleteListed(path);
}

void TForm1::DeleteListed(const std::string& path) {
    // A file that went meanwhile (a second remover took it) is gone as asked.
    if (!win::DeleteFile(path) && win::FileExists(path))
        failures_.push_back(path + " was not deleted");
}

void TForm1::ElGraphicButton1Click() {
    // Cleared on each press, so the message reports only this run.
    failures_.clear();
    const std::string exeDir = GetExeDir();
    // GetExeDir ends with a backslash, so this compares two folder paths that both end in a
    // backslash.
    if (!win::SameText(exeDir, setup::kInstallDir)) {
        // Elsewhere the "components" would be whatever folders lie beside the copy.
        win::MessageBox(
            handle(),
            u"UnInstall removes the suite only from its install folder C:\\Tavilo\\; "
            u"started from " +
                win::Utf8ToWide(exeDir.empty() ? std::string("elsewhere") : exeDir) +
                u" it removes nothing.",
            ui::Application::instance() ? ui::Application::instance()->title() : u"UnInstall",
            win::MB_OK | win::MB_ICONWARNING);
        return;
    }
    // The libraries go before the folders. A library that is still loaded stays and is listed as a
    // failure.
    if (Selected[kAddInComponent]) {
        const std::string windows = win::WindowsFolder();
        for (std::string_view library : AddInLibraries)
            DeleteNamed(windows + "\\" + std::string(library));
    }
    lblFile->show();
    for (int component = 1; component <= kComponents; ++component) {
        if (!Selected[component]) continue;
        RemoveDirectory(ComponentFolders[component]);
        RemoveLinkFile(component, false);
    }
    // The fonts' folder is emptied on every run, ticked or not. Its leftover folder is never
    // reported (see RemoveDirectory).
    RemoveDirectory(ComponentFolders[kRemoverRow]);
    // Checked after this run's deletions, so components removed in an earlier run also count.
    const bool allGone = AllComponentsGone();
    if (allGone) RemoveLinkFile(kRemoverRow, true);
    lblFile->hide();
    // The registrations are removed only after the files. Their errors join the same failure list.
    if (Selected[kAddInComponent]) RemoveOfficeRegistrations();

    std::u16string message = kRemovalDone;
    if (!failures_.empty()) {
        message = u"Remove not complete:";
        for (const std::string& failure : failures_) message += u"\n- " + win::Utf8ToWide(failure);
    }
    win::MessageBox(
        handle(), message,
        ui::Application::instance() ? ui::Application::instance()->title() : u"UnInstall",
        win::MB_OK | (failures_.empty() ? 0u : win::MB_ICONWARNING));
    // batchStarted_ stops a second press from writing and starting the batch again.
    if (allGone && !batchStarted_) DeleteMe();
}

bool TForm1::AllComponentsGone() const {
    // Any component folder still on disk, including one kept because it holds the diary or foreign
    // files, keeps the remover and its shortcut in place.
    for (int component = 1; component <= kComponents; ++component)
        if (win::DirectoryExists(GetExeDir() + std::string(ComponentFolders[component])))
            return false;
    return true;
}

void TForm1::RemoveDirectory(std::string_view name) {
    const std::string folder = GetExeDir() + std::string(name) + "\\";
    // Cleared first, because ListInstallFiles fills the shared member and entries from the
    // previous folder must not be deleted twice.
    FileList.clear();
    setup::ListInstallFiles(FileList, folder);
    const bool diary = name == ComponentFolders[kDiaryComponent];
    for (const std::string& file : FileList) {
        if (diary && HoldsUserEntries(folder, file)) {
            failures_.push_back(file + " was kept: it holds the diary's entries");
            continue;
        }
        lblFile->setText(QString::fromStdString(file));
        // Repainted at once, because the loop runs on the UI thread and no paint event is
        // processed until it ends.
        lblFile->repaint();
        DeleteListed(file);
    }
    const std::string path = GetExeDir() + std::string(name);
    // The folder is removed only when empty. For the fonts' folder (kRemoverRow) a failed removal
    // is tolerated and not reported.
    if (win::DirectoryExists(path) && !win::RemoveDirectory(path) &&
        name != ComponentFolders[kRemoverRow])
        failures_.push_back(path + " was kept: it still holds other files");
}

void TForm1::RemoveLinkFile(int index, bool removeFolder) {
    if (!ShellFoldersReadable()) {
        // Where the links lie is unknown, which is not the same as no folder named.
        failures_.push_back(std::string(LinkFiles[index]) +
                            " was not looked for: the shell folders cannot be read from the "
                            "registry");
        return;
    }
    // Read-only access. Missing values come back as the default "".
    win::TRegIniFile shell(kShellFoldersKey, win::KEY_READ);
    const std::string desktop = shell.ReadString("Shell Folders", "Desktop", "");
    const std::string startMenu = shell.ReadString("Shell Folders", "Start Menu", "");
    const std::string link(LinkFiles[index]);
    // A missing folder value names no folder: nothing is looked for at a drive root.
    if (!desktop.empty()) DeleteNamed(desktop + "\\" + link);
    if (startMenu.empty()) return;
    const std::string suiteFolder = startMenu + std::string(setup::kStartMenuFolder) + "\\";
    DeleteNamed(suiteFolder + link);
    // The Start-menu folder is removed only on the final call (removeFolder true). It fails while
    // other shortcuts remain, which is then reported.
    if (removeFolder && win::DirectoryExists(suiteFolder) && !win::RemoveDirectory(suiteFolder))
        failures_.push_back(suiteFolder + " was kept: it still holds other files");
}

void TForm1::RemoveOfficeRegistrations() {
    setup::RemoveStartupAddIn(setup::kExcelStartupAddIn, failures_);
    setup::RemoveStartupAddIn(setup::kWordStartupAddIn, failures_);
    ole::Variant powerPoint;
    try {
        powerPoint = ole::CreateOleObject("PowerPoint.Application");
    } catch (const std::exception& error) {
        // Office not being installed is not an error for the remover. Any other creation error is
        // reported, and the add-in step is skipped.
        if (!setup::IsNotInstalled(error))
            failures_.push_back("PowerPoint: " + setup::Describe(error));
        return;
    }
    // PowerPoint keeps running until the window closes, which quits it.
    startedOffice_.push_back(powerPoint);
    setup::UnloadPowerPointAddIn(powerPoint, failures_);
}

void TForm1::DeleteMe() {
    const std::string program = win::GetModuleFileName();
    const std::string batch = GetExeDir() + std::string(kBatchFile);
    // The script retries deleting the program until the file is gone, which succeeds only after
    // the remover has exited. It then deletes itself.
    const std::string script = ":try\r\ndel \"" + program + "\"\r\nif exist \"" + program +
                               "\" goto try\r\ndel \"" + batch + "\"\r\n";
    // Throws before any process starts, so batchStarted_ stays false.
    if (!win::WriteWholeFile(batch, script)) throw win::EFCreateError(batch);
    win::STARTUPINFO startup;
    startup.dwFlags = win::STARTF_USESHOWWINDOW;
    startup.wShowWindow = win::SW_HIDE;
    // Runs hidden and at idle priority. batchStarted_ records whether CreateProcess succeeded.
    win::PROCESS_INFORMATION started;
    // Quoted, so a folder with blanks stays one path.
    batchStarted_ =
        win::CreateProcess("", "\"" + batch + "\"", win::IDLE_PRIORITY_CLASS, "", startup, started);
}

void TForm1::FormClose() {
    for (const ole::Variant& office : startedOffice_) setup::QuitQuietly(office);
    // Cleared so that the destructor does not quit the same instances a second time.
    startedOffice_.clear();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    ui::Form::closeEvent(event);
}

}  // namespace uninstall
