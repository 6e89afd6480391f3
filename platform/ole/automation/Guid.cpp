/*
 * Formats a Guid in registry text form: two upper-case hex digits per byte, in byte order, grouped
 * 4-2-2-2-6 with a dash between groups and braces around.
 */
#include "ole/automation/Guid.h"

namespace ole {

std::string Guid::ToString() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "{";
    std::size_t byte = 0;
    for (std::size_t group = 0; group < detail::kGuidGroupBytes.size(); ++group) {
        if (group > 0) text += '-';
        for (int i = 0; i < detail::kGuidGroupBytes[group]; ++i, ++byte) {
            // High nibble first, so the byte 0xC0 gives "C0".
            text += kDigits[bytes[byte] >> 4];
            text += kDigits[bytes[byte] & 0x0F];
        }
    }
    return text + "}";
}

}  // namespace ole
