/*
 * Builds the bytes of a compound file holding a 600-byte stream named WordDocument and a
 * summary-information property set with properties 18 and 19, for tests that need a file shaped
 * like a Word document.
 */
#include <cstdint>
#include <string>

#include "ole/storage/CompoundFileWriter.h"
#include "ole/storage/PropertySet.h"

namespace wordenginetest {

std::string WordCompoundFile() {
    ole::CompoundFileWriter writer;
    writer.AddStream("WordDocument", std::string(600, 'd'));
    writer.AddStream(ole::kSummaryInformationStream,
                     ole::BuildPropertySetStream(
                         ole::kSummaryInformationFmtid,
                         {{18, std::string("Microsoft Word 11.0")}, {19, std::int32_t{0}}},
                         ole::kCodePageLatin1));
    return writer.Build();
}

}  // namespace wordenginetest
