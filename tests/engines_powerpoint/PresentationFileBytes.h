// The bytes of a file that the Office check takes for a presentation: a compound file
// whose summary information names PowerPoint.
#pragma once

#include <string>

namespace tavilo::testing {

std::string PowerPointFileBytes();

}  // namespace tavilo::testing
