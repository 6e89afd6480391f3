/*
 * Gives a test temporary drive folders and publishes them in TAVILO_DRIVES as "letter=hostfolder"
 * pairs joined by ';'. The constructor makes a fresh base folder with mkdtemp and one
 * drive_<lower-case letter> folder per letter, keeping any previous value of the variable; the
 * destructor restores that value and deletes the tree. The file helpers translate Windows paths
 * with ToHostPath and turn errors into test failures, not exceptions. TempDriveTest makes the
 * drives in SetUp and drops them in TearDown.
 */
#include "win/testing/TempDrive.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "win/Paths.h"

namespace fs = std::filesystem;

namespace win::testing {

namespace {

fs::path MakeBaseFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer
    // ending in them, which data() of this string gives.
    std::string pattern = (fs::temp_directory_path() / "tavilo-drives-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary drive folder");
    return pattern;
}

// Read-only files keep no write bit; make everything removable first.
void RemoveTree(const fs::path& root) {
    std::error_code ec;
    // Any error ends the walk quietly; remove_all still runs and its own error is ignored too.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // Permissions are added only to entries that are not links, so nothing outside the tree is
        // changed through a link.
        if (!it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root, ec);
}

}  // namespace

ScopedTempDrives::ScopedTempDrives(std::string_view letters)
    : base_(MakeBaseFolder()), letters_(letters) {
    if (const char* old = std::getenv("TAVILO_DRIVES")) {
        hadOldValue_ = true;
        oldValue_ = old;
    }
    std::string map;
    for (char letter : letters_) {
        const fs::path root = hostRoot(letter);
        fs::create_directories(root);
        if (!map.empty()) map += ';';
        // For letters "CD" this gives "C=<base>/drive_c;D=<base>/drive_d".
        map += std::string(1, letter) + "=" + root.string();
    }
    ::setenv("TAVILO_DRIVES", map.c_str(), 1);
    if (letters_.find('C') != std::string::npos) {
        fs::create_directories(hostRoot('C') / "WINDOWS" / "Fonts");
        fs::create_directories(hostRoot('C') / "WINDOWS" / "Temp");
    }
}

ScopedTempDrives::~ScopedTempDrives() {
    if (hadOldValue_)
        ::setenv("TAVILO_DRIVES", oldValue_.c_str(), 1);
    else
        ::unsetenv("TAVILO_DRIVES");
    RemoveTree(base_);
}

fs::path ScopedTempDrives::hostRoot(char letter) const {
    // OR-ing 0x20 lower-cases an ASCII letter, so 'C' and 'c' both give drive_c.
    return base_ / ("drive_" + std::string(1, static_cast<char>(letter | 0x20)));
}

fs::path ScopedTempDrives::host(std::string_view windowsPath) const {
    const auto host = ToHostPath(windowsPath);
    if (!host) {
        ADD_FAILURE() << "not on a temporary drive: " << windowsPath;
        // A path inside the temporary tree, so a write or read that follows stays there.
        return base_ / "unmapped";
    }
    return *host;
}

void ScopedTempDrives::writeFile(std::string_view windowsPath, std::string_view bytes) const {
    const fs::path path = host(windowsPath);
    std::error_code ec;
    // An error here is ignored; a missing folder shows as the stream failing below.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << windowsPath;
}

std::string ScopedTempDrives::readFile(std::string_view windowsPath) const {
    std::ifstream in(host(windowsPath), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << windowsPath;
        return {};
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void TempDriveTest::SetUp() {
    drives_ = std::make_unique<ScopedTempDrives>(driveLetters());
}

void TempDriveTest::TearDown() {
    drives_.reset();
}

}  // namespace win::testing
