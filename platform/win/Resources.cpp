/*
 * Finds embedded resources by name and type in a table linked in as weak symbols, and wraps a
 * found resource's bytes as a stream that can be saved to a file. TResourceStream's constructor
 * looks the resource up through FindResource and raises EResNotFound on a miss; SaveToFile hands
 * the bytes to WriteWholeFile.
 */
#include "win/Resources.h"

#include <cstdint>

#include "win/CodePage.h"
#include "win/Files.h"

// The table that tavilo_embed_resources assembles into a program. Weak, so that a
// program without resources links too and simply finds none.
extern "C" {
struct TaviloResourceRecord {
    const char* name;
    const char* type;
    const char* data;
    std::uint64_t size;
};
extern const TaviloResourceRecord tavilo_resources[] __attribute__((weak));
extern const std::uint64_t tavilo_resource_count __attribute__((weak));
}

namespace win {

std::optional<std::string_view> FindResource(std::string_view name, std::string_view type) {
    // An undefined weak symbol has a null address, so this tells whether any table was linked in;
    // reading the count without the check would fault.
    if (&tavilo_resource_count == nullptr) return std::nullopt;
    for (std::uint64_t i = 0; i < tavilo_resource_count; ++i) {
        const TaviloResourceRecord& record = tavilo_resources[i];
        // The first record matching both name and type wins, so later duplicates are never
        // reached.
        if (SameText(record.name, name) && SameText(record.type, type))
            return std::string_view(record.data, static_cast<std::size_t>(record.size));
    }
    return std::nullopt;
}

EResNotFound::EResNotFound(std::string_view name)
    : std::runtime_error("Resource " + std::string(name) + " not found") {}

EFCreateError::EFCreateError(std::string_view path)
    : std::runtime_error("Cannot create file \"" + std::string(path) + "\"") {}

TResourceStream::TResourceStream(std::string_view name, std::string_view type) {
    const auto found = FindResource(name, type);
    if (!found) throw EResNotFound(name);
    // data_ is a view into the embedded table's bytes, not a copy.
    data_ = *found;
}

void TResourceStream::SaveToFile(std::string_view path) const {
    if (!WriteWholeFile(path, data_)) throw EFCreateError(path);
}

}  // namespace win
