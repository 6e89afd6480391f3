// Builds a compound file from storages and streams. Version 3 (512-byte sectors) is
// what the suite writes; version 4 (4096-byte sectors) exists for tests of the reader.
// Streams shorter than 4096 bytes go to the mini stream; a FAT that outgrows the
// header gets DIFAT sectors. Paths use "/" as in CompoundFile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ole {

class CompoundFileWriter {
  public:
    explicit CompoundFileWriter(int majorVersion = 3);
    ~CompoundFileWriter();
    CompoundFileWriter(CompoundFileWriter&&) noexcept;
    CompoundFileWriter& operator=(CompoundFileWriter&&) noexcept;

    // Both create missing parent storages. A stream added twice keeps the last data.
    // Throws std::invalid_argument for an empty name, a name over 31 characters, one
    // holding / \ : or !, or a path that passes through a stream.
    void AddStorage(std::string_view path);
    void AddStream(std::string_view path, std::string data);
    // The class ID (16 bytes) and times (FILETIME) of a storage that was added, or of
    // the root for the empty path.
    void SetStorageIdentity(std::string_view path, std::string classId, std::uint64_t created,
                            std::uint64_t modified);

    // The complete file.
    std::string Build() const;

    struct Node;  // one storage or stream of the tree being built

  private:
    Node& Resolve(std::string_view path, bool lastIsStorage);

    int majorVersion_;
    std::unique_ptr<Node> root_;
};

}  // namespace ole
