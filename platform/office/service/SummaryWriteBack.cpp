#include "office/service/SummaryWriteBack.h"

#include "office/service/StreamRewrite.h"
#include "ole/storage/CompoundFile.h"

namespace office {

std::optional<Summary> ReadSummary(const std::string& hostPath) {
    try {
        ole::CompoundFile file(ReadWholeFile(hostPath));
        auto section = ole::ReadSummaryInformation(file);
        auto stream = file.ReadStream(ole::kSummaryInformationStream);
        if (!section || !stream) return std::nullopt;
        return Summary{std::move(*section), std::move(*stream)};
    } catch (const ole::StorageError&) {
        return std::nullopt;  // not a compound file (Rich Text, HTML), or a damaged one
    }
}

namespace {

// Whether the section still holds what its stored stream holds.
bool AsStored(const Summary& summary) {
    try {
        const auto stored = ole::ReadPropertySection(summary.stream, ole::kSummaryInformationFmtid);
        return stored && stored->codePage == summary.section.codePage &&
               stored->values == summary.section.values;
    } catch (const ole::StorageError&) {
        return false;
    }
}

}  // namespace

void WriteSummary(const std::string& hostPath, const Summary& summary) {
    const ole::PropertySection& section = summary.section;
    // The stored stream also holds what the reader skips (the preview picture among
    // them): a section left as read goes back as it was stored.
    ReplaceStreams(hostPath,
                   {{std::string(ole::kSummaryInformationStream),
                     section.codePage == ole::kCodePageUtf16 || AsStored(summary)
                         ? summary.stream
                         : ole::BuildPropertySetStream(
                               ole::kSummaryInformationFmtid, section.values,
                               section.codePage ? section.codePage : ole::kCodePageLatin1)}});
}

}  // namespace office
