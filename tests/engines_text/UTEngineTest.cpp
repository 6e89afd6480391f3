#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <optional>

#include "../IconvText.h"
#include "EngineTestState.h"
#include "engines/UTEngine.h"
#include "win/Files.h"
#include "win/Utf8.h"

namespace tavilo {
namespace {

using testing::EngineTest;

// "Việt" as UTF-16LE with its mark.
const std::string kVietUtf16 = std::string(
    "\xFF\xFE"
    "V\0i\0\xC7\x1Et\0",
    10);

struct TextCase {
    const char* name;
    CodeKind sourceKind;
    bool detectEncoding;  // option [9]
    std::string input;
    std::optional<std::string> output;  // nullopt: refused, nothing written
};

std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

const TextCase kTextCases[] = {
    {"Tcvn3", kKindTcvn3, true, "Vi\xD6t", kVietUtf16},
    {"Utf8WithSignatureGetsOneMark", kKindTcvn3, true, "\xEF\xBB\xBFVi\xC3\x96t", kVietUtf16},
    // As an editor saves legacy text in UTF-8 by default: no signature, the code
    // bytes stored as Latin-1 letters.
    {"Utf8WithoutSignature", kKindTcvn3, true, "Vi\xC3\x96t", kVietUtf16},
    {"Utf8WithoutSignatureWhenDetectionIsOff", kKindTcvn3, false, "Vi\xC3\x96t", kVietUtf16},
    {"Tcvn3WhenDetectionIsOff", kKindTcvn3, false, "Vi\xD6t", kVietUtf16},
    // EF alone says UTF-8, but the bytes are not: all of them are 8-bit text.
    {"BrokenUtf8FallsBackToBytes", kKindTcvn3, true,
     "\xEF"
     "AB",
     Bytes({0xFF, 0xFE, 0xF9, 0, 'A', 0, 'B', 0})},
    {"Utf16Refused", kKindTcvn3, true, Bytes({0xFF, 0xFE, 'A', 0}), std::nullopt},
    // UTF-16 that DetectFileEncoding does not see: read as bytes it would come
    // out garbled, with a NUL after every letter.
    {"Utf16BigEndianRefused", kKindTcvn3, true, Bytes({0xFE, 0xFF, 0, 'V', 0x1E, 0xC7}),
     std::nullopt},
    {"Utf16WithoutMarkRefused", kKindTcvn3, true, Bytes({'V', 0, 'i', 0, 0xC7, 0x1E, 't', 0}),
     std::nullopt},
    // NULs that pad legacy text (both bytes of each pair) are no UTF-16.
    {"NulPaddedTextIsStillText", kKindTcvn3, true, std::string("Vi\xD6t\0\0\0\0", 8),
     kVietUtf16 + std::string(8, '\0')},
    {"OneByte", kKindTcvn3, true, "\xB8", Bytes({0xFF, 0xFE, 0xE1, 0})},
    {"TwoBytesAreText", kKindTcvn3, true, "\xB8\xD6", Bytes({0xFF, 0xFE, 0xE1, 0, 0xC7, 0x1E})},
    // The UTF-16LE mark alone, too short for DetectFileEncoding, is an empty
    // Unicode text as editors save it, not two legacy letters.
    {"Utf16MarkAloneRefused", kKindTcvn3, true, "\xFF\xFE", std::nullopt},
    {"VniPair", kKindVni, true, "a\xF9", Bytes({0xFF, 0xFE, 0xE1, 0})},
    {"OnlyBlanksUtf8IsBytes", kKindTcvn3, false, " \t", Bytes({0xFF, 0xFE, ' ', 0, '\t', 0})},
    // Valid by the engine's rules (an overlong blank), but nothing is left once
    // blanks are trimmed: the bytes themselves are the text.
    {"OverlongBlankUtf8IsBytes", kKindTcvn3, false, "\xC0\xA0",
     Bytes({0xFF, 0xFE, 0xC0, 0, 0xA0, 0})},
    // A four-byte sequence is valid UTF-8 and stays one character.
    {"Utf8FourByteSequence", kKindTcvn3, true, "\xEF\xBB\xBFVi\xC3\x96t\xF0\x9F\x98\x80",
     kVietUtf16 + Bytes({0x3D, 0xD8, 0x00, 0xDE})},
    // An empty file stays empty: the mark alone would be taken by a second run
    // for an empty UTF-16 text and refused.
    {"EmptyFileStaysEmpty", kKindTcvn3, true, "", ""},
    // Vietnamese already in Unicode ("Có Việt", "Vie" with combining marks) is no
    // legacy text: refused, whether the file says UTF-8, is only valid UTF-8, or
    // is read as UTF-8 with detection off.
    {"UnicodeWithSignatureRefused", kKindTcvn3, true,
     "\xEF\xBB\xBF"
     "C\xC3\xB3 Vi\xE1\xBB\x87t",
     std::nullopt},
    {"UnicodeWithoutSignatureRefused", kKindTcvn3, true, "C\xC3\xB3 Vi\xE1\xBB\x87t", std::nullopt},
    {"UnicodeWhenDetectionIsOffRefused", kKindVni, false, "C\xC3\xB3 Vi\xE1\xBB\x87t",
     std::nullopt},
    {"CombiningMarksRefused", kKindTcvn3, true, "Vie\xCC\xA3\xCC\x82t", std::nullopt},
    {"CapitalDRefused", kKindTcvn3, true, "\xC4\x90i", std::nullopt},
    // Text has no fonts: without a legacy table for the run nothing is converted.
    {"DetectFromFontRefused", kKindNone, true, "Vi\xD6t", std::nullopt},
    {"UnicodeSourceRefused", kKindUnicodePrecomposed, true, "Vi\xD6t", std::nullopt},
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class TextCaseTest : public EngineTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextCaseTest, ConvertsToUtf16) {
    const TextCase& c = GetParam();
    useSourceKind(c.sourceKind);
    ConvertOptions[optDetectTextEncoding] = c.detectEncoding;
    const std::string path = backupFile("docs\\a.txt", c.input);

    const bool converted = ConvertTextFile(path);

    EXPECT_EQ(converted, c.output.has_value());
    EXPECT_EQ(FileConverted != 0, converted);
    if (c.output) {
        EXPECT_EQ(readFile("C:\\docs\\a.txt"), *c.output);
    } else {
        EXPECT_FALSE(win::FileExists("C:\\docs\\a.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, TextCaseTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// VISCII gives six capitals (Ẳ Ẵ Ẫ Ỷ Ỹ Ỵ) codes below the blank. Every byte of a
// VISCII text reads as iconv reads it, in the target's form of the letter.
TEST_F(EngineTest, VisciiTextReadsAsIconvReadsIt) {
    useSourceKind(kKindViscii);
    std::string bytes;
    for (int code = 1; code < 256; ++code) bytes += static_cast<char>(code);

    ASSERT_TRUE(ConvertTextFile(backupFile("all.txt", bytes)));

    const std::u16string expected = u"\uFEFF" + tavilo_test::IconvToUtf16(bytes, "VISCII");
    const std::string written = readFile("C:\\all.txt");
    ASSERT_EQ(written.size(), expected.size() * 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(written.data()), expected.size()),
              expected);

    TargetKind = kKindUnicodeComposite;
    SelectTargetTable(TargetKind);
    ASSERT_TRUE(ConvertTextFile(backupFile("k.txt", "K\x19")));
    EXPECT_EQ(readFile("C:\\k.txt"), Bytes({0xFF, 0xFE, 'K', 0, 'Y', 0, 0x03, 0x03}));
}

// Long texts are converted in pieces; the result must not depend on where a
// piece ends, also with pair tables whose letters span two bytes.
TEST_F(EngineTest, LongVniTextConvertsAsOneText) {
    useSourceKind(kKindVni);
    // "a" at odd offsets, so any even piece size would cut "a" from its tone.
    std::string text = "x";
    while (text.size() < 300 * 1024) text += "a\xF9";
    const char* words[] = {"Vie\xE4t ", "Nam\xD4\xD9", "a\xF9", "\xD6\xD8", "\xFA\xF9\r\n", "x"};
    for (std::size_t i = 0; text.size() < 700 * 1024; ++i) text += words[(i * 7) % 6];
    const std::u16string expected = u"\uFEFF" + ConvertAnsiText(text, {}, kKindVni);
    const std::string path = backupFile("long.txt", text);

    ASSERT_TRUE(ConvertTextFile(path));

    const std::string written = readFile("C:\\long.txt");
    ASSERT_EQ(written.size(), expected.size() * 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(written.data()), expected.size()),
              expected);
}

// Stretches with no byte of 'z' or below are cut too (a table without pairs lets a
// piece end anywhere, or before any UTF-8 sequence): the result is still the text
// a single call gives, and no UTF-8 sequence is cut in two.
TEST_F(EngineTest, LongTextWithoutLowBytesConvertsAsOneText) {
    useSourceKind(kKindTcvn3);
    const struct {
        const char* name;
        std::string unit;
        bool utf8;
    } cases[] = {
        {"8-bit", "{|}~\xD6\xB8\xFF", false},
        // Two-, three- and four-byte sequences, at every offset against the pieces.
        {"UTF-8", "{\xC3\x96\xE2\x82\xAC|\xF0\x9F\x98\x80", true},
    };
    for (const auto& c : cases) {
        // The UTF-8 text carries its signature, which becomes the target's mark.
        std::string text = c.utf8 ? "\xEF\xBB\xBF" : "";
        while (text.size() < 200 * 1024) text += c.unit;
        std::u16string expected;
        if (c.utf8) {
            std::u16string wide;
            ASSERT_TRUE(win::utf8::Decode(text, wide, win::utf8::kDocumentUtf8));
            expected = ConvertWideText(wide, {}, kKindTcvn3);
        } else {
            expected = u"\uFEFF" + ConvertAnsiText(text, {}, kKindTcvn3);
        }
        const std::string path = backupFile("high.txt", text);

        ASSERT_TRUE(ConvertTextFile(path)) << c.name;

        const std::string written = readFile("C:\\high.txt");
        ASSERT_EQ(written.size(), expected.size() * 2) << c.name;
        EXPECT_EQ(
            std::u16string(reinterpret_cast<const char16_t*>(written.data()), expected.size()),
            expected)
            << c.name;
    }
}

TEST_F(EngineTest, MissingFileIsNotConverted) {
    EXPECT_FALSE(ConvertTextFile(std::string(testing::kBackupRoot) + "none.txt"));
    EXPECT_EQ(FileConverted, 0);
}

// A source that another program holds locked cannot be read: the file fails,
// the run goes on, and nothing is written.
TEST_F(EngineTest, LockedSourceFails) {
    const std::string path = backupFile("a.txt", "Vi\xD6t");
    const win::DenyAllLock lock(path);
    ASSERT_TRUE(lock.held());
    EXPECT_FALSE(ConvertTextFile(path));
    EXPECT_EQ(FileConverted, 0);
    EXPECT_FALSE(win::FileExists("C:\\a.txt"));
}

// A target folder that cannot be made (a file stands in its place) is a
// failed file, not an error that ends the run.
TEST_F(EngineTest, TargetFolderThatCannotBeMadeFails) {
    writeFile("C:\\docs", "a file, not a folder");
    const std::string path = backupFile("docs\\a.txt", "Vi\xD6t");
    EXPECT_FALSE(ConvertTextFile(path));
    EXPECT_EQ(readFile("C:\\docs"), "a file, not a folder");
}

// An old file at the target place gives way, read-only or not.
TEST_F(EngineTest, OldReadOnlyTargetIsReplaced) {
    writeFile("C:\\a.txt", "old");
    ASSERT_TRUE(win::SetFileAttributes("C:\\a.txt", win::FILE_ATTRIBUTE_READONLY));
    const std::string path = backupFile("a.txt", "Vi\xD6t");
    EXPECT_TRUE(ConvertTextFile(path));
    EXPECT_EQ(readFile("C:\\a.txt"), kVietUtf16);
}

// A target another program holds is neither overwritten nor deleted.
TEST_F(EngineTest, HeldTargetStaysAsItWas) {
    writeFile("C:\\a.txt", "held");
    win::DenyWriteLock lock("C:\\a.txt");
    ASSERT_TRUE(lock.held());
    const std::string path = backupFile("a.txt", "Vi\xD6t");
    EXPECT_FALSE(ConvertTextFile(path));
    EXPECT_EQ(readFile("C:\\a.txt"), "held");
}

// A write that fails half-way (here: the file-size limit) leaves no broken
// file where the user's file was.
TEST_F(EngineTest, FailedWriteLeavesNoPartialTarget) {
    const std::string path = backupFile("big.txt", std::string(64 * 1024, 'a'));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool converted = ConvertTextFile(path);
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(converted);
    EXPECT_FALSE(std::filesystem::exists(host("C:\\big.txt")));
}

}  // namespace
}  // namespace tavilo
