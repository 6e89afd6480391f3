#include "setup/Convert.h"

#include <array>

namespace setup {
namespace {

// One letter in both cases with its TCVN3 bytes. TCVN3 has no code for the capitals
// with a tone mark; their entries carry the byte of the small letter, which the
// small letter's own entry (later in the table) always wins.
struct Letter {
    char16_t capital;
    char16_t small;
    unsigned char capitalByte;  // 0: TCVN3 has no capital, use the small letter's byte
    unsigned char smallByte;
};

constexpr int kLetterCount = 67;

// The letter order of the suite's code tables: A with the five tones (acute, grave,
// hook above, tilde, dot below), Â, Â with tones, Ă, Ă with tones, E with tones, Ê,
// Ê with tones, I, O, Ô, Ơ, U, Ư and Y with tones, Đ.
constexpr std::array<Letter, kLetterCount> kLetters = {{
    {u'Á', u'á', 0, 0xB8},    {u'À', u'à', 0, 0xB5},    {u'Ả', u'ả', 0, 0xB6},
    {u'Ã', u'ã', 0, 0xB7},    {u'Ạ', u'ạ', 0, 0xB9},    {u'Â', u'â', 0xA2, 0xA9},
    {u'Ấ', u'ấ', 0, 0xCA},    {u'Ầ', u'ầ', 0, 0xC7},    {u'Ẩ', u'ẩ', 0, 0xC8},
    {u'Ẫ', u'ẫ', 0, 0xC9},    {u'Ậ', u'ậ', 0, 0xCB},    {u'Ă', u'ă', 0xA1, 0xA8},
    {u'Ắ', u'ắ', 0, 0xBE},    {u'Ằ', u'ằ', 0, 0xBB},    {u'Ẳ', u'ẳ', 0, 0xBC},
    {u'Ẵ', u'ẵ', 0, 0xBD},    {u'Ặ', u'ặ', 0, 0xC6},    {u'É', u'é', 0, 0xD0},
    {u'È', u'è', 0, 0xCC},    {u'Ẻ', u'ẻ', 0, 0xCE},    {u'Ẽ', u'ẽ', 0, 0xCF},
    {u'Ẹ', u'ẹ', 0, 0xD1},    {u'Ê', u'ê', 0xA3, 0xAA}, {u'Ế', u'ế', 0, 0xD5},
    {u'Ề', u'ề', 0, 0xD2},    {u'Ể', u'ể', 0, 0xD3},    {u'Ễ', u'ễ', 0, 0xD4},
    {u'Ệ', u'ệ', 0, 0xD6},    {u'Í', u'í', 0, 0xDD},    {u'Ì', u'ì', 0, 0xD7},
    {u'Ỉ', u'ỉ', 0, 0xD8},    {u'Ĩ', u'ĩ', 0, 0xDC},    {u'Ị', u'ị', 0, 0xDE},
    {u'Ó', u'ó', 0, 0xE3},    {u'Ò', u'ò', 0, 0xDF},    {u'Ỏ', u'ỏ', 0, 0xE1},
    {u'Õ', u'õ', 0, 0xE2},    {u'Ọ', u'ọ', 0, 0xE4},    {u'Ô', u'ô', 0xA4, 0xAB},
    {u'Ố', u'ố', 0, 0xE8},    {u'Ồ', u'ồ', 0, 0xE5},    {u'Ổ', u'ổ', 0, 0xE6},
    {u'Ỗ', u'ỗ', 0, 0xE7},    {u'Ộ', u'ộ', 0, 0xE9},    {u'Ơ', u'ơ', 0xA5, 0xAC},
    {u'Ớ', u'ớ', 0, 0xED},    {u'Ờ', u'ờ', 0, 0xEA},    {u'Ở', u'ở', 0, 0xEB},
    {u'Ỡ', u'ỡ', 0, 0xEC},    {u'Ợ', u'ợ', 0, 0xEE},    {u'Ú', u'ú', 0, 0xF3},
    {u'Ù', u'ù', 0, 0xEF},    {u'Ủ', u'ủ', 0, 0xF1},    {u'Ũ', u'ũ', 0, 0xF2},
    {u'Ụ', u'ụ', 0, 0xF4},    {u'Ư', u'ư', 0xA6, 0xAD}, {u'Ứ', u'ứ', 0, 0xF8},
    {u'Ừ', u'ừ', 0, 0xF5},    {u'Ử', u'ử', 0, 0xF6},    {u'Ữ', u'ữ', 0, 0xF7},
    {u'Ự', u'ự', 0, 0xF9},    {u'Ý', u'ý', 0, 0xFD},    {u'Ỳ', u'ỳ', 0, 0xFA},
    {u'Ỷ', u'ỷ', 0, 0xFB},    {u'Ỹ', u'ỹ', 0, 0xFC},    {u'Ỵ', u'ỵ', 0, 0xFE},
    {u'Đ', u'đ', 0xA7, 0xAE},
}};

// The 134 entries (capitals first) looked up from the last entry down: the first
// match wins, so laying them into a byte-indexed table in forward order, each
// overwriting the earlier ones, gives the same answers in one step.
constexpr std::array<char16_t, 256> BuildByteTable() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<char16_t>(b);
    for (const Letter& letter : kLetters)
        table[letter.capitalByte != 0 ? letter.capitalByte : letter.smallByte] = letter.capital;
    for (const Letter& letter : kLetters) table[letter.smallByte] = letter.small;
    return table;
}

constexpr std::array<char16_t, 256> kByteTable = BuildByteTable();

}  // namespace

char16_t TcvnCharToUnicode(unsigned char byte) {
    return kByteTable[byte];
}

std::u16string TcvnToWide(std::string_view tcvn) {
    std::u16string wide;
    wide.reserve(tcvn.size());
    for (char c : tcvn) wide.push_back(TcvnCharToUnicode(static_cast<unsigned char>(c)));
    return wide;
}

}  // namespace setup
