/*
 * Writes a machine profile (desktop and Start Menu folders, Office install roots, Word and Excel
 * startup folders) into the registry hives and makes the folders it names. Each Put function first
 * clears the Office entries of versions 7 through 13, then writes those of the profile, so
 * applying a new profile replaces the Office entries of the last one in that range.
 * ApplyMachineProfile runs both parts through ChangeHive, and SeedNewHive fills a fresh hive from
 * DefaultMachineProfile.
 */
#include "win/MachineProfile.h"

#include "win/CodePage.h"
#include "win/Paths.h"
#include "win/RegistryStore.h"
#include "win/WinReg.h"

namespace win {

namespace {

using detail::Hive;
using detail::HiveKey;

// Range of Office versions whose old entries are cleared before the profile's own are written.
constexpr int kFirstOfficeVersion = 7;
constexpr int kLastOfficeVersion = 13;

const char16_t* const kShellFolderKeys[] = {u"Shell Folders", u"User Shell Folders"};

std::string ProfileFolder() {
    return ExtractFilePath(detail::HiveFile(Hive::CurrentUser));  // with its final "\"
}

// Walks path from root, appending each missing subkey, so the returned key always exists.
HiveKey& MakeKey(HiveKey& root, std::initializer_list<std::u16string_view> path) {
    HiveKey* key = &root;
    for (std::u16string_view name : path) {
        HiveKey* child = key->FindSubkey(name);
        if (!child) {
            key->subkeys.push_back(HiveKey{std::u16string(name), {}, {}});
            child = &key->subkeys.back();
        }
        key = child;
    }
    return *key;
}

// Unlike MakeKey, creates nothing: nullptr at the first missing subkey.
HiveKey* FindKey(HiveKey& root, std::initializer_list<std::u16string_view> path) {
    HiveKey* key = &root;
    for (std::u16string_view name : path)
        if (!(key = key->FindSubkey(name))) return nullptr;
    return key;
}

// Sets the value, or removes it when text is empty.
void SetOrRemove(HiveKey& key, std::u16string_view name, DWORD type, const std::string& text) {
    if (text.empty())
        key.DeleteValue(name);
    else
        key.SetValue({std::u16string(name), type, detail::AnsiToStoredString(text)});
}

// Office keys are named by major version, for example 11 gives "11.0".
std::u16string VersionKey(int version) {
    return AnsiToWide(std::to_string(version) + ".0");
}

void PutUserPart(const MachineProfile& profile, HiveKey& root) {
    for (const char16_t* shellFolders : kShellFolderKeys) {
        HiveKey& key = MakeKey(root, {u"Software", u"Microsoft", u"Windows", u"CurrentVersion",
                                      u"Explorer", shellFolders});
        // "Shell Folders" takes plain strings and "User Shell Folders" expandable ones; both get
        // the same paths.
        const DWORD type = shellFolders == kShellFolderKeys[0] ? REG_SZ : REG_EXPAND_SZ;
        SetOrRemove(key, u"Desktop", type, profile.desktop);
        SetOrRemove(key, u"Start Menu", type, profile.startMenu);
    }
    // Clears every version's STARTUP-PATH first, so a version dropped from the profile keeps no
    // stale path.
    for (int version = kFirstOfficeVersion; version <= kLastOfficeVersion; ++version) {
        for (const char16_t* application : {u"Word", u"Excel"}) {
            HiveKey* options = FindKey(root, {u"Software", u"Microsoft", u"Office",
                                              VersionKey(version), application, u"Options"});
            if (options) options->DeleteValue(u"STARTUP-PATH");
        }
    }
    for (const OfficeInstallation& office : profile.office) {
        const std::u16string version = VersionKey(office.version);
        for (const auto& [application, folder] :
             {std::pair{u"Word", &profile.wordStartup}, {u"Excel", &profile.excelStartup}}) {
            // Skipping empty folders keeps MakeKey from creating Options keys with nothing in
            // them.
            if (folder->empty()) continue;
            HiveKey& options = MakeKey(
                root, {u"Software", u"Microsoft", u"Office", version, application, u"Options"});
            SetOrRemove(options, u"STARTUP-PATH", REG_SZ, *folder);
        }
    }
}

void PutMachinePart(const MachineProfile& profile, HiveKey& root) {
    // Ensures the Classes key exists even when the profile has no Office installation.
    MakeKey(root, {u"Classes"});
    for (int version = kFirstOfficeVersion; version <= kLastOfficeVersion; ++version) {
        if (HiveKey* common =
                FindKey(root, {u"Microsoft", u"Office", VersionKey(version), u"Common"}))
            common->DeleteSubkey(u"InstallRoot");
    }
    for (const OfficeInstallation& office : profile.office) {
        HiveKey& installRoot = MakeKey(
            root, {u"Microsoft", u"Office", VersionKey(office.version), u"Common", u"InstallRoot"});
        // Versions 8 and below keep the install root under OfficeBin; later ones under Path.
        SetOrRemove(installRoot, office.version <= 8 ? u"OfficeBin" : u"Path", REG_SZ,
                    office.installRoot);
    }
}

void MakeFolders(const MachineProfile& profile) {
    // ForceDirectories results are ignored, so a failure here never fails ApplyMachineProfile.
    for (const std::string* folder :
         {&profile.desktop, &profile.wordStartup, &profile.excelStartup})
        if (!folder->empty()) (void)ForceDirectories(*folder);
    // A folder that cannot be made shows when something is written into it.
    if (!profile.startMenu.empty()) (void)ForceDirectories(profile.startMenu + "\\Programs");
}

}  // namespace

MachineProfile DefaultMachineProfile() {
    const std::string user = ProfileFolder();
    MachineProfile profile;
    profile.desktop = user + "Desktop";
    profile.startMenu = user + "Start Menu";
    // The default has a single installation, Office version 11.
    profile.office.push_back({11, "C:\\Program Files\\Microsoft Office\\OFFICE11\\"});
    profile.wordStartup = user + "Application Data\\Microsoft\\Word\\STARTUP";
    profile.excelStartup = user + "Application Data\\Microsoft\\Excel\\XLSTART";
    return profile;
}

bool ApplyMachineProfile(const MachineProfile& profile) {
    const auto put = [&](Hive hive, void (*part)(const MachineProfile&, HiveKey&)) {
        return detail::ChangeHive(hive, [&](HiveKey& root) -> long {
                   part(profile, root);
                   return ERROR_SUCCESS;
               }) == ERROR_SUCCESS;
    };
    // Both hives are attempted even when the first fails, and the folders are made regardless.
    const bool machine = put(Hive::Software, PutMachinePart);
    const bool user = put(Hive::CurrentUser, PutUserPart);
    MakeFolders(profile);
    return machine && user;
}

namespace detail {

// Only the user hive's seeding makes folders; the Software hive gets registry entries alone.
void SeedNewHive(Hive hive, HiveKey& root) {
    const MachineProfile profile = DefaultMachineProfile();
    if (hive == Hive::Software) {
        PutMachinePart(profile, root);
    } else {
        PutUserPart(profile, root);
        MakeFolders(profile);
    }
}

}  // namespace detail

}  // namespace win
