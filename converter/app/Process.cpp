#include "app/Process.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <cstdio>

#include "conversion/VarConst.h"
#include "ui/HtmlText.h"
#include "win/CodePage.h"

namespace tavilo {

TfrmProcess* frmProcess = nullptr;

namespace {

// The texts are 8-bit strings with numeric character references, drawn by the
// HTML labels.
const std::vector<std::string> kWordStageCaptions = {
    "Ti&#234;u &#273;&#7873; ...",          // Tiêu đề ...
    "&#272;&#7889;i t&#432;&#7907;ng ...",  // Đối tượng ...
    "&#272;o&#7841;n v&#259;n ...",         // Đoạn văn ...
    "L&#432;u tr&#7919; ...",               // Lưu trữ ...
};
const std::vector<std::string> kOfficeStageCaptions = {
    "Ki&#7875;m tra ...",                  // Kiểm tra ...
    "Chuy&#7875;n &#273;&#7893;i...",      // Chuyển đổi...
    "&#272;&#7889;i t&#432;&#7907;ng...",  // Đối tượng...
    "L&#432;u tr&#7919; ...",              // Lưu trữ ...
};
const std::vector<std::string> kHtmlStageCaptions = {
    "Ki&#7875;m tra ...",              // Kiểm tra ...
    "Ph&#226;n t&#237;ch ...",         // Phân tích ...
    "Chuy&#7875;n &#273;&#7893;i...",  // Chuyển đổi...
    "L&#432;u tr&#7919; ...",          // Lưu trữ ...
};
const std::vector<std::string> kNoStageCaptions;

const char* const kConnecting = "K&#7871;t n&#7889;i ...";           // Kết nối ...
const char* const kStarting = "B&#7855;t &#273;&#7847;u ...";        // Bắt đầu ...
const char* const kPauseCaption = "T&#7841;m d&#7915;ng";            // Tạm dừng
const char* const kContinueCaption = "Ti&#7871;p t&#7909;c";         // Tiếp tục
const char* const kExitCaption = "K&#7871;t th&#250;c";              // Kết thúc
const char* const kCommonCaption = "Ti&#7871;n tr&#236;nh chung :";  // Tiến trình chung :

QString Caption(const std::string& text) {
    return ui::FromAnsi(text);
}

QProgressBar* MakeBar(QWidget* parent, int maximum) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, maximum);
    bar->setTextVisible(false);  // a smooth bar without a percentage
    return bar;
}

// Where the user keeps a file the run reads from the backup tree: the engines
// write it back there. Paths outside the backup tree are the user's already.
std::string UserPathOf(const std::string& path) {
    if (SourceRoot.empty() || path.size() < SourceRoot.size() ||
        !win::SameText(std::string_view(path).substr(0, SourceRoot.size()), SourceRoot))
        return path;
    return DestinationRoot + path.substr(SourceRoot.size());
}

}  // namespace

const std::vector<std::string>& StageCaptionsForKind(std::uint8_t fileKind) {
    switch (fileKind) {
        case kFileWord:
        case kFileRichText:
            return kWordStageCaptions;
        case kFileExcel:
        case kFilePowerPoint:
            return kOfficeStageCaptions;
        case kFileHtml:
            return kHtmlStageCaptions;
        default:
            return kNoStageCaptions;
    }
}

TfrmProcess::TfrmProcess(QWidget* parent) : ui::Form(parent) {
    setObjectName("frmProcess");
    setWindowTitle("Convert Processing ...");
    setFixedClientSize(368, 134, /*closeButton=*/false);

    lblFile = new QLabel(this);
    lblFile->setObjectName("lblFile");
    lblFile->setGeometry(8, 4, 352, 30);
    lblFile->setWordWrap(true);
    lblFile->setTextFormat(Qt::PlainText);  // a file name is never markup
    lblFile->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFile->setStyleSheet("color: navy;");

    lblWhat = new TVRHTMLLabel(this);
    lblWhat->setObjectName("lblWhat");
    lblWhat->setGeometry(8, 36, 352, 16);
    lblWhat->setStyleSheet("color: blue; font-weight: bold;");

    ProFile = MakeBar(this, 4);
    ProFile->setObjectName("ProFile");
    ProFile->setGeometry(8, 54, 352, 12);

    lblCommon = new TVRHTMLLabel(Caption(kCommonCaption), this);
    lblCommon->setObjectName("lblCommon");
    lblCommon->setGeometry(8, 70, 150, 16);

    lblNumber = new QLabel(this);
    lblNumber->setObjectName("lblNumber");
    lblNumber->setGeometry(160, 70, 200, 16);
    lblNumber->setStyleSheet("color: red; font-weight: bold;");

    ProDocs = MakeBar(this, 0);
    ProDocs->setObjectName("ProDocs");
    ProDocs->setGeometry(8, 88, 352, 12);

    cmdPause = new ui::GraphicButton(Caption(kPauseCaption), this);
    cmdPause->setObjectName("cmdPause");
    cmdPause->setGeometry(196, 106, 80, 24);
    connect(cmdPause, &QPushButton::clicked, this, [this] { cmdPauseClick(); });

    cmdExit = new ui::GraphicButton(Caption(kExitCaption), this);
    cmdExit->setObjectName("cmdExit");
    cmdExit->setGeometry(280, 106, 80, 24);
    cmdExit->setEnabled(false);
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExitClick(); });
}

void TfrmProcess::showEvent(QShowEvent* event) {
    // Restoring the window from the task bar is no new run.
    if (!event->spontaneous()) FormShow();
    ui::Form::showEvent(event);
}

void TfrmProcess::closeEvent(QCloseEvent* event) {
    if (closingAfterRun_) {
        ui::Form::closeEvent(event);
        return;
    }
    // Closing the window must not leave a paused run waiting with no window to
    // continue it: the request stops the run as Exit does.
    event->ignore();
    if (cmdPause->isEnabled()) cmdExitClick();
}

void TfrmProcess::CloseAfterRun() {
    closingAfterRun_ = true;
    close();
    closingAfterRun_ = false;
}

void TfrmProcess::FormShow() {
    ProDocs->setValue(0);
    ProFile->setValue(0);
    ProDocs->setMaximum(static_cast<int>(SelectedFiles.size()));
    lblFile->clear();
    lblWhat->setCaption(Caption(kConnecting));
    cmdExit->setEnabled(false);
    cmdPause->setEnabled(true);
    cmdPause->setCaption(Caption(kPauseCaption));
    Paused = 0;
    AbortRequested = 0;
    ChooseStageCaptions();
}

void TfrmProcess::ChooseStageCaptions() {
    const auto& captions = StageCaptionsForKind(FileKind);
    if (!captions.empty()) StageCaptions = captions;
}

win::LRESULT TfrmProcess::WndProc(unsigned msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == WM_CONVERT_PROGRESS) {
        WMConvertProgress(wParam, lParam);
        return 0;
    }
    return ui::Form::WndProc(msg, wParam, lParam);
}

void TfrmProcess::WMConvertProgress(win::WPARAM fileIndex, win::LPARAM stage) {
    win::ProcessMessages();
    // The sender waits here until Continue or Exit; each turn sleeps until the
    // next event instead of polling.
    while (Paused) win::WaitMessage();

    const std::size_t count = SelectedFiles.size();
    if (fileIndex == count) {
        ProDocs->setValue(static_cast<int>(fileIndex));
        ProFile->setValue(ProFile->maximum());
        CloseAfterRun();
    } else if (stage == 0) {
        ShowNewFile(fileIndex, count);
    } else {
        ShowStage(stage);
    }
}

void TfrmProcess::ShowNewFile(std::size_t index, std::size_t count) {
    if (index > count) return;  // no such file
    ChooseStageCaptions();
    lblFile->setText(QString::fromStdString(UserPathOf(SelectedFiles[index])));
    lblWhat->setCaption(Caption(kStarting));
    char number[48];
    std::snprintf(number, sizeof number, "%zu/%zu", index + 1, count);
    lblNumber->setText(number);
    lblFile->repaint();
    lblWhat->repaint();
    lblNumber->repaint();
    ProDocs->setValue(static_cast<int>(index));
    // A text file is converted in one step, with no stages to report.
    ProFile->setValue(FileKind == kFileText ? ProFile->maximum() : 0);
}

void TfrmProcess::ShowStage(win::LPARAM stage) {
    const long step = static_cast<long>(stage % 256);
    const long items = static_cast<long>(stage / 256);
    // Only stages 1..4 have a text.
    if (step < 1 || step > 4 || StageCaptions.size() < 4) return;
    std::string text = StageCaptions[static_cast<std::size_t>(step - 1)];
    if (items != 0) text += " [" + std::to_string(items) + "]";
    lblWhat->setCaption(Caption(text));
    lblWhat->repaint();
    ProFile->setValue(static_cast<int>(step));
}

void TfrmProcess::cmdPauseClick() {
    Paused = !Paused;
    cmdPause->setCaption(Caption(Paused ? kContinueCaption : kPauseCaption));
    cmdExit->setEnabled(!cmdExit->isEnabled());
}

void TfrmProcess::cmdExitClick() {
    AbortRequested = 1;
    Paused = 0;
    cmdPause->setEnabled(false);
}

}  // namespace tavilo
