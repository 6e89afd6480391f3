/*
 * Builds and runs the modal prompt: ShowDialogOnScreen turns a win::DialogRequest into a
 * PromptDialog by setting its text, icon, caption, buttons and any per-kind appearance registered
 * through SetDialogAppearance, then centres it when it has no owner and runs exec(). Each button's
 * click ends the dialog with that button's answer. Escape and the close box go through reject(),
 * which ends the dialog only when cancelAnswer_ is nonzero. ShowPrompt only fills a request and
 * hands it to win::ShowDialog.
 */
#include "ui/PromptDialog.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "ui/Form.h"
#include "ui/HtmlText.h"

namespace ui {
namespace {

// The narrowest the text label may be, and also the floor when setCaption widens it; kIconSpacing
// is reused by setCaption to count the gap beside the icon.
constexpr int kMinimumTextWidth = 220;
constexpr int kIconSpacing = 14;

// A function-local static, so the map is built on first use, whichever caller registers an
// appearance first.
std::map<std::string, DialogAppearance>& Appearances() {
    static std::map<std::string, DialogAppearance> appearances;
    return appearances;
}

// Gives each button its object name, which tests use to find it; an answer outside the seven
// listed ones becomes "IDUNKNOWN", so such buttons share that name.
const char* AnswerName(int answer) {
    switch (answer) {
        case win::IDOK:
            return "IDOK";
        case win::IDCANCEL:
            return "IDCANCEL";
        case win::IDABORT:
            return "IDABORT";
        case win::IDRETRY:
            return "IDRETRY";
        case win::IDIGNORE:
            return "IDIGNORE";
        case win::IDYES:
            return "IDYES";
        case win::IDNO:
            return "IDNO";
        default:
            return "IDUNKNOWN";
    }
}

// An & marks the mnemonic letter; OK and Cancel carry none. An unknown answer gets an empty
// caption.
QString StandardCaption(int answer) {
    switch (answer) {
        case win::IDOK:
            return QStringLiteral("OK");
        case win::IDCANCEL:
            return QStringLiteral("Cancel");
        case win::IDABORT:
            return QStringLiteral("&Abort");
        case win::IDRETRY:
            return QStringLiteral("&Retry");
        case win::IDIGNORE:
            return QStringLiteral("&Ignore");
        case win::IDYES:
            return QStringLiteral("&Yes");
        case win::IDNO:
            return QStringLiteral("&No");
        default:
            return {};
    }
}

// Only the low four bits choose the button set, so icon bits and others are ignored. Any value not
// listed, MB_OK included, gives a single OK button.
std::vector<int> AnswersOf(unsigned flags) {
    switch (flags & 0x0F) {
        case win::MB_OKCANCEL:
            return {win::IDOK, win::IDCANCEL};
        case win::MB_ABORTRETRYIGNORE:
            return {win::IDABORT, win::IDRETRY, win::IDIGNORE};
        case win::MB_YESNOCANCEL:
            return {win::IDYES, win::IDNO, win::IDCANCEL};
        case win::MB_YESNO:
            return {win::IDYES, win::IDNO};
        case win::MB_RETRYCANCEL:
            return {win::IDRETRY, win::IDCANCEL};
        default:
            return {win::IDOK};
    }
}

// Escape and the close box answer Cancel where there is one; a lone button is
// also what closing the window means; otherwise the user must pick a button.
int CancelAnswerOf(const std::vector<PromptButton>& buttons) {
    for (const PromptButton& button : buttons)
        if (button.answer == win::IDCANCEL) return win::IDCANCEL;
    // Example: Yes/No gives 0, so Escape does nothing; OK alone gives IDOK; Yes/No/Cancel gives
    // IDCANCEL.
    return buttons.size() == 1 ? buttons.front().answer : 0;
}

bool HasAnswer(const std::vector<PromptButton>& buttons, int answer) {
    for (const PromptButton& button : buttons)
        if (button.answer == answer) return true;
    return false;
}

// Any flag other than error, question or warning, MB_ICONINFORMATION included, shows the
// information icon.
QStyle::StandardPixmap IconPixmap(unsigned iconFlag) {
    switch (iconFlag) {
        case win::MB_ICONERROR:
            return QStyle::SP_MessageBoxCritical;
        case win::MB_ICONQUESTION:
            return QStyle::SP_MessageBoxQuestion;
        case win::MB_ICONWARNING:
            return QStyle::SP_MessageBoxWarning;
        default:
            return QStyle::SP_MessageBoxInformation;
    }
}

// Without a screen (QT_QPA_PLATFORM=offscreen) nobody can answer a dialog that a
// test forgot to script; rather than hang until the test runner gives up, the
// program stops and says which dialog it was.
void FailIfNobodyCanAnswer(QDialog& dialog, const win::DialogRequest& request) {
    // On any other platform no timer is made.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) return;
    constexpr int kPatienceMs = 20000;
    // The timer is a child of the dialog, so it is destroyed with it; a dialog answered within 20
    // seconds never fires it.
    auto* timer = new QTimer(&dialog);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [request] {
        std::fprintf(stderr, "A dialog nobody answered (%s): \"%s\" - \"%s\"\n",
                     request.kind.c_str(), FromWide(request.caption).toUtf8().constData(),
                     FromWide(request.text).toUtf8().constData());
        std::abort();
    });
    timer->start(kPatienceMs);
}

}  // namespace

// buttonRow_ has no parent yet; the vertical layout below takes it over when it is added.
PromptDialog::PromptDialog(QWidget* parent)
    : QDialog(parent),
      icon_(new QLabel(this)),
      text_(new QLabel(this)),
      buttonRow_(new QHBoxLayout) {
    setModal(true);
    // Only the title and close hints are kept, so no minimise or maximise button is asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    icon_->setObjectName(QStringLiteral("imgIcon"));
    // The icon stays at the top of the row even when the text runs to many lines, and stays hidden
    // until setIcon gets a flag.
    icon_->setAlignment(Qt::AlignTop);
    icon_->hide();
    text_->setObjectName(QStringLiteral("lblText"));
    // The label takes no mouse or keyboard interaction, so its text cannot be selected and links
    // in it do nothing.
    text_->setTextInteractionFlags(Qt::NoTextInteraction);
    text_->setMinimumWidth(kMinimumTextWidth);

    auto* body = new QHBoxLayout;
    body->setSpacing(kIconSpacing);
    body->addWidget(icon_);
    // Stretch factor 1 gives the text all the spare width in the row.
    body->addWidget(text_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(16);
    layout->addLayout(body, 1);
    layout->addLayout(buttonRow_);
    // SetFixedSize ties the dialog's size to its layout's size hint, so it cannot be resized by
    // hand and follows later changes to text, minimum width and buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PromptDialog::setText(const QString& text, bool html) {
    // In HTML mode the text is first converted from the caption subset to Qt rich text; in plain
    // mode markup characters show literally.
    text_->setTextFormat(html ? Qt::RichText : Qt::PlainText);
    text_->setText(html ? HtmlToRichText(text) : text);
}

void PromptDialog::setIcon(unsigned iconFlag) {
    if (iconFlag == 0) {
        icon_->hide();
        return;
    }
    // The icon is drawn at the style's message-box icon size.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon_->setPixmap(style()->standardIcon(IconPixmap(iconFlag), nullptr, this).pixmap(size, size));
    icon_->show();
}

void PromptDialog::setButtons(const std::vector<PromptButton>& buttons, int defaultAnswer,
                              int cancelAnswer) {
    // Removes every item of an earlier call, buttons and stretches alike; widget() is null for a
    // stretch, and deleting null does nothing.
    while (QLayoutItem* item = buttonRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Stretches on both sides centre the buttons in the row.
    buttonRow_->addStretch(1);
    for (const PromptButton& button : buttons) {
        auto* push = new QPushButton(button.caption, this);
        push->setObjectName(QString::fromLatin1(AnswerName(button.answer)));
        push->setMinimumWidth(75);
        // Answer 0 never becomes the default, so a defaultAnswer of 0 marks no button.
        push->setDefault(button.answer != 0 && button.answer == defaultAnswer);
        // With autoDefault off, a button does not become the default just by taking focus, so
        // Enter presses only the button marked here.
        push->setAutoDefault(false);
        const int answer = button.answer;
        // A button with answer 0 stays inert: clicking it leaves the dialog open.
        connect(push, &QPushButton::clicked, this, [this, answer] {
            if (answer != 0) done(answer);
        });
        buttonRow_->addWidget(push);
    }
    buttonRow_->addStretch(1);
    cancelAnswer_ = cancelAnswer;
}

void PromptDialog::setTextAppearance(const QFont& font, const QColor& color) {
    text_->setFont(font);
    // Only this label's palette changes; the buttons and the title keep the application's colours.
    QPalette colours = text_->palette();
    colours.setColor(QPalette::WindowText, color);
    text_->setPalette(colours);
}

void PromptDialog::setCaption(const QString& caption) {
    setWindowTitle(caption);
    // Title bars draw their text in a bold face of about the application's
    // size; the buttons, the icon and the margins of the bar take the rest.
    constexpr int kTitleBarExtras = 140;
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // Example: a caption 300 pixels wide needs 440; with margins 18 and 18 and no icon, the label
    // gets at least 404, while a 60-pixel caption still gets 220.
    const int needed = QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarExtras;
    const QMargins margins = layout()->contentsMargins();
    int besideText = margins.left() + margins.right();
    // The icon is counted only while shown, so setIcon must run before this for the width to be
    // right.
    if (!icon_->isHidden()) besideText += icon_->sizeHint().width() + kIconSpacing;
    text_->setMinimumWidth(std::max(kMinimumTextWidth, needed - besideText));
}

void PromptDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only a change into the minimised state is handled; other state changes pass through.
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized))
        return;
    // Restoring is deferred to the event loop, so it runs after the state-change event has been
    // handled rather than inside it.
    QTimer::singleShot(0, this, [this] {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        activateWindow();
    });
}

void PromptDialog::reject() {
    // QDialog::reject is not called, so with cancelAnswer_ 0 the dialog stays open instead of
    // ending as rejected.
    if (cancelAnswer_ != 0) done(cancelAnswer_);
}

void SetDialogAppearance(const std::string& kind, const DialogAppearance& appearance) {
    // A later call for the same kind replaces the earlier appearance.
    Appearances()[kind] = appearance;
}

std::vector<PromptButton> ButtonsOf(const win::DialogRequest& request) {
    // Explicit answers in the request take precedence over the set chosen by the flags.
    const std::vector<int> answers =
        request.answers.empty() ? AnswersOf(request.flags) : request.answers;
    // Captions are used only when their count matches the buttons exactly; example: three captions
    // for MB_YESNO are all ignored, and &Yes and &No are shown.
    const bool ownCaptions = request.buttons.size() == answers.size();
    std::vector<PromptButton> buttons;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const QString caption =
            ownCaptions ? FromWide(request.buttons[i]) : StandardCaption(answers[i]);
        buttons.push_back({answers[i], caption});
    }
    return buttons;
}

int ShowDialogOnScreen(const win::DialogRequest& request) {
    // The owner handle is looked up as a form to parent the dialog; when that gives no form, the
    // dialog has no parent and is centred below.
    PromptDialog dialog(Form::fromHandle(request.owner));
    QString caption = FromWide(request.caption);
    if (caption.isEmpty()) caption = QGuiApplication::applicationDisplayName();
    dialog.setText(FromWide(request.text), request.html);
    // Only the icon bits 0xF0 are passed, so the button-set bits do not reach setIcon.
    dialog.setIcon(request.flags & 0xF0);
    // The caption is set after the icon because setCaption reads whether the icon is shown.
    dialog.setCaption(caption);
    const std::vector<PromptButton> buttons = ButtonsOf(request);
    // buttons is never empty here, because ButtonsOf falls back to the flag set, which always has
    // at least one answer.
    const int defaultAnswer = request.defaultAnswer == win::kStandardChoice ? buttons.front().answer
                                                                            : request.defaultAnswer;
    // An answer that is not among the buttons marks no button: Escape then does nothing.
    const int cancelAnswer =
        request.cancelAnswer == win::kStandardChoice
            ? CancelAnswerOf(buttons)
            : (HasAnswer(buttons, request.cancelAnswer) ? request.cancelAnswer : win::kNoButton);
    dialog.setButtons(buttons, defaultAnswer, cancelAnswer);
    const auto appearance = Appearances().find(request.kind);
    if (appearance != Appearances().end())
        dialog.setTextAppearance(appearance->second.font, appearance->second.textColor);
    // The dialog is sized before centring, so frameGeometry already has its final size.
    dialog.adjustSize();
    if (!dialog.parentWidget()) {
        // Without a primary screen, the dialog stays where Qt places it.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = dialog.frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            dialog.move(frame.topLeft());
        }
    }
    // The timer is armed just before exec, so the 20 seconds cover only the time the dialog waits.
    FailIfNobodyCanAnswer(dialog, request);
    // The result is the pressed button's answer, or cancelAnswer_ when reject() ends the dialog.
    return dialog.exec();
}

int ShowPrompt(const std::u16string& htmlText, const std::u16string& caption, win::HWND owner) {
    win::DialogRequest request;
    // Kind "Prompt" picks up any appearance registered under that name.
    request.kind = "Prompt";
    request.owner = owner;
    request.caption = caption;
    request.text = htmlText;
    request.html = true;
    request.flags = win::MB_OK;
    // Goes through win::ShowDialog rather than showing directly, so whichever presenter is
    // installed answers it.
    return win::ShowDialog(request);
}

}  // namespace ui
