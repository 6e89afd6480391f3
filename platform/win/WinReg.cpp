/*
 * Implements the registry calls over hives reached only through ReadHive and ChangeHive, each a
 * single read or write transaction. A handle is a number in a process-wide table that maps it to a
 * KeyHandle: the key's location plus the access it was opened with. Predefined roots resolve in
 * Lookup without the table. Most calls go Lookup or ValueKey, then Join for a subKey, then one
 * transaction that walks the path again by name, so a key removed meanwhile reports
 * ERROR_KEY_DELETED. HKEY_LOCAL_MACHINE exists only as a location, with SOFTWARE mapped to the
 * root of the Software hive.
 */
#include "win/WinReg.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "win/CodePage.h"
#include "win/HostFiles.h"
#include "win/HostPaths.h"
#include "win/RegistryStore.h"

namespace win {

namespace {

using detail::Hive;
using detail::HiveKey;
using detail::HiveValue;
using Path = std::vector<std::u16string>;

// Where a key is: HKEY_LOCAL_MACHINE itself, or a path inside one hive.
struct KeyLocation {
    // True only for HKEY_LOCAL_MACHINE itself. Join clears it on "SOFTWARE" and leaves path empty,
    // which is the root of the Software hive.
    bool localMachine = false;
    Hive hive = Hive::Software;
    Path path;
};

struct KeyHandle {
    KeyLocation where;
    // The rights asked for at open. Value and enumeration calls test their bit here, and
    // predefined roots carry KEY_ALL_ACCESS.
    REGSAM access = 0;
};

constexpr REGSAM kDelete = 0x00010000, kWriteDac = 0x00040000, kWriteOwner = 0x00080000;
// Asking for any of these bits counts as opening for writing, which a read-only hive file refuses.
constexpr REGSAM kWritingRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | kDelete | kWriteDac | kWriteOwner;

struct HandleTable {
    std::mutex mutex;
    std::map<HKEY, KeyHandle> open;
    // Handles are never reused within a process; the mutex guards both open and next.
    HKEY next = 1;  // predefined keys lie far above
};

HandleTable& Handles() {
    // Allocated once and never destroyed, so handles can still be looked up or closed during
    // static destruction.
    static auto* table = new HandleTable;
    return *table;
}

// The key behind a handle: an open handle or a predefined root key.
std::optional<KeyHandle> Lookup(HKEY key, LSTATUS& error) {
    switch (key) {
        case HKEY_LOCAL_MACHINE:
            return KeyHandle{{true, Hive::Software, {}}, KEY_ALL_ACCESS};
        case HKEY_CURRENT_USER:
            return KeyHandle{{false, Hive::CurrentUser, {}}, KEY_ALL_ACCESS};
        case HKEY_CLASSES_ROOT:
            // Software hive plus "Classes" is the same key as HKEY_LOCAL_MACHINE\SOFTWARE\Classes,
            // since SOFTWARE is that hive's root.
            return KeyHandle{{false, Hive::Software, {u"Classes"}}, KEY_ALL_ACCESS};
        case HKEY_USERS:
            error = ERROR_FILE_NOT_FOUND;
            return std::nullopt;
        default:
            break;
    }
    HandleTable& table = Handles();
    std::lock_guard guard(table.mutex);
    const auto found = table.open.find(key);
    if (found == table.open.end()) {
        error = ERROR_INVALID_HANDLE;
        return std::nullopt;
    }
    // Returned by copy, so callers use the location after the lock is released, even if the handle
    // is closed meanwhile.
    return found->second;
}

HKEY NewHandle(KeyHandle handle) {
    HandleTable& table = Handles();
    std::lock_guard guard(table.mutex);
    const HKEY key = table.next++;
    table.open.emplace(key, std::move(handle));
    return key;
}

// Empty pieces are skipped: "\A\\B\" gives {A, B}. Names are widened through the ANSI code page.
Path SplitKeyPath(std::string_view subKey) {
    Path names;
    while (!subKey.empty()) {
        // find gives npos when no separator is left; min turns that into the rest of the text, and
        // the min on the next line stops the removal at the end.
        const std::size_t end = std::min(subKey.find('\\'), subKey.size());
        if (end > 0) names.push_back(AnsiToWide(subKey.substr(0, end)));
        subKey.remove_prefix(std::min(end + 1, subKey.size()));
    }
    return names;
}

// The location of subKey below base. Below HKEY_LOCAL_MACHINE only SOFTWARE exists
// (and nothing can be made beside it).
std::optional<KeyLocation> Join(const KeyLocation& base, std::string_view subKey, bool creating,
                                LSTATUS& error) {
    KeyLocation where = base;
    for (std::u16string& name : SplitKeyPath(subKey)) {
        if (where.localMachine) {
            // The match ignores case, and only the first name is tested this way. After it,
            // "SOFTWARE\SOFTWARE" names an ordinary subkey called SOFTWARE.
            if (LowerCase(name) != u"software") {
                error = creating ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
                return std::nullopt;
            }
            where.localMachine = false;
            continue;
        }
        where.path.push_back(std::move(name));
    }
    return where;
}

// A template, so the same walk serves the const and the mutable hive. An empty path gives the root
// itself.
template <class Key>
Key* FindKey(Key& root, const Path& path) {
    Key* key = &root;
    for (const std::u16string& name : path)
        if (!(key = key->FindSubkey(name))) return nullptr;
    return key;
}

bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// False when the hive does not resolve to a host file or stat fails, so a hive not yet made is not
// read-only.
bool HiveReadOnly(Hive hive) {
    const auto host = detail::Resolve(detail::HiveFile(hive));
    struct stat st {};
    return host && ::stat(host->c_str(), &st) == 0 &&
           (detail::AttributesOf(*host, st) & FILE_ATTRIBUTE_READONLY);
}

// Runs read on the key of an open handle (ERROR_KEY_DELETED when it is gone).
LSTATUS ReadKey(const KeyHandle& handle, const std::function<LSTATUS(const HiveKey&)>& read) {
    // The key is found again inside the transaction, so its data is read from the same hive state
    // that was checked.
    return detail::ReadHive(handle.where.hive, [&](const HiveKey& root) -> long {
        const HiveKey* key = FindKey(root, handle.where.path);
        return key ? read(*key) : LSTATUS{ERROR_KEY_DELETED};
    });
}

LSTATUS ChangeKey(const KeyHandle& handle, const std::function<LSTATUS(HiveKey&)>& change) {
    return detail::ChangeHive(handle.where.hive, [&](HiveKey& root) -> long {
        HiveKey* key = FindKey(root, handle.where.path);
        return key ? change(*key) : LSTATUS{ERROR_KEY_DELETED};
    });
}

// The handle of a key for a value call that needs the given right.
std::optional<KeyHandle> ValueKey(HKEY key, REGSAM needed, LSTATUS& error) {
    auto handle = Lookup(key, error);
    if (!handle) return std::nullopt;
    // Every bit of needed must be present in the handle's access.
    if ((handle->access & needed) != needed) {
        error = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    if (handle->where.localMachine) {
        // HKEY_LOCAL_MACHINE itself holds no values and takes none.
        error = needed == KEY_QUERY_VALUE ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    return handle;
}

// Deletes the last key of subKey below key, when allowed by mayDelete.
LSTATUS DeleteSubkey(HKEY key, std::string_view subKey,
                     const std::function<LSTATUS(const HiveKey&)>& mayDelete) {
    LSTATUS error = ERROR_SUCCESS;
    const auto base = Lookup(key, error);
    if (!base) return error;
    // Joined as creating, so any name other than SOFTWARE under HKEY_LOCAL_MACHINE gives
    // ERROR_ACCESS_DENIED rather than not found.
    const auto where = Join(base->where, subKey, true, error);
    if (!where) return error;
    // This refuses deleting HKEY_LOCAL_MACHINE\SOFTWARE (empty path) and any hive root.
    if (where->localMachine || where->path.empty()) return ERROR_ACCESS_DENIED;
    return detail::ChangeHive(where->hive, [&](HiveKey& root) -> long {
        Path parentPath = where->path;
        const std::u16string name = std::move(parentPath.back());
        parentPath.pop_back();
        HiveKey* parent = FindKey(root, parentPath);
        const HiveKey* target = parent ? parent->FindSubkey(name) : nullptr;
        if (!target) return ERROR_FILE_NOT_FOUND;
        // mayDelete runs in the same transaction as the deletion, so its verdict holds for the
        // hive actually changed.
        if (const LSTATUS refused = mayDelete(*target)) return refused;
        parent->DeleteSubkey(name);
        return ERROR_SUCCESS;
    });
}

}  // namespace

LSTATUS RegKeyStatus(HKEY key, std::string_view subKey) {
    HKEY opened = 0;
    // KEY_READ holds no writing rights, so a read-only hive still reports ERROR_SUCCESS for an
    // existing key.
    const LSTATUS status = RegOpenKeyEx(key, subKey, KEY_READ, opened);
    if (status == ERROR_SUCCESS) RegCloseKey(opened);
    return status;
}

LSTATUS RegOpenKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY& result) {
    result = 0;
    LSTATUS error = ERROR_SUCCESS;
    const auto base = Lookup(key, error);
    if (!base) return error;
    auto where = Join(base->where, subKey, false, error);
    if (!where) return error;
    // A handle to HKEY_LOCAL_MACHINE itself is made without touching any hive.
    if (!where->localMachine) {
        error = detail::ReadHive(where->hive, [&](const HiveKey& root) -> long {
            return FindKey(root, where->path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
        if (error != ERROR_SUCCESS) return error;
        // The existence check and this handle are separate steps; a key removed in between shows
        // up later as ERROR_KEY_DELETED.
        if ((access & kWritingRights) && HiveReadOnly(where->hive)) return ERROR_ACCESS_DENIED;
    }
    result = NewHandle({std::move(*where), access});
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY& result,
                       DWORD* disposition) {
    result = 0;
    LSTATUS error = ERROR_SUCCESS;
    const auto base = Lookup(key, error);
    if (!base) return error;
    auto where = Join(base->where, subKey, true, error);
    if (!where) return error;
    DWORD outcome = REG_OPENED_EXISTING_KEY;
    if (!where->localMachine) {
        const bool exists =
            detail::ReadHive(where->hive, [&](const HiveKey& root) -> long {
                return FindKey(root, where->path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
            }) == ERROR_SUCCESS;
        if (exists) {
            if ((access & kWritingRights) && HiveReadOnly(where->hive)) return ERROR_ACCESS_DENIED;
        } else {
            // Making a key needs the create right on the base handle, whatever access is asked for
            // the new one.
            if (!(base->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
            error = detail::ChangeHive(where->hive, [&](HiveKey& root) -> long {
                HiveKey* parent = &root;
                // Only missing names are made, so a parent made meanwhile by another writer is
                // reused. New keys go last in their parent's list and keep the case given.
                for (const std::u16string& name : where->path) {
                    HiveKey* child = parent->FindSubkey(name);
                    if (!child) {
                        parent->subkeys.push_back(HiveKey{name, {}, {}});
                        child = &parent->subkeys.back();
                    }
                    parent = child;
                }
                return ERROR_SUCCESS;
            });
            if (error != ERROR_SUCCESS) return error;
            outcome = REG_CREATED_NEW_KEY;
        }
    }
    // For HKEY_LOCAL_MACHINE itself the outcome stays REG_OPENED_EXISTING_KEY.
    if (disposition) *disposition = outcome;
    result = NewHandle({std::move(*where), access});
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    // Predefined roots, HKEY_CLASSES_ROOT through HKEY_USERS, are never in the table and always
    // close successfully. Closing a handle twice gives ERROR_INVALID_HANDLE.
    if (key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS) return ERROR_SUCCESS;
    HandleTable& table = Handles();
    std::lock_guard guard(table.mutex);
    return table.open.erase(key) ? LSTATUS{ERROR_SUCCESS} : LSTATUS{ERROR_INVALID_HANDLE};
}

LSTATUS RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, std::string* data) {
    LSTATUS error = ERROR_SUCCESS;
    const auto handle = ValueKey(key, KEY_QUERY_VALUE, error);
    if (!handle) return error;
    const std::u16string name = AnsiToWide(valueName);
    return ReadKey(*handle, [&](const HiveKey& k) -> LSTATUS {
        const HiveValue* value = k.FindValue(name);
        if (!value) return ERROR_FILE_NOT_FOUND;
        if (type) *type = value->type;
        // With both type and data null, this only tests whether the value exists.
        if (data)
            *data =
                IsStringType(value->type) ? detail::StoredStringToAnsi(value->data) : value->data;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, std::string_view data) {
    LSTATUS error = ERROR_SUCCESS;
    const auto handle = ValueKey(key, KEY_SET_VALUE, error);
    if (!handle) return error;
    // The name and data are converted before the transaction, so the hive is held only for the
    // store itself.
    HiveValue value{AnsiToWide(valueName), type,
                    IsStringType(type) ? detail::AnsiToStoredString(data) : std::string(data)};
    return ChangeKey(*handle, [&](HiveKey& k) -> LSTATUS {
        k.SetValue(std::move(value));
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValue(HKEY key, std::string_view valueName) {
    LSTATUS error = ERROR_SUCCESS;
    // Deleting a value needs the same right as setting one.
    const auto handle = ValueKey(key, KEY_SET_VALUE, error);
    if (!handle) return error;
    const std::u16string name = AnsiToWide(valueName);
    return ChangeKey(*handle, [&](HiveKey& k) -> LSTATUS {
        return k.DeleteValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegDeleteKey(HKEY key, std::string_view subKey) {
    // A subKey of only separators, such as "\", splits to nothing and is refused here before any
    // lookup.
    if (SplitKeyPath(subKey).empty()) return ERROR_INVALID_PARAMETER;
    return DeleteSubkey(key, subKey, [](const HiveKey& target) -> LSTATUS {
        // Only subkeys block the deletion; values do not.
        return target.subkeys.empty() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    });
}

LSTATUS RegDeleteTree(HKEY key, std::string_view subKey) {
    if (!SplitKeyPath(subKey).empty())
        return DeleteSubkey(key, subKey, [](const HiveKey&) -> LSTATUS { return ERROR_SUCCESS; });
    LSTATUS error = ERROR_SUCCESS;
    const auto handle = ValueKey(key, KEY_SET_VALUE, error);
    if (!handle) return error;
    // For an empty subKey the key itself stays, with all its subkeys and values removed; this
    // needs KEY_SET_VALUE.
    return ChangeKey(*handle, [](HiveKey& k) -> LSTATUS {
        k.subkeys.clear();
        k.values.clear();
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, std::string& name) {
    LSTATUS error = ERROR_SUCCESS;
    const auto handle = Lookup(key, error);
    if (!handle) return error;
    if (!(handle->access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    if (handle->where.localMachine) {
        // HKEY_LOCAL_MACHINE lists exactly one subkey, "SOFTWARE", at index 0.
        if (index > 0) return ERROR_NO_MORE_ITEMS;
        name = "SOFTWARE";
        return ERROR_SUCCESS;
    }
    return ReadKey(*handle, [&](const HiveKey& k) -> LSTATUS {
        // Each call reads the hive afresh, so keys added or removed between calls shift later
        // indexes.
        if (index >= k.subkeys.size()) return ERROR_NO_MORE_ITEMS;
        name = WideToAnsi(k.subkeys[index].name);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD* type) {
    LSTATUS error = ERROR_SUCCESS;
    const auto handle = Lookup(key, error);
    if (!handle) return error;
    if (!(handle->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    // HKEY_LOCAL_MACHINE holds no values, so it lists none.
    if (handle->where.localMachine) return ERROR_NO_MORE_ITEMS;
    return ReadKey(*handle, [&](const HiveKey& k) -> LSTATUS {
        if (index >= k.values.size()) return ERROR_NO_MORE_ITEMS;
        name = WideToAnsi(k.values[index].name);
        if (type) *type = k.values[index].type;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values) {
    LSTATUS error = ERROR_SUCCESS;
    const auto handle = Lookup(key, error);
    if (!handle) return error;
    // This is checked without an access test, as are all other handles here; HKEY_LOCAL_MACHINE
    // reports one subkey and no values.
    if (handle->where.localMachine) {
        if (subKeys) *subKeys = 1;
        if (values) *values = 0;
        return ERROR_SUCCESS;
    }
    return ReadKey(*handle, [&](const HiveKey& k) -> LSTATUS {
        if (subKeys) *subKeys = static_cast<DWORD>(k.subkeys.size());
        if (values) *values = static_cast<DWORD>(k.values.size());
        return ERROR_SUCCESS;
    });
}

std::string RegistryHiveFile(HKEY rootKey) {
    Hive hive;
    switch (rootKey) {
        case HKEY_LOCAL_MACHINE:
        case HKEY_CLASSES_ROOT:
            hive = Hive::Software;
            break;
        case HKEY_CURRENT_USER:
            hive = Hive::CurrentUser;
            break;
        default:
            return "";
    }
    // The do-nothing read is the first use that makes a missing hive. Its status is ignored, so
    // the path comes back even for a hive that cannot be read.
    detail::ReadHive(hive, [](const HiveKey&) -> long { return ERROR_SUCCESS; });
    return detail::HiveFile(hive);
}

}  // namespace win
