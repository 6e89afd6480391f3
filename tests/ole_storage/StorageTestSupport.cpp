/*
 * Builds compound files from FileSpec plans with CompoundFileWriter, and predicts the text that
 * the external olefile_dump.py script prints for them, so a test can compare
 * ExpectedOlefileListing(plan) with OlefileListing(Build(plan)). The expected listing is a sorted
 * set of lines: one per stream with its hex path, size and CRC-32, one per storage (explicit or
 * implied by a path), and, when a summary is planned, the summary stream plus one line per
 * property. Build and ExpectedOlefileListing both produce the summary stream through
 * BuildPropertySetStream with the plan's code page, so the two stay in step.
 */
#include "StorageTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "ole/storage/CompoundFileWriter.h"

namespace ole::testing {

// Storages are added first so that empty ones exist. The summary stream is added last, and only
// when properties are planned.
std::string Build(const FileSpec& plan) {
    CompoundFileWriter writer(plan.version);
    for (const auto& storage : plan.storages) writer.AddStorage(storage);
    for (const auto& stream : plan.streams) writer.AddStream(stream.path, stream.data);
    if (!plan.summary.empty())
        writer.AddStream(
            kSummaryInformationStream,
            BuildPropertySetStream(kSummaryInformationFmtid, plan.summary, plan.codePage));
    return writer.Build();
}

// A linear congruential generator seeded from seed; each byte takes the top 8 bits of the 32-bit
// state, so equal seeds always give equal bytes.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string data(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : data) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return data;
}

// Bitwise reflected CRC-32 with polynomial 0xEDB88320 and no table. 0u - (crc & 1u) is all ones
// only when the low bit is set, so the polynomial is XORed in just then. Crc32("") gives
// ~0xFFFFFFFF = 0.
std::uint32_t Crc32(std::string_view data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Two lowercase digits per byte, high nibble first: byte 0x0A gives "0a".
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

namespace {

// Hex-encodes each "/"-separated component but keeps the slashes: "A/b" gives "41/62"; an empty
// path gives "".
std::string HexPath(std::string_view path) {
    std::string out;
    while (true) {
        const std::size_t slash = path.find('/');
        out += Hex(path.substr(0, slash));
        if (slash == std::string_view::npos) return out;
        out += '/';
        path.remove_prefix(slash + 1);
    }
}

// Each UTF-16 unit becomes two bytes, low byte first, before hex encoding: u"A" gives "4100".
std::string Utf16Hex(std::u16string_view text) {
    std::string raw;
    for (char16_t unit : text) {
        raw.push_back(static_cast<char>(unit & 0xFF));
        raw.push_back(static_cast<char>(unit >> 8));
    }
    return Hex(raw);
}

// One line per property: "b" for bools, "s" for 8-bit strings, "w" for wide strings, "i" for
// integers and file times.
std::string PropertyLine(std::uint32_t id, const PropertyValue& value) {
    std::string kindAndValue = std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return "b " + std::to_string(int(v));
            else if constexpr (std::is_same_v<T, std::string>)
                return "s " + Hex(v);
            // olefile keeps the NUL of wide strings and gives file times in seconds.
            else if constexpr (std::is_same_v<T, std::u16string>)
                return "w " + Utf16Hex(v + u'\0');
            else if constexpr (std::is_same_v<T, FileTime>)
                return "i " + std::to_string(v.value / 10000000);
            else
                return "i " + std::to_string(v);
        },
        value);
    return "prop " + std::to_string(id) + " " + kindAndValue;
}

// The CRC is printed as 8 lowercase hex digits; the 9th byte holds snprintf's NUL.
std::string StreamLine(std::string_view path, std::string_view data) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", Crc32(data));
    return "stream " + HexPath(path) + " " + std::to_string(data.size()) + " " + crc;
}

}  // namespace

// The set collects the planned storages plus every parent prefix of storage and stream paths:
// "a/b/c" adds "a" and "a/b". Duplicates collapse.
std::string ExpectedOlefileListing(const FileSpec& plan) {
    std::set<std::string> storages(plan.storages.begin(), plan.storages.end());
    std::vector<std::string> lines;
    auto addParents = [&](std::string_view path) {
        for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
             slash = path.find('/', slash + 1))
            storages.insert(std::string(path.substr(0, slash)));
    };
    for (const auto& storage : plan.storages) addParents(storage);
    for (const auto& stream : plan.streams) {
        addParents(stream.path);
        lines.push_back(StreamLine(stream.path, stream.data));
    }
    for (const auto& storage : storages) lines.push_back("storage " + HexPath(storage));
    if (!plan.summary.empty()) {
        lines.push_back(StreamLine(
            kSummaryInformationStream,
            BuildPropertySetStream(kSummaryInformationFmtid, plan.summary, plan.codePage)));
        // The code page is expected as its own property printed as a signed 16-bit integer: 1200
        // gives "prop <id> i 1200".
        lines.push_back(PropertyLine(kCodePageProperty, std::int16_t(plan.codePage)));
        for (const auto& [id, value] : plan.summary) lines.push_back(PropertyLine(id, value));
    }
    // Sorting makes the expected text independent of the order of the plan.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

std::string OlefileListing(const std::string& bytes) {
    // The process id in the name keeps concurrently running test processes from sharing one file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("ole_oracle_" + std::to_string(::getpid()) + ".bin");
    // The temporary ofstream is destroyed at the end of this statement, so the bytes are flushed
    // before the script reads the file.
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    const std::string command = std::string(TAVILO_PYTHON3) + " " + TAVILO_TEST_DATA +
                                "/olefile_dump.py " + file.string() + " 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        std::size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), got);
        EXPECT_EQ(::pclose(pipe), 0) << out;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    // Removed whether or not the script ran.
    std::filesystem::remove(file);
    return out;
}

}  // namespace ole::testing
