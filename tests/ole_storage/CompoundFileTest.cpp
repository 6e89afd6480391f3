// Files from our writer, read back by olefile (an independent reader) and by ours.
#include <gtest/gtest.h>

#include <functional>

#include "StorageTestSupport.h"
#include "ole/storage/CompoundFile.h"
#include "ole/storage/CompoundFileWriter.h"

namespace ole::testing {
namespace {

// Summary property ids, each mapped to one value of a kind the writer stores: 8-bit text including
// an empty string, file times, 32- and 16-bit integers, a Boolean and UTF-16 text; both readers
// must give back exactly these.
std::map<std::uint32_t, PropertyValue> AllSummaryTypes() {
    return {
        {2, std::string("Tiêu đề")},  // UTF-8 bytes kept as 8-bit text
        {4, std::string("Nguy\xEAn")},
        {9, std::string("")},
        {10, FileTime{123456789012345ull}},
        {12, FileTime{0x01D0000000000000ull}},
        {14, std::int32_t(7)},
        {18, std::string("Microsoft Word 9.0")},
        {19, std::int32_t(0)},
        {0x80, std::int16_t(-5)},
        {0x81, true},
        {0x82, std::u16string(u"Vi\u1EC7t")},
    };
}

// A named file plan; the name becomes the parameter name through PrintTo and the generator below.
struct OracleCase {
    const char* name;
    FileSpec plan;
};

std::vector<OracleCase> OracleCases() {
    // Nested storages, a storage with no children and a zero-length stream, plus the summary.
    FileSpec nested;
    nested.storages = {"Empty", "ObjectPool/_1"};
    nested.streams = {{"WordDocument", Pattern(9000, 1)},
                      {"1Table", Pattern(700, 2)},
                      {"ObjectPool/_1/\x01Ole", Pattern(20, 3)},
                      {"ObjectPool/_1/Contents", Pattern(5000, 4)},
                      {"Blank", ""}};
    nested.summary = AllSummaryTypes();

    FileSpec cutoff;  // around the 4096-byte line between mini stream and FAT
    // 63, 64 and 65 fall on either side of one 64-byte mini sector, and 4095 to 4097 on either
    // side of the cutoff.
    for (std::size_t size : {63, 64, 65, 4095, 4096, 4097})
        cutoff.streams.push_back({"S" + std::to_string(size), Pattern(size, unsigned(size))});

    // Version 4 copies of the same plans, to cover its larger sector size.
    FileSpec version4 = nested;
    version4.version = 4;
    FileSpec cutoff4 = cutoff;
    cutoff4.version = 4;

    FileSpec siblings;  // many names: a deep sibling tree over several directory sectors
    // 37 and 101 share no factor, so the 70 names are distinct and arrive out of order, e.g. i=1
    // gives Item37 and i=3 gives Item10; sizes run from 0 to 759 bytes.
    for (int i = 0; i < 70; ++i)
        siblings.streams.push_back({"Item" + std::to_string(i * 37 % 101), Pattern(i * 11, i)});

    FileSpec difat;  // more FAT sectors than the header can list
    // 8 MiB in 512-byte sectors is 16384 sectors, which need 128 FAT sectors of 128 entries each,
    // more than the header's 109 slots.
    difat.streams = {{"Big", Pattern(8u << 20, 9)}, {"Small", "x"}};

    FileSpec utf16;
    // The UTF-16 code page makes text properties wide strings.
    utf16.codePage = kCodePageUtf16;
    utf16.summary = {{18, std::u16string(u"Microsoft Excel")}, {19, std::int32_t(1)}};

    return {{"NestedWithSummary", nested}, {"MiniStreamCutoff", cutoff},
            {"Version4Nested", version4},  {"Version4Cutoff", cutoff4},
            {"ManySiblings", siblings},    {"DifatSectors", difat},
            {"WideStrings", utf16}};
}

void PrintTo(const OracleCase& c, std::ostream* out) {
    *out << c.name;
}

class OracleTest : public ::testing::TestWithParam<OracleCase> {};

// olefile's listing of the built bytes must equal the listing predicted from the plan.
TEST_P(OracleTest, OlefileSeesWhatWasWritten) {
    const FileSpec& plan = GetParam().plan;
    EXPECT_EQ(OlefileListing(Build(plan)), ExpectedOlefileListing(plan));
}

TEST_P(OracleTest, OurReaderSeesWhatWasWritten) {
    const FileSpec& plan = GetParam().plan;
    // Every planned stream must read back byte for byte, every planned storage must exist, and a
    // planned summary must keep its code page and values.
    const CompoundFile file(Build(plan));
    EXPECT_EQ(file.MajorVersion(), plan.version);
    for (const auto& stream : plan.streams) {
        const auto data = file.ReadStream(stream.path);
        ASSERT_TRUE(data) << stream.path;
        EXPECT_TRUE(*data == stream.data) << stream.path;
    }
    for (const auto& storage : plan.storages) EXPECT_TRUE(file.IsStorage(storage)) << storage;
    if (!plan.summary.empty()) {
        const auto section = ReadSummaryInformation(file);
        ASSERT_TRUE(section);
        EXPECT_EQ(section->codePage, plan.codePage);
        EXPECT_EQ(section->values, plan.summary);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, OracleTest, ::testing::ValuesIn(OracleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Lookup folds case for ASCII letters only: MACROS/vba/DIR finds the stream, and in the non-ASCII
// name only the ASCII t may change case, so é does not match É. Reading a storage or a path
// through a stream gives no data, and listing a stream throws.
TEST(CompoundFileTest, NamesMatchIgnoringCaseOfAsciiLettersOnly) {
    CompoundFileWriter writer;
    writer.AddStream("Macros/VBA/dir", "d");
    writer.AddStream("\xC9t\xE9", "e");  // Étè
    const CompoundFile file(writer.Build());
    EXPECT_EQ(file.ReadStream("MACROS/vba/DIR"), "d");
    EXPECT_TRUE(file.IsStorage("macros/VBA"));
    EXPECT_FALSE(file.IsStream("macros/VBA"));
    EXPECT_EQ(file.ReadStream("\xC9T\xE9"), "e");
    EXPECT_FALSE(file.ReadStream("\xE9t\xE9"));  // é is not folded to É
    EXPECT_FALSE(file.ReadStream("Macros"));     // a storage is not a stream
    EXPECT_FALSE(file.ReadStream("Macros/VBA/dir/x"));
    EXPECT_THROW(file.List("Macros/VBA/dir"), StorageError);
}

// List gives only direct children, so A/C is not at the top; their order is not fixed, hence the
// sort, and the path given to List ignores ASCII case.
TEST(CompoundFileTest, ListGivesEachChildOnceWithItsKindAndSize) {
    CompoundFileWriter writer;
    writer.AddStorage("A");
    writer.AddStream("B", Pattern(5000, 1));
    writer.AddStream("A/C", "cc");
    const CompoundFile file(writer.Build());
    auto items = file.List();
    std::sort(items.begin(), items.end(),
              [](const auto& x, const auto& y) { return x.name < y.name; });
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, u"A");
    EXPECT_TRUE(items[0].isStorage);
    EXPECT_EQ(items[1].name, u"B");
    EXPECT_FALSE(items[1].isStorage);
    EXPECT_EQ(items[1].size, 5000u);
    ASSERT_EQ(file.List("a").size(), 1u);
}

// Refused: an empty name, the characters : ! and backslash, an empty path part, and a 32-character
// name, one past the 31 the format holds. S and s name the same entry, so s cannot become a
// storage and S cannot hold a child; version 5 is refused.
TEST(CompoundFileWriterTest, RejectsNamesTheFormatCannotHold) {
    CompoundFileWriter writer;
    for (const char* bad :
         {"", "a:b", "a!b", "a\\b", "A/", "/A", "ThisNameIsLongerThanThirtyOneChr"})
        EXPECT_THROW(writer.AddStream(bad, "x"), std::invalid_argument) << bad;
    writer.AddStream("S", "x");
    EXPECT_THROW(writer.AddStorage("s"), std::invalid_argument);  // same name, other kind
    EXPECT_THROW(writer.AddStream("S/T", "x"), std::invalid_argument);
    EXPECT_THROW(CompoundFileWriter(5), std::invalid_argument);
}

// s replaces S because names ignore ASCII case; the 6000 bytes give way to five, below the
// mini-stream cutoff, and a single entry remains.
TEST(CompoundFileWriterTest, AddingAStreamTwiceKeepsTheLastData) {
    CompoundFileWriter writer;
    writer.AddStream("S", Pattern(6000, 1));
    writer.AddStream("s", "short");
    const CompoundFile file(writer.Build());
    EXPECT_EQ(file.List().size(), 1u);
    EXPECT_EQ(file.ReadStream("S"), "short");
}

}  // namespace
}  // namespace ole::testing
