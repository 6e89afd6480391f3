// The Office file check: before an Office engine opens a document, the file itself
// must be a compound file whose SummaryInformation names the application that the
// file kind promises and carries no document security, or a Rich Text file.
#pragma once

#include <cstdint>
#include <string>

namespace tavilo {

// The SummaryInformation values of an Office file, by property id (in brackets).
struct TOfficeHeader {
    std::string Title;           // 2
    std::string Subject;         // 3
    std::string Author;          // 4
    std::string Keywords;        // 5
    std::string Comments;        // 6
    std::string Template;        // 7
    std::string LastAuthor;      // 8
    std::string RevNumber;       // 9
    std::int64_t EditTime = 0;   // 10: the stored count divided by 10^9, rounded
    std::string LastPrinted;     // 11, as FileTimeToText gives it
    std::string Created;         // 12, as text
    std::string LastSaved;       // 13, as text
    std::int32_t PageCount = 0;  // 14
    std::int32_t WordCount = 0;  // 15
    std::int32_t CharCount = 0;  // 16
    std::string AppName;         // 18, the creating application
    std::int32_t Security = 0;   // 19, document security

    bool operator==(const TOfficeHeader&) const = default;
};

// The values of the last file CheckOfficeFile looked at.
extern TOfficeHeader OfficeHeader;

// True when the engine may open the file at path (a drive path): a Rich Text file, or
// a compound file whose application name is empty, or names the application of
// FileKind ("Word", "Excel", "PowerPoint", case-sensitive) with security 0.
bool CheckOfficeFile(const std::string& path);

// Fills header from the file's SummaryInformation set; false, leaving header as it
// was, when the file is no readable compound file or has no such set.
bool ReadSummaryInformation(const std::u16string& path, TOfficeHeader& header);

}  // namespace tavilo
