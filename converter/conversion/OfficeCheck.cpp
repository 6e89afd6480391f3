/*
 * Decides whether an Office engine may open a file, judging by its leading bytes and, for compound
 * files, by its SummaryInformation set. CheckOfficeFile accepts a non-compound file only when it
 * starts like Rich Text. A compound file has its summary read into the shared OfficeHeader and is
 * judged by application name and security against FileKind. HeaderFrom maps property ids to fields
 * through Text, Number and Time, which give empty or 0 when a property is missing or of another
 * type.
 */
#include "conversion/OfficeCheck.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>
#include <string_view>

#include "conversion/VarConst.h"
#include "ole/storage/PropertySet.h"
#include "ole/storage/StorageFile.h"
#include "win/CodePage.h"
#include "win/Files.h"

namespace tavilo {

TOfficeHeader OfficeHeader;

namespace {

// Files shorter than this are rejected outright, even though only 8 bytes are compared.
constexpr std::size_t kShortestCheckedFile = 36;  // nine 4-byte records
constexpr std::string_view kCompoundSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};
constexpr std::string_view kRichTextSignature{"{\\rt"};
// Positions 0, 1, 2 are the file kinds Word, Excel, PowerPoint.
constexpr std::array<std::string_view, 3> kApplicationNames{"Word", "Excel", "PowerPoint"};
constexpr std::uint8_t kNoKind = 6;

// The first 8 bytes of the file; empty when it cannot be opened (missing, or
// locked by another program) or is too short.
std::string ReadLeadingBytes(const std::string& path) {
    const win::DenyWriteLock file(path);  // opened for reading; others may read too
    if (!file.held()) return {};
    std::string head(kShortestCheckedFile, '\0');
    std::size_t filled = 0;
    // pread may return fewer bytes than asked, so the loop resumes at the filled offset, retries
    // on EINTR, and gives up on end of file or error.
    while (filled < head.size()) {
        const ssize_t got = ::pread(file.fd(), head.data() + filled, head.size() - filled,
                                    static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        filled += static_cast<std::size_t>(got);
    }
    return head.substr(0, 8);
}

std::string Text(const ole::PropertySection& set, std::uint32_t id) {
    const auto* value = set.Find(id);
    if (!value || !std::holds_alternative<std::string>(*value)) return {};
    return std::get<std::string>(*value);
}

std::int32_t Number(const ole::PropertySection& set, std::uint32_t id) {
    const auto* value = set.Find(id);
    if (!value) return 0;
    if (const auto* i4 = std::get_if<std::int32_t>(value)) return *i4;
    if (const auto* i2 = std::get_if<std::int16_t>(value)) return *i2;
    return 0;
}

std::uint64_t Time(const ole::PropertySection& set, std::uint32_t id) {
    const auto* value = set.Find(id);
    const auto* time = value ? std::get_if<ole::FileTime>(value) : nullptr;
    return time ? time->value : 0;
}

// Example: a count of 1,500,000,000 becomes 2,000,000,000 / 10^9 = 2, and 499,999,999 becomes 0.
std::int64_t RoundedBillionths(std::uint64_t count) {
    constexpr std::uint64_t kBillion = 1000000000;
    return static_cast<std::int64_t>((count + kBillion / 2) / kBillion);
}

TOfficeHeader HeaderFrom(const ole::PropertySection& set) {
    TOfficeHeader h;
    h.Title = Text(set, 2);
    h.Subject = Text(set, 3);
    h.Author = Text(set, 4);
    h.Keywords = Text(set, 5);
    h.Comments = Text(set, 6);
    h.Template = Text(set, 7);
    h.LastAuthor = Text(set, 8);
    h.RevNumber = Text(set, 9);
    h.EditTime = RoundedBillionths(Time(set, 10));
    h.LastPrinted = FileTimeToText(Time(set, 11));
    h.Created = FileTimeToText(Time(set, 12));
    h.LastSaved = FileTimeToText(Time(set, 13));
    h.PageCount = Number(set, 14);
    h.WordCount = Number(set, 15);
    h.CharCount = Number(set, 16);
    h.AppName = Text(set, 18);
    h.Security = Number(set, 19);
    return h;
}

// Returns the first of Word, Excel, PowerPoint found as a substring of the name, so any name
// containing "Word" gives 0. kNoKind (6) matches none of the file kinds 0..5.
std::uint8_t SummaryKind(const std::string& appName) {
    for (std::uint8_t kind = 0; kind < kApplicationNames.size(); ++kind)
        if (appName.find(kApplicationNames[kind]) != std::string::npos) return kind;
    return kNoKind;
}

}  // namespace

bool ReadSummaryInformation(const std::u16string& path, TOfficeHeader& header) {
    try {
        // The file stays locked against writers until the values are read.
        const ole::StorageFile file(win::WideToPath(path));
        const auto set = ole::ReadSummaryInformation(file.storage());
        if (!set) return false;
        header = HeaderFrom(*set);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CheckOfficeFile(const std::string& path) {
    const std::string head = ReadLeadingBytes(path);
    if (head.empty()) return false;
    // A non-compound file passes only when it starts with the Rich Text opening; its summary is
    // never read.
    if (head != kCompoundSignature) return head.starts_with(kRichTextSignature);
    if (!ReadSummaryInformation(win::PathToWide(path), OfficeHeader)) return false;
    // An empty name also results when property 18 is missing or not a string.
    if (OfficeHeader.AppName.empty()) return true;  // accepted whatever its security
    const std::uint8_t kind = SummaryKind(OfficeHeader.AppName);
    // Nonzero security rejects the file before the kind is compared.
    if (OfficeHeader.Security != 0) return false;
    return kind == FileKind;
}

}  // namespace tavilo
