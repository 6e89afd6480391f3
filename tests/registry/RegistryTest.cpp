// The registry store and the class library's registry objects over it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HiveReader.h"
#include "win/Files.h"
#include "win/Registry.h"
#include "win/WinReg.h"
#include "win/testing/TempDrive.h"

namespace win {
namespace {

using registry_test::ReadValuesIndependently;

// The path below HKLM, with a trailing separator. kButtonKeyInHive is the same key relative to the
// SOFTWARE hive's root, as hive_reader.pl takes it.
constexpr const char* kButtonKey =
    "Software\\Microsoft\\Internet Explorer\\Extensions\\"
    "{10954C80-4F0F-11d3-B17C-00C0DFE39736}\\";
constexpr const char* kButtonKeyInHive =
    "Microsoft\\Internet Explorer\\Extensions\\{10954C80-4F0F-11d3-B17C-00C0DFE39736}";

// The order matters: the tests expect the names back in exactly this order, not sorted.
const std::vector<std::pair<std::string, std::string>> kButtonValues = {
    {"ButtonText", "Sarnic for IE"},
    {"MenuText", "Sarnic"},
    {"ClSid", "{1FBA04EE-3024-11D2-8F1F-0000F87ABD16}"},
    {"Default Visible", "Yes"},
    {"Exec", "Sarnic.exe"},
    {"HotIcon", "Sarnic.exe,104"},
    {"Icon", "Sarnic.exe,103"},
};

// The browser button's key written the way the installers write it.
void WriteButtonKey() {
    // OpenKey with true creates missing keys. An ASSERT failure here returns from this helper
    // only; the test still fails.
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kButtonKey, true));
    for (const auto& [name, data] : kButtonValues) reg.WriteString(name, data);
    reg.CloseKey();
}

class RegistryTest : public testing::TempDriveTest {
  protected:
    // The host-side path of a hive file, for the external perl reader.
    std::filesystem::path HiveHost(HKEY root) { return host(RegistryHiveFile(root)); }
};

TEST_F(RegistryTest, ButtonValuesComeBackInTheOrderWrittenAlsoToAnIndependentReader) {
    WriteButtonKey();
    // A second write must overwrite in place, so the count and order stay at seven.
    WriteButtonKey();  // written again: the same seven values, overwritten in place

    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kButtonKey));
    std::vector<std::string> names;
    reg.GetValueNames(names);
    std::vector<std::string> expected;
    for (const auto& value : kButtonValues) expected.push_back(value.first);
    EXPECT_EQ(names, expected);
    // Value names are matched without regard to case.
    EXPECT_EQ(reg.ReadString("hoticon"), "Sarnic.exe,104");

    bool ok = false;
    const auto read = ReadValuesIndependently(HiveHost(HKEY_LOCAL_MACHINE), kButtonKeyInHive, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(read.size(), kButtonValues.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, kButtonValues[i].first);
        // Parse::Win32Registry numbers REG_SZ as 1.
        EXPECT_EQ(read[i].type, "1");  // REG_SZ
        EXPECT_EQ(read[i].data, kButtonValues[i].second);
    }
}

TEST_F(RegistryTest, KeyNamesIgnoreCaseAndKeepTheCaseTheyWereMadeWith) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Test", true));
    reg.WriteString("Desktop", "C:\\Desk");
    reg.CloseKey();

    // TRegIniFile takes a subkey as its section and a value name as its ident; every part matches
    // regardless of case.
    TRegIniFile ini("SOFTWARE\\microsoft\\WINDOWS\\currentversion\\explorer");
    EXPECT_EQ(ini.ReadString("TEST", "desktop", "none"), "C:\\Desk");
    EXPECT_EQ(ini.ReadString("Test", "Missing", "none"), "none");
    EXPECT_EQ(ini.ReadString("Missing Section", "Desktop", "none"), "none");

    // One "Microsoft" key, spelled as the profile made it first.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software"));
    // "Software\\MicroSoft" written above must not create a second "Microsoft" key.
    std::vector<std::string> keys;
    reg.GetKeyNames(keys);
    EXPECT_EQ(keys, std::vector<std::string>{"Microsoft"});
    // Subkeys come in the hive's order, whoever made them and whatever their case.
    for (const char* name : {"Zeta", "alpha", "Mid"}) {
        HKEY made = 0;
        ASSERT_EQ(
            RegCreateKeyEx(HKEY_CURRENT_USER, std::string("Order\\") + name, KEY_ALL_ACCESS, made),
            LSTATUS{ERROR_SUCCESS});
        RegCloseKey(made);
    }
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Order"));
    reg.GetKeyNames(keys);
    // Created as Zeta, alpha, Mid, but listed alphabetically without regard to case; a
    // case-sensitive sort would put "alpha" last.
    EXPECT_EQ(keys, (std::vector<std::string>{"alpha", "Mid", "Zeta"}));
    // Leading, doubled and trailing separators are ignored.
    EXPECT_TRUE(reg.KeyExists("\\\\software\\\\microsoft\\windows\\"));
}

// With the hive file marked read-only, every write path fails (TRegistry, raw RegOpenKeyEx for
// KEY_WRITE, key creation and deletion) while reads still work.
TEST_F(RegistryTest, ReadOnlyHiveRefusesWritesWithTheClassLibraryText) {
    const std::string hive = RegistryHiveFile(HKEY_LOCAL_MACHINE);
    WriteButtonKey();
    ASSERT_TRUE(SetFileAttributes(hive, FILE_ATTRIBUTE_READONLY));
    // A snapshot that proves below that no failed write touched the file.
    const std::string before = readFile(hive);

    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // The key exists, but may not be opened for writing; the first write then fails.
    EXPECT_FALSE(reg.OpenKey(kButtonKey, true));
    // With no key opened for writing, WriteString raises ERegistryException rather than returning
    // a status.
    try {
        reg.WriteString("ButtonText", "Sarnic for IE");
        ADD_FAILURE() << "no error raised";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'ButtonText'");
    }
    EXPECT_FALSE(reg.OpenKey("Software\\Vendor\\New", true));
    EXPECT_FALSE(reg.DeleteKey(kButtonKey));
    HKEY key = 0;
    // The raw API refuses write access with ERROR_ACCESS_DENIED even on a key that exists.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft", KEY_WRITE, key),
              LSTATUS{ERROR_ACCESS_DENIED});

    // Reading still works, and the file was not touched.
    ASSERT_TRUE(reg.OpenKeyReadOnly(kButtonKey));
    EXPECT_EQ(reg.ReadString("Exec"), "Sarnic.exe");
    EXPECT_EQ(readFile(hive), before);
}

// Reads of each value type through the class library. Missing or empty string reads return ""
// without raising, while integer reads raise with the class library's messages.
TEST_F(RegistryTest, ReadsOfMissingAndMistypedValues) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Microsoft\\Office\\9.0\\Common\\InstallRoot", true));
    reg.WriteInteger("Path", 9);
    reg.WriteString("Empty", "");
    // A REG_BINARY value with no data bytes.
    ASSERT_EQ(RegSetValueEx(reg.CurrentKey(), "NoData", REG_BINARY, ""), LSTATUS{ERROR_SUCCESS});
    reg.WriteString("Text", "abcdef");

    struct Case {
        const char* what;
        std::function<void()> read;
        const char* error;  // nullptr: no error
    };
    // "Empty" is short enough to reach the type check and fails on type; "Text" fails on size
    // first.
    const std::vector<Case> cases = {
        {"string of a DWORD", [&] { reg.ReadString("Path"); }, "Invalid data type for 'Path'"},
        // Data longer than an integer fails before its type is looked at.
        {"integer of a string", [&] { reg.ReadInteger("Text"); }, "Failed to get data for 'Text'"},
        {"integer of a short string", [&] { reg.ReadInteger("Empty"); },
         "Invalid data type for 'Empty'"},
        {"integer of a missing value", [&] { reg.ReadInteger("Gone"); },
         "Failed to get data for 'Gone'"},
        {"string of a missing value", [&] { EXPECT_EQ(reg.ReadString("Gone"), ""); }, nullptr},
        {"string of empty binary data", [&] { EXPECT_EQ(reg.ReadString("NoData"), ""); }, nullptr},
        {"empty string", [&] { EXPECT_EQ(reg.ReadString("Empty"), ""); }, nullptr},
        {"integer", [&] { EXPECT_EQ(reg.ReadInteger("Path"), 9); }, nullptr},
    };
    // A case with a null error must not raise. An unexpected exception stops the test through
    // ASSERT_NE, showing its text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read();
            EXPECT_EQ(c.error, nullptr) << "no error raised";
        } catch (const ERegistryException& e) {
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.error);
        }
    }

    // A key that is missing: nothing is open, and reads find nothing.
    TRegistry other;
    other.SetRootKey(HKEY_LOCAL_MACHINE);
    // The 7.0 key does not exist, so no key is open afterwards; ReadString returns "" and raises
    // nothing.
    EXPECT_FALSE(other.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Office\\7.0\\Common\\InstallRoot"));
    EXPECT_EQ(other.ReadString("OfficeBin"), "");
    EXPECT_FALSE(other.ValueExists("OfficeBin"));
}

TEST_F(RegistryTest, DeleteKeyTakesTheWholeTreeAndValuesCanBeDeleted) {
    WriteButtonKey();
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Internet Explorer\\Extensions\\", true));
    // A relative OpenKey resolves below the key opened just before.
    ASSERT_TRUE(reg.OpenKey("{10954C80-4F0F-11d3-B17C-00C0DFE39736}\\Sub", true));
    reg.WriteString("x", "y");
    // The leading backslash reopens from the root, leaving Extensions as the current key.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Internet Explorer\\Extensions", false));
    // A differently cased name deletes the key together with its Sub child.
    EXPECT_TRUE(reg.DeleteKey("{10954c80-4f0f-11D3-b17c-00c0dfe39736}"));
    EXPECT_FALSE(reg.KeyExists("{10954C80-4F0F-11d3-B17C-00C0DFE39736}"));
    EXPECT_FALSE(reg.DeleteKey("{10954C80-4F0F-11d3-B17C-00C0DFE39736}"));  // gone: no error

    // These values go to the Extensions key, which is still open.
    reg.WriteString("A", "1");
    reg.WriteString("B", "2");
    // Value deletion matches names without regard to case; the second attempt finds nothing and
    // returns false.
    EXPECT_TRUE(reg.DeleteValue("a"));
    EXPECT_FALSE(reg.DeleteValue("a"));
    std::vector<std::string> names;
    reg.GetValueNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"B"});

    // RegDeleteKey leaves a key with subkeys alone.
    HKEY key = 0;
    // Parent must be emptied first: a leaf is deleted before its parent.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Parent\\Child", KEY_ALL_ACCESS, key),
              LSTATUS{ERROR_SUCCESS});
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Parent"), LSTATUS{ERROR_ACCESS_DENIED});
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Parent\\Child"), LSTATUS{ERROR_SUCCESS});
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Parent"), LSTATUS{ERROR_SUCCESS});
}

// A handle survives the deletion of its key: reads and writes through it give ERROR_KEY_DELETED.
// Closing works once; a second close gives ERROR_INVALID_HANDLE.
TEST_F(RegistryTest, AHandleOfAKeyDeletedElsewhereReportsIt) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Doomed", KEY_ALL_ACCESS, key),
              LSTATUS{ERROR_SUCCESS});
    ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "doomed"), LSTATUS{ERROR_SUCCESS});
    std::string data;
    EXPECT_EQ(RegQueryValueEx(key, "x", nullptr, &data), LSTATUS{ERROR_KEY_DELETED});
    EXPECT_EQ(RegSetValueEx(key, "x", REG_SZ, "y"), LSTATUS{ERROR_KEY_DELETED});
    EXPECT_EQ(RegCloseKey(key), LSTATUS{ERROR_SUCCESS});
    EXPECT_EQ(RegCloseKey(key), LSTATUS{ERROR_INVALID_HANDLE});
}

TEST_F(RegistryTest, EightBitTextRoundTripsAndStringsAreStoredAsUtf16) {
    const std::string path = "C:\\T\xC3\xA0i li\xE1\xBB\x87u";  // UTF-8 bytes of a path
    TRegistry reg;
    // Key and value text are 8-bit bytes and must come back byte for byte.
    ASSERT_TRUE(reg.OpenKey("Software\\T\xC3\xA0i", true));
    reg.WriteString("Folder", path);
    reg.WriteString("Latin", "caf\xE9");  // one byte per letter
    EXPECT_EQ(reg.ReadString("Folder"), path);
    EXPECT_TRUE(reg.KeyExists("\\software\\T\xC3\xA0i"));

    bool ok = false;
    // Each stored byte becomes one UTF-16 unit, and the perl reader prints those units as UTF-8:
    // key byte 0xC3 shows as C3 83 and 0xA0 as C2 A0.
    const auto read =
        ReadValuesIndependently(HiveHost(HKEY_CURRENT_USER), "Software\\T\xC3\x83\xC2\xA0i", ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(read.size(), 2u);
    // read[1] is "Latin", the second value written.
    EXPECT_EQ(read[1].data, "caf\xC3\xA9");  // U+00E9 shown as UTF-8
}

// HKLM holds only SOFTWARE and refuses new keys or values at its root. HKEY_CLASSES_ROOT is
// HKLM\Software\Classes, found regardless of case.
TEST_F(RegistryTest, HklmHoldsOnlySoftwareAndClassesRootIsItsClassesKey) {
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM", KEY_READ, key),
              LSTATUS{ERROR_FILE_NOT_FOUND});
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Mine", KEY_ALL_ACCESS, key),
              LSTATUS{ERROR_ACCESS_DENIED});
    EXPECT_EQ(RegSetValueEx(HKEY_LOCAL_MACHINE, "x", REG_SZ, "y"), LSTATUS{ERROR_ACCESS_DENIED});
    std::string name;
    EXPECT_EQ(RegEnumKeyEx(HKEY_LOCAL_MACHINE, 0, name), LSTATUS{ERROR_SUCCESS});
    EXPECT_EQ(name, "SOFTWARE");

    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "Word.Application", KEY_ALL_ACCESS, key),
              LSTATUS{ERROR_SUCCESS});
    RegCloseKey(key);
    EXPECT_EQ(
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\word.application", KEY_READ, key),
        LSTATUS{ERROR_SUCCESS});
    RegCloseKey(key);
}

// 100 writes of 200 characters; kept as UTF-16 they would total 40,000 bytes, more than the 32 KiB
// limit.
TEST_F(RegistryTest, ManyWritesKeepTheHiveFileSmall) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Counter", KEY_ALL_ACCESS, key),
              LSTATUS{ERROR_SUCCESS});
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(RegSetValueEx(key, "Value", REG_SZ, std::string(200, 'a' + i % 26)),
                  LSTATUS{ERROR_SUCCESS});
    RegCloseKey(key);
    // Each commit writes a fresh file: no space of replaced values is carried along.
    EXPECT_LT(std::filesystem::file_size(HiveHost(HKEY_CURRENT_USER)), 32u * 1024);
}

TEST_F(RegistryTest, ADamagedHiveIsReportedAndLeftAsItIs) {
    // Damaging the HKCU hive makes every HKCU operation fail with ERROR_BADDB, while HKLM, held in
    // its own file, keeps working. Nothing rewrites the damaged file.
    const std::string hive = RegistryHiveFile(HKEY_CURRENT_USER);
    std::string bytes = readFile(hive);
    bytes.replace(0x1000, 4, "XXXX");  // the first bin's signature
    writeFile(hive, bytes);

    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", KEY_READ, key), LSTATUS{ERROR_BADDB});
    // Nothing can be told of its keys, not even that one is missing.
    EXPECT_EQ(RegKeyStatus(HKEY_CURRENT_USER, "No such key"), LSTATUS{ERROR_BADDB});
    // The HKLM hive is a separate file and still answers normally, missing keys included.
    EXPECT_EQ(RegKeyStatus(HKEY_LOCAL_MACHINE, "SOFTWARE"), LSTATUS{ERROR_SUCCESS});
    EXPECT_EQ(RegKeyStatus(HKEY_LOCAL_MACHINE, "SOFTWARE\\No such key"),
              LSTATUS{ERROR_FILE_NOT_FOUND});
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "New", KEY_ALL_ACCESS, key), LSTATUS{ERROR_BADDB});
    TRegistry reg;
    // TRegistry reports the damaged hive as a failed open, not an exception.
    EXPECT_FALSE(reg.OpenKey("Software", true));
    // Byte-for-byte equal: no failed call repaired or rewrote the file.
    EXPECT_EQ(readFile(hive), bytes);
}

}  // namespace
}  // namespace win
