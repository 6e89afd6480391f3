/*
 * Lists a folder for Windows-style searches: FindAll resolves the drive path before the last
 * separator, matches each host entry against the wildcard after it, drops links to files and
 * special files, filters by attribute mask, sorts, and prepends "." and "..". FileSearch takes one
 * such snapshot in FindFirst and hands it out entry by entry, so later changes on disk are not
 * seen.
 */
#include <sys/stat.h>

#include <algorithm>

#include "win/CodePage.h"
#include "win/Files.h"
#include "win/HostFiles.h"
#include "win/HostPaths.h"
#include "win/Paths.h"

namespace fs = std::filesystem;

namespace win {

namespace {

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Windows wildcards: "*" any run, "?" one character, letter case ignored (A-Z).
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // starP and starN remember the last "*" and where its run began, so a mismatch retries with
    // that star taking one more character; example: "a*c" against "abxc" retries twice, then
    // matches.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p, ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// "*.*" matches every name, dotted or not; "name.*" also matches "name".
bool NameMatches(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*") return true;
    if (WildcardMatch(pattern, name)) return true;
    // Example: "readme.*" fails on "readme" directly, but "readme" has no dot and matches the stem
    // "readme", so it is listed.
    const bool dotStar = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
    return dotStar && name.find('.') == std::string_view::npos &&
           WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
}

bool Admitted(std::uint32_t attributes, std::uint32_t mask) {
    const std::uint32_t onlyOnRequest =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
    // Hidden, system and folder entries pass only when the mask holds their bit; with a mask of 0
    // only plain files without those attributes are listed.
    return (attributes & onlyOnRequest & ~mask) == 0;
}

// Folders (also through a link) and plain files are entries; a link to a file, a
// pipe, a socket or a device is none: a run must never take one for a document.
std::optional<SearchRec> EntryOf(const fs::path& host, std::string name) {
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) return std::nullopt;
    // For a link, stat overwrites the lstat result, so the link is kept only when its target is a
    // folder, and the record then describes that target.
    if (S_ISLNK(st.st_mode) && (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return std::nullopt;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return std::nullopt;
    SearchRec rec;
    rec.name = std::move(name);
    rec.attributes = detail::AttributesOf(host, st) & ~std::uint32_t{FILE_ATTRIBUTE_NORMAL};
    rec.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    rec.lastWrite = detail::ToFileTime(st.st_mtim);
    return rec;
}

}  // namespace

std::vector<SearchRec> FindAll(std::string_view pattern, std::uint32_t attributeMask) {
    // Example: "C:\docs\*.txt" gives folder "C:\docs\" and pattern "*.txt"; with no separator the
    // name pattern is empty and the call fails as path not found.
    const std::size_t cut = pattern.find_last_of("\\/");
    const std::string_view namePattern =
        cut == std::string_view::npos ? std::string_view() : pattern.substr(cut + 1);
    const auto folder =
        detail::Resolve(pattern.substr(0, cut == std::string_view::npos ? 0 : cut + 1));
    std::error_code ec;
    if (!folder || namePattern.empty() || !fs::is_directory(*folder, ec)) {
        detail::SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    std::vector<SearchRec> found;
    // A read error ends the listing quietly with what was found so far.
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // A host name holding "\" has no Windows spelling.
        if (name.find('\\') != std::string::npos || !NameMatches(namePattern, name)) continue;
        auto rec = EntryOf(it->path(), std::move(name));
        if (rec && Admitted(rec->attributes, attributeMask)) found.push_back(std::move(*rec));
    }
    std::sort(found.begin(), found.end(), [](const SearchRec& a, const SearchRec& b) {
        const int order = CompareText(a.name, b.name);
        // Names differing only in case fall back to byte order, so their order is fixed.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    // Every folder but a drive root lists itself and its parent first.
    if (!detail::IsDriveRoot(*folder) && Admitted(FILE_ATTRIBUTE_DIRECTORY, attributeMask)) {
        for (const char* dots : {"..", "."}) {
            auto rec = EntryOf(*folder / dots, dots);
            // Each goes to the front, ".." first, so the list starts with "." then "..".
            if (rec && NameMatches(namePattern, dots)) found.insert(found.begin(), std::move(*rec));
        }
    }
    if (found.empty()) detail::SetLastError(ERROR_FILE_NOT_FOUND);
    return found;
}

bool FileSearch::FindFirst(std::string_view pattern, std::uint32_t attributeMask,
                           SearchRec& found) {
    entries_ = FindAll(pattern, attributeMask);
    next_ = 0;
    return FindNext(found);
}

bool FileSearch::FindNext(SearchRec& found) {
    if (next_ >= entries_.size()) return false;
    found = entries_[next_++];
    return true;
}

void FileSearch::FindClose() {
    entries_.clear();
    next_ = 0;
}

}  // namespace win
