// Damaged compound files: every one must end in StorageError, never a crash or hang.
#include <gtest/gtest.h>

#include <functional>

#include "StorageTestSupport.h"
#include "ole/storage/ByteOrder.h"
#include "ole/storage/CompoundFile.h"
#include "ole/storage/CompoundFileFormat.h"
#include "ole/storage/IdentityText.h"

namespace ole::testing {
namespace {

using namespace cfb;

// Opens the file and reads every stream it lists, storages included.
void ReadEverything(const std::string& bytes) {
    // Lists each storage and reads each stream, then the summary, so damage in the directory, the
    // FAT, the mini FAT or any stream's chain is reached.
    const CompoundFile file(bytes);
    std::function<void(const std::string&)> walk = [&](const std::string& path) {
        for (const auto& item : file.List(path)) {
            // Paths are rebuilt as narrow text joined with '/', the form List and ReadStream take.
            const std::string child = (path.empty() ? "" : path + "/") + NarrowIdentity(item.name);
            if (item.isStorage)
                walk(child);
            else
                file.ReadStream(child);
        }
    };
    walk("");
    ReadSummaryInformation(file);
}

// A version 3 file with one stream in the FAT ("Big", 20 sectors) and one in the mini
// stream ("Small", 4 mini sectors); the helpers find its structures through the header.
class Fixture {
  public:
    // Big needs 20 sectors of 512 bytes (10000 / 512 rounded up) and goes to the FAT; Small, 200
    // bytes, is under the 4096 cutoff and takes 4 mini sectors of 64.
    Fixture() {
        FileSpec plan;
        plan.streams = {{"Big", Pattern(10000, 1)}, {"Small", Pattern(200, 2)}};
        bytes = Build(plan);
    }
    std::uint32_t Header(unsigned offset) const { return bytes::U32(bytes, offset); }
    // Sectors follow the 512-byte header, so sector 0 is at offset 512 and sector 3 at 2048.
    std::size_t SectorOffset(std::uint32_t sector) const { return 512 * (std::size_t(sector) + 1); }
    // The FAT of this small file is its first FAT sector.
    std::size_t FatEntry(std::uint32_t sector) const {
        // The header's first DIFAT slot names the first FAT sector; one FAT sector holds the
        // entries for sectors 0 to 127.
        return SectorOffset(Header(header::kDifat)) + 4 * sector;
    }
    std::size_t MiniFatEntry(std::uint32_t miniSector) const {
        return SectorOffset(Header(header::kFirstMiniFatSector)) + 4 * miniSector;
    }
    std::size_t Entry(std::uint32_t id, unsigned field) const {
        // Entries lie end to end from the first directory sector, which holds every entry this
        // fixture uses.
        return SectorOffset(Header(header::kFirstDirSector)) + kDirEntrySize * id + field;
    }
    std::uint32_t EntryId(std::u16string_view name) const {
        // Reads each entry's name as UTF-16 units up to the first zero or 32 units; called only
        // with names the fixture wrote.
        for (std::uint32_t id = 0;; ++id) {
            std::u16string found;
            for (unsigned u = 0; u < 32; ++u) {
                const char16_t unit = bytes::U16(bytes, Entry(id, 2 * u));
                if (!unit) break;
                found.push_back(unit);
            }
            if (found == name) return id;
        }
    }
    std::uint32_t Start(std::u16string_view name) const {
        return bytes::U32(bytes, Entry(EntryId(name), entry::kStartSector));
    }
    void Put(std::size_t offset, std::uint32_t value) { bytes::PutLE(bytes, offset, value, 4); }

    std::string bytes;
};

struct DamageCase {
    const char* name;
    std::function<void(Fixture&)> damage;
};

// Each damage touches one structure. The size cases make a stream claim more than exists: 100000
// bytes against Big's 20 sectors, or 4000 bytes, still under the cutoff, against a mini stream of
// 256 bytes; 5000 lies past the single FAT sector's 128 entries.
const DamageCase kDamage[] = {
    {"TruncatedToTheHeader", [](Fixture& f) { f.bytes.resize(512); }},
    {"TruncatedInsideTheDirectory",
     [](Fixture& f) { f.bytes.resize(f.SectorOffset(f.Header(header::kFirstDirSector)) + 64); }},
    {"TruncatedInsideALargeStream", [](Fixture& f) { f.bytes.resize(f.bytes.size() - 600); }},
    {"WrongSignature", [](Fixture& f) { f.bytes[7] = 0; }},
    {"SectorSizeOfVersion4InVersion3",
     [](Fixture& f) { bytes::PutLE(f.bytes, header::kSectorShift, 12, 2); }},
    {"FatCountLargerThanTheFile", [](Fixture& f) { f.Put(header::kFatSectorCount, 1000000); }},
    {"DirectoryChainLoops",
     [](Fixture& f) {
         // The directory sector's FAT entry is made to point to itself.
         const auto dir = f.Header(header::kFirstDirSector);
         f.Put(f.FatEntry(dir), dir);
     }},
    {"MiniFatChainLoops",
     [](Fixture& f) {
         const auto miniFat = f.Header(header::kFirstMiniFatSector);
         f.Put(f.FatEntry(miniFat), miniFat);
     }},
    {"LargeStreamChainLoops",
     [](Fixture& f) { f.Put(f.FatEntry(f.Start(u"Big") + 5), f.Start(u"Big") + 2); }},
    {"MiniStreamChainLoops", [](Fixture& f) { f.Put(f.MiniFatEntry(f.Start(u"Small") + 1), 0); }},
    {"ChainEndsBeforeTheStreamDoes",
     [](Fixture& f) { f.Put(f.FatEntry(f.Start(u"Big") + 3), kEndOfChain); }},
    {"ChainPointsPastTheFat", [](Fixture& f) { f.Put(f.FatEntry(f.Start(u"Big") + 3), 5000); }},
    {"StreamStartsOutOfRange",
     [](Fixture& f) { f.Put(f.Entry(f.EntryId(u"Big"), entry::kStartSector), 0x00F00000); }},
    {"LargeStreamSizePastTheEnd",
     [](Fixture& f) { f.Put(f.Entry(f.EntryId(u"Big"), entry::kSize), 100000); }},
    {"SmallStreamSizePastTheMiniStream",
     [](Fixture& f) { f.Put(f.Entry(f.EntryId(u"Small"), entry::kSize), 4000); }},
    {"ChildIndexPastTheDirectory", [](Fixture& f) { f.Put(f.Entry(0, entry::kChild), 77); }},
    {"SiblingPointsBackIntoTheTree",
     [](Fixture& f) {
         // The root's child gets its own index as right sibling, so walking siblings would come
         // back to it.
         const auto top = bytes::U32(f.bytes, f.Entry(0, entry::kChild));
         f.Put(f.Entry(top, entry::kRight), top);
     }},
    {"FirstEntryIsNotTheRoot", [](Fixture& f) { f.bytes[f.Entry(0, entry::kType)] = 1; }},
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedFileTest : public ::testing::TestWithParam<DamageCase> {};

// The undamaged fixture must read fully first, so a failure below comes from the damage; no
// exception, or any other than StorageError, fails the test, and every damage must give the same
// message.
TEST_P(DamagedFileTest, IsNotAValidStorage) {
    Fixture fixture;
    ASSERT_NO_THROW(ReadEverything(fixture.bytes));
    GetParam().damage(fixture);
    try {
        ReadEverything(fixture.bytes);
        FAIL() << "damage went unnoticed";
    } catch (const StorageError& error) {
        EXPECT_STREQ(error.what(), "not a valid storage");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// Empty input, 600 zero bytes without the signature, and plain text are each refused when opened.
TEST(DamagedFileTest, EmptyAndForeignInputsAreRefused) {
    for (const std::string& input :
         {std::string(), std::string(600, '\0'), std::string("{\\rtf1 not a storage at all")})
        EXPECT_THROW(CompoundFile{input}, StorageError);
}

}  // namespace
}  // namespace ole::testing
