/*
 * Validates one archive entry name and splits it into path components. CheckEntryName refuses
 * empty and rooted names, notes a trailing separator as a folder, then has CheckComponent refuse
 * "..", forbidden characters, device names and a trailing dot or blank in each component. The
 * first failing check's text is returned instead of a path.
 */
#include "unzip/EntryName.h"

#include <array>

#include "win/CodePage.h"

namespace unzip::detail {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsForbiddenChar(char c) {
    // Control characters below 0x20 and the characters Windows forbids; ':' is what refuses a
    // drive letter such as C:.
    return static_cast<unsigned char>(c) < 0x20 ||
           std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
}

// CON, PRN, AUX, NUL, COM1..9 and LPT1..9 name devices, with any extension.
bool IsDeviceName(std::string_view name) {
    // The part before the first dot decides, upper-cased: con.txt and Com3.log are both device
    // names.
    const std::string base = win::UpperCase(name.substr(0, name.find('.')));
    static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view device : kPlain)
        if (base == device) return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

// Why one component is refused; empty when it is sound.
std::string CheckComponent(std::string_view name) {
    if (name == "..") return "the name climbs out of the folder with \"..\"";
    for (char c : name)
        if (IsForbiddenChar(c)) return "the name holds a character Windows forbids";
    if (IsDeviceName(name)) return "the name is a device name";
    // name is never empty here, because CheckEntryName returns before checking an empty component,
    // so back() is valid.
    if (name.back() == '.' || name.back() == ' ') return "the name ends in a dot or a blank";
    return {};
}

}  // namespace

std::variant<EntryPath, std::string> CheckEntryName(std::string_view name) {
    if (name.empty()) return std::string("the name is empty");
    if (IsSeparator(name.front())) return std::string("the name is rooted");
    EntryPath path;
    path.isFolder = IsSeparator(name.back());
    // Only one trailing separator is removed; a second, as in a//, leaves an empty component that
    // is refused.
    if (path.isFolder) name.remove_suffix(1);
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::string_view component = name.substr(start, end - start);
        if (component.empty()) return std::string("the name has an empty folder name");
        if (component != ".") {
            std::string reason = CheckComponent(component);
            if (!reason.empty()) return reason;
            path.names.emplace_back(component);
        }
        if (end == name.size()) break;
        start = end + 1;
    }
    // A name made only of "." components, such as ./, leaves nothing to write.
    if (path.names.empty()) return std::string("the name is empty");
    return path;
}

}  // namespace unzip::detail
