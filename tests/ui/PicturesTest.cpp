// Writes pictures of the controls into the build folder (tests/ui/pictures/) so
// that a person can look at them; the test checks that each picture shows
// something and was written.
#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSet>
#include <QVBoxLayout>

#include "ui/CheckTree.h"
#include "ui/Form.h"
#include "ui/GraphicButton.h"
#include "ui/Header.h"
#include "ui/HtmlCheckBox.h"
#include "ui/HtmlComboBox.h"
#include "ui/HtmlLabel.h"
#include "ui/ListView.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/PromptDialog.h"
#include "ui/ShellTree.h"
#include "ui/WindowDrag.h"
#include "win/testing/TempDrive.h"

using namespace Qt::StringLiterals;

namespace {

void Save(QWidget& widget, const QString& name) {
    QDir().mkpath(TAVILO_PICTURE_DIR);
    widget.adjustSize();
    const QImage image = widget.grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name.toStdString() << " looks empty";
    const QString path = QStringLiteral(TAVILO_PICTURE_DIR "/%1.png").arg(name);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

QWidget* LabelsAndButtons() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new ui::HtmlLabel(u"N&#417;i l&#432;u v&#259;n b&#7843;n :"_s));
    layout->addWidget(new ui::HtmlLabel(
        u"<font color=blue><u>(Click v&#224;o c&#226;y th&#432; m&#7909;c)</u></font>"_s));
    layout->addWidget(
        new ui::HtmlLabel(u"<b>Ch&#250; &#253;:</b><br><font color=red>Phi&#234;n "
                          u"b&#7843;n d&#224;nh ri&#234;ng</font>"_s));
    auto* box = new ui::HtmlCheckBox(u"Ch&#7885;n trong th&#432; m&#7909;c con"_s);
    box->setChecked(true);
    layout->addWidget(box);
    layout->addWidget(
        new ui::HtmlCheckBox(u"<font color=red>L&#7921;a ch&#7885;n to&#224;n "
                             u"b&#7897; danh s&#225;ch</font>"_s));
    auto* radio = new ui::HtmlRadioButton(u"TCVN3"_s);
    radio->setChecked(true);
    layout->addWidget(radio);
    layout->addWidget(new ui::HtmlRadioButton(u"M&#227; kh&#225;c"_s));
    auto* combo = new ui::HtmlComboBox;
    combo->setEditable(true);
    combo->setHtmlItems({u"1. B&#7897; m&#227; TCVN3 (ABC)"_s, u"....T&#7921; &#273;&#7897;ng"_s});
    layout->addWidget(combo);
    auto* edit = new QLineEdit("C:\\");
    layout->addWidget(edit);
    layout->addWidget(new ui::GraphicButton(u"Ti&#7871;p theo"_s));
    auto* progress = new QProgressBar;
    progress->setValue(40);
    layout->addWidget(progress);
    auto* panel = new ui::Panel;
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setMinimumHeight(22);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setCaption(u"   C:\\docs\\van ban.doc"_s);
    layout->addWidget(panel);
    return page;
}

QWidget* HeaderAndList() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    auto* header = new ui::Header;
    QFont bold("Tahoma");
    bold.setBold(true);
    header->setFont(bold);
    const QString titles[] = {u"STT"_s, u"Tên VB"_s, u"Thư mục"_s, u"K.Thước"_s, u"Kết quả"_s};
    const int widths[] = {32, 120, 290, 70, 81};
    for (int i = 0; i < 5; ++i) header->addSection(titles[i], widths[i]);
    auto* list = new ui::ListView;
    list->setShowColumnHeaders(false);
    list->setHideSelection(false);
    list->addColumn("No", 30);
    list->addColumn("FileName", 120);
    list->addColumn("Path", 290);
    list->addColumn("Size", 70, Qt::AlignRight);
    list->addColumn("Process", 80, Qt::AlignHCenter);
    for (int i = 1; i <= 5; ++i)
        list->addItem(QString::number(i), {QString("van ban %1.doc").arg(i), "C:\\docs\\",
                                           QString::number(i * 1024), "None"});
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(3)->setSelected(true);
    list->setMinimumSize(600, 140);
    layout->addWidget(header);
    layout->addWidget(list);
    return page;
}

TEST(Pictures, WritesAPictureOfEachControlGroup) {
    ui::PageControl pages;
    pages.addTab(LabelsAndButtons(), "Tab1");
    pages.addTab(HeaderAndList(), "Tab2");
    pages.setShowTabs(false);
    pages.show();
    for (int i = 0; i < pages.count(); ++i) {
        pages.setCurrentIndex(i);
        Save(*pages.currentWidget(), QStringLiteral("controls-%1").arg(i + 1));
    }

    ui::PromptDialog prompt;
    prompt.setWindowTitle("Tavilo");
    QFont font("Tahoma");
    font.setPixelSize(12);
    prompt.setTextAppearance(font, QColor("navy"));
    prompt.setText(
        u"H&#227;y ch&#7885;n b&#7843;ng m&#227; kh&#225;c &#273;&#7875; "
        u"th&#7921;c hi&#7879;n chuy&#7875;n &#273;&#7893;i !"_s,
        true);
    prompt.setButtons({{win::IDOK, "OK"}}, win::IDOK, win::IDOK);
    prompt.show();
    Save(prompt, "prompt");

    win::testing::ScopedTempDrives drives("CD");
    drives.writeFile("C:\\T\u00e0i li\u1ec7u\\a.doc", "a");
    drives.writeFile("C:\\docs\\old\\b.doc", "b");
    ui::ShellTree tree;
    tree.resize(200, 260);
    tree.show();
    ASSERT_TRUE(tree.selectPath("C:\\docs\\old"));
    Save(tree, "shell-tree");

    ui::PromptDialog warning;
    warning.setText("Word is running!", false);
    warning.setIcon(win::MB_ICONWARNING);
    warning.setButtons({{win::IDYES, "&Yes"}, {win::IDNO, "&No"}}, win::IDYES, 0);
    warning.show();
    Save(warning, "message-box");
}

TEST(Pictures, WritesPicturesOfTheInstallerControls) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* tree = new ui::CheckTree;
    tree->setFixedSize(160, 132);
    for (const QString& name : {u"Kormel"_s, u"Plemsa"_s, u"Perlin"_s, u"Unicode Fonts"_s})
        tree->addItem(name, tree->topLevelItemCount() + 1);
    tree->setChecked(tree->topLevelItem(0), true);
    tree->setChecked(tree->topLevelItem(3), true);
    tree->setCurrentItem(tree->topLevelItem(1));
    layout->addWidget(tree);
    auto* bar = new ui::ProgressBar;
    bar->setMaximum(3);
    bar->setTextVisible(false);
    bar->setFixedSize(344, 14);
    bar->setPosition(5);  // beyond the end: a full bar
    layout->addWidget(bar);
    page.show();
    Save(page, "check-tree-and-progress");

    ui::PromptDialog error;
    error.setWindowTitle("Setup");
    error.setText("Failed to set data for 'ButtonText'", false);
    error.setIcon(win::MB_ICONERROR);
    error.setButtons({{win::IDOK, "OK"}}, win::IDOK, win::IDOK);
    error.show();
    Save(error, "error-box");

    ui::PromptDialog question;
    question.setText("Replace existing file C:\\Tavilo\\Tavilo\\Tavilo.exe?", false);
    question.setIcon(win::MB_ICONQUESTION);
    question.setButtons({{win::IDYES, "&Yes"}, {win::IDNO, "&No"}}, win::IDNO, win::IDNO);
    question.show();
    Save(question, "question-default-no");

    ui::Form borderless;
    borderless.setBorderlessClientSize(367, 120);
    auto* strip = new QLabel(u"  Kormel"_s, &borderless);
    strip->setGeometry(0, 0, 367, 34);
    strip->setAutoFillBackground(true);
    strip->setStyleSheet("background: navy; color: white; font-weight: bold;");
    auto* note = new QLabel(
        u"Ch\u00fa \u00fd : B\u1ea1n n\u00ean \u0111\u00f3ng c\u00e1c "
        u"\u1ee9ng d\u1ee5ng Office"_s,
        &borderless);
    note->setGeometry(7, 60, 353, 27);
    ui::WindowDrag::enable(strip);
    borderless.show();
    Save(borderless, "borderless-window");
}

}  // namespace
