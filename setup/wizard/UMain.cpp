/*
 * Builds the Setup wizard's form in code and runs its page flow. The constructor lays out a
 * header, four pages and two buttons. Each page is a group box at the same place whose "Tag"
 * property is its page number. ShowScreen shows the box whose tag matches, and btNextClick picks
 * its action by comparing btNext's caption with NextCaptions, so the caption carries the wizard's
 * state. The first show fills the component tree and sets InstallDir and WindowsDir; the tree's
 * focus and check signals drive the Office detail box, and isTicked gives the installation the
 * user's choices.
 */
#include "setup/wizard/UMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QShowEvent>
#include <QTreeWidgetItem>
#include <algorithm>

#include "setup/Convert.h"
#include "setup/Mymessages.h"
#include "ui/Application.h"
#include "ui/CheckTree.h"
#include "ui/GraphicButton.h"
#include "ui/HtmlCheckBox.h"
#include "ui/HtmlLabel.h"
#include "ui/ProgressBar.h"
#include "win/CodePage.h"
#include "win/Paths.h"
#include "win/Registry.h"

namespace setup {

// Both stay empty until FormShow runs, so nothing may build a path from them before the form is
// first shown.
std::string InstallDir;
std::string WindowsDir;

// Slot 0 is empty so a tree item's tag (1..4) indexes the array directly.
const std::array<std::string_view, kComponentCount + 1> ItemComments = {
    "",
    "B&#7843;n Chuy&#7875;n &#273;&#7893;i t&#237;ch h&#7907;p trong b&#7897; Office (Word, Excel, "
    "PowerPoint).",
    "B&#7843;n Chuy&#7875;n &#273;&#7893;i d&#224;nh cho m&#225;y l&#7867;. Y&#234;u c&#7845;u "
    "m&#225;y t&#237;nh ph&#7843;i c&#224;i Office 97 ho&#7863;c Office XP.",
    "B&#7843;n chuy&#7875;n &#273;&#244; t&#7921; &#273;&#7897;ng d&#224;nh cho m&#225;y l&#7867;.",
    "B&#7897; Fonts Unicode d&#249;ng cho m&#225;y t&#237;nh ch&#432;a c&#243; Font Unicode "
    "(Arial, "
    "Tahoma, Times New Roman ...).",
};

// Slot 0 is unused; slot n is btNext's caption on page n. The first two differ only by a trailing
// period, and that difference is what lets btNextClick tell page 1 from page 2, so all four must
// stay distinct.
const std::array<std::string_view, 5> NextCaptions = {"", "Ti&#7871;p theo.", "Ti&#7871;p theo",
                                                      "C&#224;i &#273;&#7863;t", "Tho&#225;t"};

namespace {

// Message texts in TCVN3 ("Thông báo"; the Office probe's warning).
constexpr std::string_view kMessageCaption =
    "Th\xAB"
    "ng b\xB8o";
// Shown when DetectOfficeVersion's answer is refused; the wizard then stays on page 2.
constexpr std::string_view kOfficeProbeWarning =
    "M\xB8y t\xDDnh c\xF1"
    "a b\xB9n c\xB5i \xAE\xC6t b\xE9 Office kh\xABng ph\xEF h\xEEp ho\xC6"
    "c ch\xAD"
    "a c\xB5i \xAE\xC6t b\xE9 Office";

// One property name serves two uses: on group boxes it is the page number ShowScreen matches, and
// on the Office check boxes it holds their OfficeKind.
const char* const kTagProperty = "Tag";

// Widens each byte to the Latin-1 character of the same value. Non-ASCII letters are stored as
// numeric entities such as "&#7871;", so the HTML-capable controls turn them into characters.
QString Html(std::string_view stored) {
    return QString::fromLatin1(stored.data(), static_cast<qsizetype>(stored.size()));
}

// Where Tahoma is missing, a narrow face of about its width keeps the captions
// inside the places the form gives them (as in the remover and Kormel).
QFont TahomaPoints(double points, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")});
    // Points become pixels at 96 per inch, rounded: 8 pt gives 10.67 + 0.5, so 11 px; 10 pt gives
    // 13 px; 12 pt gives 16 px.
    font.setPixelSize(static_cast<int>(points * 96 / 72 + 0.5));
    font.setBold(bold);
    return font;
}

// The form's controls carry the names the form knows them by (nullptr: a control
// of the maker's page, which has none of its own).
ui::HtmlLabel* Label(QWidget* parent, std::string_view caption, int left, int top,
                     const char* name = nullptr) {
    auto* label = new ui::HtmlLabel(Html(caption), parent);
    if (name) label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    // Fits the label to its text; callers that call resize or setGeometry afterwards replace this
    // size.
    label->adjustSize();
    return label;
}

// Every page gets the same rectangle below the header and above the buttons, so the pages lie on
// top of each other and only ShowScreen decides which one is seen.
QGroupBox* Page(QWidget* parent, int tag, int width) {
    auto* box = new QGroupBox(parent);
    // The height of 229 ends the page at 281, just above the buttons at 285.
    box->setGeometry(1, 52, width, 229);
    box->setProperty(kTagProperty, tag);
    return box;
}

QFrame* BottomLine(QWidget* parent, int left, int top, int width, int height,
                   const char* name = nullptr) {
    auto* line = new QFrame(parent);
    if (name) line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(left, top, width, height);
    return line;
}

// Same caption and dialog as UInstall.cpp's messages: TCVN3 bytes widened by AnsiToWide.
void ShowWarning(std::string_view tcvnText) {
    ShowVnMessage(win::AnsiToWide(kMessageCaption), win::AnsiToWide(tcvnText), ui::mtWarning,
                  ui::MsgDlgButtons{ui::mbOK}, "VietNamese");
}

}  // namespace

// Tries the versions in ascending order and returns the first one whose install-root value is
// non-empty, so the lowest version wins. For example, with only the 10.0 key holding "Path", 7, 8
// and 9 read empty and 10 is returned.
int DetectOfficeVersion() {
    for (int n = 7; n <= 13; ++n) {
        // A new registry object on each pass, so a key opened for an earlier version cannot stay
        // current for the next.
        win::TRegistry reg(win::KEY_READ);
        reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
        // A missing key leaves no current key, and its values read as empty.
        (void)reg.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Office\\" + std::to_string(n) +
                                  ".0\\Common\\InstallRoot");
        // Versions 7 and 8 keep their folder under "OfficeBin"; later ones keep it under "Path".
        if (!reg.ReadString(n <= 8 ? "OfficeBin" : "Path").empty()) return n;
    }
    return 0;
}

bool IsAcceptedOfficeVersion(int version) {
    return version == 8 || version == 10 || version == 11;
}

void ReadSystemFolders() {
    WindowsDir = win::IncludeTrailingBackslash(win::WindowsFolder());
}

// The pages must exist before buildButtons, and ShowScreen is not called here: the first page is
// chosen in FormShow, on the first show.
TfrmInstall::TfrmInstall() {
    setObjectName(QStringLiteral("frmInstall"));
    setWindowTitle(QStringLiteral("Setup"));
    setFont(TahomaPoints(8));
    // A fixed 362 by 313 client area; every geometry below is absolute within it.
    setFixedClientSize(362, 313);
    buildHeader();
    buildInfoPage();
    buildSetupPage();
    buildSelectPage();
    buildProgressPage();
    buildButtons();
    centerOnScreen();
    FormCreate();
}

TfrmInstall::~TfrmInstall() = default;

void TfrmInstall::buildHeader() {
    ElHTMLLabel2 = Label(this,
                         "B&#7896; C&#192;I &#272;&#7862;T H&#7878; TH&#7888;NG PH&#7846;N "
                         "M&#7872;M TAVILO",
                         45, 1, "ElHTMLLabel2");
    ElHTMLLabel2->setFont(TahomaPoints(10, true));
    // Centred over the whole width: a face wider than Tahoma must not cut the title.
    ElHTMLLabel2->setGeometry(0, 1, 362, 16);
    ElHTMLLabel2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ElHTMLLabel3 = Label(this,
                         "<font color=\"red\"><b>(Phi&#234;n b&#7843;n d&#224;nh cho "
                         "Oskavel)</b></font>",
                         85, 21, "ElHTMLLabel3");
    // Resized after the label has fitted itself, so the box stays the same whatever the face.
    ElHTMLLabel3->resize(205, 13);
    // The two symbols of a hand-lettered look on either side of the date.
    ElHTMLLabel21 = Label(this, "<font color=\"blue\">&#9997;</font>", 123, 33, "ElHTMLLabel21");
    ElHTMLLabel22 = Label(this, "<font color=\"blue\">&#9998;</font>", 209, 34, "ElHTMLLabel22");
    for (ui::HtmlLabel* symbol : {ElHTMLLabel21, ElHTMLLabel22}) {
        symbol->setFont(TahomaPoints(12));
        symbol->resize(16, 17);
    }
    ElHTMLLabel20 =
        Label(this, "<font color=\"blue\"><b>-- 8/2004 --</b></font>", 141, 36, "ElHTMLLabel20");
    ElHTMLLabel20->resize(68, 13);
}

void TfrmInstall::buildInfoPage() {
    // Tag 1: the page ShowScreen(1) shows first.
    grInfor = Page(this, 1, 361);
    grInfor->setObjectName(QStringLiteral("grInfor"));
    auto* logo = new QLabel(grInfor);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setGeometry(14, 18, 56, 56);
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(
        QStringLiteral("background:#1f4e9c;color:white;font:bold 22px;border:1px solid #0d2c63;"));
    logo->setText(QStringLiteral("TV"));
    Label(grInfor, "<b>C&#212;NG TY PH&#7846;N M&#7872;M TAVILO</b>", 82, 20);
    Label(grInfor,
          "S&#7889; 12, ph&#7889; Hoa Lan, qu&#7853;n Ba &#272;&#236;nh, H&#224; N&#7897;i", 82,
          40);
    Label(grInfor, "&#272;i&#7879;n tho&#7841;i: (04) 555 0123 - 555 0124", 82, 58);
    Label(grInfor, "E-mail: hotro@tavilo.example", 82, 76);
    Label(grInfor, "Web: www.tavilo.example", 82, 94);
    BottomLine(grInfor, 5, 120, 350, 2);
    auto* rights = Label(grInfor,
                         "B&#7843;n quy&#7873;n &#169; 2004 C&#244;ng ty Ph&#7847;n m&#7873;m "
                         "Tavilo. M&#7885;i quy&#7873;n &#273;&#432;&#7907;c b&#7843;o "
                         "l&#432;u.",
                         12, 132);
    rights->setWordWrap(true);
    rights->setGeometry(12, 132, 338, 40);
}

void TfrmInstall::buildSetupPage() {
    grSetup = Page(this, 2, 361);
    grSetup->setObjectName(QStringLiteral("grSetup"));
    Label(grSetup, "<font color=\"red\"><b><u>Ch&#250; &#253;:</u></b></font>", 8, 14,
          "ElHTMLLabel9");
    BottomLine(grSetup, 5, 32, 310, 2, "Bevel2");
    Label(grSetup, "<b>Y&#234;u c&#7847;u ph&#7847;n m&#7873;m</b>", 50, 37, "ElHTMLLabel4");
    Label(grSetup, "Microsoft Office : 97 ho&#7863;c  XP. T&#7889;t nh&#7845;t l&#224; Office XP ",
          67, 56, "ElHTMLLabel5");
    Label(grSetup, "Windows : Windows 98 SE tr&#7903; l&#234;n.", 67, 74, "ElHTMLLabel11");
    Label(grSetup, "<b>Y&#234;u c&#7847;u ph&#7847;n c&#7913;ng</b>", 50, 95, "ElHTMLLabel6");
    Label(grSetup, "Ram : 64 Mb.", 67, 115, "ElHTMLLabel7");
    // A plain label: its text has no entities or markup.
    auto* cpu = new QLabel(QStringLiteral("CPU : Pentium II 400 MHz"), grSetup);
    cpu->setObjectName(QStringLiteral("ElHTMLLabel8"));
    cpu->move(67, 132);
    cpu->adjustSize();
    Label(grSetup, "HDD : Dung l&#432;&#7907;ng tr&#7889;ng 500 Mb", 67, 149, "ElHTMLLabel10");
    BottomLine(grSetup, 2, 169, 357, 5, "Bevel1");
    auto* close = Label(grSetup,
                        "<font color=\"red\">(B&#7841;n n&#234;n &#273;&#243;ng c&#225;c "
                        "&#7913;ng d&#7909;ng Office  nh&#432; Word, Excel, PowerPoint trong "
                        "qu&#225; tr&#236;nh c&#224;i &#273;&#7863;t).</font>",
                        12, 182, "ElHTMLLabel15");
    close->setWordWrap(true);
    close->setGeometry(12, 182, 340, 39);
}

void TfrmInstall::buildSelectPage() {
    grSelect = Page(this, 3, 361);
    grSelect->setObjectName(QStringLiteral("grSelect"));
    TreeProducs = new ui::CheckTree(grSelect);
    TreeProducs->setObjectName(QStringLiteral("TreeProducs"));
    TreeProducs->setGeometry(5, 13, 160, 132);
    TreeProducs->setFrameShape(QFrame::StyledPanel);
    TreeProducs->setLineHeight(17);
    // Both tree handlers run through ui::Guarded, as do the button clicks and FormShow.
    connect(TreeProducs, &ui::CheckTree::itemFocused, this,
            [this] { ui::Guarded([&] { TreeProducsItemFocused(); }); });
    connect(TreeProducs, &ui::CheckTree::itemChecked, this,
            [this](QTreeWidgetItem* item) { ui::Guarded([&] { TreeProducsItemChecked(item); }); });

    grDetail = new QGroupBox(grSelect);
    grDetail->setObjectName(QStringLiteral("grDetail"));
    grDetail->setGeometry(171, 8, 185, 138);
    // Tag 0 matches no page, so every ShowScreen call hides this box; only Detail(true) from the
    // focus handler brings it back.
    grDetail->setProperty(kTagProperty, 0);
    lblDetail = Label(grDetail,
                      "<u>L&#7921;a ch&#7885;n c&#225;c th&#224;nh ph&#7847;n c&#224;i "
                      "&#273;&#7863;t</u>",
                      7, 11, "lblDetail");
    lblDetail->resize(176, 14);
    lblDetail->setCursor(Qt::PointingHandCursor);
    // Disabled, so this caption does nothing when clicked.
    lblDetail->setEnabled(false);
    // One row per Office box: where the box is created, its name, caption, top, minimum width,
    // kind and picture.
    const struct {
        QCheckBox** box;
        const char* name;
        const char* caption;
        int top;
        int width;
        OfficeKind kind;
        const char* color;
        const char* pictureName;
    } boxes[] = {
        {&chkWord, "chkWord", "Microsoft Word", 39, 97, kOfficeWord, "#2b579a", "Image1"},
        {&chkExcel, "chkExcel", "Microsoft Excel", 71, 97, kOfficeExcel, "#217346", "Image3"},
        {&chkPPoint, "chkPPoint", "Microsoft PowerPoint", 103, 124, kOfficePowerPoint, "#d24726",
         "Image4"},
    };
    for (const auto& b : boxes) {
        auto* box = new QCheckBox(QString::fromLatin1(b.caption), grDetail);
        box->setObjectName(QString::fromLatin1(b.name));
        // As wide as the box allows: the fallback face is wider than Tahoma.
        box->setGeometry(44, b.top, std::max(b.width, 137), 17);
        // Install reads this back to ask OfficeRunningMessage about the application the box stands
        // for.
        box->setProperty(kTagProperty, static_cast<int>(b.kind));
        *b.box = box;
        // The small picture beside each box: a coloured tile with the application's letter.
        auto* picture = new QLabel(QString::fromLatin1(b.caption + 10, 1), grDetail);
        picture->setObjectName(QString::fromLatin1(b.pictureName));
        picture->setGeometry(9, b.top - 1, 25, 24);
        picture->setAlignment(Qt::AlignCenter);
        picture->setStyleSheet(QStringLiteral("background:%1;color:white;font:bold 13px;")
                                   .arg(QString::fromLatin1(b.color)));
    }

    BottomLine(grSelect, 2, 147, 357, 5, "Bevel3");
    chkShortCutToDesktop =
        new ui::HtmlCheckBox(Html("T&#7841;o Shortcut ra m&#224;n h&#236;nh."), grSelect);
    chkShortCutToDesktop->setObjectName(QStringLiteral("chkShortCutToDesktop"));
    chkShortCutToDesktop->move(7, 155);
    // As wide as its own text needs, at the fixed row height of 17.
    chkShortCutToDesktop->resize(chkShortCutToDesktop->sizeHint().width(), 17);
    lblComments = new ui::HtmlLabel(grSelect);
    lblComments->setObjectName(QStringLiteral("lblComments"));
    lblComments->setGeometry(12, 184, 338, 38);
    lblComments->setWordWrap(true);
    lblComments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TfrmInstall::buildProgressPage() {
    // Tag 4: the page RunInstallation shows while it works.
    ElGroupBox1 = Page(this, 4, 362);
    ElGroupBox1->setObjectName(QStringLiteral("ElGroupBox1"));
    Label(ElGroupBox1,
          "<b>Ph&#7847;n m&#7873;m s&#7869; &#273;&#432;&#7907;c c&#224;i &#273;&#7863;t "
          "v&#224;o th&#432; m&#7909;c :</b>",
          10, 23, "ElHTMLLabel13");
    lblWorkingDir = new QLabel(ElGroupBox1);
    lblWorkingDir->setObjectName(QStringLiteral("lblWorkingDir"));
    lblWorkingDir->setGeometry(21, 45, 330, 14);
    Label(ElGroupBox1, "Ti&#7871;n tr&#236;nh c&#224;i &#273;&#7863;t", 7, 163, "ElHTMLLabel14");
    lblProcess = Label(ElGroupBox1, "...", 10, 183, "lblProcess");
    lblProcess->resize(340, 16);
    // Its range and position are set by RunInstallation.
    Pr = new ui::ProgressBar(ElGroupBox1);
    Pr->setObjectName(QStringLiteral("Pr"));
    Pr->setGeometry(9, 206, 344, 14);
    Pr->setTextVisible(false);
}

void TfrmInstall::buildButtons() {
    btBack = new ui::GraphicButton(Html("Tr&#7903; l&#7841;i"), this);
    btBack->setObjectName(QStringLiteral("btBack"));
    btBack->setGeometry(203, 285, 75, 25);
    // Hidden until ShowScreen(3), the only page that shows it.
    btBack->hide();
    // Starts with page 1's caption, which matches what ShowScreen(1) sets later.
    btNext = new ui::GraphicButton(Html(NextCaptions[1]), this);
    btNext->setObjectName(QStringLiteral("btNext"));
    btNext->setGeometry(283, 285, 75, 25);
    for (ui::GraphicButton* button : {btBack, btNext}) {
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
    }
    connect(btBack, &QPushButton::clicked, this, [this] { ui::Guarded([&] { btBackClick(); }); });
    connect(btNext, &QPushButton::clicked, this, [this] { ui::Guarded([&] { btNextClick(); }); });
}

// Nothing has been found yet; ExtractFile fills FontList after unzipping.
void TfrmInstall::FormCreate() {
    FontList.clear();
}

void TfrmInstall::showEvent(QShowEvent* event) {
    ui::Form::showEvent(event);
    if (shownOnce_) return;  // a window shown again after minimising is not started over
    shownOnce_ = true;
    ui::Guarded([&] { FormShow(); });
}

// Tree items are added with tags 1..4 in this order, and RunInstallation visits them in the same
// order. ShowScreen(1) then sets the page visibility that counts. InstallDir is set here, so any
// installation comes after the first show.
void TfrmInstall::FormShow() {
    for (int i = 1; i <= kComponentCount; ++i)
        TreeProducs->addItem(QString::fromLatin1(TreeItemTexts[i].data(),
                                                 static_cast<qsizetype>(TreeItemTexts[i].size())),
                             i);
    Detail(false);
    grSetup->hide();
    grInfor->show();
    grSelect->hide();
    ShowScreen(1);
    InstallDir = std::string(kInstallDir);
    ReadSystemFolders();
}

void TfrmInstall::closeEvent(QCloseEvent* event) {
    if (installing_) {
        event->ignore();
        return;
    }
    FormClose();
    ui::Form::closeEvent(event);
}

void TfrmInstall::FormClose() {
    FontList.clear();
}

// findChildren also finds nested boxes such as grDetail, so each one whose tag differs from n is
// hidden. Page 4 disables btNext, and RunInstallation enables it again when it ends; by then the
// caption is page 4's, which means close.
void TfrmInstall::ShowScreen(std::uint8_t n) {
    for (QGroupBox* box : findChildren<QGroupBox*>())
        box->setVisible(box->property(kTagProperty).toInt() == n);
    CurrentScreen = n;
    // A page number outside 1..4 keeps the previous caption.
    if (n >= 1 && n <= 4) btNext->setCaption(Html(NextCaptions[n]));
    btBack->setVisible(n == 3);
    btNext->setEnabled(n != 4);
}

// The flow: caption 1 goes to page 2; caption 2 probes Office and goes to page 3 only if the
// version is accepted; caption 3 installs in this handler, with no return to the event loop until
// it ends; caption 4 closes, which closeEvent refuses while installing_ is set.
void TfrmInstall::btNextClick() {
    const QString caption = btNext->caption();
    if (caption == Html(NextCaptions[1])) {
        ShowScreen(2);
    } else if (caption == Html(NextCaptions[2])) {
        if (IsAcceptedOfficeVersion(DetectOfficeVersion())) {
            ShowScreen(3);
        } else {
            ShowWarning(kOfficeProbeWarning);
            ShowScreen(2);
        }
    } else if (caption == Html(NextCaptions[3])) {
        RunInstallation();
    } else if (caption == Html(NextCaptions[4])) {
        close();
    }
}

void TfrmInstall::btBackClick() {
    // btBack is visible only on page 3, so this always leads back to page 2.
    ShowScreen(static_cast<std::uint8_t>(CurrentScreen - 1));
}

// The comment under the tree changes only for a tag of 1..4. The detail box is shown only while
// the Office add-in component (tag 1) has the focus.
void TfrmInstall::TreeProducsItemFocused() {
    QTreeWidgetItem* focused = TreeProducs->focusedItem();
    if (TreeProducs->topLevelItemCount() > 0 && focused) {
        const int tag = ui::CheckTree::tagOf(focused);
        if (tag >= 1 && tag <= kComponentCount) lblComments->setCaption(Html(ItemComments[tag]));
    }
    Detail(ui::CheckTree::tagOf(focused) == 1);
}

// Ticking or unticking component 1 sets all three Office boxes to the same state; other components
// have no boxes of their own.
void TfrmInstall::TreeProducsItemChecked(QTreeWidgetItem* item) {
    if (ui::CheckTree::tagOf(item) != 1) return;
    const bool ticked = ui::CheckTree::isChecked(item);
    for (QCheckBox* box : grDetail->findChildren<QCheckBox*>()) box->setChecked(ticked);
}

void TfrmInstall::Detail(bool value) {
    grDetail->setVisible(value);
}

// Repainted at once because the installation runs inside a click handler, and without this the
// label would show only when the handler returns.
void TfrmInstall::CaptionStr(std::string_view text) {
    lblProcess->setCaption(Html(text));
    lblProcess->repaint();
}

// A linear search over the top-level items; nullptr when no item has this tag.
QTreeWidgetItem* TfrmInstall::treeItemOfTag(int tag) const {
    for (int i = 0; i < TreeProducs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = TreeProducs->topLevelItem(i);
        if (ui::CheckTree::tagOf(item) == tag) return item;
    }
    return nullptr;
}

// An item that is missing counts as not ticked; ExtractFile uses this to decide whether the fonts
// (tag 4) are moved.
bool TfrmInstall::isTicked(int tag) const {
    QTreeWidgetItem* item = treeItemOfTag(tag);
    return item && ui::CheckTree::isChecked(item);
}

}  // namespace setup
