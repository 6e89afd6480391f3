// The summary information of a compound file (title, author, dates, application ...):
// taken from the file the office loaded and written again into the file it stored,
// because the office drops or zeroes part of it when it saves.
#pragma once

#include <optional>
#include <string>

#include "ole/storage/PropertySet.h"

namespace office {

struct Summary {
    ole::PropertySection section;
    std::string stream;  // the stream as stored
};

// The SummaryInformation of the compound file at hostPath; nullopt when the file is no
// compound file or has none.
std::optional<Summary> ReadSummary(const std::string& hostPath);

// Replaces the SummaryInformation stream of the compound file at hostPath by one that
// holds the summary's section. A section in the UTF-16 code page is written back as it
// was stored: reading narrows its 8-bit strings, which would lose Vietnamese titles. So
// is a section unchanged since it was read: the stream keeps the values of the types
// the reader skips (a preview picture).
// Throws ole::StorageError or std::runtime_error.
void WriteSummary(const std::string& hostPath, const Summary& summary);

}  // namespace office
