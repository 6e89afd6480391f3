#include "setup/BrowserButton.h"

#include "win/Registry.h"

namespace setup {

void InstallExplorer(bool add) {
    win::TRegistry registry;  // closes its key however this ends
    registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
    if (add) {
        // A key that cannot be opened makes the first write raise, naming its value.
        registry.OpenKey(kBrowserButtonKey, true);
        for (const RegistryText& value : kBrowserButtonValues)
            registry.WriteString(value.name, value.data);
    } else if (registry.OpenKey(kBrowserExtensionsKey, true)) {
        registry.DeleteKey(kBrowserButtonGuid);
    }
}

}  // namespace setup
