// The one error of the storage layer: the input is not a compound file or property
// set we can read. Every malformed offset, size, count or chain ends here.
#pragma once

#include <stdexcept>
#include <string>

namespace ole {

class StorageError : public std::runtime_error {
  public:
    explicit StorageError(const std::string& what = "not a valid storage")
        : std::runtime_error(what) {}
};

}  // namespace ole
