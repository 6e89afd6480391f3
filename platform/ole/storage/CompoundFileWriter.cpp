/*
 * Builds a compound file in memory from a tree of storages and streams. AddStorage, AddStream and
 * SetStorageIdentity grow the tree under root_ through Resolve. Build flattens the tree into
 * preorder directory entries, linking each storage's children as a balanced red-black sibling
 * tree. An Assembler then packs small streams into the mini stream, plans each FAT chain and
 * writes header, FAT, DIFAT, directory, mini FAT, mini stream and large streams in that order.
 */
#include "ole/storage/CompoundFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "ole/storage/ByteOrder.h"
#include "ole/storage/CompoundFileFormat.h"
#include "ole/storage/IdentityText.h"

namespace ole {

using namespace cfb;
using bytes::AppendLE;
using bytes::PadTo;
using bytes::PutLE;

// A storage or stream; the root relies on storage defaulting to true, data is used by streams
// only, and children stay in insertion order.
struct CompoundFileWriter::Node {
    std::u16string name;
    bool storage = true;
    std::string data;
    std::string classId = std::string(16, '\0');  // storages only, like the times
    std::uint64_t created = 0, modified = 0;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

// name, data and node point into the writer's tree, so they are valid only during Build; data is
// null for storages and the root.
struct FlatEntry {
    const std::u16string* name;
    EntryType type;
    const std::string* data;  // streams only
    const CompoundFileWriter::Node* node;
    std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    bool red = false;
    std::uint32_t start = kEndOfChain;
    std::uint64_t size = 0;
};

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
    return (a + b - 1) / b;
}

// A size-balanced tree has every empty child slot on its last two levels, so colouring
// the nodes of the deepest level red, when that level is not full, keeps the black
// height equal on every path and never puts two reds in a row.
std::uint32_t BuildSiblingTree(std::vector<FlatEntry>& entries,
                               const std::vector<std::uint32_t>& ids, std::size_t lo,
                               std::size_t hi, int depth, int redDepth) {
    if (lo >= hi) return kNoStream;
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::uint32_t id = ids[mid];
    entries[id].left = BuildSiblingTree(entries, ids, lo, mid, depth + 1, redDepth);
    entries[id].right = BuildSiblingTree(entries, ids, mid + 1, hi, depth + 1, redDepth);
    // The middle id becomes the subtree root, so subtree sizes differ by at most one. Five ids
    // give root ids[2], then ids[1] and ids[4], then ids[0] and ids[3] at depth 2, the red level.
    entries[id].red = depth == redDepth;
    return id;
}

// Returns floor(log2(count)), or -1 when count is 0 or 2^k - 1. Count 5: 6 & 5 is 4, and the loop
// stops once 2 << 2 = 8 > 5, giving 2; count 7 gives -1.
int RedDepth(std::size_t count) {
    if (((count + 1) & count) == 0) return -1;  // every level full: all black
    int depth = 0;
    while ((std::size_t(2) << depth) <= count) ++depth;
    return depth;
}

// Directory entries in preorder, root first; each storage's children become a sibling
// tree in name order.
std::uint32_t Flatten(const CompoundFileWriter::Node& node, bool isRoot,
                      std::vector<FlatEntry>& entries) {
    // Taking the id before recursing puts each storage before its descendants and the root at
    // entry 0, which PlanSectors uses.
    const auto id = static_cast<std::uint32_t>(entries.size());
    const EntryType type =
        isRoot ? EntryType::Root : (node.storage ? EntryType::Storage : EntryType::Stream);
    entries.push_back({&node.name, type, node.storage ? nullptr : &node.data, &node});
    if (!node.storage) {
        entries[id].size = node.data.size();
        return id;
    }
    std::vector<const CompoundFileWriter::Node*> sorted;
    for (const auto& child : node.children) sorted.push_back(child.get());
    std::sort(sorted.begin(), sorted.end(),
              [](auto* a, auto* b) { return CompareNames(a->name, b->name) < 0; });
    std::vector<std::uint32_t> ids;
    // ids is in name order even though descendants land between the children, as a search tree
    // needs; no children gives kNoStream.
    for (const auto* child : sorted) ids.push_back(Flatten(*child, false, entries));
    entries[id].child = BuildSiblingTree(entries, ids, 0, ids.size(), 0, RedDepth(ids.size()));
    return id;
}

}  // namespace

CompoundFileWriter::CompoundFileWriter(int majorVersion)
    : majorVersion_(majorVersion), root_(std::make_unique<Node>()) {
    // Only these two versions reach Assembler, which picks 4096-byte sectors for 4 and 512
    // otherwise.
    if (majorVersion != 3 && majorVersion != 4)
        throw std::invalid_argument("compound file version must be 3 or 4");
    root_->name = u"Root Entry";
}

CompoundFileWriter::~CompoundFileWriter() = default;
CompoundFileWriter::CompoundFileWriter(CompoundFileWriter&&) noexcept = default;
CompoundFileWriter& CompoundFileWriter::operator=(CompoundFileWriter&&) noexcept = default;

namespace {
// Each byte widens to one unit, so 31 bytes is the 31-unit limit; an empty step, from "a//b" or a
// trailing "/", throws.
std::u16string CheckedName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameUnits ||
        name.find_first_of("/\\:!") != std::string_view::npos)
        throw std::invalid_argument("invalid storage or stream name: " + std::string(name));
    return WidenIdentity(name);
}
}  // namespace

// Walks "/" steps from the root, creating missing ones; matching ignores A-Z case, so "data" finds
// "DATA" and keeps that spelling. Steps created before a later step throws stay in the tree.
CompoundFileWriter::Node& CompoundFileWriter::Resolve(std::string_view path, bool lastIsStorage) {
    Node* current = root_.get();
    while (true) {
        const std::size_t slash = path.find('/');
        const bool last = slash == std::string_view::npos;
        const std::u16string name = CheckedName(path.substr(0, slash));
        const bool wantStorage = !last || lastIsStorage;
        auto& children = current->children;
        auto found = std::find_if(children.begin(), children.end(), [&](const auto& child) {
            return CompareNames(child->name, name) == 0;
        });
        if (found == children.end()) {
            children.push_back(std::make_unique<Node>());
            children.back()->name = name;
            children.back()->storage = wantStorage;
            found = children.end() - 1;
        } else if ((*found)->storage != wantStorage) {
            throw std::invalid_argument("path mixes a storage and a stream: " + std::string(path));
        }
        current = found->get();
        if (last) return *current;
        path = path.substr(slash + 1);
    }
}

void CompoundFileWriter::AddStorage(std::string_view path) {
    Resolve(path, true);
}

void CompoundFileWriter::AddStream(std::string_view path, std::string data) {
    // An existing stream's data is replaced, so the last AddStream wins.
    Resolve(path, false).data = std::move(data);
}

void CompoundFileWriter::SetStorageIdentity(std::string_view path, std::string classId,
                                            std::uint64_t created, std::uint64_t modified) {
    // Checked before Resolve, so a bad class ID leaves the tree unchanged; a missing storage is
    // then created.
    if (classId.size() != 16) throw std::invalid_argument("a class ID has 16 bytes");
    Node& node = path.empty() ? *root_ : Resolve(path, true);
    node.classId = std::move(classId);
    node.created = created;
    node.modified = modified;
}

namespace {

// Used once per Build. Sector n starts at byte (n + 1) * sectorSize_, since the header fills one
// sector.
class Assembler {
  public:
    Assembler(int majorVersion, std::vector<FlatEntry> entries)
        : version_(majorVersion),
          shift_(majorVersion == 4 ? 12 : 9),
          sectorSize_(1u << shift_),
          perSector_(sectorSize_ / 4),
          entries_(std::move(entries)) {}

    // PlanSectors needs the mini sizes, and the appends follow the sector order PlanSectors
    // assigns, so FAT chains match where bytes land.
    std::string Run() {
        PlaceSmallStreams();
        PlanSectors();
        std::string out = Header();
        out.append(FatSectors());
        out.append(DifatSectors());
        out.append(DirectorySectors());
        out.append(Words(miniFat_));
        out.append(Padded(miniStream_));
        for (const FlatEntry& e : entries_)
            if (IsLarge(e)) out.append(Padded(*e.data));
        return out;
    }

  private:
    // A stream of exactly 4096 bytes is large; storages and the root never are.
    static bool IsLarge(const FlatEntry& e) {
        return e.type == EntryType::Stream && e.size >= kMiniStreamCutoff;
    }
    std::uint32_t SectorsFor(std::uint64_t bytes) const {
        return static_cast<std::uint32_t>(CeilDiv(bytes, sectorSize_));
    }

    // For first 5 and count 3 it writes 5→6, 6→7, 7→end; count 0 writes nothing and returns
    // kEndOfChain.
    static std::uint32_t Chain(std::vector<std::uint32_t>& table, std::uint32_t first,
                               std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i)
            table[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
        return count ? first : kEndOfChain;
    }

    void PlaceSmallStreams() {
        for (FlatEntry& e : entries_) {
            if (e.type != EntryType::Stream || IsLarge(e)) continue;
            // A 100-byte stream takes 2 mini sectors; padding to 64 keeps each stream at 64 times
            // its first mini sector.
            const auto count = static_cast<std::uint32_t>(CeilDiv(e.size, kMiniSectorSize));
            const auto first = static_cast<std::uint32_t>(miniFat_.size());
            miniFat_.resize(first + count);
            e.start = Chain(miniFat_, first, count);
            miniStream_.append(*e.data);
            PadTo(miniStream_, kMiniSectorSize);
        }
    }

    // Sector order: FAT, DIFAT, directory, mini FAT, mini stream, large streams. The FAT
    // must also cover its own sectors and the DIFAT sectors, hence the search for F.
    void PlanSectors() {
        // Four 128-byte entries fit a 512-byte sector, so 5 entries take 2.
        dirSectors_ = SectorsFor(std::uint64_t(entries_.size()) * kDirEntrySize);
        miniFatSectors_ = SectorsFor(std::uint64_t(miniFat_.size()) * 4);
        miniStreamSectors_ = SectorsFor(miniStream_.size());
        std::uint64_t dataSectors = dirSectors_ + miniFatSectors_ + miniStreamSectors_;
        for (const FlatEntry& e : entries_)
            if (IsLarge(e)) dataSectors += SectorsFor(e.size);
        // Smallest F whose entries cover data, FAT and DIFAT sectors. Version 3 with 1000 data
        // sectors: F = 7 gives 896 < 1007, F = 8 gives 1024 >= 1008.
        for (fatSectors_ = 1;; ++fatSectors_) {
            // Past the header's 109, each DIFAT sector lists perSector_ - 1 FAT sectors, its last
            // word linking on: F = 300 at version 3 needs ceil(191 / 127) = 2.
            difatSectors_ = fatSectors_ > kHeaderDifatEntries
                                ? static_cast<std::uint32_t>(
                                      CeilDiv(fatSectors_ - kHeaderDifatEntries, perSector_ - 1))
                                : 0;
            if (std::uint64_t(fatSectors_) * perSector_ >=
                dataSectors + fatSectors_ + difatSectors_)
                break;
        }
        // FAT and DIFAT sectors occupy sectors 0 to F + D - 1; the rest start free and are chained
        // in Run's append order.
        fat_.assign(std::size_t(fatSectors_) * perSector_, kFreeSector);
        std::fill_n(fat_.begin(), fatSectors_, kFatSector);
        std::fill_n(fat_.begin() + fatSectors_, difatSectors_, kDifatSector);
        std::uint32_t next = fatSectors_ + difatSectors_;
        auto take = [&](std::uint32_t count) {
            const std::uint32_t first = Chain(fat_, next, count);
            next += count;
            return first;
        };
        firstDir_ = take(dirSectors_);
        firstMiniFat_ = take(miniFatSectors_);
        // The root entry describes the mini stream; with no small streams its start is kEndOfChain
        // and size 0.
        entries_[0].start = take(miniStreamSectors_);
        entries_[0].size = miniStream_.size();
        for (FlatEntry& e : entries_)
            if (IsLarge(e)) e.start = take(SectorsFor(e.size));
    }

    std::string Header() const {
        std::string h(kHeaderSize, '\0');
        h.replace(0, kSignature.size(), kSignature);
        PutLE(h, header::kMinorVersion, kMinorVersionValue, 2);
        PutLE(h, header::kMajorVersion, version_, 2);
        PutLE(h, header::kByteOrder, kByteOrderMark, 2);
        PutLE(h, header::kSectorShift, shift_, 2);
        PutLE(h, header::kMiniSectorShift, kMiniSectorShift, 2);
        PutLE(h, header::kDirSectorCount, version_ == 4 ? dirSectors_ : 0, 4);
        PutLE(h, header::kFatSectorCount, fatSectors_, 4);
        PutLE(h, header::kFirstDirSector, firstDir_, 4);
        PutLE(h, header::kMiniStreamCutoff, kMiniStreamCutoff, 4);
        PutLE(h, header::kFirstMiniFatSector, firstMiniFat_, 4);
        PutLE(h, header::kMiniFatSectorCount, miniFatSectors_, 4);
        // DIFAT sectors follow the FAT, so the first is sector F.
        PutLE(h, header::kFirstDifatSector, difatSectors_ ? fatSectors_ : kEndOfChain, 4);
        PutLE(h, header::kDifatSectorCount, difatSectors_, 4);
        // FAT sector i is sector i, so the header lists 0, 1, 2 ... and marks the rest free.
        for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i)
            PutLE(h, header::kDifat + 4 * i, i < fatSectors_ ? i : kFreeSector, 4);
        h.resize(sectorSize_, '\0');  // version 4: the header fills a 4096-byte sector
        return h;
    }

    // Little-endian words, last sector filled with free markers: 130 words at version 3 give 2
    // sectors, an empty table none.
    std::string Words(const std::vector<std::uint32_t>& words) const {
        std::string out;
        for (std::uint32_t w : words) AppendLE(out, w, 4);
        while (out.size() % sectorSize_) AppendLE(out, kFreeSector, 4);
        return out;
    }

    std::string Padded(const std::string& data) const {
        std::string out = data;
        PadTo(out, sectorSize_);
        return out;
    }

    std::string FatSectors() const { return Words(fat_); }

    // FAT locations past the header's 109, each sector ending with the next one.
    std::string DifatSectors() const {
        std::vector<std::uint32_t> words;
        // DIFAT sector k is sector F + k, so its last word points to F + k + 1; slots past the
        // last FAT sector are free.
        std::uint32_t location = kHeaderDifatEntries;
        for (std::uint32_t k = 0; k < difatSectors_; ++k) {
            for (std::uint32_t i = 0; i + 1 < perSector_; ++i, ++location)
                words.push_back(location < fatSectors_ ? location : kFreeSector);
            words.push_back(k + 1 < difatSectors_ ? fatSectors_ + k + 1 : kEndOfChain);
        }
        return Words(words);
    }

    std::string DirectorySectors() const {
        std::string out;
        for (const FlatEntry& e : entries_) out.append(DirectoryEntry(e));
        while (out.size() % sectorSize_) out.append(EmptyEntry());
        return out;
    }

    static std::string EmptyEntry() {
        std::string raw(kDirEntrySize, '\0');
        PutLE(raw, entry::kLeft, kNoStream, 4);
        PutLE(raw, entry::kRight, kNoStream, 4);
        PutLE(raw, entry::kChild, kNoStream, 4);
        return raw;
    }

    static std::string DirectoryEntry(const FlatEntry& e) {
        std::string raw = EmptyEntry();
        for (std::size_t i = 0; i < e.name->size(); ++i)
            PutLE(raw, entry::kName + 2 * i, (*e.name)[i], 2);
        // Bytes including the terminator, left zero by EmptyEntry: "Root Entry" has 10 units, so
        // 22. Color 0 is red, 1 black.
        PutLE(raw, entry::kNameLength, 2 * (e.name->size() + 1), 2);
        raw[entry::kType] = static_cast<char>(e.type);
        raw[entry::kColor] = e.red ? 0 : 1;
        PutLE(raw, entry::kLeft, e.left, 4);
        PutLE(raw, entry::kRight, e.right, 4);
        PutLE(raw, entry::kChild, e.child, 4);
        const bool storage = e.type == EntryType::Storage;
        // Streams keep class ID and times zero; storages write 0 for start and size, while the
        // root gets the mini stream's.
        if (e.type != EntryType::Stream) {
            raw.replace(entry::kClassId, 16, e.node->classId);
            PutLE(raw, entry::kCreated, e.node->created, 8);
            PutLE(raw, entry::kModified, e.node->modified, 8);
        }
        PutLE(raw, entry::kStartSector, storage ? 0 : e.start, 4);
        PutLE(raw, entry::kSize, storage ? 0 : e.size, 8);
        return raw;
    }

    int version_;
    unsigned shift_;
    std::uint32_t sectorSize_, perSector_;
    std::vector<FlatEntry> entries_;
    std::vector<std::uint32_t> miniFat_;
    std::string miniStream_;
    std::vector<std::uint32_t> fat_;
    std::uint32_t fatSectors_ = 0, difatSectors_ = 0, dirSectors_ = 0;
    std::uint32_t miniFatSectors_ = 0, miniStreamSectors_ = 0;
    std::uint32_t firstDir_ = kEndOfChain, firstMiniFat_ = kEndOfChain;
};

}  // namespace

std::string CompoundFileWriter::Build() const {
    std::vector<FlatEntry> entries;
    Flatten(*root_, true, entries);
    return Assembler(majorVersion_, std::move(entries)).Run();
}

}  // namespace ole
