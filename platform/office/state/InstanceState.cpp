/*
 * Holds the state of one Office instance: the command bars it started with and their working copy,
 * the add-in files it loaded and the locks keeping them, and PowerPoint's loaded add-ins. Start
 * reads the saved bars, then loads add-ins, whose load actions change the working bars through
 * PerformBarChange. Run performs a loaded file's macro action the same way. Quit writes the bar
 * differences back and ends the process. The process's end callback drops the locks and discards
 * unsaved bar changes.
 */
#include "office/state/InstanceState.h"

#include <algorithm>
#include <stdexcept>

#include "office/state/StateObjects.h"
#include "ole/automation/OleException.h"
#include "ole/automation/ServerProcess.h"
#include "win/CodePage.h"
#include "win/Paths.h"

namespace office::state {

namespace {

// The error source given to raised exceptions, for example "Microsoft Word".
std::u16string SourceOf(OfficeApp app) {
    return u"Microsoft " + win::Utf8ToWide(AppKeyName(app));
}

// The startup folder's files an application loads.
std::string_view StartupPattern(OfficeApp app) {
    // PowerPoint never asks for a pattern, because Start sends it to LoadListedAddIns instead.
    return app == OfficeApp::Excel ? "*.xla" : "*.dot";
}

// Only a-z are folded, so "morrick" and "Morrick" give the same loadedAddIns_ key.
std::u16string UpperName(std::u16string_view name) {
    std::u16string upper(name);
    for (char16_t& unit : upper)
        if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
    return upper;
}

// Appends each wanted control missing from the list, keeping the existing order. Each check runs
// against the list as it grows, so wanted {"Tavilo", "tavilo"} adds only "Tavilo". Performing the
// same change twice adds nothing.
void AddMissing(std::vector<std::u16string>& controls, const std::vector<std::u16string>& wanted) {
    for (const std::u16string& control : wanted)
        if (std::none_of(controls.begin(), controls.end(),
                         [&](const std::u16string& c) { return SameName(c, control); }))
            controls.push_back(control);
}

}  // namespace

InstanceState::InstanceState(OfficeApp app, int version,
                             std::shared_ptr<ole::ServerProcess> process)
    : app_(app), version_(version), process_(std::move(process)) {}

std::shared_ptr<InstanceState> InstanceState::Start(OfficeApp app, std::u16string_view version,
                                                    std::shared_ptr<ole::ServerProcess> process,
                                                    StartOptions options) {
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<InstanceState> state(
        new InstanceState(app, MajorVersion(version), std::move(process)));
    // Bars are read before any add-in loads, so load actions change bars_ while savedBars_ keeps
    // the state read at start. Save then writes only the differences.
    state->savedBars_ = LoadCommandBars(app, state->version_);
    state->bars_ = state->savedBars_;
    if (options.loadStartupFolder) {
        if (app == OfficeApp::PowerPoint)
            state->LoadListedAddIns();
        else
            state->LoadStartupFolder();
    }
    // An ended instance lets go of its files; what it had not saved is lost.
    state->process_->AtEnd([weak = std::weak_ptr<InstanceState>(state)] {
        // The callback holds a weak pointer, so it does not keep the state alive, and it does
        // nothing once the state is gone.
        if (auto ended = weak.lock()) ended->Ended();
    });
    return state;
}

// Each file is locked before it is read, and the lock moves into loaded_, so the file that was
// parsed stays unchanged until the instance ends. A skipped file's lock is released at the end of
// its iteration.
void InstanceState::LoadStartupFolder() {
    std::string folder;
    try {
        folder = StartupFolder(app_, version_);
    } catch (const std::runtime_error&) {
        return;  // a profile that cannot be read starts the application without add-ins
    }
    if (folder.empty()) return;
    for (const win::SearchRec& entry :
         win::FindAll(folder + "\\" + std::string(StartupPattern(app_)), 0)) {
        const std::string path = folder + "\\" + entry.name;
        win::DenyWriteLock hold(path);
        std::optional<std::string> bytes = win::ReadWholeFile(path);
        if (!bytes) continue;
        std::optional<AddInContent> content = ParseAddInFile(std::move(*bytes));
        // Actions with a macro name wait for Run; only the unnamed ones are performed at load.
        if (!content || content->application != app_) continue;
        for (const AddInAction& action : content->actions)
            if (action.macro.empty())
                for (const BarChange& change : action.bars) PerformBarChange(change);
        loaded_.push_back({path, std::move(*content), std::move(hold)});
    }
}

// Only entries marked AutoLoad whose file exists are loaded. Each is loaded through
// SetAddInLoaded, as the Loaded property does.
void InstanceState::LoadListedAddIns() {
    std::vector<RegisteredAddIn> listed;
    try {
        listed = LoadPowerPointAddIns(version_);
    } catch (const std::runtime_error&) {
        return;  // as for the startup folder
    }
    for (const RegisteredAddIn& addIn : listed)
        if (addIn.autoLoad && win::FileExists(win::WideToUtf8(addIn.path)))
            SetAddInLoaded(addIn, true);
}

// Releases every file lock. bars_ falls back to the last saved bars, so changes not saved by Quit
// are gone.
void InstanceState::Ended() {
    loaded_.clear();
    loadedAddIns_.clear();
    bars_ = savedBars_;
}

std::u16string InstanceState::StartupPath() const {
    return win::Utf8ToWide(StartupFolder(app_, version_));
}

// Loaded files are searched in load order. Only the first action whose name matches is performed.
// Load actions have empty names and never match.
void InstanceState::Run(std::u16string_view macro) {
    for (const LoadedFile& file : loaded_) {
        for (const AddInAction& action : file.content.actions) {
            if (action.macro.empty() || !SameName(action.macro, macro)) continue;
            for (const BarChange& change : action.bars) PerformBarChange(change);
            return;
        }
    }
    ole::RaiseOle(ole::DISP_E_EXCEPTION, SourceOf(app_),
                  u"Unable to run the specified macro: " + std::u16string(macro));
}

bool InstanceState::Save() {
    // savedBars_ moves forward only on success, so a failed Save leaves the differences to be
    // written by a later one.
    if (!SaveCommandBarChanges(app_, version_, savedBars_, bars_)) return false;
    savedBars_ = bars_;
    return true;
}

void InstanceState::Quit() {
    // Saving comes before End because End leads to Ended, which resets bars_ to savedBars_.
    const bool saved = Save();
    process_->End();
    if (!saved)
        ole::RaiseOle(ole::DISP_E_EXCEPTION, SourceOf(app_),
                      u"The changes to the command bars could not be saved to the registry.");
}

CommandBar* InstanceState::FindBar(std::u16string_view name) {
    for (CommandBar& bar : bars_)
        if (SameName(bar.name, name)) return &bar;
    return nullptr;
}

void InstanceState::PerformBarChange(const BarChange& change) {
    CommandBar* bar = FindBar(change.bar);
    // A bar that does not exist yet is made as a custom bar (builtIn false) at the end of the
    // list.
    if (!bar) bar = &bars_.emplace_back(CommandBar{change.bar, false, {}});
    AddMissing(bar->controls, change.controls);
}

bool InstanceState::IsAddInLoaded(std::u16string_view name) const {
    return loadedAddIns_.count(UpperName(name)) != 0;
}

void InstanceState::SetAddInLoaded(const RegisteredAddIn& addIn, bool loaded) {
    // Unloading erases the entry, which releases its lock.
    if (!loaded) {
        loadedAddIns_.erase(UpperName(addIn.name));
        return;
    }
    win::DenyWriteLock hold(win::WideToUtf8(addIn.path));
    if (!hold.held())
        ole::RaiseOle(ole::DISP_E_EXCEPTION, SourceOf(app_),
                      u"The add-in could not be loaded: " + addIn.path);
    // A repeated load under the same name replaces the earlier lock.
    loadedAddIns_[UpperName(addIn.name)] = std::move(hold);
}

ole::DispatchPtr InstanceState::CommandBars() {
    // Each call makes a new collection object sharing this state.
    return MakeCommandBars(process_, shared_from_this());
}

ole::DispatchPtr InstanceState::AddIns() {
    return MakeAddIns(process_, shared_from_this());
}

}  // namespace office::state
