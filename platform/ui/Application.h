// The application object of a GUI program.
//
//   ui::Application app(argc, argv);
//   auto* main = app.CreateForm<TfrmMain>();   // the first form created is the main form
//   app.CreateForm<TfrmProcess>();
//   return app.Run();                          // until the main form closes
//
// While it lives, win::ProcessMessages and win::WaitMessage also run Qt's event
// loop (the message-pump hook), and every dialog of the dialog service is shown on
// screen (a test that wants scripted answers installs its responder after creating
// the application). Hiding every window does not end the program; closing the main
// form does.
//
// An exception that leaves an event handler ends that handler and shows the
// application's standard error box, as the event loop of a Windows program does;
// handlers run inside Guarded for that (Qt's event loop must not be unwound):
//
//   connect(btNext, &QPushButton::clicked, this, [this] { ui::Guarded([&] { btNextClick(); }); });
//
// A program (the constructor with argc and argv) holds its own program file while
// it runs when that file lies on a mapped drive, so it cannot be deleted meanwhile.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/Form.h"
#include "win/Dialogs.h"

class QApplication;

namespace ui {

// Whether a GUI can start here: a platform named in QT_QPA_PLATFORM, or an X
// display that accepts a connection. Without one, creating the application
// would end the process, so a program asks first.
bool DisplayAvailable();

class Application {
  public:
    // Uses the running QApplication, or makes one from these arguments. argc and argv
    // must outlive the application object (as Qt requires).
    Application(int& argc, char** argv);
    // For tests and tools that made their QApplication already.
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* instance();

    // Creates a form owned by the application; the first one becomes the main form.
    template <class F, class... Args>
    F* CreateForm(Args&&... args) {
        auto form = std::make_unique<F>(std::forward<Args>(args)...);
        F* created = form.get();
        adopt(std::move(form));
        return created;
    }
    Form* mainForm() const { return mainForm_; }

    // Runs the event loop until the main form closes or Terminate is called.
    int Run();
    void Terminate();
    bool terminated() const { return terminated_; }

    // Handles what is pending (posted messages and Qt events) without blocking.
    static void ProcessMessages();

    // The caption of the standard boxes; the program's name until set.
    void setTitle(std::u16string title) { title_ = std::move(title); }
    std::u16string title() const;

    // The standard error box: the exception's message (UTF-8), the application's
    // title as caption, an error icon and OK, through the dialog service.
    static void HandleException(const std::exception& error);

    // Called by Form when a form has closed.
    static void formClosed(Form* form);

  private:
    void install();
    void adopt(std::unique_ptr<Form> form);

    std::unique_ptr<QApplication> ownApplication_;
    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
    win::DialogPresenter previousPresenter_;
    std::u16string title_;
};

// Runs an event handler; an exception that leaves it ends the handler and shows
// the standard error box (Application::HandleException).
template <class Handler>
void Guarded(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        Application::HandleException(error);
    }
}

}  // namespace ui
