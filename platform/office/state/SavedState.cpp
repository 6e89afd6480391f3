/*
 * Reads and writes what the applications keep in HKEY_CURRENT_USER: the startup folder, the
 * command bars and PowerPoint's add-in list. Stored bars are merged over BuiltInBars when loaded.
 * When saved, before and after are compared bar by bar: only changed bars are touched, and a bar
 * equal to its default has its value deleted. RequireReadable separates a key that is absent,
 * which counts as naming nothing, from a registry that cannot be read, which throws.
 */
#include "office/state/SavedState.h"

#include <algorithm>
#include <stdexcept>

#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Registry.h"
#include "win/WinReg.h"

namespace office::state {

namespace {

std::string AppKey(OfficeApp app, int version) {
    return "Software\\Microsoft\\Office\\" + std::to_string(version) + ".0\\" +
           std::string(AppKeyName(app));
}

std::string BarsKey(OfficeApp app, int version) {
    return AppKey(app, version) + "\\Command Bars";
}

std::string AddInsKey(int version) {
    return AppKey(OfficeApp::PowerPoint, version) + "\\AddIns";
}

// String data may carry its terminating NUL; everything from the first NUL on is cut.
std::string StripNul(std::string text) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

// Splits on '\n'. A trailing newline gives no empty last line: "a\nb\n" gives {"a", "b"}, and ""
// gives no lines.
std::vector<std::u16string> SplitLines(std::string_view text) {
    std::vector<std::u16string> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(win::Utf8ToWide(text.substr(0, end)));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

std::string JoinLines(const std::vector<std::u16string>& lines) {
    std::string text;
    for (const std::u16string& line : lines) {
        if (!text.empty()) text += '\n';
        text += win::WideToUtf8(line);
    }
    return text;
}

// The first bar whose name matches ignoring case.
const CommandBar* FindBar(const std::vector<CommandBar>& bars, std::u16string_view name) {
    for (const CommandBar& bar : bars)
        if (SameName(bar.name, name)) return &bar;
    return nullptr;
}

// The stored bars: name and controls, in the order they were first saved.
std::vector<std::pair<std::u16string, std::vector<std::u16string>>> StoredBars(OfficeApp app,
                                                                               int version) {
    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> stored;
    win::HKEY key = 0;
    if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, BarsKey(app, version), win::KEY_READ, key) !=
        win::ERROR_SUCCESS)
        return stored;
    std::string name;
    // Enumeration stops at the first index that fails.
    for (win::DWORD i = 0; win::RegEnumValue(key, i, name) == win::ERROR_SUCCESS; ++i) {
        win::DWORD type = 0;
        std::string data;
        // Non-string values and the unnamed default value are skipped.
        if (win::RegQueryValueEx(key, name, &type, &data) != win::ERROR_SUCCESS ||
            type != win::REG_SZ || name.empty())
            continue;
        stored.emplace_back(win::Utf8ToWide(name), SplitLines(StripNul(std::move(data))));
    }
    win::RegCloseKey(key);
    return stored;
}

// A profile whose registry cannot be read at all (a damaged hive) is not one that
// names nothing: what would be found there is unknown, so it is said.
void RequireReadable(const std::string& key, std::string_view what) {
    const long result = win::RegKeyStatus(win::HKEY_CURRENT_USER, key);
    // A missing key is a profile that names nothing; any other failure throws.
    if (result != win::ERROR_SUCCESS && result != win::ERROR_FILE_NOT_FOUND)
        throw std::runtime_error(std::string(what) + " cannot be read from the registry.");
}

}  // namespace

bool SameName(std::u16string_view a, std::u16string_view b) {
    return win::SameText(win::WideToUtf8(a), win::WideToUtf8(b));
}

int MajorVersion(std::u16string_view version) {
    int major = 0;
    for (std::size_t i = 0;
         i < version.size() && version[i] >= u'0' && version[i] <= u'9' && major < 100000; ++i)
        major = major * 10 + (version[i] - u'0');
    return major;
}

std::string StartupFolder(OfficeApp app, int version) {
    RequireReadable(AppKey(app, version) + "\\Options", "The startup folder");
    win::TRegistry registry(win::KEY_READ);
    registry.SetRootKey(win::HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(AppKey(app, version) + "\\Options")) return {};
    std::string folder;
    try {
        // A value that is present but not a string throws ERegistryException, which is caught
        // below.
        folder = registry.ReadString("STARTUP-PATH");
    } catch (const win::ERegistryException&) {
        return {};  // not a string: the profile names no folder
    }
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    // A folder that cannot be made shows when something is written into it.
    if (!folder.empty()) (void)win::ForceDirectories(folder);
    return folder;
}

// The menu bars share the six leading menus and end with their own. Word's Menu Bar has nine
// controls; Excel has four bars, Word and PowerPoint three each.
std::vector<CommandBar> BuiltInBars(OfficeApp app) {
    const std::vector<std::u16string> menus = {u"&File",   u"&Edit",   u"&View",
                                               u"&Insert", u"F&ormat", u"&Tools"};
    const auto menuBar = [&](std::u16string name, std::initializer_list<std::u16string> extra) {
        CommandBar bar{std::move(name), true, menus};
        bar.controls.insert(bar.controls.end(), extra);
        return bar;
    };
    const CommandBar standard{u"Standard", true, {u"&New", u"&Open", u"&Save", u"&Print"}};
    const CommandBar formatting{u"Formatting", true, {u"&Font:", u"&Font Size:", u"&Bold"}};
    switch (app) {
        case OfficeApp::Word:
            return {menuBar(u"Menu Bar", {u"T&able", u"&Window", u"&Help"}), standard, formatting};
        case OfficeApp::Excel:
            return {menuBar(u"Worksheet Menu Bar", {u"&Data", u"&Window", u"&Help"}),
                    menuBar(u"Chart Menu Bar", {u"&Chart", u"&Window", u"&Help"}), standard,
                    formatting};
        case OfficeApp::PowerPoint:
            return {menuBar(u"Menu Bar", {u"Sli&de Show", u"&Window", u"&Help"}), standard,
                    formatting};
    }
    return {};
}

std::vector<CommandBar> LoadCommandBars(OfficeApp app, int version) {
    std::vector<CommandBar> bars = BuiltInBars(app);
    const std::size_t builtIns = bars.size();
    // A stored value whose name matches a built-in bar replaces that bar's controls; a later match
    // overrides an earlier one. Any other name is appended as a custom bar unless a bar of that
    // name is already in the list, so the first of two such names that differ only in case is
    // kept.
    for (auto& [name, controls] : StoredBars(app, version)) {
        auto builtIn =
            std::find_if(bars.begin(), bars.begin() + builtIns,
                         [&](const CommandBar& bar) { return SameName(bar.name, name); });
        if (builtIn != bars.begin() + builtIns)
            builtIn->controls = std::move(controls);
        else if (!FindBar(bars, name))
            bars.push_back({std::move(name), false, std::move(controls)});
    }
    return bars;
}

bool SaveCommandBarChanges(OfficeApp app, int version, const std::vector<CommandBar>& before,
                           const std::vector<CommandBar>& after) {
    const std::vector<CommandBar> defaults = BuiltInBars(app);
    std::vector<std::string> removed;
    std::vector<std::pair<std::string, std::string>> written;
    for (const CommandBar& bar : before)
        if (!FindBar(after, bar.name)) removed.push_back(win::WideToUtf8(bar.name));
    for (const CommandBar& bar : after) {
        const CommandBar* old = FindBar(before, bar.name);
        // Unchanged bars are not written, so a value another instance saved for that bar stays.
        if (old && *old == bar) continue;
        // A bar changed back to its default, for example after Reset, has its value deleted rather
        // than written. A custom bar never equals a default, since its builtIn flag is false.
        const CommandBar* standard = FindBar(defaults, bar.name);
        if (standard && *standard == bar)
            removed.push_back(win::WideToUtf8(bar.name));  // back as it comes
        else
            written.emplace_back(win::WideToUtf8(bar.name), JoinLines(bar.controls));
    }
    // Nothing changed: the key is not even opened, so an unwritable registry still gives true.
    if (removed.empty() && written.empty()) return true;

    win::HKEY key = 0;
    if (win::RegCreateKeyEx(win::HKEY_CURRENT_USER, BarsKey(app, version), win::KEY_ALL_ACCESS,
                            key) != win::ERROR_SUCCESS)
        return false;
    bool saved = true;
    for (const std::string& name : removed) {
        const long result = win::RegDeleteValue(key, name);
        // A value already absent counts as removed. Once one step fails, the && skips the steps
        // after it, and false is returned.
        saved = saved && (result == win::ERROR_SUCCESS || result == win::ERROR_FILE_NOT_FOUND);
    }
    for (const auto& [name, controls] : written)
        saved = saved && win::RegSetValueEx(key, name, win::REG_SZ, controls) == win::ERROR_SUCCESS;
    win::RegCloseKey(key);
    return saved;
}

// Each subkey is one add-in. Path must be a string; a missing AutoLoad means false.
std::vector<RegisteredAddIn> LoadPowerPointAddIns(int version) {
    RequireReadable(AddInsKey(version), "The add-in list");
    std::vector<RegisteredAddIn> addIns;
    win::TRegistry registry(win::KEY_READ);
    registry.SetRootKey(win::HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(AddInsKey(version))) return addIns;
    std::vector<std::string> names;
    registry.GetKeyNames(names);
    for (const std::string& name : names) {
        win::TRegistry entry(win::KEY_READ);
        entry.SetRootKey(win::HKEY_CURRENT_USER);
        if (!entry.OpenKeyReadOnly(AddInsKey(version) + "\\" + name)) continue;
        try {
            RegisteredAddIn addIn{win::Utf8ToWide(name), win::Utf8ToWide(entry.ReadString("Path")),
                                  entry.ValueExists("AutoLoad") && entry.ReadInteger("AutoLoad")};
            addIns.push_back(std::move(addIn));
        } catch (const win::ERegistryException&) {
            // an entry of another shape is not one of ours
        }
    }
    return addIns;
}

void SavePowerPointAddIn(int version, const RegisteredAddIn& addIn) {
    win::TRegistry registry;
    registry.SetRootKey(win::HKEY_CURRENT_USER);
    const std::string key = AddInsKey(version) + "\\" + win::WideToUtf8(addIn.name);
    // The second argument lets OpenKey create the entry, so this both adds and replaces.
    if (!registry.OpenKey(key, true))
        throw std::runtime_error("The add-in list cannot be written.");
    try {
        registry.WriteString("Path", win::WideToUtf8(addIn.path));
        registry.WriteInteger("AutoLoad", addIn.autoLoad ? 1 : 0);
    } catch (const win::ERegistryException& error) {
        // Registry errors are turned into std::runtime_error, the one type this header promises.
        throw std::runtime_error(error.what());
    }
}

}  // namespace office::state
