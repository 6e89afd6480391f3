/*
 * Manages the program-wide application object. Application registers itself as the current
 * instance, routes the win message-pump hook into Qt's event processing, and replaces the dialog
 * presenter with the on-screen one. Its destructor undoes all three after destroying the owned
 * forms. The first form adopted becomes the main form. Closing it reaches formClosed, which calls
 * Terminate. Terminate quits a running exec, or makes a later Run return at once.
 */
#include "ui/Application.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <cstdlib>

#include "ui/PromptDialog.h"
#include "win/CodePage.h"
#include "win/Processes.h"

namespace ui {
namespace {

// Set by install and cleared by the destructor. The static members read it and fall back to Qt's
// application name when it is null.
Application* current = nullptr;

}  // namespace

bool DisplayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Any non-empty platform name counts as available, without trying to connect.
    if (platform && *platform) return true;
    // The same connection Qt's X platform makes; it fails at once without DISPLAY.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    // xcb_connect returns a connection object even on error, so it is released in both cases.
    xcb_disconnect(connection);
    return connected;
}

Application::Application(int& argc, char** argv) {
    // An existing QApplication is reused; only one made here is destroyed with this object.
    if (!QCoreApplication::instance()) ownApplication_ = std::make_unique<QApplication>(argc, argv);
    install();
    // As Windows does for a running program: nobody deletes or replaces its file.
    const std::string self = win::GetModuleFileName();
    // An empty module name skips the hold.
    if (!self.empty()) win::HoldOwnProgramFile(self);
}

Application::Application() {
    if (!QCoreApplication::instance()) {
        // These are static because Qt keeps references to argc and argv for as long as the
        // QApplication lives.
        static int argc = 1;
        static char name[] = "tavilo";
        static char* argv[] = {name, nullptr};
        ownApplication_ = std::make_unique<QApplication>(argc, argv);
    }
    install();
}

void Application::install() {
    current = this;
    QApplication::setQuitOnLastWindowClosed(false);
    // The first callback handles pending events without blocking; the second blocks until an event
    // arrives.
    win::SetMessagePumpHook({
        [] { QCoreApplication::processEvents(QEventLoop::AllEvents); },
        [] {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        },
    });
    previousPresenter_ = win::SetDialogPresenter(ShowDialogOnScreen);
}

Application::~Application() {
    // Forms go first, newest first, while the hooks they may use still stand.
    while (!forms_.empty()) forms_.pop_back();
    win::SetDialogPresenter(previousPresenter_);
    win::SetMessagePumpHook({});
    current = nullptr;
}

Application* Application::instance() {
    return current;
}

void Application::adopt(std::unique_ptr<Form> form) {
    if (!mainForm_) mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

int Application::Run() {
    // Terminate called before Run makes Run return 0 without showing the main form.
    if (terminated_) return 0;
    if (mainForm_) mainForm_->show();
    running_ = true;
    const int result = QCoreApplication::exec();
    running_ = false;
    return result;
}

void Application::Terminate() {
    terminated_ = true;
    // When the loop is not running, only the flag is set, and Run checks it later.
    if (running_) QCoreApplication::quit();
}

void Application::ProcessMessages() {
    win::ProcessMessages();
}

std::u16string Application::title() const {
    return title_.empty() ? QCoreApplication::applicationName().toStdU16String() : title_;
}

void Application::HandleException(const std::exception& error) {
    const std::u16string caption =
        current ? current->title() : QCoreApplication::applicationName().toStdU16String();
    win::MessageBox(0, win::Utf8ToWide(error.what()), caption, win::MB_OK | win::MB_ICONERROR);
}

void Application::formClosed(Form* form) {
    // Closing any form other than the main form changes nothing here.
    if (current && form == current->mainForm_) current->Terminate();
}

}  // namespace ui
