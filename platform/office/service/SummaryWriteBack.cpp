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

void WriteSummary(const std::string& hostPath, const Summary& summary) {
    const ole::PropertySection& section = summary.section;
    ReplaceStreams(hostPath,
                   {{std::string(ole::kSummaryInformationStream),
                     section.codePage == ole::kCodePageUtf16
                         ? summary.stream
                         : ole::BuildPropertySetStream(
                               ole::kSummaryInformationFmtid, section.values,
                               section.codePage ? section.codePage : ole::kCodePageLatin1)}});
}

}  // namespace office
