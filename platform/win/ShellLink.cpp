#include "win/ShellLink.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "win/CodePage.h"
#include "win/Files.h"
#include "win/HostFiles.h"
#include "win/HostPaths.h"
#include "win/Paths.h"

namespace win {

namespace {

using namespace std::string_view_literals;

// Little-endian output of the link's fixed-size fields.
class Bytes {
  public:
    void u8(std::uint8_t v) { data_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) { little(v, 2); }
    void u32(std::uint32_t v) { little(v, 4); }
    void u64(std::uint64_t v) { little(v, 8); }
    void raw(std::string_view bytes) { data_.append(bytes); }
    void ansiz(std::string_view text) {
        data_.append(text);
        u8(0);
    }
    void wide(std::u16string_view text) {
        for (char16_t c : text) u16(c);
    }
    void widez(std::u16string_view text) {
        wide(text);
        u16(0);
    }
    void zeros(std::size_t count) { data_.append(count, '\0'); }
    std::size_t size() const { return data_.size(); }
    const std::string& data() const { return data_; }

  private:
    void little(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) data_.push_back(static_cast<char>(v >> (8 * i)));
    }
    std::string data_;
};

// Class identifiers in their stored byte order.
constexpr std::string_view kShellLinkClsid =  // {00021401-0000-0000-C000-000000000046}
    "\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46"sv;
constexpr std::string_view kMyComputerClsid =  // {20D04FE0-3AEA-1069-A2D8-08002B30309D}
    "\xE0\x4F\xD0\x20\xEA\x3A\x69\x10\xA2\xD8\x08\x00\x2B\x30\x30\x9D"sv;

enum : std::uint32_t {
    kHasLinkTargetIdList = 0x01,
    kHasLinkInfo = 0x02,
    kHasWorkingDir = 0x10,
    kIsUnicode = 0x80,
};
constexpr std::uint32_t kShowNormal = 1;
constexpr std::uint32_t kDriveFixed = 3;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 1;

// What the link records of the target and of each folder on its way.
struct PathItem {
    std::string name;  // as stored on disk when it exists, else as given
    bool isFolder = false;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    FileTimes times;
};

struct Target {
    char drive = 'C';
    std::vector<PathItem> items;  // folders from the root down, then the target
    std::string localPath;        // "C:\dir\file", "\" as separator
};

std::vector<std::string> SplitNames(std::string_view rest) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t cut = rest.find_first_of("\\/", start);
        const std::size_t end = cut == std::string_view::npos ? rest.size() : cut;
        if (end > start) names.emplace_back(rest.substr(start, end - start));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    return names;
}

// Fills in what the disk knows of an item; a missing item keeps zeros.
void LookAt(std::string_view windowsPath, PathItem& item) {
    const auto resolved = detail::ResolveEntry(windowsPath);
    if (!resolved) return;
    struct stat st {};
    if (::stat(resolved->host.c_str(), &st) != 0) return;
    item.name = resolved->host.filename().string();
    item.isFolder = S_ISDIR(st.st_mode);
    item.attributes = detail::AttributesOf(resolved->host, st) & ~FILE_ATTRIBUTE_NORMAL;
    item.size = item.isFolder ? 0 : static_cast<std::uint64_t>(st.st_size);
    if (const auto times = GetFileTimes(windowsPath)) item.times = *times;
}

std::optional<Target> DescribeTarget(std::string_view path) {
    if (!IsDrivePath(path)) return std::nullopt;
    Target target;
    target.drive = UpperCase(path.substr(0, 1))[0];
    const auto names = SplitNames(path.substr(2));
    if (names.empty()) return std::nullopt;
    std::string walked = std::string(1, target.drive) + ":";
    for (std::size_t i = 0; i < names.size(); ++i) {
        walked += "\\" + names[i];
        PathItem item;
        item.name = names[i];
        item.isFolder = i + 1 < names.size();
        LookAt(walked, item);
        target.items.push_back(std::move(item));
    }
    target.localPath = walked;
    return target;
}

// FAT date (high half) and time (low half) as the shell items store them: the
// date in the first two bytes. Zero before 1980 or when unknown.
std::uint32_t FatDateTime(FILETIME time) {
    constexpr std::uint64_t kTicksPerSecond = 10'000'000;
    constexpr std::uint64_t kUnixEpochSeconds = 11'644'473'600;
    if (time / kTicksPerSecond < kUnixEpochSeconds) return 0;
    const std::time_t seconds =
        static_cast<std::time_t>(time / kTicksPerSecond - kUnixEpochSeconds);
    std::tm utc{};
    if (!::gmtime_r(&seconds, &utc) || utc.tm_year < 80 || utc.tm_year > 207) return 0;
    const auto date = static_cast<std::uint32_t>(((utc.tm_year - 80) << 9) |
                                                 ((utc.tm_mon + 1) << 5) | utc.tm_mday);
    const auto clock =
        static_cast<std::uint32_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2));
    return date | (clock << 16);
}

bool IsShortNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

std::string ShortNamePart(std::string_view part, std::size_t limit) {
    std::string out;
    for (char c : UpperCase(part)) {
        if (out.size() == limit) break;
        if (IsShortNameChar(c)) out += c;
    }
    return out;
}

// The 8.3 name of a long name: the name itself, upper-cased, when it fits; else
// the first six usable characters, "~1" and the first three of the extension.
std::string ShortName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    const std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    const std::string shortBase = ShortNamePart(base, 8);
    const std::string shortExt = ShortNamePart(ext, 3);
    const bool fits = shortBase.size() == base.size() && shortExt.size() == ext.size() &&
                      UpperCase(base) == shortBase && !shortBase.empty() &&
                      (dot == std::string_view::npos || !ext.empty());
    std::string result =
        fits ? shortBase : (shortBase.empty() ? "_" : shortBase.substr(0, 6)) + "~1";
    if (!shortExt.empty()) result += "." + shortExt;
    return result;
}

std::string RootItem() {
    Bytes item;
    item.u16(20);
    item.u8(0x1F);  // a root folder
    item.u8(0x50);  // sorted as "My Computer"
    item.raw(kMyComputerClsid);
    return item.data();
}

std::string VolumeItem(char drive) {
    Bytes item;
    item.u16(25);
    item.u8(0x2F);  // a volume named by its drive letter
    item.raw(std::string(1, drive) + ":\\");
    item.zeros(19);
    return item.data();
}

// A file or folder item with the long-name extension block (version 3).
std::string FileItem(const PathItem& path) {
    Bytes item;
    item.u16(0);  // size, filled in below
    item.u8(path.isFolder ? 0x31 : 0x32);
    item.u8(0);
    item.u32(static_cast<std::uint32_t>(path.size));
    item.u32(FatDateTime(path.times.lastWrite));
    item.u16(static_cast<std::uint16_t>(path.attributes));
    item.ansiz(ShortName(path.name));
    if (item.size() % 2) item.u8(0);
    const std::size_t blockStart = item.size();
    const std::u16string longName = Utf8ToWide(path.name);
    item.u16(static_cast<std::uint16_t>(22 + 2 * (longName.size() + 1)));
    item.u16(3);
    item.u32(0xBEEF0004);
    item.u32(FatDateTime(path.times.creation));
    item.u32(FatDateTime(path.times.lastAccess));
    item.u16(0x14);
    item.u16(0);  // no localized name
    item.widez(longName);
    item.u16(static_cast<std::uint16_t>(blockStart));
    std::string data = item.data();
    data[0] = static_cast<char>(data.size() & 0xFF);
    data[1] = static_cast<char>(data.size() >> 8);
    return data;
}

std::string IdList(const Target& target) {
    std::string items = RootItem() + VolumeItem(target.drive);
    for (const PathItem& item : target.items) items += FileItem(item);
    Bytes list;
    list.u16(static_cast<std::uint16_t>(items.size() + 2));
    list.raw(items);
    list.u16(0);
    return list.data();
}

// A serial number per drive that stays the same while the drive maps to one folder.
std::uint32_t VolumeSerial(char drive) {
    std::uint32_t hash = 2166136261u;
    for (const Drive& mapped : MappedDrives()) {
        if (mapped.letter != drive) continue;
        for (char c : mapped.hostRoot.string()) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 16777619u;
        }
    }
    return hash;
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The local path in the 8-bit field; characters beyond it read "?" there and the
// path is also stored in UTF-16.
std::string LinkInfo(const Target& target) {
    const bool unicode = !IsAscii(target.localPath);
    const std::string ansiPath =
        unicode ? WideToAnsi(Utf8ToWide(target.localPath)) : target.localPath;
    const std::uint32_t headerSize = unicode ? 0x24 : 0x1C;
    const std::uint32_t volumeIdSize = 0x11;
    const std::uint32_t basePathOffset = headerSize + volumeIdSize;
    const std::uint32_t suffixOffset =
        basePathOffset + static_cast<std::uint32_t>(ansiPath.size() + 1);
    const std::uint32_t unicodePathOffset = suffixOffset + 1;
    const std::u16string widePath = Utf8ToWide(target.localPath);
    const std::uint32_t unicodeSuffixOffset =
        unicodePathOffset + static_cast<std::uint32_t>(2 * (widePath.size() + 1));

    Bytes body;
    body.u32(headerSize);
    body.u32(kVolumeIdAndLocalBasePath);
    body.u32(headerSize);  // the volume follows the header
    body.u32(basePathOffset);
    body.u32(0);  // no network location
    body.u32(suffixOffset);
    if (unicode) {
        body.u32(unicodePathOffset);
        body.u32(unicodeSuffixOffset);
    }
    body.u32(volumeIdSize);
    body.u32(kDriveFixed);
    body.u32(VolumeSerial(target.drive));
    body.u32(0x10);  // label offset: the empty label right after these fields
    body.u8(0);
    body.ansiz(ansiPath);
    body.u8(0);  // empty common path suffix
    if (unicode) {
        body.widez(widePath);
        body.u16(0);
    }
    Bytes info;
    info.u32(static_cast<std::uint32_t>(body.size() + 4));
    info.raw(body.data());
    return info.data();
}

std::string Header(const Target& target, std::uint32_t flags) {
    const PathItem& file = target.items.back();
    Bytes header;
    header.u32(0x4C);
    header.raw(kShellLinkClsid);
    header.u32(flags);
    header.u32(file.attributes);
    header.u64(file.times.creation);
    header.u64(file.times.lastAccess);
    header.u64(file.times.lastWrite);
    header.u32(static_cast<std::uint32_t>(file.size));
    header.u32(0);  // icon index
    header.u32(kShowNormal);
    header.u16(0);  // no hot key
    header.zeros(10);
    return header.data();
}

std::string LinkFile(const Target& target, std::string_view workingDirectory) {
    std::uint32_t flags = kHasLinkTargetIdList | kHasLinkInfo | kIsUnicode;
    if (!workingDirectory.empty()) flags |= kHasWorkingDir;
    std::string link = Header(target, flags) + IdList(target) + LinkInfo(target);
    if (!workingDirectory.empty()) {
        const std::u16string wide = Utf8ToWide(workingDirectory);
        Bytes stringData;
        stringData.u16(static_cast<std::uint16_t>(wide.size()));
        stringData.wide(wide);
        link += stringData.data();
    }
    link.append(4, '\0');  // no extra data blocks
    return link;
}

// Paths the shell accepts: shorter than MAX_PATH (260) characters.
bool FitsMaxPath(std::string_view path) {
    return Utf8ToWide(path).size() < 260;
}

}  // namespace

bool ShellLink::SetPath(std::string_view path) {
    if (!IsDrivePath(path) || !FitsMaxPath(path)) return false;
    path_ = path;
    return true;
}

bool ShellLink::SetWorkingDirectory(std::string_view folder) {
    if (!FitsMaxPath(folder)) return false;
    workingDirectory_ = folder;
    return true;
}

bool ShellLink::Save(std::u16string_view fileName, bool /*remember*/) {
    const auto target = DescribeTarget(path_);
    if (!target) {
        detail::SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    return WriteWholeFile(WideToAnsi(fileName), LinkFile(*target, workingDirectory_));
}

}  // namespace win
