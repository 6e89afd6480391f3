/*
 * Parses an in-memory compound file into a directory tree and reads its streams back out. The
 * constructor runs five steps in a fixed order, each needing the one before. The header gives the
 * sector size and count, and the FAT is gathered from the header and the DIFAT sectors. The
 * directory is then read along its FAT chain, the mini stream comes from the root entry's chain,
 * and each storage's children are linked under case-folded names. Lookups split a slash path and
 * follow the links from the root, and ReadStream picks the mini or regular chain by size;
 * malformed input raises StorageError.
 */
#include "ole/storage/CompoundFile.h"

#include <algorithm>
#include <deque>

#include "ole/storage/ByteOrder.h"
#include "ole/storage/IdentityText.h"

namespace ole {

using namespace cfb;

namespace {

// Names equal under CompareNames have the same folded form.
std::u16string FoldedName(std::u16string_view name) {
    // Units are folded one at a time, so a folded name keeps its length.
    std::u16string folded(name);
    for (char16_t& unit : folded) unit = FoldCase(unit);
    return folded;
}

}  // namespace
using bytes::U16;
using bytes::U32;
using bytes::U64;

CompoundFile::CompoundFile(std::string bytes) : bytes_(std::move(bytes)) {
    ReadHeader();
    ReadFat();
    ReadDirectory();
    ReadMiniStream();
    LinkChildren();
}

void CompoundFile::ReadHeader() {
    if (bytes_.size() < kHeaderSize || std::string_view(bytes_).substr(0, 8) != kSignature)
        throw StorageError();
    // Only this byte-order mark is accepted, and every later read assumes little-endian.
    if (U16(bytes_, header::kByteOrder) != kByteOrderMark) throw StorageError();
    majorVersion_ = U16(bytes_, header::kMajorVersion);
    sectorShift_ = U16(bytes_, header::kSectorShift);
    const bool shapeOk =
        (majorVersion_ == 3 && sectorShift_ == 9) || (majorVersion_ == 4 && sectorShift_ == 12);
    if (!shapeOk || U16(bytes_, header::kMiniSectorShift) != kMiniSectorShift ||
        U32(bytes_, header::kMiniStreamCutoff) != kMiniStreamCutoff)
        throw StorageError();
    sectorSize_ = 1u << sectorShift_;
    // Sector 0 follows the header, which fills a whole sector; a short last sector counts.
    const std::uint64_t body = bytes_.size() > sectorSize_ ? bytes_.size() - sectorSize_ : 0;
    // With 512-byte sectors, a 1300-byte file leaves 788 bytes after the header, which rounds up
    // to 2 sectors, the second only 276 bytes long.
    sectorCount_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>((body + sectorSize_ - 1) / sectorSize_, kMaxRegularSector));
}

std::uint64_t CompoundFile::SectorOffset(std::uint32_t sector) const {
    // The header takes the first sector slot, so sector 0 starts one sector in: with shift 9,
    // sector 3 starts at 2048.
    return (std::uint64_t(sector) + 1) << sectorShift_;
}

// A whole sector inside the file.
std::string_view CompoundFile::Sector(std::uint32_t sector) const {
    if (sector >= sectorCount_) throw StorageError();
    const std::uint64_t offset = SectorOffset(sector);
    // Only whole sectors pass, so the short last sector is refused here, though ReadRegularChain
    // can read part of it.
    if (offset + sectorSize_ > bytes_.size()) throw StorageError();
    return std::string_view(bytes_).substr(offset, sectorSize_);
}

void CompoundFile::ReadFat() {
    const std::uint32_t fatSectors = U32(bytes_, header::kFatSectorCount);
    const std::uint32_t difatSectors = U32(bytes_, header::kDifatSectorCount);
    // Bounding both counts by the sectors present keeps the header from driving the reserve and
    // the loops below to huge sizes.
    if (fatSectors > sectorCount_ || difatSectors > sectorCount_) throw StorageError();

    std::vector<std::uint32_t> fatLocations;
    fatLocations.reserve(fatSectors);
    // The header's own DIFAT slots hold the first kHeaderDifatEntries locations; any further
    // locations continue in DIFAT sectors.
    for (std::uint32_t i = 0; i < kHeaderDifatEntries && fatLocations.size() < fatSectors; ++i)
        fatLocations.push_back(U32(bytes_, header::kDifat + 4 * i));

    // Each DIFAT sector holds FAT locations and, in its last slot, the next DIFAT sector.
    const std::uint32_t perSector = sectorSize_ / 4;
    std::uint32_t difat = U32(bytes_, header::kFirstDifatSector);
    // The walk takes at most difatSectors steps, so a DIFAT chain that loops cannot spin forever.
    for (std::uint32_t n = 0; n < difatSectors && fatLocations.size() < fatSectors; ++n) {
        const std::string_view sector = Sector(difat);
        // With 512-byte sectors, perSector is 128: each DIFAT sector holds 127 FAT locations and
        // keeps its link in slot 127.
        for (std::uint32_t i = 0; i + 1 < perSector && fatLocations.size() < fatSectors; ++i)
            fatLocations.push_back(U32(sector, 4 * i));
        difat = U32(sector, 4 * (perSector - 1));
    }
    // Fewer locations than the header declares means the DIFAT ran out early.
    if (fatLocations.size() < fatSectors) throw StorageError();

    fat_.reserve(std::uint64_t(fatSectors) * perSector);
    for (std::uint32_t location : fatLocations) {
        const std::string_view sector = Sector(location);
        // The FAT is all its sectors joined together, perSector entries each, and it is indexed by
        // sector number.
        for (std::uint32_t i = 0; i < perSector; ++i) fat_.push_back(U32(sector, 4 * i));
    }
}

// The sectors of a chain whose length is not known beforehand. A chain longer than the
// file has sectors must visit one of them twice.
std::vector<std::uint32_t> CompoundFile::ChainToEnd(std::uint32_t first) const {
    std::vector<std::uint32_t> chain;
    // Each sector is checked against the file and the FAT before fat_[s] is read, and the chain
    // may not grow past sectorCount_.
    for (std::uint32_t s = first; s != kEndOfChain; s = fat_[s]) {
        if (s >= sectorCount_ || s >= fat_.size() || chain.size() >= sectorCount_)
            throw StorageError();
        chain.push_back(s);
    }
    return chain;
}

std::string CompoundFile::ReadChainSectors(std::uint32_t first) const {
    std::string data;
    // Every sector is read whole, so a chain that ends in the short last sector raises.
    for (std::uint32_t s : ChainToEnd(first)) data.append(Sector(s));
    return data;
}

// A chain that comes back to a sector it has passed is an error: read on, it would
// repeat data instead of ending. The check costs the chain's own length, not the
// file's, so reading many small streams stays linear.
void CompoundFile::CheckNoSectorTwice(std::vector<std::uint32_t> chain) {
    std::sort(chain.begin(), chain.end());
    // Sorting a copy puts repeats side by side: the chain 4, 7, 4 sorts to 4, 4, 7.
    if (std::adjacent_find(chain.begin(), chain.end()) != chain.end()) throw StorageError();
}

// The size is capped by the file before anything is allocated.
std::string CompoundFile::ReadRegularChain(std::uint32_t first, std::uint64_t size) const {
    // A stream cannot be larger than the file that holds it, which bounds the reserve below.
    if (size > bytes_.size()) throw StorageError();
    std::string data;
    data.reserve(size);
    std::vector<std::uint32_t> chain;
    // A size of 0 ends the loop at once, without looking at first.
    for (std::uint32_t s = first; data.size() < size; s = fat_[s]) {
        // Longer than the file has sectors, the chain must have looped.
        if (s >= sectorCount_ || s >= fat_.size() || chain.size() >= sectorCount_)
            throw StorageError();
        chain.push_back(s);
        const std::uint64_t offset = SectorOffset(s);
        // The last piece is cut short: a size of 1000 with 512-byte sectors takes 512 bytes, then
        // 488. It may end inside the file's short last sector.
        const std::uint64_t take = std::min<std::uint64_t>(sectorSize_, size - data.size());
        if (offset + take > bytes_.size()) throw StorageError();
        data.append(bytes_, offset, take);
    }
    // A looping chain can stay under the length bound when the size ends it first, so repeats are
    // checked separately.
    CheckNoSectorTwice(std::move(chain));
    return data;
}

std::string CompoundFile::ReadMiniChain(std::uint32_t first, std::uint64_t size) const {
    if (size > miniStream_.size()) throw StorageError();
    std::string data;
    data.reserve(size);
    std::vector<std::uint32_t> chain;
    for (std::uint32_t s = first; data.size() < size; s = miniFat_[s]) {
        // Mini sectors are numbered by mini FAT entry, and the chain may not grow past the mini
        // FAT's length.
        if (s >= miniFat_.size() || chain.size() >= miniFat_.size()) throw StorageError();
        chain.push_back(s);
        // Mini sector s starts at s times kMiniSectorSize inside the mini stream, not inside the
        // file.
        const std::uint64_t offset = std::uint64_t(s) * kMiniSectorSize;
        const std::uint64_t take = std::min<std::uint64_t>(kMiniSectorSize, size - data.size());
        if (offset + take > miniStream_.size()) throw StorageError();
        data.append(miniStream_, offset, take);
    }
    CheckNoSectorTwice(std::move(chain));
    return data;
}

void CompoundFile::ReadDirectory() {
    // The directory chain has no recorded length, so it is read up to its end-of-chain mark.
    const std::string directory = ReadChainSectors(U32(bytes_, header::kFirstDirSector));
    // Trailing bytes too few for a full entry are ignored.
    const std::size_t count = directory.size() / kDirEntrySize;
    if (count == 0) throw StorageError();
    entries_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The view runs to the directory's end, not just to the end of this entry, and each field
        // read is still bounds-checked.
        const std::string_view raw = std::string_view(directory).substr(i * kDirEntrySize);
        DirEntry& e = entries_[i];
        const std::uint8_t type = static_cast<std::uint8_t>(raw[entry::kType]);
        // Skipped entries keep their default fields.
        if (type != 1 && type != 2 && type != 5) continue;  // unallocated
        e.type = static_cast<EntryType>(type);
        const std::uint16_t nameBytes = U16(raw, entry::kNameLength);
        // The length counts bytes, including the terminating zero, so a name has at most 32 units.
        if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0) throw StorageError();
        // At most nameBytes/2 - 1 units are taken, leaving out the terminator: nameBytes 10 gives
        // up to 4 units, or fewer if a zero comes sooner.
        for (unsigned u = 0; u + 1 < nameBytes / 2u; ++u) {
            const char16_t unit = U16(raw, entry::kName + 2 * u);
            if (unit == 0) break;
            e.name.push_back(unit);
        }
        e.left = U32(raw, entry::kLeft);
        e.right = U32(raw, entry::kRight);
        e.child = U32(raw, entry::kChild);
        e.start = U32(raw, entry::kStartSector);
        e.size = U64(raw, entry::kSize);
        e.classId = std::string(raw.substr(entry::kClassId, 16));
        e.created = U64(raw, entry::kCreated);
        e.modified = U64(raw, entry::kModified);
        // Version 3 files may carry garbage in the high half of the size.
        if (majorVersion_ == 3) e.size &= 0xFFFFFFFFu;
    }
    // Entry 0 must be the root, because lookups and the mini stream both start there.
    if (entries_[0].type != EntryType::Root) throw StorageError();
}

void CompoundFile::ReadMiniStream() {
    // The mini FAT is read in whole sectors, and a leftover of under 4 bytes is ignored.
    const std::string table = ReadChainSectors(U32(bytes_, header::kFirstMiniFatSector));
    miniFat_.reserve(table.size() / 4);
    for (std::size_t i = 0; i + 4 <= table.size(); i += 4) miniFat_.push_back(U32(table, i));
    const DirEntry& root = entries_[0];
    // An empty root leaves the mini stream empty, so any later mini read of a nonempty stream
    // raises.
    if (root.size > 0) miniStream_ = ReadRegularChain(root.start, root.size);
}

// Walks each storage's sibling tree from the root down. An entry reached twice (a
// loop, or one entry shared by two trees) or an index past the directory is an error.
void CompoundFile::LinkChildren() {
    // Entry 0 starts as seen, as the root is never another entry's child.
    std::vector<bool> seen(entries_.size(), false);
    seen[0] = true;
    // Storages are handled breadth-first from this queue, while each one's sibling tree is walked
    // depth-first on its own stack.
    std::deque<std::uint32_t> storages{0};
    while (!storages.empty()) {
        DirEntry& storage = entries_[storages.front()];
        storages.pop_front();
        std::vector<std::uint32_t> pending{storage.child};
        while (!pending.empty()) {
            const std::uint32_t id = pending.back();
            pending.pop_back();
            // kNoStream marks an absent child or sibling.
            if (id == kNoStream) continue;
            if (id >= entries_.size() || seen[id] || entries_[id].type == EntryType::Empty ||
                entries_[id].type == EntryType::Root)
                throw StorageError();
            seen[id] = true;
            storage.children.push_back(id);
            storage.childByName.emplace(FoldedName(entries_[id].name), id);
            // Pushing right before left pops the left side first, so children are stored in
            // pre-order: the node, its left subtree, then its right subtree.
            pending.push_back(entries_[id].right);
            pending.push_back(entries_[id].left);
            // Only storages are queued, so streams are left with no children and no names to look
            // up.
            if (entries_[id].type == EntryType::Storage) storages.push_back(id);
        }
    }
}

std::optional<std::uint32_t> CompoundFile::Find(std::string_view path) const {
    std::uint32_t current = 0;
    // An empty path skips the loop and gives the root.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::u16string name = WidenIdentity(path.substr(0, slash));
        // A trailing slash leaves an empty rest and ends the walk, so a/ finds a.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const auto& byName = entries_[current].childByName;
        const auto match = byName.find(FoldedName(name));
        // An unknown name gives nothing, and so does a step through a stream, which has no linked
        // children.
        if (match == byName.end()) return std::nullopt;
        current = match->second;
    }
    return current;
}

bool CompoundFile::IsStorage(std::string_view path) const {
    const auto id = Find(path);
    // The root counts as a storage, so an empty path gives true.
    return id && entries_[*id].type != EntryType::Stream;
}

bool CompoundFile::IsStream(std::string_view path) const {
    const auto id = Find(path);
    return id && entries_[*id].type == EntryType::Stream;
}

std::vector<StorageItem> CompoundFile::List(std::string_view storagePath) const {
    const auto id = Find(storagePath);
    // Uses the same test as IsStorage: the root and storages are listed, while a stream or a
    // missing path raises.
    if (!id || entries_[*id].type == EntryType::Stream) throw StorageError("no such storage");
    std::vector<StorageItem> items;
    // Items come in the order LinkChildren stored them, not sorted by name.
    for (std::uint32_t child : entries_[*id].children) items.push_back(Item(entries_[child]));
    return items;
}

StorageItem CompoundFile::Root() const {
    return Item(entries_[0]);
}

StorageItem CompoundFile::Item(const DirEntry& e) const {
    // A stream reports only its size; a storage reports size 0 along with its class id and times.
    if (e.type == EntryType::Stream) return {e.name, false, e.size};
    return {e.name, true, 0, e.classId, e.created, e.modified};
}

std::optional<std::string> CompoundFile::ReadStream(std::string_view path) const {
    const auto id = Find(path);
    if (!id || entries_[*id].type != EntryType::Stream) return std::nullopt;
    const DirEntry& e = entries_[*id];
    // Streams below the cutoff live in the mini stream, and larger ones in regular sectors.
    if (e.size < kMiniStreamCutoff) return ReadMiniChain(e.start, e.size);
    return ReadRegularChain(e.start, e.size);
}

}  // namespace ole
