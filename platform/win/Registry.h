// The class library's registry objects over WinReg.h: TRegistry and TRegIniFile.
//
//   win::TRegistry reg;
//   reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
//   if (reg.OpenKey("Software\\Vendor\\Product\\", true)) reg.WriteString("Name", "x");
//   reg.CloseKey();
//
// They behave as the class library's do: a key path that starts with "\" is taken
// from the root key, any other from the current key when one is open; OpenKey opens
// with the object's access rights (all rights unless given), so it fails on a hive
// that may not be written; a failed OpenKey leaves no current key, and then every
// read finds nothing and every write fails. Failures of reads and writes of data
// raise ERegistryException with the class library's texts:
//   "Failed to set data for '<name>'"   a write failed
//   "Failed to get data for '<name>'"   a value could not be read (ReadInteger of a
//                                       missing value, data larger than asked)
//   "Invalid data type for '<name>'"    a value of another type than asked
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "win/WinReg.h"

namespace win {

class ERegistryException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TRegistry {
  public:
    explicit TRegistry(REGSAM access = KEY_ALL_ACCESS) : access_(access) {}
    virtual ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // HKEY_CURRENT_USER until set; setting it closes the current key.
    HKEY RootKey() const { return rootKey_; }
    void SetRootKey(HKEY rootKey);
    REGSAM Access() const { return access_; }
    void SetAccess(REGSAM access) { access_ = access; }
    HKEY CurrentKey() const { return currentKey_; }
    // The current key's path as it was opened ("" when none is open).
    const std::string& CurrentPath() const { return currentPath_; }

    // Opens the key (creating it and its parents when canCreate) as the current key.
    bool OpenKey(std::string_view key, bool canCreate);
    // Opens the key for reading only; the object's access becomes KEY_READ.
    bool OpenKeyReadOnly(std::string_view key);
    void CloseKey();

    bool KeyExists(std::string_view key);
    bool ValueExists(std::string_view name);
    // Deletes the key with all its subkeys; false when it is missing or may not go.
    bool DeleteKey(std::string_view key);
    bool DeleteValue(std::string_view name);

    // "" for a missing value (or no current key).
    std::string ReadString(std::string_view name);
    void WriteString(std::string_view name, std::string_view value);
    std::int32_t ReadInteger(std::string_view name);
    void WriteInteger(std::string_view name, std::int32_t value);

    // Replace the list's content with the names of the current key's values (in
    // their order) or subkeys.
    void GetValueNames(std::vector<std::string>& names);
    void GetKeyNames(std::vector<std::string>& names);

  protected:
    // The key path without a leading "\" and the key it is taken from.
    HKEY BaseKey(std::string_view& key) const;
    // Opens key with the object's access; 0 when that fails.
    HKEY GetKey(std::string_view key);
    void ChangeKey(HKEY key, std::string path);
    void SetCurrentKey(HKEY key) { currentKey_ = key; }

  private:
    // The value's data, at most bufferSize bytes, raising the class library's errors.
    std::string GetData(std::string_view name, std::size_t bufferSize, DWORD& type);
    void PutData(std::string_view name, DWORD type, std::string_view data);

    HKEY rootKey_ = HKEY_CURRENT_USER;
    HKEY currentKey_ = 0;
    std::string currentPath_;
    REGSAM access_;
};

// A registry key read like an INI file: sections are its subkeys, idents their
// values. Opening the object opens (and makes) the key under HKEY_CURRENT_USER.
class TRegIniFile : public TRegistry {
  public:
    explicit TRegIniFile(std::string_view fileName, REGSAM access = KEY_ALL_ACCESS);

    const std::string& FileName() const { return fileName_; }

    using TRegistry::ReadString;
    // The value ident of the subkey section, or defaultValue when either is missing.
    std::string ReadString(std::string_view section, std::string_view ident,
                           std::string_view defaultValue);

  private:
    std::string fileName_;
};

}  // namespace win
