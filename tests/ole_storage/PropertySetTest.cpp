// The property-set section reader on streams from our writer and on hand-made ones.
#include <gtest/gtest.h>

#include "ole/storage/ByteOrder.h"
#include "ole/storage/PropertySet.h"

namespace ole {
namespace {

using bytes::AppendLE;
using namespace std::string_literals;

// A format id that differs from kSummaryInformationFmtid, so a section can be written under one id
// and looked up under another.
constexpr Fmtid kOtherFmtid{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A stream with one section made of raw properties: each is (id, type, value bytes).
struct RawProperty {
    std::uint32_t id;
    std::uint16_t type;
    // Raw bytes that follow the 4-byte type field; RawStream pads them to a multiple of 4.
    std::string value;
};

// Lays out the stream by hand: a 28-byte header, then the format id (16 bytes) and the section
// offset (4 bytes), so the section starts at 48. Inside it come the size, the count, an (id,
// offset) pair per property, then the typed values.
std::string RawStream(const std::vector<RawProperty>& properties,
                      const Fmtid& fmtid = kSummaryInformationFmtid) {
    std::string section;
    // Zero for now; the real size is known only after the values are appended, and it is patched
    // in further down.
    AppendLE(section, 0, 4);  // size, patched below
    AppendLE(section, properties.size(), 4);
    std::string values;
    // Values start after the 8 bytes of size and count and the 8-byte (id, offset) pairs: two
    // properties give 8 + 16 = 24.
    const std::size_t tableEnd = 8 + 8 * properties.size();
    for (const auto& p : properties) {
        AppendLE(section, p.id, 4);
        // Offsets are relative to the section's start, not the stream's.
        AppendLE(section, tableEnd + values.size(), 4);
        // The 16-bit type is written as 4 bytes, so two zero bytes follow it before the value.
        AppendLE(values, p.type, 4);
        values += p.value;
        // Keeps every value on a 4-byte boundary, so the next computed offset is aligned.
        bytes::PadTo(values, 4);
    }
    section += values;
    // The final size covers the table and the padded values.
    bytes::PutLE(section, 0, section.size(), 4);
    std::string stream;
    // 0xFFFE is the byte-order field that the "wrong byte order" case replaces.
    AppendLE(stream, 0xFFFE, 2);
    AppendLE(stream, 0, 2);
    AppendLE(stream, 0x00020006, 4);
    stream.append(16, '\0');
    // One section.
    AppendLE(stream, 1, 4);
    stream.append(fmtid.begin(), fmtid.end());
    // 48 = 28 header bytes + 16 format-id bytes + these 4 offset bytes, which is exactly where the
    // section is appended.
    AppendLE(stream, 48, 4);
    return stream + section;
}

// The little-endian bytes of value in width bytes, for building raw property values.
std::string Le(std::uint64_t value, unsigned width) {
    std::string out;
    AppendLE(out, value, width);
    return out;
}

// Every value type the writer supports, including the extremes INT32_MIN, INT16_MIN, an all-ones
// FILETIME, an empty string, and 8-bit and wide text, must come back equal under both code pages.
TEST(PropertySetTest, EveryTypeSurvivesARoundTrip) {
    const std::map<std::uint32_t, PropertyValue> values{{2, std::string("Ti\xEAu \xF0\xE8")},
                                                        {3, std::string()},
                                                        {4, std::u16string(u"Nguy\u1EC5n")},
                                                        {10, FileTime{0xFFFFFFFFFFFFFFFFull}},
                                                        {14, std::int32_t(-2147483647 - 1)},
                                                        {15, std::int16_t(-32768)},
                                                        {16, false},
                                                        {17, true}};
    for (std::uint16_t codePage : {kCodePageLatin1, kCodePageUtf16}) {
        const auto section =
            ReadPropertySection(BuildPropertySetStream(kSummaryInformationFmtid, values, codePage),
                                kSummaryInformationFmtid);
        ASSERT_TRUE(section);
        // The reader reports the code page the writer stored.
        EXPECT_EQ(section->codePage, codePage);
        EXPECT_EQ(section->values, values);
    }
}

TEST(PropertySetTest, Utf16CodePageStoresEightBitStringsAsUtf16AndNarrowsThem) {
    // "Viet" with U+1EC7 in the middle, stored as a VT_LPSTR of 10 bytes plus the NUL.
    const std::string utf16(
        "V\0i\0\xC7\x1E"
        "t\0\0\0",
        10);
    // Property 1 is the code page as a VT_I2 of 1200. The string's 4-byte length of 10 counts
    // bytes, NUL unit included.
    const auto stream = RawStream({{1, VT_I2, Le(1200, 2)}, {2, VT_LPSTR, Le(10, 4) + utf16}});
    const auto section = ReadPropertySection(stream, kSummaryInformationFmtid);
    ASSERT_TRUE(section);
    // The unit above U+00FF has no 8-bit form and becomes '?'; the others narrow to one byte each.
    EXPECT_EQ(section->Find(2) ? std::get<std::string>(*section->Find(2)) : "", "Vi?t");

    // With code page 1200 the writer turns the 8-bit "A\xE9" into UTF-16 units A, U+00E9 and a
    // NUL, which is 6 bytes.
    const std::string written =
        BuildPropertySetStream(kSummaryInformationFmtid, {{2, std::string("A\xE9")}}, 1200);
    EXPECT_NE(written.find(std::string("A\0\xE9\0\0\0", 6)), std::string::npos);
}

TEST(PropertySetTest, UnknownTypesAreSkippedAndTheRestIsRead) {
    // VT_R8, VT_CF and property 0 are all dropped; only the VT_I4 under id 19 is kept, and the
    // read does not fail.
    const auto stream = RawStream({{2, 5 /* VT_R8 */, Le(0x400921FB54442D18ull, 8)},
                                   {3, 71 /* VT_CF */, Le(4, 4) + "\xFF\xFF\xFF\xFF"},
                                   {19, VT_I4, Le(1, 4)},
                                   {0, 0, ""}});  // a dictionary is not a value
    const auto section = ReadPropertySection(stream, kSummaryInformationFmtid);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->values.size(), 1u);
    EXPECT_EQ(section->Find(19) ? std::get<std::int32_t>(*section->Find(19)) : 0, 1);
    // With no property 1 in the section, the code page reads as 0.
    EXPECT_EQ(section->codePage, 0);
}

TEST(PropertySetTest, AnotherSetIsNotTheOneAskedFor) {
    const auto stream = BuildPropertySetStream(kOtherFmtid, {{2, std::string("x")}});
    // A set with a different format id yields an empty result, not a StorageError.
    EXPECT_FALSE(ReadPropertySection(stream, kSummaryInformationFmtid));
    EXPECT_TRUE(ReadPropertySection(stream, kOtherFmtid));
}

TEST(PropertySetTest, MalformedStreamsAreRefused) {
    // Stream offsets used below: 24 section count, 44 section offset, 48 section size, 52 property
    // count, 60 first property's offset, 68 the string's length.
    const std::string good = RawStream({{2, VT_LPSTR, Le(3, 4) + "ab\0"s}});
    // A copy of the good stream with one 4-byte little-endian field overwritten.
    auto with = [&](std::size_t offset, std::uint32_t value) {
        std::string bad = good;
        bytes::PutLE(bad, offset, value, 4);
        return bad;
    };
    const std::pair<const char*, std::string> cases[] = {
        {"too short for a header", good.substr(0, 20)},
        {"wrong byte order", "\xFE\xFE" + good.substr(2)},
        {"more sections than bytes", with(24, 0x10000000)},
        {"section past the end", with(44, 5000)},
        {"section size past the end", with(48, 5000)},
        {"more properties than the section holds", with(52, 1000)},
        {"property offset past the section", with(60, 4000)},
        {"string size past the section", with(68, 0xFFFFFFF0)},
        {"truncated string", good.substr(0, good.size() - 4)},
    };
    // The untouched stream must read, so each failure below comes from its single change.
    ASSERT_TRUE(ReadPropertySection(good, kSummaryInformationFmtid));
    for (const auto& [name, stream] : cases)
        EXPECT_THROW(ReadPropertySection(stream, kSummaryInformationFmtid), StorageError) << name;
}

}  // namespace
}  // namespace ole
