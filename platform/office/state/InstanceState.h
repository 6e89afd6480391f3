// The part of a stand-in Office instance that the installers use: its startup folder,
// the add-ins it loaded from there, Run of their macros, its command bars and
// PowerPoint's add-in list. A server makes one per instance and hands its members out:
//
//   auto installer = office::state::InstanceState::Start(OfficeApp::Word, u"11.0", process,
//                                                        {.loadStartupFolder = true});
//   .Get("StartupPath", ...)  installer->StartupPath()
//   .Method("Run", ...)       installer->Run(macro)
//   .Get("CommandBars", ...)  installer->CommandBars()
//   .Method("Quit", ...)      installer->Quit()
//
// What lasts (SavedState.h):
// - the startup folder comes from the user's registry profile;
// - command bars are read when the instance starts and written back, as changed, by
//   the application's Quit, which raises (once the instance has ended) when they
//   could not be written; an instance that is killed loses its changes;
// - PowerPoint's add-in list is written at once by Add and AutoLoad.
//
// Loading at start: Word loads the templates (*.dot) of its startup folder, Excel (when
// told to: only a user start does) its add-in workbooks (*.xla), PowerPoint the listed
// add-ins whose AutoLoad is set. A loaded file is held against deletion and overwriting
// until the instance ends, and its load actions are performed; a file that is no add-in
// is passed over. Loaded add-ins are not documents: Documents and Workbooks never show them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "office/state/AddInFile.h"
#include "office/state/SavedState.h"
#include "ole/automation/Dispatch.h"
#include "win/Files.h"

namespace ole {
class ServerProcess;
}

namespace office::state {

struct StartOptions {
    bool loadStartupFolder = true;  // Word and PowerPoint always; Excel on a user start
};

class InstanceState : public std::enable_shared_from_this<InstanceState> {
  public:
    static std::shared_ptr<InstanceState> Start(OfficeApp app, std::u16string_view version,
                                                std::shared_ptr<ole::ServerProcess> process,
                                                StartOptions options = {});
    InstanceState(const InstanceState&) = delete;
    InstanceState& operator=(const InstanceState&) = delete;

    OfficeApp App() const { return app_; }
    // The startup folder without a final "\" ("" when the profile names none).
    std::u16string StartupPath() const;
    // Performs the macro of a loaded add-in; raises when no loaded add-in has it.
    void Run(std::u16string_view macro);
    // The application's Quit: keeps what this instance changed and ends it. When the
    // registry may not be written (a read-only hive) the instance still ends, and
    // then raises, so the caller knows that its changes were lost.
    void Quit();

    // The automation objects.
    ole::DispatchPtr CommandBars();
    ole::DispatchPtr AddIns();  // PowerPoint's

    // For the automation objects.
    std::vector<CommandBar>& Bars() { return bars_; }
    CommandBar* FindBar(std::u16string_view name);
    void PerformBarChange(const BarChange& change);
    int Version() const { return version_; }
    bool IsAddInLoaded(std::u16string_view name) const;
    void SetAddInLoaded(const RegisteredAddIn& addIn, bool loaded);

  private:
    InstanceState(OfficeApp app, int version, std::shared_ptr<ole::ServerProcess> process);
    void LoadStartupFolder();
    void LoadListedAddIns();
    // Keeps what this instance changed; false when the registry may not be written.
    bool Save();
    void Ended();

    struct LoadedFile {
        std::string path;
        AddInContent content;
        win::DenyWriteLock hold;
    };

    OfficeApp app_;
    int version_;
    std::shared_ptr<ole::ServerProcess> process_;
    std::vector<CommandBar> savedBars_;  // as read at start
    std::vector<CommandBar> bars_;
    std::vector<LoadedFile> loaded_;
    std::map<std::u16string, win::DenyWriteLock> loadedAddIns_;  // PowerPoint's, by upper-case name
};

}  // namespace office::state
