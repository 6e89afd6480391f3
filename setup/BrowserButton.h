// The browser's toolbar button of the suite: a key under HKEY_LOCAL_MACHINE that
// the browser reads by its own extension scheme. Setup writes it; Kormel writes and
// deletes it.
#pragma once

#include <array>
#include <string_view>

namespace setup {

// The suite's identifier of its button.
inline constexpr std::string_view kBrowserButtonGuid = "{10954C80-4F0F-11d3-B17C-00C0DFE39736}";
inline constexpr std::string_view kBrowserExtensionsKey =
    "Software\\Microsoft\\Internet Explorer\\Extensions\\";
inline constexpr std::string_view kBrowserButtonKey =
    "Software\\Microsoft\\Internet Explorer\\Extensions\\"
    "{10954C80-4F0F-11d3-B17C-00C0DFE39736}\\";

struct RegistryText {
    std::string_view name;
    std::string_view data;
};
// The button's string values, in the order they are written.
inline constexpr std::array<RegistryText, 7> kBrowserButtonValues = {{
    {"ButtonText", "Sarnic for IE"},                      // the button's caption
    {"MenuText", "Sarnic"},                               // its entry in the browser's Tools menu
    {"ClSid", "{1FBA04EE-3024-11D2-8F1F-0000F87ABD16}"},  // the browser's "run a program" class
    {"Default Visible", "Yes"},
    {"Exec", "Sarnic.exe"},  // found on the search path: the Windows folder
    {"HotIcon", "Sarnic.exe,104"},
    {"Icon", "Sarnic.exe,103"},
}};

// add: writes the key (with any missing parents) and its seven values; a registry
// that may not be written raises "Failed to set data for 'ButtonText'".
// !add: deletes the key with its values; a missing key, or no right to delete it,
// is no error.
void InstallExplorer(bool add);

}  // namespace setup
