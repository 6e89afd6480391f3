// What the parts of the Word engine share among themselves (not for other units).
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "ole/automation/Variant.h"

namespace tavilo::wordengine {

// Sends WM_CONVERT_PROGRESS (0, stage + 256 * count) to the progress window and
// waits until it has been handled.
void SendProgress(int stage, int count = 0);

// Runs step; false when it raised. Automation errors and the engine's own errors end
// the step alike; nothing escapes.
template <class F>
bool Guarded(F&& step) {
    try {
        step();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A font name as the 8-bit string the code tables look names up in.
std::string FontNameOf(const ole::Variant& name);

// The font to convert text of this name with: false for a name the code tables do
// not take (and for the empty name Word gives a range of several fonts).
bool FontToConvert(const std::string& fontName, std::uint8_t& kind);

// The Unicode font of the run, as Word takes a font name.
std::u16string UnicodeFont();

}  // namespace tavilo::wordengine
