/*
 * Builds a minimal compound file in memory: a one-byte "PowerPoint Document" stream and a
 * summary-information property set whose property 18 holds "Microsoft PowerPoint".
 */
#include "PresentationFileBytes.h"

#include "ole/storage/CompoundFileWriter.h"
#include "ole/storage/PropertySet.h"

namespace tavilo::testing {

std::string PowerPointFileBytes() {
    ole::CompoundFileWriter writer;
    writer.AddStream("PowerPoint Document", "x");
    writer.AddStream(ole::kSummaryInformationStream,
                     ole::BuildPropertySetStream(ole::kSummaryInformationFmtid,
                                                 {{18, std::string("Microsoft PowerPoint")}}));
    return writer.Build();
}

}  // namespace tavilo::testing
