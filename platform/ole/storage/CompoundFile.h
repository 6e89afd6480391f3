// Reader of compound files (structured storage), versions 3 and 4.
//
// The whole file is parsed from a byte string: header, FAT with its DIFAT chain,
// directory and mini stream are checked when the object is made; a stream's chain is
// checked when the stream is read. The input is untrusted: any offset, size, count or
// chain that does not fit the file throws StorageError ("not a valid storage").
//
// Paths name storages and streams from the root, separated by "/", for example
// "ObjectPool/_1234/\x01Ole". Names are 8-bit (identity code page) and compared
// ignoring the case of A-Z; the empty path is the root storage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ole/storage/CompoundFileFormat.h"
#include "ole/storage/StorageError.h"

namespace ole {

struct StorageItem {
    std::u16string name;
    bool isStorage = false;
    std::uint64_t size = 0;  // streams only
    // Storages (and the root): the class ID (16 bytes as stored) and the creation and
    // modification times (FILETIME, 0 when not set).
    std::string classId = std::string(16, '\0');
    std::uint64_t created = 0, modified = 0;
};

class CompoundFile {
  public:
    explicit CompoundFile(std::string bytes);

    int MajorVersion() const { return majorVersion_; }

    // The storages and streams directly inside a storage, in directory order.
    // Throws StorageError when the path is not a storage.
    std::vector<StorageItem> List(std::string_view storagePath = {}) const;
    // The root storage itself (its class ID and times).
    StorageItem Root() const;
    bool IsStorage(std::string_view path) const;
    bool IsStream(std::string_view path) const;
    // The stream's bytes; nullopt when no stream has that path.
    std::optional<std::string> ReadStream(std::string_view path) const;

  private:
    struct DirEntry {
        std::u16string name;
        cfb::EntryType type = cfb::EntryType::Empty;
        std::uint32_t left = cfb::kNoStream, right = cfb::kNoStream, child = cfb::kNoStream;
        std::uint32_t start = cfb::kEndOfChain;
        std::uint64_t size = 0;
        std::string classId = std::string(16, '\0');
        std::uint64_t created = 0, modified = 0;
        std::vector<std::uint32_t> children;  // storages: entries of the sibling tree
        // storages: the first child of each case-folded name, so a path step costs
        // one look-up however many siblings there are
        std::unordered_map<std::u16string, std::uint32_t> childByName;
    };

    StorageItem Item(const DirEntry& e) const;
    void ReadHeader();
    void ReadFat();
    void ReadDirectory();
    void ReadMiniStream();
    void LinkChildren();

    std::uint64_t SectorOffset(std::uint32_t sector) const;
    std::string_view Sector(std::uint32_t sector) const;
    std::vector<std::uint32_t> ChainToEnd(std::uint32_t first) const;
    std::string ReadRegularChain(std::uint32_t first, std::uint64_t size) const;
    std::string ReadMiniChain(std::uint32_t first, std::uint64_t size) const;
    std::string ReadChainSectors(std::uint32_t first) const;
    static void CheckNoSectorTwice(std::vector<std::uint32_t> chain);
    std::optional<std::uint32_t> Find(std::string_view path) const;

    std::string bytes_;
    int majorVersion_ = 3;
    unsigned sectorShift_ = 9;
    std::uint32_t sectorSize_ = 512;
    std::uint32_t sectorCount_ = 0;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<DirEntry> entries_;
    std::string miniStream_;
};

}  // namespace ole
