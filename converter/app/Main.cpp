/*
 * Builds the converter's main window as a wizard whose pages change only through the Back and Next
 * buttons. The start page picks a source folder and document kinds, the list page shows the
 * matching files and takes a selection, and the third page hands off to RunConversion. Next on the
 * start page checks the folder, reads the extension filter and scans the folder into foundFiles_,
 * which stays parallel to the rows of LVFiles. CollectSelectedFiles fills SelectedFiles,
 * ListIndexMap and FileStatuses in step, and WM_FILE_RESULT messages posted during a run use an
 * index into those vectors to mark a row. The scan resolves folders to real host paths, so link
 * loops are searched once and the drives' backup and error trees are left out.
 */
#include "app/Main.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <filesystem>
#include <set>

#include "app/Run.h"
#include "conversion/Conversion.h"
#include "conversion/State.h"
#include "ole/automation/Automation.h"
#include "ui/GraphicButton.h"
#include "ui/HtmlLabel.h"
#include "ui/HtmlText.h"
#include "ui/ListView.h"
#include "ui/PromptDialog.h"
#include "ui/ShellTree.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"

namespace tavilo {

// Global pointer to the live form. The constructor sets it, and the destructor clears it only
// while it still points to that form.
TfrmMain* frmMain = nullptr;

// Indexed by a kind box's Tag, so this order must match the boxes built in BuildStartPage: Word,
// Excel, PowerPoint, Rich Text, HTML, Text. Each pattern ends in ';' so it can be found and
// removed as a whole.
const std::array<std::string_view, 6> KindPatterns = {
    "*.doc;", "*.xls;", "*.ppt;", "*.rtf;", "*.html;*.htm;", "*.txt;",
};

namespace {

constexpr int kClientWidth = 598;
constexpr int kClientHeight = 391;
constexpr int kButtonPanelHeight = 71;
// 391 - 71 = 320 pixels for each page above the button panel.
constexpr int kPageHeight = kClientHeight - kButtonPanelHeight;

// Folder names at a drive's root. They keep their trailing backslash so they compare directly with
// name + "\\" and with the start of a drive-relative path.
constexpr std::string_view kBackupFolderName = "non_unicode_backup\\";
constexpr std::string_view kErrorFolderName = "error\\";

// Shown on the prompt dialog by index.
constexpr std::array<std::u16string_view, 6> kPromptTexts = {
    u"Không tồn tại thư mục này !",
    u"Hãy chọn lại vị trí lưu kết quả !",
    u"Hãy chọn bảng mã khác để thực hiện chuyển đổi !",
    u"Không tìm thấy văn bản này !",
    // Why Next does nothing: the folder holds no document the filter takes, or
    // no row of the list is chosen.
    u"Không tìm thấy văn bản nào trong thư mục này !",
    u"Hãy chọn văn bản cần chuyển đổi trong danh sách<br>(giữ Ctrl hoặc Shift để chọn nhiều "
    u"văn bản),<br>hoặc đánh dấu \"Lựa chọn toàn bộ danh sách\" !",
};

// Header sections 1 to 4 as stored: TCVN3 bytes, converted when the form is made.
constexpr std::array<std::string_view, 4> kHeaderCaptionsTcvn3 = {
    "\x54\xAA\x6E\x20\x56\x42",
    "\x54\x68\xAD\x20\x6D\xF4\x63",
    "\x4B\x2E\x54\x68\xAD\xED\x63",
    "\x4B\xD5\x74\x20\x71\x75\xB6",
};
// Section 0 is 32 pixels wide for the number column; HderSectionResize gives list column 0 two
// pixels less.
constexpr std::array<int, 5> kHeaderWidths = {32, 120, 290, 70, 81};

// The hidden destination edit names no folder, so the check against it (prompt 1)
// stays quiet for every real folder.
constexpr std::string_view kDestinationText = "KetQua";

constexpr std::u16string_view kFormCaption = u"Tavilo Desktop 1.2   Version: 8/2004";
constexpr std::u16string_view kNextCaption = u"Tiếp theo";
constexpr std::u16string_view kConvertCaption = u"Chuyển đổi";

// These texts are written into list column 4 and compared with it again in GetItemFilePath, so
// they must match what the list shows.
constexpr std::string_view kStatusNone = "None";
constexpr std::string_view kStatusConverted = "Converted";
constexpr std::string_view kStatusError = "Error";

QString Q(std::u16string_view text) {
    return ui::FromWide(text);
}
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string ToUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// substr clamps to the text's length, so a text shorter than the prefix never matches.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The drive's own trees, where runs move originals and copy failed files.
bool IsConverterTree(const std::string& folder, std::string_view name) {
    // True only for a folder such as "c:\": three characters with the colon second. Subfolders
    // with these names deeper down are searched.
    const bool atDriveRoot = folder.size() == 3 && folder[1] == ':';
    return atDriveRoot && (win::SameText(std::string(name) + "\\", kBackupFolderName) ||
                           win::SameText(std::string(name) + "\\", kErrorFolderName));
}

// A small badge for a document-kind box, drawn here since the suite ships no pictures.
QPixmap KindBadge(const QString& letter, QColor colour) {
    // An 18 by 18 transparent pixmap. The rectangle is inset half a pixel so the antialiased
    // border lands on whole pixels, and the edge uses the fill colour darkened by a factor of 130.
    QPixmap badge(18, 18);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(130));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 17, 17), 3, 3);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge.rect(), Qt::AlignCenter, letter);
    return badge;
}

QFont TahomaFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Sets three roles so that labels, buttons and edits all take the colour.
void SetTextColour(QWidget* widget, QColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

}  // namespace

// ---- File search ---------------------------------------------------------------

void ToggleFilterPattern(std::string_view pattern, std::string& text, bool add) {
    // Adding appends even when the pattern is already present, so a second copy can appear.
    // Removing takes out only the first copy, wherever it sits: unchecking Excel on
    // "*.doc;*.xls;*.ppt;" leaves "*.doc;*.ppt;".
    if (add) {
        text += pattern;
        return;
    }
    const std::size_t at = text.find(pattern);
    if (at != std::string::npos) text.erase(at, pattern.size());
}

bool IsWantedFile(std::string_view name, std::string_view fileFilter) {
    // Names beginning with '~' or holding '?' are never listed.
    if (StartsWith(name, "~") || name.find('?') != std::string_view::npos) return false;
    // ";" is what ReadFileFilter makes of an empty extension edit, and it takes every file.
    if (fileFilter == ";") return true;
    // The lowercased extension is wrapped in '*' and ';' before the search. The closing ';' keeps
    // "*.htm;" from matching inside "*.html;".
    const std::string pattern = "*" + win::LowerCase(win::ExtractFileExt(name)) + ";";
    return fileFilter.find(pattern) != std::string_view::npos;
}

namespace {

// The host folder behind a Windows folder, with every link resolved; "" if none.
std::string RealFolder(const std::string& folder) {
    // An unmapped drive has no host path and a missing folder makes canonical fail; both give "".
    const auto host = win::ToHostPath(folder);
    std::error_code error;
    const auto real = host ? std::filesystem::canonical(*host, error) : std::filesystem::path();
    return error ? std::string() : real.string();
}

// The real host folders of the backup and Error trees of every mapped drive.
std::vector<std::string> RealConverterTrees() {
    std::vector<std::string> trees;
    for (const win::Drive& drive : win::MappedDrives())
        for (std::string_view name : {kBackupFolderName, kErrorFolderName}) {
            // Builds a name such as "C:\non_unicode_backup" without its trailing backslash. A tree
            // that does not exist resolves to "" and is dropped.
            const std::string tree = RealFolder(std::string{drive.letter, ':', '\\'} +
                                                std::string(name.substr(0, name.size() - 1)));
            if (!tree.empty()) trees.push_back(tree);
        }
    return trees;
}

bool LiesInAny(const std::string& realFolder, const std::vector<std::string>& trees) {
    return std::any_of(trees.begin(), trees.end(), [&realFolder](const std::string& tree) {
        // Appending '/' keeps a sibling such as ".../errors" from counting as inside ".../error".
        return realFolder == tree || realFolder.starts_with(tree + '/');
    });
}

// Host folders may hold links back up the tree: each real folder is searched once,
// so a loop cannot make the search run away. A link may also lead into a backup or
// Error tree, where the originals of earlier runs are kept: such a folder is left
// out wherever it is met, as the trees themselves are at their drive's root.
void ScanFolderOnce(std::vector<FoundFile>& list, const std::string& folder,
                    std::string_view fileFilter, bool includeSubfolders,
                    std::set<std::string>& searched, const std::vector<std::string>& trees) {
    const std::string real = RealFolder(folder);
    // insert reports false when this real folder was already searched, for example when C:\a\loop
    // links back to C:\a. A folder inside a converter tree is refused at this point wherever a
    // link led.
    if (!searched.insert(real).second || LiesInAny(real, trees)) return;
    win::SearchRec entry;
    win::FileSearch search;
    // folder must end in a backslash, because the search pattern and every child path are joined
    // to it directly; the recursive call appends one.
    for (bool more = search.FindFirst(folder + "*.*", 255, entry); more;
         more = search.FindNext(entry)) {
        if (entry.name == "." || entry.name == "..") continue;
        if (entry.isDirectory()) {
            // Converter trees are skipped by name only directly under a drive root. Reached
            // elsewhere through a link, they are caught by LiesInAny on entry.
            if (includeSubfolders && !IsConverterTree(folder, entry.name))
                ScanFolderOnce(list, folder + entry.name + "\\", fileFilter, includeSubfolders,
                               searched, trees);
        } else if (IsWantedFile(entry.name, fileFilter)) {
            // folder keeps its trailing backslash, so folder + name is the full path used by later
            // steps.
            list.push_back({entry.name, folder, entry.size});
        }
    }
    search.FindClose();
}

}  // namespace

void ScanFolder(std::vector<FoundFile>& list, const std::string& folder,
                std::string_view fileFilter, bool includeSubfolders) {
    // A fresh set for each scan, so separate scans do not hide folders from each other. The tree
    // list is also resolved once per scan.
    std::set<std::string> searched;
    ScanFolderOnce(list, folder, fileFilter, includeSubfolders, searched, RealConverterTrees());
}

bool IsConvertibleFolder(std::string_view folder) {
    // Needs a prefix such as "c:\". A path holding '/' is refused.
    if (folder.size() < 3 || !win::IsDrivePath(folder) || folder[2] != '\\') return false;
    if (folder.find('/') != std::string_view::npos) return false;
    // Every part between backslashes must be a real name.
    std::string_view rest = folder.substr(3);
    // With a trailing backslash the last part is taken and rest becomes empty, so "c:\docs\"
    // passes. "c:\docs\\x" fails on its empty part and "c:\..\x" on "..".
    while (!rest.empty()) {
        const std::size_t end = rest.find('\\');
        const std::string_view part = rest.substr(0, end);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    // The drive must be mapped to a host folder.
    if (!win::ToHostPath(folder)) return false;
    // CheckSourceFolder passes the folder with its trailing backslash. That is what lets
    // "c:\error\" be refused while "c:\errors\" is accepted.
    const std::string inDrive = win::LowerCase(folder.substr(3));
    return !StartsWith(inDrive, kBackupFolderName) && !StartsWith(inDrive, kErrorFolderName);
}

// ---- Form creation -------------------------------------------------------------

TfrmMain::TfrmMain(QWidget* parent) : ui::Form(parent) {
    // The pages are built before FormCreate, which writes into the list page's header.
    frmMain = this;
    BuildFrame();
    BuildStartPage();
    BuildListPage();
    BuildOptionsPage();
    FormCreate();
    // currentChanged fires only when the index changes, and page 0 is already current, so
    // pagAllChange is called directly to set the buttons.
    pagAll->setCurrentIndex(0);
    pagAllChange();
    centerOnScreen();
}

TfrmMain::~TfrmMain() {
    if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::FormCreate() {
    TempFolder = win::TempFolder();
    SelectTargetTable(kKindUnicodePrecomposed);
    FileKind = kFileWord;
    SelectedFiles.clear();
    for (int section = 1; section <= 4; ++section) {
        // Each stored caption is read as ANSI bytes and converted from TCVN3 to wide text for
        // sections 1 to 4. Section 0 keeps "STT".
        const std::u16string stored = win::AnsiToWide(kHeaderCaptionsTcvn3[section - 1]);
        Hder->setSectionText(section, Q(ConvertWideText(stored, "", kKindTcvn3)));
    }
    // Every prompt dialog shown later takes this font and colour.
    ui::SetDialogAppearance("Prompt", {TahomaFont(12, false), QColor(Qt::darkBlue)});
}

void TfrmMain::BuildFrame() {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Q(kFormCaption));
    setFixedClientSize(kClientWidth, kClientHeight);
    QFont formFont = font();
    formFont.setPointSize(8);
    setFont(formFont);

    pagAll = Placed(new TVRPageControl(this), "pagAll", {0, 0, kClientWidth, kPageHeight});
    // Four pages in order: start, list, the page where Next means Convert, and a hidden fourth
    // page.
    for (QWidget** page : {&Tab1, &Tab2, &Tab3, &ElTabSheet1}) {
        *page = new QWidget;
        pagAll->addTab(*page, QString());
    }
    Tab1->setObjectName(QStringLiteral("Tab1"));
    Tab2->setObjectName(QStringLiteral("Tab2"));
    Tab3->setObjectName(QStringLiteral("Tab3"));
    ElTabSheet1->setObjectName(QStringLiteral("ElTabSheet1"));
    pagAll->setTabVisible(3, false);
    // With the tabs hidden, pages change only through Back and Next.
    pagAll->setShowTabs(false);
    connect(pagAll, &QTabWidget::currentChanged, this, [this] { pagAllChange(); });

    PanCmd =
        Placed(new TVRPanel(this), "PanCmd", {0, kPageHeight, kClientWidth, kButtonPanelHeight});
    PanCmd->setFrameShape(QFrame::StyledPanel);

    // All three buttons are 100 by 30 and share one row at y 20.
    const auto makeButton = [this](const char* name, std::u16string_view caption, int left) {
        auto* button = new ui::GraphicButton(Q(caption), PanCmd);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(left, 20, 100, 30);
        return button;
    };
    cmdExit = makeButton("cmdExit", u"Thoát", 16);
    cmdBack = makeButton("cmdBack", u"Trở lại", 372);
    cmdNext = makeButton("cmdNext", kNextCaption, 482);
    // Hidden on page 0; pagAllChange shows it on later pages.
    cmdBack->hide();
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExitClick(); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBackClick(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNextClick(); });
}

void TfrmMain::BuildStartPage() {
    TreePath = Placed(new ui::ShellTree(Tab1), "TreePath", {0, 0, 200, kPageHeight});
    connect(TreePath, &ui::ShellTree::afterSelectionChange, this,
            [this] { TreePathAfterSelectionChange(); });

    panStart = Placed(new TVRPanel(Tab1), "panStart", {200, 0, kClientWidth - 200, kPageHeight});

    lblSrc =
        Placed(new ui::HtmlLabel(Q(u"Nơi lưu văn bản :"), panStart), "lblSrc", {14, 14, 300, 16});
    txtSrc = Placed(new TVREdit(QStringLiteral("C:\\"), panStart), "txtSrc", {14, 34, 340, 22});
    lblBlink = Placed(new ui::HtmlLabel(Q(u"<font color=blue>◄</font>"), panStart), "lblBlink",
                      {360, 36, 20, 18});
    chkSub = new TVRCheckBox(Q(u"Chọn trong thư mục con"), panStart);
    chkSub->setObjectName(QStringLiteral("chkSub"));
    chkSub->move(14, 62);
    chkSub->setChecked(true);
    ElHTMLLabel2 = new ui::HtmlLabel(
        Q(u"<font color=blue><u>(Click vào cây thư mục ở bên để chọn thư mục chứa Văn bản "
          u"cần chuyển đổi)</u></font>"),
        panStart);
    ElHTMLLabel2->setObjectName(QStringLiteral("ElHTMLLabel2"));
    ElHTMLLabel2->setWordWrap(true);
    ElHTMLLabel2->setGeometry(14, 84, 360, 32);

    panOption = Placed(new TVRPanel(panStart), "panOption", {14, 124, 370, 188});
    panOption->setFrameShape(QFrame::StyledPanel);

    struct KindBox {
        // A pointer to member lets the loop store each new box in its own field.
        QCheckBox* TfrmMain::*member;
        const char* name;
        const char* caption;
        const char* letter;
        QColor colour;
    };
    const std::array<KindBox, 6> boxes = {{
        {&TfrmMain::chWord, "chWord", "Word", "W", QColor(0x2b, 0x57, 0x9a)},
        {&TfrmMain::chExcel, "chExcel", "Excel", "X", QColor(0x21, 0x73, 0x46)},
        {&TfrmMain::chPPoint, "chPPoint", "Power Point", "P", QColor(0xc4, 0x3e, 0x1c)},
        {&TfrmMain::chRtf, "chRtf", "Rich Text", "R", QColor(0x5c, 0x6b, 0x7a)},
        {&TfrmMain::chHTML, "chHTML", "HTML", "H", QColor(0xe3, 0x8b, 0x14)},
        {&TfrmMain::chText, "chText", "Text", "T", QColor(0x70, 0x70, 0x70)},
    }};
    // tag is both the box's Tag property and its index in KindPatterns. Boxes form columns of
    // three with rows 30 apart: tag 4 is in column 1, row 1, with its badge at (132, 42) and its
    // box at (154, 42).
    for (int tag = 0; tag < 6; ++tag) {
        const KindBox& kind = boxes[tag];
        auto* badge = new QLabel(panOption);
        badge->setPixmap(KindBadge(QString::fromLatin1(kind.letter), kind.colour));
        badge->setGeometry(12 + (tag % 3) * 120, 12 + (tag / 3) * 30, 18, 18);
        auto* box = new QCheckBox(QString::fromLatin1(kind.caption), panOption);
        box->setObjectName(QString::fromLatin1(kind.name));
        box->setProperty("Tag", tag);
        // Every box starts checked to match txtExt, which starts with every pattern. Its different
        // order does not matter, because removal finds each pattern by search.
        box->setChecked(true);
        box->setGeometry(34 + (tag % 3) * 120, 12 + (tag / 3) * 30, 84, 18);
        connect(box, &QCheckBox::clicked, this, [this, box] { chWordClick(box); });
        this->*kind.member = box;
    }

    lblPatten = Placed(new TVRHTMLLabel(Q(u"Phần mở rộng của văn bản :"), panOption), "lblPatten",
                       {12, 80, 300, 16});
    txtExt = new TVREdit(QStringLiteral("*.doc;*.xls;*.ppt;*.html;*.htm;*.txt;*.rtf;"), panOption);
    txtExt->setObjectName(QStringLiteral("txtExt"));
    txtExt->setGeometry(12, 100, 344, 22);
    VRHTMLLabel4 =
        new TVRHTMLLabel(Q(u"<font color=red>Phiên bản dành riêng cho Oskavel</font>"), panOption);
    VRHTMLLabel4->setObjectName(QStringLiteral("VRHTMLLabel4"));
    VRHTMLLabel4->setAlignment(Qt::AlignCenter);
    VRHTMLLabel4->setGeometry(12, 150, 344, 18);

    txtDes = new TVREdit(FromUtf8(kDestinationText), panStart);
    txtDes->setObjectName(QStringLiteral("txtDes"));
    txtDes->hide();
}

void TfrmMain::BuildListPage() {
    Hder = new TVRHeader(Tab2);
    Hder->setObjectName(QStringLiteral("Hder"));
    // Only section 0 is labelled here; FormCreate fills sections 1 to 4.
    Hder->addSection(QStringLiteral("STT"), kHeaderWidths[0]);
    for (int section = 1; section <= 4; ++section)
        Hder->addSection(QString(), kHeaderWidths[section]);
    Hder->setFont(TahomaFont(11, true));
    SetTextColour(Hder, Qt::blue);
    Hder->setGeometry(0, 0, kClientWidth, 22);
    // Resizing a header section resizes the matching list column.
    connect(Hder, &QHeaderView::sectionResized, this, [this] { HderSectionResize(); });

    LVFiles = new ui::ListView(Tab2);
    LVFiles->setObjectName(QStringLiteral("LVFiles"));
    LVFiles->addColumn(QStringLiteral("No"), 30);
    LVFiles->addColumn(QStringLiteral("FileName"), 120);
    LVFiles->addColumn(QStringLiteral("Path"), 290);
    LVFiles->addColumn(QStringLiteral("Size"), 70, Qt::AlignRight);
    LVFiles->addColumn(QStringLiteral("Process"), 80, Qt::AlignHCenter);
    // The list's own headers are hidden; Hder stands in for them and follows the list's scrolling.
    LVFiles->setShowColumnHeaders(false);
    LVFiles->setHideSelection(false);
    LVFiles->setToolTip(QStringLiteral("Press Ctrl or Shifl to select"));
    // 320 - 22 - 52 = 246 pixels between the header and the bottom panel.
    LVFiles->setGeometry(0, 22, kClientWidth, kPageHeight - 22 - 52);
    Hder->followScrolling(LVFiles);
    connect(LVFiles, &ui::ListView::selectItem, this,
            [this](QTreeWidgetItem* item, bool) { LVFilesSelectItem(item); });

    mnuView = new QMenu(this);
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuSrc = mnuView->addAction(QStringLiteral("Open Source File"));
    mnuSrc->setObjectName(QStringLiteral("mnuSrc"));
    // Tag 1 opens the document itself and Tag 2 its converted file; mnuSrcClick tells them apart
    // by this value.
    mnuSrc->setProperty("Tag", 1);
    mnuView->addSeparator();
    mnuDes = mnuView->addAction(QStringLiteral("Open Converted File"));
    mnuDes->setObjectName(QStringLiteral("mnuDes"));
    mnuDes->setProperty("Tag", 2);
    for (QAction* entry : {mnuSrc, mnuDes})
        connect(entry, &QAction::triggered, this, [this, entry] { mnuSrcClick(entry); });
    LVFiles->setPopupMenu(mnuView);

    PanCode = Placed(new TVRPanel(Tab2), "PanCode", {0, kPageHeight - 52, kClientWidth, 52});
    PanCode->setFrameShape(QFrame::StyledPanel);
    PanCode->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PanCode->setContentsMargins(4, 6, 4, 0);
    ChkAll = new TVRCheckBox(Q(u"<font color=red>Lựa chọn toàn bộ danh sách</font>"), PanCode);
    ChkAll->setObjectName(QStringLiteral("ChkAll"));
    ChkAll->move(8, 27);
}

// ---- Navigation ----------------------------------------------------------------

void TfrmMain::pagAllChange() {
    const int page = pagAll->currentIndex();
    cmdBack->setVisible(page > 0);
    // Page 2 is the last visible page, where Next starts the run.
    cmdNext->setCaption(Q(page == 2 ? kConvertCaption : kNextCaption));
}

void TfrmMain::cmdBackClick() {
    if (pagAll->currentIndex() > 0) pagAll->setCurrentIndex(pagAll->currentIndex() - 1);
}

void TfrmMain::cmdExitClick() {
    close();
}

void TfrmMain::cmdNextClick() {
    // The hidden page 3 and any other index do nothing.
    switch (pagAll->currentIndex()) {
        case 0:
            NextOnStartPage();
            break;
        case 1:
            NextOnListPage();
            break;
        case 2:
            RunConversion(*this);
            break;
        default:
            break;
    }
}

void TfrmMain::NextOnStartPage() {
    // The folder is checked and the filter read first, because the scan relies on SourceRoot,
    // FileFilter and IncludeSubfolders.
    if (!CheckSourceFolder()) return;
    ReadFileFilter();
    ListFoundFiles();
    chkAgain->setEnabled(false);
    chkError->setEnabled(false);
    // An empty list has nothing to choose from: the user picks another folder
    // or filter here.
    if (FilesFound == 0) {
        ShowPrompt(kPromptNoDocuments);
        return;
    }
    pagAll->setCurrentIndex(1);
}

// ---- Page 1 --------------------------------------------------------------------

bool TfrmMain::CheckSourceFolder() {
    // Both roots are lowercased and given a trailing backslash, so "C:\Docs" and "c:\docs\"
    // compare equal.
    SourceRoot = win::IncludeTrailingBackslash(win::LowerCase(ToUtf8(txtSrc->text())));
    DestinationRoot = win::IncludeTrailingBackslash(win::LowerCase(ToUtf8(txtDes->text())));
    if (!IsConvertibleFolder(SourceRoot) || !win::DirectoryExists(SourceRoot)) {
        // Prompt 0 covers malformed, unmapped and missing folders as well as converter trees.
        ShowPrompt(0);
        return false;
    }
    if (SourceRoot == DestinationRoot) {
        ShowPrompt(1);
        return false;
    }
    return true;
}

void TfrmMain::ReadFileFilter() {
    // The appended ';' closes the last pattern when the user left it off, and it turns an empty
    // edit into ";", which takes every file.
    FileFilter = win::LowerCase(ToUtf8(txtExt->text())) + ";";
    IncludeSubfolders = chkSub->isChecked();
}

void TfrmMain::ListFoundFiles() {
    // Rows and foundFiles_ are cleared and refilled together, so row i always describes
    // foundFiles_[i].
    LVFiles->clear();
    foundFiles_.clear();
    std::vector<FoundFile> found;
    ScanFolder(found, SourceRoot, FileFilter, IncludeSubfolders);
    FilesFound = static_cast<std::int32_t>(found.size());
    // Rows are numbered from 1.
    for (std::size_t i = 0; i < found.size(); ++i) AddFileItem(static_cast<int>(i) + 1, found[i]);
}

void TfrmMain::AddFileItem(int number, const FoundFile& entry) {
    LVFiles->addItem(QString::number(number), {FromUtf8(entry.name), FromUtf8(entry.folder),
                                               QString::number(entry.size), FromUtf8(kStatusNone)});
    foundFiles_.push_back(entry);
}

void TfrmMain::TreePathAfterSelectionChange() {
    txtSrc->setText(FromUtf8(TreePath->selectedPath()));
}

void TfrmMain::chWordClick(QCheckBox* box) {
    // A Tag outside KindPatterns is ignored.
    const int tag = box->property("Tag").toInt();
    if (tag < 0 || tag >= static_cast<int>(KindPatterns.size())) return;
    std::string text = ToUtf8(txtExt->text());
    ToggleFilterPattern(KindPatterns[tag], text, box->isChecked());
    txtExt->setText(FromUtf8(text));
}

// ---- Page 2 --------------------------------------------------------------------

void TfrmMain::HderSectionResize() {
    // A 32-pixel section gives a 30-pixel column. The other columns match their sections exactly.
    LVFiles->setColumnWidth(0, Hder->sectionSize(0) - 2);
    for (int column = 1; column <= 4; ++column)
        LVFiles->setColumnWidth(column, Hder->sectionSize(column));
}

void TfrmMain::LVFilesSelectItem(QTreeWidgetItem* item) {
    const int row = LVFiles->rowOf(item);
    if (row < 0 || row >= static_cast<int>(foundFiles_.size())) return;
    const FoundFile& file = foundFiles_[row];
    PanCode->setCaption(QStringLiteral("   ") + FromUtf8(file.folder + file.name));
}

int TfrmMain::CollectSelectedFiles() {
    SelectAll = ChkAll->isChecked();
    SelectedFiles.clear();
    ListIndexMap.clear();
    FileStatuses.clear();
    // The minimum keeps the loop within both the count and the vector.
    const int rows = std::min<int>(FilesFound, static_cast<int>(foundFiles_.size()));
    for (int row = 0; row < rows; ++row) {
        // With ChkAll checked, every row is taken whatever is selected.
        if (!SelectAll && !LVFiles->isRowSelected(row)) continue;
        SelectedFiles.push_back(foundFiles_[row].folder + foundFiles_[row].name);
        ListIndexMap.push_back(row);
        // Only the first 10 characters of the row's status column are kept.
        FileStatuses.push_back(ToUtf8(LVFiles->itemText(row, 4).left(10)));
    }
    // The three vectors stay parallel: entry i belongs to list row ListIndexMap[i].
    return static_cast<int>(SelectedFiles.size());
}

bool TfrmMain::GetItemFilePath(std::string& path, bool source) const {
    path.clear();
    // Only the first selected row is considered.
    for (int row = 0; row < static_cast<int>(foundFiles_.size()); ++row) {
        if (!LVFiles->isRowSelected(row)) continue;
        // Runs write each result back where its document was, so a row has a
        // converted file exactly when the run reported it converted.
        if (!source && LVFiles->itemText(row, 4) != FromUtf8(kStatusConverted)) return false;
        path = foundFiles_[row].folder + foundFiles_[row].name;
        // The converted file has the same path as its document. The result says whether that path
        // exists now.
        return win::FileExists(path);
    }
    return false;
}

void TfrmMain::mnuSrcClick(QAction* entry) {
    // Tag 1 asks for the document; any other Tag asks for its converted result.
    const bool source = entry->property("Tag").toInt() == 1;
    std::string path;
    if (!GetItemFilePath(path, source)) {
        // Prompt 3 appears when no row is selected, the row is not marked converted, or the file
        // is gone.
        ShowPrompt(3);
        return;
    }
    OpenInWord(path);
}

// Leaves the document open in a visible Word for the user. Without a Word server,
// or when Word refuses the file, nothing is reported.
void TfrmMain::OpenInWord(const std::string& path) {
    try {
        const ole::Variant word = ole::CreateOleObject("Word.Application");
        word.Put("Visible", true);
        word.Get("Documents").Call("Open", win::Utf8ToWide(path));
    } catch (...) {
    }
}

void TfrmMain::WMFileResult(win::WPARAM index, win::LPARAM status) {
    // index counts within the run's selection, not list rows, and messages out of range are
    // dropped. With rows 2 and 5 chosen, index 1 with status 0 marks row 5 Converted.
    if (index >= FileStatuses.size() || index >= ListIndexMap.size()) return;
    // Status 0 means converted; any other value means Error.
    FileStatuses[index] = std::string(status == 0 ? kStatusConverted : kStatusError);
    const int row = ListIndexMap[index];
    if (QTreeWidgetItem* item = LVFiles->topLevelItem(row))
        item->setText(4, FromUtf8(FileStatuses[index]));
}

win::LRESULT TfrmMain::WndProc(unsigned msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Result messages are handled here; every other message goes to ui::Form.
    if (msg == WM_FILE_RESULT) {
        WMFileResult(wParam, lParam);
        return 0;
    }
    return ui::Form::WndProc(msg, wParam, lParam);
}

// ---- Prompt --------------------------------------------------------------------

void TfrmMain::ShowPrompt(int index, const std::u16string& text) {
    // Non-empty text is shown as given and the index is ignored. With empty text, an index outside
    // 0 to 5 shows nothing.
    std::u16string shown = text;
    if (shown.empty()) {
        if (index < 0 || index >= static_cast<int>(kPromptTexts.size())) return;
        shown = kPromptTexts[index];
    }
    // Every prompt carries the form's caption as its title.
    ui::ShowPrompt(shown, std::u16string(kFormCaption));
}

void TfrmMain::ShowPrompt(int index, std::string_view ansiText) {
    // The ANSI text is converted to wide text and then follows the same rules.
    ShowPrompt(index, win::AnsiToWide(ansiText));
}

}  // namespace tavilo
