/*
 * Wraps the key calls of win/WinReg.h in an object that keeps one open current key, its path, a
 * root key and an access mask. BaseKey resolves every path against either the current key or the
 * root, and OpenKey, OpenKeyReadOnly and CloseKey move the current key through ChangeKey and
 * CloseKey so that only one handle is ever held. Value reads and writes go to the current key; the
 * typed readers check the stored type and raise ERegistryException through the helpers below.
 * TRegIniFile reads a subkey's value by briefly swapping in a second handle as the current key.
 */
#include "win/Registry.h"

namespace win {

namespace {

// Builds messages such as "Failed to get data for 'Name'".
std::string Quoted(std::string_view text, std::string_view name) {
    return std::string(text) + " '" + std::string(name) + "'";
}

[[noreturn]] void RaiseGetFailed(std::string_view name) {
    throw ERegistryException(Quoted("Failed to get data for", name));
}
[[noreturn]] void RaiseSetFailed(std::string_view name) {
    throw ERegistryException(Quoted("Failed to set data for", name));
}
[[noreturn]] void RaiseInvalidType(std::string_view name) {
    throw ERegistryException(Quoted("Invalid data type for", name));
}

// An empty path counts as relative, so it resolves to the current key itself when one is open.
bool IsRelative(std::string_view key) {
    return key.empty() || key.front() != '\\';
}

}  // namespace

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY rootKey) {
    // Re-setting the same root returns early and keeps the open key; a different root closes it,
    // since its path was resolved against the old root.
    if (rootKey_ == rootKey) return;
    rootKey_ = rootKey;
    CloseKey();
}

// Strips one leading backslash in place, so callers see the path without it. "\Software" gives the
// root and "Software"; "Sub" gives the current key when one is open, otherwise the root.
HKEY TRegistry::BaseKey(std::string_view& key) const {
    const bool relative = IsRelative(key);
    if (!relative) key.remove_prefix(1);
    return relative && currentKey_ ? currentKey_ : rootKey_;
}

HKEY TRegistry::GetKey(std::string_view key) {
    const HKEY base = BaseKey(key);
    HKEY result = 0;
    // The status is ignored: callers take a result of 0 as failure and must close any other
    // handle.
    RegOpenKeyEx(base, key, access_, result);
    return result;
}

void TRegistry::ChangeKey(HKEY key, std::string path) {
    // Closing first also clears currentPath_, so the new path must be stored after it.
    CloseKey();
    currentKey_ = key;
    currentPath_ = std::move(path);
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
    // Taken before BaseKey, which strips the backslash and would make every path look relative.
    const bool relative = IsRelative(key);
    const HKEY base = BaseKey(key);
    HKEY opened = 0;
    // An empty path is only opened, never created, even when canCreate is set.
    const LSTATUS result = !canCreate || key.empty() ? RegOpenKeyEx(base, key, access_, opened)
                                                     : RegCreateKeyEx(base, key, access_, opened);
    if (result != ERROR_SUCCESS) return false;
    std::string path(key);
    // Built before ChangeKey closes the old key: with "A" open, "B" becomes "A\B"; "\B" stays "B".
    if (currentKey_ && relative) path = currentPath_ + "\\" + path;
    ChangeKey(opened, std::move(path));
    return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
    const bool relative = IsRelative(key);
    const HKEY base = BaseKey(key);
    HKEY opened = 0;
    // Tries the three masks from widest to narrowest; the first that opens becomes the object's
    // access, so later opens use it too.
    for (REGSAM access :
         {REGSAM{KEY_READ}, REGSAM{STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS},
          REGSAM{KEY_QUERY_VALUE}}) {
        if (RegOpenKeyEx(base, key, access, opened) != ERROR_SUCCESS) continue;
        access_ = access;
        std::string path(key);
        if (currentKey_ && relative) path = currentPath_ + "\\" + path;
        ChangeKey(opened, std::move(path));
        return true;
    }
    return false;
}

void TRegistry::CloseKey() {
    // Resetting the handle and path makes repeated calls, and the destructor after an explicit
    // close, harmless.
    if (!currentKey_) return;
    RegCloseKey(currentKey_);
    currentKey_ = 0;
    currentPath_.clear();
}

bool TRegistry::KeyExists(std::string_view key) {
    const REGSAM old = access_;
    // A read mask lets the check succeed on keys the object's own access could not open; the old
    // mask is restored right after.
    access_ = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
    const HKEY opened = GetKey(key);
    access_ = old;
    if (opened) RegCloseKey(opened);
    return opened != 0;
}

bool TRegistry::ValueExists(std::string_view name) {
    return RegQueryValueEx(currentKey_, name, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TRegistry::DeleteKey(std::string_view key) {
    const HKEY base = BaseKey(key);
    // The whole tree goes in one step, so nobody sees it half deleted.
    return RegDeleteTree(base, key) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(std::string_view name) {
    return RegDeleteValue(currentKey_, name) == ERROR_SUCCESS;
}

std::string TRegistry::GetData(std::string_view name, std::size_t bufferSize, DWORD& type) {
    std::string data;
    // ReadInteger passes 4, so an eight-byte value raises "Failed to get data" rather than being
    // cut.
    if (RegQueryValueEx(currentKey_, name, &type, &data) != ERROR_SUCCESS ||
        data.size() > bufferSize)
        RaiseGetFailed(name);
    return data;
}

void TRegistry::PutData(std::string_view name, DWORD type, std::string_view data) {
    if (RegSetValueEx(currentKey_, name, type, data) != ERROR_SUCCESS) RaiseSetFailed(name);
}

std::string TRegistry::ReadString(std::string_view name) {
    DWORD type = REG_NONE;
    std::string data;
    // A missing or empty value gives "" without a type check; only present data of a non-string
    // type raises.
    if (RegQueryValueEx(currentKey_, name, &type, &data) != ERROR_SUCCESS || data.empty())
        return "";
    if (type != REG_SZ && type != REG_EXPAND_SZ) RaiseInvalidType(name);
    // Cuts at the first NUL: stored "abc\0" gives "abc"; data without one is returned whole.
    return data.substr(0, data.find('\0'));
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
    PutData(name, REG_SZ, value);
}

std::int32_t TRegistry::ReadInteger(std::string_view name) {
    DWORD type = REG_NONE;
    const std::string data = GetData(name, sizeof(std::int32_t), type);
    if (type != REG_DWORD) RaiseInvalidType(name);
    std::uint32_t value = 0;
    // Reads the bytes as little-endian, last byte first: 78 56 34 12 gives 0x12345678; fewer than
    // four bytes fill only the low bytes.
    for (std::size_t i = data.size(); i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(data[i]);
    return static_cast<std::int32_t>(value);
}

void TRegistry::WriteInteger(std::string_view name, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    // Stored little-endian, so -1 becomes FF FF FF FF.
    const char data[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                          static_cast<char>((bits >> 16) & 0xFF),
                          static_cast<char>((bits >> 24) & 0xFF)};
    PutData(name, REG_DWORD, std::string_view(data, sizeof data));
}

void TRegistry::GetValueNames(std::vector<std::string>& names) {
    names.clear();
    std::string name;
    // Indices run from 0 until the first call that does not succeed; a failure midway ends the
    // list there.
    for (DWORD i = 0; RegEnumValue(currentKey_, i, name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
}

void TRegistry::GetKeyNames(std::vector<std::string>& names) {
    names.clear();
    std::string name;
    for (DWORD i = 0; RegEnumKeyEx(currentKey_, i, name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
}

TRegIniFile::TRegIniFile(std::string_view fileName, REGSAM access)
    : TRegistry(access), fileName_(fileName) {
    // The result is ignored; the root is still HKEY_CURRENT_USER here, and the path is taken from
    // it as it starts with no current key.
    OpenKey(fileName, true);
}

std::string TRegIniFile::ReadString(std::string_view section, std::string_view ident,
                                    std::string_view defaultValue) {
    // The section resolves against the current key, normally the key opened by the constructor.
    const HKEY key = GetKey(section);
    if (!key) return std::string(defaultValue);
    const HKEY old = CurrentKey();
    // SetCurrentKey, not ChangeKey, so the file's key is neither closed nor forgotten while the
    // section key is in use.
    SetCurrentKey(key);
    std::string result(defaultValue);
    try {
        if (ValueExists(ident)) result = TRegistry::ReadString(ident);
    } catch (...) {
        // Restores the file's key and closes the section key before rethrowing, as the normal path
        // does below.
        SetCurrentKey(old);
        RegCloseKey(key);
        throw;
    }
    SetCurrentKey(old);
    RegCloseKey(key);
    return result;
}

}  // namespace win
