#include "engines/UTEngine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <stdexcept>

#include "conversion/CodeTables.h"
#include "conversion/VarConst.h"
#include "win/Files.h"
#include "win/Paths.h"
#include "win/Utf8.h"

namespace tavilo {

std::string RawText;
std::uint8_t TextEncoding = TextAnsi;

namespace {

// Pieces of a large text are converted one at a time so that neither the
// converted text nor the change list of the whole file is ever held at once.
// Small pieces keep the buffers of each piece in reused heap memory.
constexpr std::size_t kPieceSize = 32 * 1024;

// A piece ends before a byte of 'z' or below. Such a byte starts a UTF-8
// sequence and is never looked up, nor taken as the second unit of a pair, so
// converting piece by piece gives exactly the text a single call would give.
// A table without pairs looks every unit up alone: there a piece may also end
// between any two bytes of 8-bit text, or before any UTF-8 sequence, so a long
// stretch of high bytes is still cut into pieces.
std::size_t PieceEnd(std::string_view text, std::size_t start, bool pairs, bool asUtf8) {
    std::size_t end = std::min(text.size(), start + kPieceSize);
    while (end < text.size() && static_cast<unsigned char>(text[end]) > 'z') {
        const bool continuation = (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
        if (!pairs && !(asUtf8 && continuation)) break;
        ++end;
    }
    return end;
}

// The target, written beside its place and put there only when complete: a
// failed write (a full disk, a size limit) leaves no partial target behind.
class TargetWriter {
  public:
    explicit TargetWriter(const std::string& target) : target_(target), file_(target) {
        if (!file_.ok()) throw std::runtime_error("cannot create " + target);
    }

    void writeUnits(std::u16string_view units) {
        if (units.empty()) return;
        if constexpr (std::endian::native == std::endian::little) {
            write(reinterpret_cast<const char*>(units.data()), units.size() * 2);
        } else {
            std::string bytes;
            bytes.reserve(units.size() * 2);
            for (char16_t u : units) {
                bytes += static_cast<char>(u & 0xFF);
                bytes += static_cast<char>(u >> 8);
            }
            write(bytes.data(), bytes.size());
        }
    }
    void writeMark() { write("\xFF\xFE", 2); }

    void commit() {
        if (!file_.Commit()) throw std::runtime_error("cannot save " + target_);
    }

  private:
    void write(const char* data, std::size_t size) {
        if (!file_.Write(std::string_view(data, size)))
            throw std::runtime_error("cannot write " + target_);
    }

    std::string target_;
    win::FileWriter file_;
};

// VISCII gives six capitals codes below the blank, where the conversion never
// looks codes up (its tables hold codes above 'z' only). VISCII is a table of
// text files alone, and in them those bytes are these letters, no control
// characters.
constexpr std::array<std::pair<char16_t, char16_t>, 6> kVisciiLowCapitals = {{
    {0x02, u'\u1EB2'},  // Ẳ
    {0x05, u'\u1EB4'},  // Ẵ
    {0x06, u'\u1EAA'},  // Ẫ
    {0x14, u'\u1EF6'},  // Ỷ
    {0x19, u'\u1EF8'},  // Ỹ
    {0x1E, u'\u1EF4'},  // Ỵ
}};

// The letter in the target table's form (precomposed, or base and mark).
std::u16string InTargetForm(char16_t precomposed) {
    const CodeTable& rows = CodeTableOfKind(kKindUnicodePrecomposed);
    for (int entry = 0; entry < kTableSize; ++entry)
        if (rows[entry] == precomposed && TargetTable[entry] != 0)
            return CodeToWideText(HighUnit(TargetTable[entry]), LowUnit(TargetTable[entry]));
    return std::u16string(1, precomposed);
}

void PlaceVisciiLowCapitals(std::u16string& text) {
    const auto lowCapital = [](char16_t unit) {
        return std::find_if(kVisciiLowCapitals.begin(), kVisciiLowCapitals.end(),
                            [unit](const auto& letter) { return letter.first == unit; });
    };
    if (std::none_of(text.begin(), text.end(), [&](char16_t unit) {
            return unit < u' ' && lowCapital(unit) != kVisciiLowCapitals.end();
        }))
        return;
    std::u16string placed;
    placed.reserve(text.size() + 8);
    for (char16_t unit : text) {
        const auto letter = unit < u' ' ? lowCapital(unit) : kVisciiLowCapitals.end();
        if (letter == kVisciiLowCapitals.end())
            placed += unit;
        else
            placed += InTargetForm(letter->second);
    }
    text = std::move(placed);
}

// Converts RawText piece by piece into the writer: as UTF-8 when it is valid
// UTF-8 with some visible text, else as 8-bit text.
void ConvertRawTextInto(TargetWriter& writer, bool asUtf8) {
    const std::string_view text = RawText;
    bool first = true;
    std::u16string decoded;
    const bool pairs = IsPairTable(SourceKind);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = PieceEnd(text, start, pairs, asUtf8);
        const std::string_view piece = text.substr(start, end - start);
        std::u16string converted;
        if (asUtf8) {
            decoded.clear();
            if (!win::utf8::Decode(piece, decoded, win::utf8::kDocumentUtf8))
                throw std::logic_error("UTF-8 piece broke");
            converted = ConvertWideText(decoded, {}, SourceKind);
        } else {
            converted = ConvertAnsiText(piece, {}, SourceKind);
        }
        if (SourceKind == kKindViscii) PlaceVisciiLowCapitals(converted);
        // A text that begins with U+FEFF (a UTF-8 signature) brings its own mark.
        if (first && converted.front() != u'\uFEFF') writer.writeMark();
        first = false;
        writer.writeUnits(converted);
        start = end;
    }
    // An empty file stays empty: the mark alone is two bytes that a later run
    // would take for 8-bit text.
}

// What reading the bytes as UTF-8 finds.
struct Utf8Look {
    bool valid = false;
    bool visible = false;      // some unit above the blank
    bool beyondAscii = false;  // some unit above U+007F: a multi-byte sequence
    bool vietnamese = false;   // some letter or mark already in Unicode
};

Utf8Look LookAsUtf8(std::string_view bytes, win::utf8::Policy policy) {
    Utf8Look look;
    look.valid = win::utf8::ForEachUnit(bytes, policy, [&look](char16_t unit) {
        look.visible = look.visible || unit > u' ';
        look.beyondAscii = look.beyondAscii || unit > 0x7F;
        look.vietnamese = look.vietnamese || IsVietnameseUnicode(unit);
    });
    return look;
}

bool IsLegacySourceKind(CodeKind kind) {
    return kind <= kKindVietWareX;
}

}  // namespace

bool IsUtf8WithVisibleText(std::string_view bytes) {
    bool visible = false;
    const bool valid =
        win::utf8::ForEachUnit(bytes, win::utf8::kDocumentUtf8,
                               [&visible](char16_t unit) { visible = visible || unit > u' '; });
    return valid && visible;
}

bool IsVietnameseUnicode(char16_t unit) {
    switch (unit) {
        case 0x0102:
        case 0x0103:  // Ă ă
        case 0x0110:
        case 0x0111:  // Đ đ
        case 0x01A0:
        case 0x01A1:  // Ơ ơ
        case 0x01AF:
        case 0x01B0:  // Ư ư
            return true;
        default:
            return (unit >= 0x0300 && unit <= 0x0323) || (unit >= 0x1EA0 && unit <= 0x1EF9);
    }
}

bool CheckTextFile(const std::string& path) {
    if (!win::FileExists(path)) return false;
    // With encoding detection off every text file is taken as UTF-8.
    TextEncoding =
        ConvertOptions[optDetectTextEncoding] ? DetectFileEncoding(path) : std::uint8_t{TextUtf8};
    return TextEncoding != TextUtf16Le;
}

void ReadTextFile(const std::string& path) {
    // Read while nobody may write the file, straight into a buffer of its size.
    const win::DenyWriteLock lock(path);
    if (!lock.held()) throw std::runtime_error("cannot open " + path);
    struct stat info {};
    if (fstat(lock.fd(), &info) != 0) throw std::runtime_error("cannot read " + path);
    RawText.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < RawText.size()) {
        const ssize_t n = pread(lock.fd(), RawText.data() + filled, RawText.size() - filled,
                                static_cast<off_t>(filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("cannot read " + path);
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    RawText.resize(filled);
}

bool WriteConvertedText() {
    try {
        TargetPath = MakeTargetPath(CurrentPath, true);
        // Text taken as 8-bit is also looked at as UTF-8, strictly: a file saved
        // as UTF-8 without a signature is 8-bit text by its first bytes. Legacy
        // text with letters beyond ASCII is practically never valid UTF-8, so
        // strictly valid sequences mean an editor stored the codes as letters.
        const Utf8Look look = LookAsUtf8(
            RawText, TextEncoding == TextUtf8 ? win::utf8::kDocumentUtf8 : win::utf8::kStrictUtf8);
        // Unicode letters read as legacy codes would come out garbled.
        if (look.valid && look.vietnamese) return false;
        if (IsOtherUtf16(RawText)) return false;
        ForceDeleteFile(TargetPath);
        const bool asUtf8 =
            look.valid && look.visible && (TextEncoding == TextUtf8 || look.beyondAscii);
        TargetWriter writer(TargetPath);
        ConvertRawTextInto(writer, asUtf8);
        writer.commit();
        return true;
    } catch (...) {
        return false;
    }
}

bool ConvertTextFile(const std::string& path) {
    FileConverted = false;
    try {
        // Text has no fonts: only a legacy table chosen for the run says what
        // the bytes mean.
        if (!IsLegacySourceKind(SourceKind)) return false;
        if (!CheckTextFile(path)) return false;
        CurrentPath = path;
        ReadTextFile(path);
        FileConverted = WriteConvertedText();
    } catch (...) {
        FileConverted = false;
    }
    return FileConverted != 0;
}

}  // namespace tavilo
