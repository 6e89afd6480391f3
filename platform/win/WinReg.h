// The registry, Win32 style: keys, values and handles over real hive files.
//
// Hives are regf files on the mapped C: drive (read and written through libhivex),
// so a temporary drive in a test has a registry of its own:
//
//   HKEY_LOCAL_MACHINE\SOFTWARE  C:\WINDOWS\system32\config\software
//   HKEY_CURRENT_USER            C:\Documents and Settings\<user>\NTUSER.DAT
//   HKEY_CLASSES_ROOT            the key HKEY_LOCAL_MACHINE\SOFTWARE\Classes
//
// <user> is TAVILO_USER, or "User" when that is unset or not a plain name. A hive
// that does not exist yet is made on first use, holding the default machine profile
// (MachineProfile.h). HKEY_LOCAL_MACHINE has no other subkey than SOFTWARE, and no
// values; HKEY_USERS and other roots do not exist here.
//
// Rules:
// - key and value names ignore the case of A-Z; a key keeps the case it was made
//   with; values keep the order in which they were first set;
// - "\" separates key names; leading, trailing and doubled "\" are ignored;
// - every call is a short transaction: a writer holds a lock file beside the hive
//   ("<hive>.lock") and replaces the hive by a complete new file, so writers in
//   several processes never lose each other's values and a reader always sees a
//   whole hive, the old one or the new one;
// - no right to write a hive = its file has the read-only attribute (Files.h):
//   opening a key of it for writing, creating keys and writing or deleting
//   anything give ERROR_ACCESS_DENIED;
// - a handle names a key by its path: a key deleted meanwhile (by any process)
//   gives ERROR_KEY_DELETED;
// - names and string data are 8-bit text; strings are stored as UTF-16 through the
//   ANSI code page (CodePage.h), so any bytes, UTF-8 paths included, come back as
//   written.
//
// Calls return ERROR_SUCCESS or the error (Files.h and below); handles are valid
// in the calling process only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win/Files.h"

namespace win {

using HKEY = std::uintptr_t;
using REGSAM = std::uint32_t;
using LSTATUS = long;
using DWORD = std::uint32_t;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

enum : REGSAM {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_NOTIFY = 0x0010,
    KEY_CREATE_LINK = 0x0020,
    STANDARD_RIGHTS_READ = 0x00020000,
    KEY_READ = 0x00020019,
    KEY_WRITE = 0x00020006,
    KEY_ALL_ACCESS = 0x000F003F,
};

enum : DWORD {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

enum : DWORD { REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2 };

enum : unsigned {
    ERROR_INVALID_HANDLE = 6,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_BADDB = 1009,  // a hive file that is not a hive
    ERROR_KEY_DELETED = 1018,
};

LSTATUS RegOpenKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY& result);
// Opens the key, making it and its missing parents first; disposition (optional)
// tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LSTATUS RegCreateKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY& result,
                       DWORD* disposition = nullptr);
LSTATUS RegCloseKey(HKEY key);
// Whether the key can be opened for reading: ERROR_SUCCESS when it is there,
// ERROR_FILE_NOT_FOUND when it is not, another error when its hive cannot be read
// (a damaged hive hides whether the key is there).
LSTATUS RegKeyStatus(HKEY key, std::string_view subKey);

// The value's type and data (either may be null). String types come back as
// 8-bit text with their terminating NUL, as stored; other types as the raw bytes.
LSTATUS RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, std::string* data);
// Writes a value; for string types data is 8-bit text (a terminating NUL is added
// when it lacks one).
LSTATUS RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, std::string_view data);
LSTATUS RegDeleteValue(HKEY key, std::string_view valueName);

// Deletes a subkey that has no subkeys of its own (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKey(HKEY key, std::string_view subKey);
// Deletes a subkey with everything below it, in one transaction; an empty subKey
// empties the key itself.
LSTATUS RegDeleteTree(HKEY key, std::string_view subKey);

// The name of subkey or value number index (from 0), ERROR_NO_MORE_ITEMS past the
// last. Subkeys come in the hive's order, values in the order they were set.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, std::string& name);
LSTATUS RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD* type = nullptr);
LSTATUS RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values);

// The Windows path of the hive file that holds a root key (HKEY_LOCAL_MACHINE,
// HKEY_CURRENT_USER or HKEY_CLASSES_ROOT), making the hive when it is missing; ""
// for other keys. Tests take the right to write away with its read-only attribute.
std::string RegistryHiveFile(HKEY rootKey);

}  // namespace win
