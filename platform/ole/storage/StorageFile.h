// A compound file opened from a drive path for reading with deny-write sharing:
// while the object lives nobody can overwrite, move or delete the file.
#pragma once

#include <string_view>

#include "ole/storage/CompoundFile.h"
#include "win/Files.h"

namespace ole {

class StorageFile {
  public:
    // Throws StorageError: "cannot open file" when the file is missing, unreadable or
    // held by a writer, "not a valid storage" when it is no compound file.
    explicit StorageFile(std::string_view windowsPath);

    const CompoundFile& storage() const { return storage_; }

  private:
    win::DenyWriteLock lock_;
    CompoundFile storage_;
};

}  // namespace ole
