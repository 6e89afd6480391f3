// winreg: the registry of the mapped drives from a shell (see WinReg.h).
//
//   winreg query KEY [VALUE]                the subkeys and values of KEY, or one value's data
//   winreg set KEY VALUE DATA [TYPE]        TYPE: REG_SZ (default), REG_EXPAND_SZ, REG_DWORD
//   winreg delete KEY [VALUE]               the key with everything below it, or one value
//   winreg dump KEY                         KEY and everything below it as REGEDIT4 text
//
// KEY starts with its root: HKLM, HKCU, HKCR or HKEY_LOCAL_MACHINE, ... Text is shown
// and taken as the programs see it (8-bit, so UTF-8 paths come out as written).
// Exit status: 0 done, 1 not found or refused, 2 wrong use.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "win/CodePage.h"
#include "win/WinReg.h"

using namespace win;

namespace {

// One accepted root: either name selects key, and longName is what printed paths use.
struct RootName {
    const char* shortName;
    const char* longName;
    HKEY key;
};
constexpr RootName kRoots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
};

// The root and the rest of a full key path; root 0 when it names no root.
std::pair<const RootName*, std::string> SplitRoot(std::string_view path) {
    // Without a backslash find gives npos, so end is the whole length and the path is a bare root.
    const std::size_t end = std::min(path.find('\\'), path.size());
    const std::string_view first = path.substr(0, end);
    for (const RootName& root : kRoots)
        if (SameText(first, root.shortName) || SameText(first, root.longName))
            return {&root, std::string(path.substr(std::min(end + 1, path.size())))};
    return {nullptr, ""};
}

// Every failure exits with status 1, the error code printed in decimal.
int Fail(const std::string& what, LSTATUS error) {
    std::fprintf(stderr, "winreg: %s (error %ld)\n", what.c_str(), error);
    return 1;
}

std::string TypeName(DWORD type) {
    switch (type) {
        case REG_SZ:
            return "REG_SZ";
        case REG_EXPAND_SZ:
            return "REG_EXPAND_SZ";
        case REG_DWORD:
            return "REG_DWORD";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        default:
            // A type with no name shows as its number, so type 11 gives "REG_11".
            return "REG_" + std::to_string(type);
    }
}

std::uint32_t AsDword(const std::string& data) {
    std::uint32_t value = 0;
    // Takes at most four bytes, last one first, so the first byte ends lowest: bytes 01 02 00 00
    // give 0x0201, which is 513.
    for (std::size_t i = std::min<std::size_t>(data.size(), 4); i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(data[i]);
    return value;
}

std::string Hex(const std::string& data) {
    std::string text;
    char byte[4];
    for (unsigned char c : data) {
        // Two lower-case hex digits per byte; the buffer holds them and the terminator.
        std::snprintf(byte, sizeof byte, "%02x", c);
        if (!text.empty()) text += ',';
        text += byte;
    }
    return text;
}

// The data as "query" shows it.
std::string Shown(DWORD type, const std::string& data) {
    // Strings stop at the first NUL, dropping the terminator and anything after it; a DWORD is
    // shown in decimal only at exactly four bytes, otherwise as hex like the other types.
    if (type == REG_SZ || type == REG_EXPAND_SZ) return data.substr(0, data.find('\0'));
    if (type == REG_DWORD && data.size() == 4) return std::to_string(AsDword(data));
    return Hex(data);
}

std::string RegQuoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        // Backslashes and quotes are escaped as REGEDIT4 text expects, so a\b becomes "a\\b".
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

int Query(HKEY key, const std::string& path) {
    std::string name;
    // Enumeration stops at the first index that does not succeed; subkeys print as full paths
    // before the values.
    for (DWORD i = 0; RegEnumKeyEx(key, i, name) == ERROR_SUCCESS; ++i)
        std::printf("%s\\%s\n", path.c_str(), name.c_str());
    DWORD type = 0;
    std::string data;
    for (DWORD i = 0; RegEnumValue(key, i, name, &type) == ERROR_SUCCESS; ++i) {
        // The query overwrites the enumerated type; a value that cannot be read is skipped, and
        // the listing still succeeds.
        if (RegQueryValueEx(key, name, &type, &data) != ERROR_SUCCESS) continue;
        std::printf("    %s    %s    %s\n", name.empty() ? "(Default)" : name.c_str(),
                    TypeName(type).c_str(), Shown(type, data).c_str());
    }
    return 0;
}

void Dump(HKEY key, const std::string& path) {
    // Each key opens with a blank line and its bracketed path, then its values, then its subkeys
    // depth first.
    std::printf("\n[%s]\n", path.c_str());
    std::string name, data;
    DWORD type = 0;
    for (DWORD i = 0; RegEnumValue(key, i, name, &type) == ERROR_SUCCESS; ++i) {
        if (RegQueryValueEx(key, name, &type, &data) != ERROR_SUCCESS) continue;
        // The unnamed default value is written as @.
        const std::string shownName = name.empty() ? "@" : RegQuoted(name);
        // Only REG_SZ becomes quoted text; REG_EXPAND_SZ, a DWORD not exactly four bytes long and
        // every other type go out as hex(type) with the raw bytes.
        if (type == REG_SZ)
            std::printf("%s=%s\n", shownName.c_str(), RegQuoted(Shown(type, data)).c_str());
        else if (type == REG_DWORD && data.size() == 4)
            std::printf("%s=dword:%08x\n", shownName.c_str(), AsDword(data));
        else
            std::printf("%s=hex(%x):%s\n", shownName.c_str(), type, Hex(data).c_str());
    }
    for (DWORD i = 0; RegEnumKeyEx(key, i, name) == ERROR_SUCCESS; ++i) {
        HKEY subkey = 0;
        // A subkey that cannot be opened is left out without a message.
        if (RegOpenKeyEx(key, name, KEY_READ, subkey) != ERROR_SUCCESS) continue;
        Dump(subkey, path + "\\" + name);
        RegCloseKey(subkey);
    }
}

int Set(HKEY root, const std::string& path, const char* name, const char* data,
        const char* typeName) {
    HKEY key = 0;
    // The key is opened or made here, so set also works for a new key; any nonzero status is the
    // failure.
    if (const LSTATUS error = RegCreateKeyEx(root, path, KEY_ALL_ACCESS, key))
        return Fail("cannot open or make the key", error);
    LSTATUS error = ERROR_SUCCESS;
    if (SameText(typeName, "REG_DWORD")) {
        char* end = nullptr;
        // Base 0 accepts decimal, 0x hex and leading-0 octal, so "16" and "0x10" both store 16; a
        // trailing character such as "16k" leaves end on it and the value is refused, and empty
        // data stores 0.
        const unsigned long value = std::strtoul(data, &end, 0);
        const std::uint32_t bits = static_cast<std::uint32_t>(value);
        // Low byte first, the order AsDword reads back; a number above 32 bits keeps only its low
        // 32 bits.
        const char bytes[4] = {static_cast<char>(bits), static_cast<char>(bits >> 8),
                               static_cast<char>(bits >> 16), static_cast<char>(bits >> 24)};
        error = *end ? LSTATUS{ERROR_INVALID_PARAMETER}
                     : RegSetValueEx(key, name, REG_DWORD, std::string_view(bytes, 4));
    } else if (SameText(typeName, "REG_SZ") || SameText(typeName, "REG_EXPAND_SZ")) {
        error =
            RegSetValueEx(key, name, SameText(typeName, "REG_SZ") ? REG_SZ : REG_EXPAND_SZ, data);
    } else {
        // Any other type name is refused, though the key may have been made already.
        error = ERROR_INVALID_PARAMETER;
    }
    // Closed on every path once opened, before the status is reported.
    RegCloseKey(key);
    return error ? Fail("cannot set the value", error) : 0;
}

int Usage() {
    std::fputs(
        "usage: winreg query KEY [VALUE] | set KEY VALUE DATA [REG_SZ|REG_EXPAND_SZ|REG_DWORD]\n"
        "              | delete KEY [VALUE] | dump KEY\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    // root is null when the first part of the key names no known root.
    const auto [root, path] = SplitRoot(argv[2]);
    if (!root) return Usage();
    // Printed paths use the long root name: "HKCU\Software" is shown as
    // "HKEY_CURRENT_USER\Software".
    const std::string fullPath = std::string(root->longName) + (path.empty() ? "" : "\\" + path);

    if (command == "set") {
        // set takes a value name and data, then an optional type that defaults to REG_SZ.
        if (argc < 5 || argc > 6) return Usage();
        return Set(root->key, path, argv[3], argv[4], argc == 6 ? argv[5] : "REG_SZ");
    }
    if (command == "delete") {
        if (argc == 3) {
            // A path that is empty or only backslashes would be the root itself, refused before
            // anything is deleted.
            if (path.find_first_not_of('\\') == std::string::npos)
                return Fail("a root key cannot be deleted", ERROR_ACCESS_DENIED);
            const LSTATUS error = RegDeleteTree(root->key, path);
            return error ? Fail("cannot delete " + fullPath, error) : 0;
        }
        HKEY key = 0;
        // When opening fails the delete is skipped and the open error is reported.
        LSTATUS error = RegOpenKeyEx(root->key, path, KEY_ALL_ACCESS, key);
        if (!error) error = RegDeleteValue(key, argv[3]);
        RegCloseKey(key);
        return error ? Fail(std::string("cannot delete the value ") + argv[3], error) : 0;
    }
    // The command word is checked only after the key, so a bad root also gives the usage text.
    if (command != "query" && command != "dump") return Usage();
    HKEY key = 0;
    if (const LSTATUS error = RegOpenKeyEx(root->key, path, KEY_READ, key))
        return Fail("no key " + fullPath, error);
    int status = 0;
    if (command == "dump") {
        std::printf("REGEDIT4\n");
        Dump(key, fullPath);
    } else if (argc == 4) {
        DWORD type = 0;
        std::string data;
        if (const LSTATUS error = RegQueryValueEx(key, argv[3], &type, &data))
            status = Fail(std::string("no value ") + argv[3], error);
        else
            std::printf("%s\n", Shown(type, data).c_str());
    } else {
        status = Query(key, fullPath);
    }
    RegCloseKey(key);
    // status is nonzero only when the one asked-for value was missing; listings and dumps end with
    // 0.
    return status;
}
