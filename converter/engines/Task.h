// Small routines of the converter's task unit: ending Office processes by name,
// replace-all on 8-bit strings, and the "del" command line's message box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavilo {

// Terminates, with exit code 0, every running process whose executable matches name
// (given in upper case, e.g. "WINWORD.EXE"): either the file-name part of the
// process's executable string (after the last "\" or ":") or the whole string,
// upper-cased over a-z only, must equal name exactly. Returns the result of the last
// termination attempted (non-zero when it succeeded), 0 when nothing matched.
std::int32_t KillProcessByName(std::string_view name);

// Case-sensitive, non-overlapping replace-all from left to right; replacements are
// never searched again. An empty search text leaves the text unchanged.
std::string ReplaceAllText(std::string_view text, std::string_view search,
                           std::string_view replacement);

// A message box with no owner, caption "Success full" and one OK button.
void ShowSuccessMessage(std::string_view text);

}  // namespace tavilo
