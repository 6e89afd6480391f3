/*
 * Tests setup::InstallExplorer, which adds or removes a browser-button key under
 * HKEY_LOCAL_MACHINE. The first test checks the stored values with a reader that does not go
 * through TRegistry. The second checks that removal drops the whole key but keeps its parent, and
 * that removing again raises nothing. The third makes the hive file read-only: adding then throws
 * ERegistryException, while removing stays quiet and leaves the key. The fixture's two helpers
 * name the file that holds HKLM and check for the button key through a fresh TRegistry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../registry/HiveReader.h"
#include "setup/BrowserButton.h"
#include "win/Files.h"
#include "win/Registry.h"
#include "win/testing/TempDrive.h"

namespace {

using setup::InstallExplorer;

class BrowserButtonTest : public win::testing::TempDriveTest {
  protected:
    // Static, and it opens a new TRegistry rooted at HKLM on each call, so no handle from an
    // earlier step is reused.
    static bool ButtonKeyExists() {
        win::TRegistry registry;
        registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
        return registry.KeyExists(setup::kBrowserButtonKey);
    }
    // File that stores the HKLM hive on the temp drive. Its attributes are changed to take away
    // write access.
    std::string hive() const { return win::RegistryHiveFile(win::HKEY_LOCAL_MACHINE); }
};

TEST_F(BrowserButtonTest, SevenValuesInOrderAsAnIndependentReaderSeesThem) {
    InstallExplorer(true);
    InstallExplorer(true);  // again: the same seven, overwritten

    bool ok = false;
    // Reads the hive file directly, so the check sees what was stored rather than what TRegistry
    // reports. ok tells whether that read succeeded.
    const auto read = registry_test::ReadValuesIndependently(
        host(hive()),
        "Microsoft\\Internet Explorer\\Extensions\\{10954C80-4F0F-11d3-B17C-00C0DFE39736}", ok);
    ASSERT_TRUE(ok);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ButtonText", "Sarnic for IE"},
        {"MenuText", "Sarnic"},
        {"ClSid", "{1FBA04EE-3024-11D2-8F1F-0000F87ABD16}"},
        {"Default Visible", "Yes"},
        {"Exec", "Sarnic.exe"},
        {"HotIcon", "Sarnic.exe,104"},
        {"Icon", "Sarnic.exe,103"},
    };
    // The size is checked first so the indexed loop stays in range. Names must then match in
    // exactly this order.
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, expected[i].first);
        EXPECT_EQ(read[i].type, "1");  // REG_SZ
        EXPECT_EQ(read[i].data, expected[i].second);
    }
}

TEST_F(BrowserButtonTest, RemovingDeletesTheWholeKeyAndAMissingKeyIsNoError) {
    InstallExplorer(true);
    InstallExplorer(false);
    // Only the button key goes; the Extensions key above it stays, as the next check shows.
    EXPECT_FALSE(ButtonKeyExists());
    win::TRegistry registry;
    registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(registry.KeyExists(setup::kBrowserExtensionsKey));
    // The key is already gone here, and a second removal must not throw.
    EXPECT_NO_THROW(InstallExplorer(false));
}

TEST_F(BrowserButtonTest, WithoutTheRightToWriteAddingRaisesAndRemovingIsSilent) {
    InstallExplorer(true);
    // Marking the hive read-only makes every registry write fail from here on.
    ASSERT_TRUE(win::SetFileAttributes(hive(), win::FILE_ATTRIBUTE_READONLY));
    try {
        InstallExplorer(true);
        ADD_FAILURE() << "no error raised";
    } catch (const win::ERegistryException& e) {
        // ButtonText is the first value written, so the error names it.
        EXPECT_STREQ(e.what(), "Failed to set data for 'ButtonText'");
    }
    EXPECT_NO_THROW(InstallExplorer(false));
    // The silent removal did not delete anything, because the hive could not be written.
    EXPECT_TRUE(ButtonKeyExists());
    // Restores write access so later steps can write the hive again.
    ASSERT_TRUE(win::SetFileAttributes(hive(), win::FILE_ATTRIBUTE_NORMAL));
}

}  // namespace
