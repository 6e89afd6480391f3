/*
 * Holds one registry hive as a tree of HiveKey nodes and moves it to and from regf files.
 * ReadHiveFile walks a file through libhivex into a new tree, with a depth limit, and fails whole
 * on any bad node. WriteHiveFile first writes the bytes of a hand-built empty hive, then opens
 * that file with libhivex for writing, adds each key's values and subkeys depth-first, commits,
 * and fsyncs the file. Names are matched ignoring only ASCII case, and string data is converted
 * between 8-bit text and UTF-16LE stored bytes.
 */
#include "win/RegistryHive.h"

#include <fcntl.h>
#include <hivex.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "win/CodePage.h"

namespace win::detail {

// --- the tree -----------------------------------------------------------------

namespace {

// Folds only A-Z: "Software" equals "SOFTWARE", but letters outside ASCII must match exactly.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Returns the first match; the pointer points into the vector and is invalid after the vector
// grows or shrinks.
template <class Items>
auto FindNamed(Items& items, std::u16string_view name) -> decltype(&items.front()) {
    for (auto& item : items)
        if (SameName(item.name, name)) return &item;
    return nullptr;
}

template <class Items>
bool EraseNamed(Items& items, std::u16string_view name) {
    // Removes every item that matches, and reports true when at least one went.
    return std::erase_if(items, [name](const auto& item) { return SameName(item.name, name); }) > 0;
}

}  // namespace

HiveKey* HiveKey::FindSubkey(std::u16string_view subkeyName) {
    return FindNamed(subkeys, subkeyName);
}
const HiveKey* HiveKey::FindSubkey(std::u16string_view subkeyName) const {
    return FindNamed(subkeys, subkeyName);
}
HiveValue* HiveKey::FindValue(std::u16string_view valueName) {
    return FindNamed(values, valueName);
}
const HiveValue* HiveKey::FindValue(std::u16string_view valueName) const {
    return FindNamed(values, valueName);
}

void HiveKey::SetValue(HiveValue value) {
    if (HiveValue* existing = FindValue(value.name)) {
        // The existing value keeps its name spelling and its place in the list.
        existing->type = value.type;
        existing->data = std::move(value.data);
    } else {
        values.push_back(std::move(value));
    }
}

bool HiveKey::DeleteValue(std::u16string_view valueName) {
    return EraseNamed(values, valueName);
}

bool HiveKey::DeleteSubkey(std::u16string_view subkeyName) {
    return EraseNamed(subkeys, subkeyName);
}

// Each byte becomes one UTF-16LE code unit with a zero high byte. "ab" gives 61 00 62 00 00 00;
// "ab\0" already ends in 00 00 and gets nothing more; "" gives 00 00.
std::string AnsiToStoredString(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2 + 2);
    for (char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    if (text.empty() || text.back() != '\0') bytes.append(2, '\0');
    return bytes;
}

std::string StoredStringToAnsi(std::string_view bytes) {
    std::u16string text;
    // Pairs bytes low-first; an odd trailing byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    return WideToAnsi(text);
}

// --- the empty hive -----------------------------------------------------------

namespace {

constexpr std::size_t kBaseBlockSize = 0x1000;
constexpr std::size_t kBinSize = 0x1000;
constexpr std::uint32_t kRootCell = 0x20;  // offsets are relative to the first bin
constexpr std::uint32_t kNoCell = 0xFFFFFFFFu;
constexpr char kRootName[] = "ROOT";

// A zero-filled byte buffer written in little-endian at fixed offsets; PutText overwrites in place
// without changing the buffer's length.
class Image {
  public:
    explicit Image(std::size_t size) : bytes_(size, '\0') {}
    void Put16(std::size_t at, std::uint16_t v) { PutBytes(at, v, 2); }
    void Put32(std::size_t at, std::uint32_t v) { PutBytes(at, v, 4); }
    void Put64(std::size_t at, std::uint64_t v) { PutBytes(at, v, 8); }
    void PutText(std::size_t at, std::string_view text) { bytes_.replace(at, text.size(), text); }
    std::uint32_t Get32(std::size_t at) const {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes_[at + i]);
        return v;
    }
    // Moves the bytes out, so the Image is empty afterwards.
    std::string Take() { return std::move(bytes_); }

  private:
    void PutBytes(std::size_t at, std::uint64_t v, int count) {
        for (int i = 0; i < count; ++i) bytes_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    std::string bytes_;
};

std::uint64_t NowAsFileTime() {
    using namespace std::chrono;
    // Counts 100-nanosecond ticks and moves the origin from the Unix epoch back by 11644473600
    // seconds, the FILETIME count Windows uses.
    constexpr std::uint64_t kEpochDifference = 11644473600ull;
    const auto ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return (static_cast<std::uint64_t>(ticks) / 100) + kEpochDifference * 10000000ull;
}

// A self-relative security descriptor: owner Administrators, group SYSTEM, and a
// DACL giving Everyone full access to the key and its subkeys.
std::string SecurityDescriptor() {
    // The offsets set below chain the parts: a 16-byte owner SID at 20, a 12-byte group SID at 36
    // and a 28-byte DACL at 48, ending at 76.
    Image sd(76);
    sd.PutText(0, std::string_view("\x01\x00\x04\x80", 4));  // revision 1; self-relative, DACL
    sd.Put32(4, 20);                                         // owner
    sd.Put32(8, 36);                                         // group
    sd.Put32(12, 0);                                         // no SACL
    sd.Put32(16, 48);                                        // DACL
    // S-1-5-32-544
    sd.PutText(20, std::string_view("\x01\x02\x00\x00\x00\x00\x00\x05", 8));
    sd.Put32(28, 32);
    sd.Put32(32, 544);
    // S-1-5-18
    sd.PutText(36, std::string_view("\x01\x01\x00\x00\x00\x00\x00\x05", 8));
    sd.Put32(44, 18);
    // ACL revision 2, size 28, one ACE: allowed, inherited by keys, KEY_ALL_ACCESS, S-1-1-0
    sd.PutText(48, std::string_view("\x02\x00\x1C\x00\x01\x00\x00\x00", 8));
    sd.PutText(56, std::string_view("\x00\x02\x14\x00", 4));
    sd.Put32(60, 0x000F003F);
    sd.PutText(64, std::string_view("\x01\x01\x00\x00\x00\x00\x00\x01", 8));
    sd.Put32(72, 0);
    return sd.Take();
}

}  // namespace

std::string EmptyHiveImage() {
    // 8192 bytes: the 4096-byte base block followed by one 4096-byte bin.
    Image image(kBaseBlockSize + kBinSize);
    const std::uint64_t now = NowAsFileTime();

    // Base block: both sequence numbers equal (a clean hive), version 1.3, primary
    // file, direct-memory-load format, one bin.
    image.PutText(0, "regf");
    image.Put32(0x04, 1);
    image.Put32(0x08, 1);
    image.Put64(0x0C, now);
    image.Put32(0x14, 1);
    image.Put32(0x18, 3);
    image.Put32(0x1C, 0);
    image.Put32(0x20, 1);
    image.Put32(0x24, kRootCell);
    image.Put32(0x28, kBinSize);
    image.Put32(0x2C, 1);
    std::uint32_t checksum = 0;
    // XORs the 127 little-endian 32-bit words before offset 0x1FC; a result of 0 is stored as 1
    // and all ones as 0xFFFFFFFE, so neither is ever written.
    for (std::size_t at = 0; at < 0x1FC; at += 4) checksum ^= image.Get32(at);
    if (checksum == 0) checksum = 1;
    if (checksum == 0xFFFFFFFFu) checksum = 0xFFFFFFFEu;
    image.Put32(0x1FC, checksum);

    const std::size_t bin = kBaseBlockSize;
    image.PutText(bin, "hbin");
    image.Put32(bin + 0x04, 0);
    image.Put32(bin + 0x08, kBinSize);
    image.Put64(bin + 0x14, now);

    // Cells: a negative size marks a cell in use; sizes are multiples of 8.
    const std::string sd = SecurityDescriptor();
    // The 4-byte size field, the record up to the name, and the four name bytes: 4 + 76 + 4 = 84,
    // rounded up to 88.
    const std::uint32_t nkSize = (4 + 0x4C + sizeof kRootName - 1 + 7) & ~7u;
    const std::uint32_t skCell = kRootCell + nkSize;
    // With the 76-byte descriptor, 4 + 20 + 76 = 100, rounded up to 104, so the sk cell sits at
    // 0x20 + 88 = 120 and the free cell at 224.
    const std::uint32_t skSize = (4 + 20 + static_cast<std::uint32_t>(sd.size()) + 7) & ~7u;
    const std::uint32_t freeCell = skCell + skSize;

    const std::size_t nk = bin + kRootCell;
    image.Put32(nk, static_cast<std::uint32_t>(-static_cast<std::int32_t>(nkSize)));
    image.PutText(nk + 4, "nk");
    image.Put16(nk + 6, 0x002C);  // hive entry, no delete, ASCII name
    image.Put64(nk + 8, now);
    image.Put32(nk + 0x14, kNoCell);  // parent
    image.Put32(nk + 0x20, kNoCell);  // subkey list
    image.Put32(nk + 0x24, kNoCell);  // volatile subkey list
    image.Put32(nk + 0x2C, kNoCell);  // value list
    image.Put32(nk + 0x30, skCell);   // security
    image.Put32(nk + 0x34, kNoCell);  // class name
    image.Put16(nk + 0x4C, sizeof kRootName - 1);
    image.PutText(nk + 0x50, kRootName);

    const std::size_t sk = bin + skCell;
    image.Put32(sk, static_cast<std::uint32_t>(-static_cast<std::int32_t>(skSize)));
    image.PutText(sk + 4, "sk");
    image.Put32(sk + 8, skCell);  // the only descriptor links to itself both ways
    image.Put32(sk + 12, skCell);
    image.Put32(sk + 16, 1);  // used by the root key
    image.Put32(sk + 20, static_cast<std::uint32_t>(sd.size()));
    image.PutText(sk + 24, sd);

    // A positive size marks the rest free: 4096 - 224 = 3872 bytes.
    image.Put32(bin + freeCell, kBinSize - freeCell);  // the rest of the bin, free
    return image.Take();
}

// --- reading and writing through libhivex -------------------------------------

namespace {

// Closes the libhivex handle on every path out of the functions below.
struct HiveCloser {
    void operator()(hive_h* h) const { hivex_close(h); }
};
using HiveHandle = std::unique_ptr<hive_h, HiveCloser>;

// libhivex returns its arrays and strings in malloc'd memory, so they are released with free.
struct Freer {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Malloced = std::unique_ptr<T, Freer>;

// Deeper keys than Windows allows mean a damaged (or looping) hive.
constexpr int kMaxDepth = 512;

// Value and child arrays end at a zero handle. Any failed call, or a depth past kMaxDepth, fails
// the whole read and leaves key half filled for the caller to drop.
bool ReadKey(hive_h* h, hive_node_h node, HiveKey& key, int depth) {
    if (depth > kMaxDepth) return false;
    Malloced<hive_value_h> values(hivex_node_values(h, node));
    if (!values) return false;
    for (hive_value_h* v = values.get(); *v; ++v) {
        Malloced<char> name(hivex_value_key(h, *v));
        hive_type type{};
        std::size_t length = 0;
        Malloced<char> data(hivex_value_value(h, *v, &type, &length));
        if (!name || !data) return false;
        key.values.push_back({Utf8ToWide(name.get()), static_cast<std::uint32_t>(type),
                              std::string(data.get(), length)});
    }
    Malloced<hive_node_h> children(hivex_node_children(h, node));
    if (!children) return false;
    for (hive_node_h* c = children.get(); *c; ++c) {
        Malloced<char> name(hivex_node_name(h, *c));
        if (!name) return false;
        HiveKey& child = key.subkeys.emplace_back();
        child.name = Utf8ToWide(name.get());
        if (!ReadKey(h, *c, child, depth + 1)) return false;
    }
    return true;
}

bool WriteValues(hive_h* h, hive_node_h node, const HiveKey& key) {
    if (key.values.empty()) return true;
    // Both vectors are reserved to full size, so pushing does not reallocate and the pointers
    // stored in set stay valid until the call below.
    std::vector<std::string> names;
    std::vector<std::string> data;
    names.reserve(key.values.size());
    data.reserve(key.values.size());
    std::vector<hive_set_value> set(key.values.size());
    for (std::size_t i = 0; i < key.values.size(); ++i) {
        const HiveValue& value = key.values[i];
        names.push_back(WideToUtf8(value.name));
        data.push_back(value.data);
        set[i].key = names.back().data();
        set[i].t = static_cast<hive_type>(value.type);
        set[i].len = data.back().size();
        set[i].value = data.back().data();
    }
    // Sets the node's whole value list in one call; a key without values skips it.
    return hivex_node_set_values(h, node, set.size(), set.data(), 0) == 0;
}

bool WriteKey(hive_h* h, hive_node_h node, const HiveKey& key) {
    if (!WriteValues(h, node, key)) return false;
    for (const HiveKey& subkey : key.subkeys) {
        // A child handle of 0 is a failed add and ends the write.
        const hive_node_h child = hivex_node_add_child(h, node, WideToUtf8(subkey.name).c_str());
        if (child == 0 || !WriteKey(h, child, subkey)) return false;
    }
    return true;
}

bool WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    // Loops over partial writes; EINTR retries, and a write of 0 counts as failure so the loop
    // cannot spin.
    while (ok && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // The close result counts too.
    return ::close(fd) == 0 && ok;
}

bool Flush(const std::filesystem::path& file) {
    // Opened again read-only just to fsync what WriteBytes wrote.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

}  // namespace

std::optional<HiveKey> ReadHiveFile(const std::filesystem::path& file) {
    HiveHandle h(hivex_open(file.c_str(), 0));
    if (!h) return std::nullopt;
    HiveKey root;
    if (!ReadKey(h.get(), hivex_root(h.get()), root, 0)) return std::nullopt;
    return root;
}

bool WriteHiveFile(const std::filesystem::path& file, const HiveKey& root) {
    // libhivex only edits existing hives, so the file starts as the empty image and the tree is
    // added into its root; root's own name is not written, and the root keeps the name "ROOT".
    if (!WriteBytes(file, EmptyHiveImage())) return false;
    HiveHandle h(hivex_open(file.c_str(), HIVEX_OPEN_WRITE));
    if (!h || !WriteKey(h.get(), hivex_root(h.get()), root)) return false;
    // Commits back into the file that was opened, then flushes it to disk.
    if (hivex_commit(h.get(), nullptr, 0) != 0) return false;
    return Flush(file);
}

}  // namespace win::detail
