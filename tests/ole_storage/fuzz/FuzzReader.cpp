// libFuzzer entry over the compound-file reader and the property-set reader: open the
// input, walk every storage, read every stream and the SummaryInformation set.
// Malformed input must end in StorageError; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "ole/storage/CompoundFile.h"
#include "ole/storage/IdentityText.h"
#include "ole/storage/PropertySet.h"

namespace {

// Storages nest no deeper than the directory is long, but a fuzzer can make that long.
constexpr int kMaxDepth = 64;

// The name as a path component, or "" when no path can reach it: a "/" splits it,
// and a unit above U+00FF has no 8-bit form.
std::string PathComponent(const std::u16string& name) {
    const std::string narrow = ole::NarrowIdentity(name);
    if (narrow.find('/') != std::string::npos || ole::WidenIdentity(narrow) != name) return {};
    return narrow;
}

void Walk(const ole::CompoundFile& file, const std::string& path, int depth) {
    if (depth > kMaxDepth) return;
    // A path reaches only the first of siblings with the same name; walking the others
    // would visit the same subtree again, and over many levels that grows exponentially.
    std::set<std::u16string> seen;
    for (const auto& item : file.List(path)) {
        const std::string name = PathComponent(item.name);
        std::u16string key = item.name;
        for (char16_t& unit : key) unit = ole::cfb::FoldCase(unit);
        if (name.empty() || !seen.insert(key).second) continue;
        const std::string child = path.empty() ? name : path + "/" + name;
        try {
            if (item.isStorage)
                Walk(file, child, depth + 1);
            else
                file.ReadStream(child);
        } catch (const ole::StorageError&) {
            // A broken stream must not hide its siblings from the fuzzer.
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const ole::CompoundFile file(std::string(reinterpret_cast<const char*>(data), size));
        Walk(file, "", 0);
        if (const auto section = ole::ReadSummaryInformation(file))
            for (const auto& [id, value] : section->values) (void)id, (void)value;
    } catch (const ole::StorageError&) {
    }
    return 0;
}
