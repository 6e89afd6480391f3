// Kept apart from the automation headers: the storage layer has names of its own
// that clash with theirs.
#include <string>

#include "ole/storage/CompoundFileWriter.h"
#include "ole/storage/PropertySet.h"

namespace tavilo::testing {

std::string WorkbookFileStub() {
    ole::CompoundFileWriter writer;
    writer.AddStream("Workbook", std::string(600, 'w'));
    writer.AddStream(
        ole::kSummaryInformationStream,
        ole::BuildPropertySetStream(
            ole::kSummaryInformationFmtid,
            {{18, ole::PropertyValue(std::string("Microsoft Excel"))}, {19, std::int32_t{0}}},
            ole::kCodePageLatin1));
    return writer.Build();
}

}  // namespace tavilo::testing
