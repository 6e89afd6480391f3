// The eight code tables as constant data.
//
// Each table is written as 67 letter rows of {capital, lower case}, the way the
// tables are usually published; FromRows lays them out as 134 entries (all
// capitals first). A pair of units is written 0xFFFF'SSSS: first unit, second unit.
#include "conversion/CodeTables.h"

namespace tavilo {
namespace {

struct LetterRow {
    std::uint32_t upper;
    std::uint32_t lower;
};
using LetterRows = std::array<LetterRow, kCapitalCount>;

constexpr CodeTable FromRows(const LetterRows& rows) {
    CodeTable table{};
    for (int r = 0; r < kCapitalCount; ++r) {
        table[r] = rows[r].upper;
        table[kCapitalCount + r] = rows[r].lower;
    }
    return table;
}

// Letter order: A with the five tones (acute, grave, hook above, tilde, dot
// below), Â, Â with tones, Ă, Ă with tones, E with tones, Ê, Ê with tones, I with
// tones, O with tones, Ô, Ô with tones, Ơ, Ơ with tones, U with tones, Ư, Ư with
// tones, Y with tones, Đ. Bare A, E, I, O, U, Y are not in the tables.

constexpr LetterRows kTcvn3Rows = {{
    {0, 0xB8},     // Á á
    {0, 0xB5},     // À à
    {0, 0xB6},     // Ả ả
    {0, 0xB7},     // Ã ã
    {0, 0xB9},     // Ạ ạ
    {0xA2, 0xA9},  // Â â
    {0, 0xCA},     // Ấ ấ
    {0, 0xC7},     // Ầ ầ
    {0, 0xC8},     // Ẩ ẩ
    {0, 0xC9},     // Ẫ ẫ
    {0, 0xCB},     // Ậ ậ
    {0xA1, 0xA8},  // Ă ă
    {0, 0xBE},     // Ắ ắ
    {0, 0xBB},     // Ằ ằ
    {0, 0xBC},     // Ẳ ẳ
    {0, 0xBD},     // Ẵ ẵ
    {0, 0xC6},     // Ặ ặ
    {0, 0xD0},     // É é
    {0, 0xCC},     // È è
    {0, 0xCE},     // Ẻ ẻ
    {0, 0xCF},     // Ẽ ẽ
    {0, 0xD1},     // Ẹ ẹ
    {0xA3, 0xAA},  // Ê ê
    {0, 0xD5},     // Ế ế
    {0, 0xD2},     // Ề ề
    {0, 0xD3},     // Ể ể
    {0, 0xD4},     // Ễ ễ
    {0, 0xD6},     // Ệ ệ
    {0, 0xDD},     // Í í
    {0, 0xD7},     // Ì ì
    {0, 0xD8},     // Ỉ ỉ
    {0, 0xDC},     // Ĩ ĩ
    {0, 0xDE},     // Ị ị
    {0, 0xE3},     // Ó ó
    {0, 0xDF},     // Ò ò
    {0, 0xE1},     // Ỏ ỏ
    {0, 0xE2},     // Õ õ
    {0, 0xE4},     // Ọ ọ
    {0xA4, 0xAB},  // Ô ô
    {0, 0xE8},     // Ố ố
    {0, 0xE5},     // Ồ ồ
    {0, 0xE6},     // Ổ ổ
    {0, 0xE7},     // Ỗ ỗ
    {0, 0xE9},     // Ộ ộ
    {0xA5, 0xAC},  // Ơ ơ
    {0, 0xED},     // Ớ ớ
    {0, 0xEA},     // Ờ ờ
    {0, 0xEB},     // Ở ở
    {0, 0xEC},     // Ỡ ỡ
    {0, 0xEE},     // Ợ ợ
    {0, 0xF3},     // Ú ú
    {0, 0xEF},     // Ù ù
    {0, 0xF1},     // Ủ ủ
    {0, 0xF2},     // Ũ ũ
    {0, 0xF4},     // Ụ ụ
    {0xA6, 0xAD},  // Ư ư
    {0, 0xF8},     // Ứ ứ
    {0, 0xF5},     // Ừ ừ
    {0, 0xF6},     // Ử ử
    {0, 0xF7},     // Ữ ữ
    {0, 0xF9},     // Ự ự
    {0, 0xFD},     // Ý ý
    {0, 0xFA},     // Ỳ ỳ
    {0, 0xFB},     // Ỷ ỷ
    {0, 0xFC},     // Ỹ ỹ
    {0, 0xFE},     // Ỵ ỵ
    {0xA7, 0xAE},  // Đ đ
}};

constexpr LetterRows kVniRows = {{
    {0x0041'00D9, 0x0061'00F9},  // Á á
    {0x0041'00D8, 0x0061'00F8},  // À à
    {0x0041'00DB, 0x0061'00FB},  // Ả ả
    {0x0041'00D5, 0x0061'00F5},  // Ã ã
    {0x0041'00CF, 0x0061'00EF},  // Ạ ạ
    {0x0041'00C2, 0x0061'00E2},  // Â â
    {0x0041'00C1, 0x0061'00E1},  // Ấ ấ
    {0x0041'00C0, 0x0061'00E0},  // Ầ ầ
    {0x0041'00C5, 0x0061'00E5},  // Ẩ ẩ
    {0x0041'00C3, 0x0061'00E3},  // Ẫ ẫ
    {0x0041'00C4, 0x0061'00E4},  // Ậ ậ
    {0x0041'00CA, 0x0061'00EA},  // Ă ă
    {0x0041'00C9, 0x0061'00E9},  // Ắ ắ
    {0x0041'00C8, 0x0061'00E8},  // Ằ ằ
    {0x0041'00DA, 0x0061'00FA},  // Ẳ ẳ
    {0x0041'00DC, 0x0061'00FC},  // Ẵ ẵ
    {0x0041'00CB, 0x0061'00EB},  // Ặ ặ
    {0x0045'00D9, 0x0065'00F9},  // É é
    {0x0045'00D8, 0x0065'00F8},  // È è
    {0x0045'00DB, 0x0065'00FB},  // Ẻ ẻ
    {0x0045'00D5, 0x0065'00F5},  // Ẽ ẽ
    {0x0045'00CF, 0x0065'00EF},  // Ẹ ẹ
    {0x0045'00C2, 0x0065'00E2},  // Ê ê
    {0x0045'00C1, 0x0065'00E1},  // Ế ế
    {0x0045'00C0, 0x0065'00E0},  // Ề ề
    {0x0045'00C5, 0x0065'00E5},  // Ể ể
    {0x0045'00C3, 0x0065'00E3},  // Ễ ễ
    {0x0045'00C4, 0x0065'00E4},  // Ệ ệ
    {0xCD, 0xED},                // Í í
    {0xCC, 0xEC},                // Ì ì
    {0xC6, 0xE6},                // Ỉ ỉ
    {0xD3, 0xF3},                // Ĩ ĩ
    {0xD2, 0xF2},                // Ị ị
    {0x004F'00D9, 0x006F'00F9},  // Ó ó
    {0x004F'00D8, 0x006F'00F8},  // Ò ò
    {0x004F'00DB, 0x006F'00FB},  // Ỏ ỏ
    {0x004F'00D5, 0x006F'00F5},  // Õ õ
    {0x004F'00CF, 0x006F'00EF},  // Ọ ọ
    {0x004F'00C2, 0x006F'00E2},  // Ô ô
    {0x004F'00C1, 0x006F'00E1},  // Ố ố
    {0x004F'00C0, 0x006F'00E0},  // Ồ ồ
    {0x004F'00C5, 0x006F'00E5},  // Ổ ổ
    {0x004F'00C3, 0x006F'00E3},  // Ỗ ỗ
    {0x004F'00C4, 0x006F'00E4},  // Ộ ộ
    {0xD4, 0xF4},                // Ơ ơ
    {0x00D4'00D9, 0x00F4'00F9},  // Ớ ớ
    {0x00D4'00D8, 0x00F4'00F8},  // Ờ ờ
    {0x00D4'00DB, 0x00F4'00FB},  // Ở ở
    {0x00D4'00D5, 0x00F4'00F5},  // Ỡ ỡ
    {0x00D4'00CF, 0x00F4'00EF},  // Ợ ợ
    {0x0055'00D9, 0x0075'00F9},  // Ú ú
    {0x0055'00D8, 0x0075'00F8},  // Ù ù
    {0x0055'00DB, 0x0075'00FB},  // Ủ ủ
    {0x0055'00D5, 0x0075'00F5},  // Ũ ũ
    {0x0055'00CF, 0x0075'00EF},  // Ụ ụ
    {0xD6, 0xF6},                // Ư ư
    {0x00D6'00D9, 0x00F6'00F9},  // Ứ ứ
    {0x00D6'00D8, 0x00F6'00F8},  // Ừ ừ
    {0x00D6'00DB, 0x00F6'00FB},  // Ử ử
    {0x00D6'00D5, 0x00F6'00F5},  // Ữ ữ
    {0x00D6'00CF, 0x00F6'00EF},  // Ự ự
    {0x0059'00D9, 0x0079'00F9},  // Ý ý
    {0x0059'00D8, 0x0079'00F8},  // Ỳ ỳ
    {0x0059'00DB, 0x0079'00FB},  // Ỷ ỷ
    {0x0059'00D5, 0x0079'00F5},  // Ỹ ỹ
    {0xCE, 0xEE},                // Ỵ ỵ
    {0xD1, 0xF1},                // Đ đ
}};

constexpr LetterRows kVietWareFRows = {{
    {0, 0xC0},     // Á á
    {0, 0xAA},     // À à
    {0, 0xB6},     // Ả ả
    {0, 0xBA},     // Ã ã
    {0, 0xC1},     // Ạ ạ
    {0x97, 0xA1},  // Â â
    {0, 0xCA},     // Ấ ấ
    {0, 0xC7},     // Ầ ầ
    {0, 0xC8},     // Ẩ ẩ
    {0, 0xC9},     // Ẫ ẫ
    {0, 0xCB},     // Ậ ậ
    {0x96, 0x9F},  // Ă ă
    {0, 0xC5},     // Ắ ắ
    {0, 0xC2},     // Ằ ằ
    {0, 0xC3},     // Ẳ ẳ
    {0, 0xC4},     // Ẵ ẵ
    {0, 0xC6},     // Ặ ặ
    {0, 0xCF},     // É é
    {0, 0xCC},     // È è
    {0, 0xCD},     // Ẻ ẻ
    {0, 0xCE},     // Ẽ ẽ
    {0, 0xD1},     // Ẹ ẹ
    {0x99, 0xA3},  // Ê ê
    {0, 0xD5},     // Ế ế
    {0, 0xD2},     // Ề ề
    {0, 0xD3},     // Ể ể
    {0, 0xD4},     // Ễ ễ
    {0, 0xD6},     // Ệ ệ
    {0, 0xDB},     // Í í
    {0, 0xD8},     // Ì ì
    {0, 0xD9},     // Ỉ ỉ
    {0, 0xDA},     // Ĩ ĩ
    {0, 0xDC},     // Ị ị
    {0, 0xE2},     // Ó ó
    {0, 0xDF},     // Ò ò
    {0, 0xE0},     // Ỏ ỏ
    {0, 0xE1},     // Õ õ
    {0, 0xE3},     // Ọ ọ
    {0x9A, 0xA4},  // Ô ô
    {0, 0xE7},     // Ố ố
    {0, 0xE4},     // Ồ ồ
    {0, 0xE5},     // Ổ ổ
    {0, 0xE6},     // Ỗ ỗ
    {0, 0xE8},     // Ộ ộ
    {0x9B, 0xA5},  // Ơ ơ
    {0, 0xEC},     // Ớ ớ
    {0, 0xE9},     // Ờ ờ
    {0, 0xEA},     // Ở ở
    {0, 0xEB},     // Ỡ ỡ
    {0, 0xED},     // Ợ ợ
    {0, 0xF2},     // Ú ú
    {0, 0xEE},     // Ù ù
    {0, 0xEF},     // Ủ ủ
    {0, 0xF1},     // Ũ ũ
    {0, 0xF3},     // Ụ ụ
    {0x9C, 0xA7},  // Ư ư
    {0, 0xF7},     // Ứ ứ
    {0, 0xF4},     // Ừ ừ
    {0, 0xF5},     // Ử ử
    {0, 0xF6},     // Ữ ữ
    {0, 0xF8},     // Ự ự
    {0, 0xFC},     // Ý ý
    {0, 0xF9},     // Ỳ ỳ
    {0, 0xFA},     // Ỷ ỷ
    {0, 0xFB},     // Ỹ ỹ
    {0, 0xFF},     // Ỵ ỵ
    {0x98, 0xA2},  // Đ đ
}};

// VPS and VISCII place a few capitals below 0x7B, where they are never looked up;
// those entries stay 0. The capitals they place above 0x7F are all present.
constexpr LetterRows kVpsRows = {{
    {0xC1, 0xE1},  // Á á
    {0x80, 0xE0},  // À à  (published capital, above 0x7F)
    {0x81, 0xE4},  // Ả ả
    {0x82, 0xE3},  // Ã ã  (published capital, above 0x7F)
    {0, 0xE5},     // Ạ ạ
    {0xC2, 0xE2},  // Â â
    {0x83, 0xC3},  // Ấ ấ
    {0x84, 0xC0},  // Ầ ầ
    {0x85, 0xC4},  // Ẩ ẩ
    {0, 0xC5},     // Ẫ ẫ
    {0, 0xC6},     // Ậ ậ
    {0x88, 0xE6},  // Ă ă
    {0x8D, 0xA1},  // Ắ ắ
    {0x8E, 0xA2},  // Ằ ằ  (published capital, above 0x7F)
    {0x8F, 0xA3},  // Ẳ ẳ
    {0xF0, 0xA4},  // Ẵ ẵ
    {0, 0xA5},     // Ặ ặ
    {0xC9, 0xE9},  // É é
    {0xD7, 0xE8},  // È è
    {0xDE, 0xC8},  // Ẻ ẻ
    {0xFE, 0xEB},  // Ẽ ẽ  (published capital, above 0x7F)
    {0, 0xCB},     // Ẹ ẹ
    {0xCA, 0xEA},  // Ê ê
    {0x90, 0x89},  // Ế ế
    {0x93, 0x8A},  // Ề ề
    {0x94, 0x8B},  // Ể ể
    {0x95, 0xCD},  // Ễ ễ
    {0, 0x8C},     // Ệ ệ
    {0xB4, 0xED},  // Í í
    {0xB5, 0xEC},  // Ì ì
    {0xB7, 0xCC},  // Ỉ ỉ
    {0xB8, 0xEF},  // Ĩ ĩ
    {0, 0xCE},     // Ị ị
    {0xB9, 0xF3},  // Ó ó
    {0xBC, 0xF2},  // Ò ò
    {0xBD, 0xD5},  // Ỏ ỏ
    {0xBE, 0xF5},  // Õ õ
    {0, 0x86},     // Ọ ọ
    {0xD4, 0xF4},  // Ô ô
    {0x96, 0xD3},  // Ố ố
    {0x97, 0xD2},  // Ồ ồ
    {0x98, 0xB0},  // Ổ ổ
    {0x99, 0x87},  // Ỗ ỗ
    {0, 0xB6},     // Ộ ộ
    {0xF7, 0xD6},  // Ơ ơ
    {0x9D, 0xA7},  // Ớ ớ  (published capital, above 0x7F)
    {0x9E, 0xA9},  // Ờ ờ  (published capital, above 0x7F)
    {0x9F, 0xAA},  // Ở ở
    {0xA6, 0xAB},  // Ỡ ỡ
    {0, 0xAE},     // Ợ ợ
    {0xDA, 0xFA},  // Ú ú
    {0xA8, 0xF9},  // Ù ù
    {0xD1, 0xFB},  // Ủ ủ
    {0xAC, 0xDB},  // Ũ ũ
    {0, 0xF8},     // Ụ ụ
    {0xD0, 0xDC},  // Ư ư
    {0xAD, 0xD9},  // Ứ ứ
    {0xAF, 0xD8},  // Ừ ừ
    {0xB1, 0xBA},  // Ử ử
    {0, 0xBB},     // Ữ ữ
    {0, 0xBF},     // Ự ự
    {0xDD, 0x9A},  // Ý ý
    {0xB2, 0xFF},  // Ỳ ỳ
    {0xFD, 0x9B},  // Ỷ ỷ  (published capital, above 0x7F)
    {0xB3, 0xCF},  // Ỹ ỹ
    {0, 0x9C},     // Ỵ ỵ
    {0xF1, 0xC7},  // Đ đ
}};

constexpr LetterRows kVisciiRows = {{
    {0xC1, 0xE1},  // Á á
    {0xC0, 0xE0},  // À à
    {0xC4, 0xE4},  // Ả ả
    {0xC3, 0xE3},  // Ã ã
    {0x80, 0xD5},  // Ạ ạ  (published capital, above 0x7F)
    {0xC2, 0xE2},  // Â â
    {0x84, 0xA4},  // Ấ ấ
    {0x85, 0xA5},  // Ầ ầ
    {0x86, 0xA6},  // Ẩ ẩ
    {0, 0xE7},     // Ẫ ẫ
    {0x87, 0xA7},  // Ậ ậ
    {0xC5, 0xE5},  // Ă ă
    {0x81, 0xA1},  // Ắ ắ
    {0x82, 0xA2},  // Ằ ằ  (published capital, above 0x7F)
    {0, 0xC6},     // Ẳ ẳ
    {0, 0xC7},     // Ẵ ẵ
    {0x83, 0xA3},  // Ặ ặ
    {0xC9, 0xE9},  // É é
    {0xC8, 0xE8},  // È è
    {0xCB, 0xEB},  // Ẻ ẻ
    {0x88, 0xA8},  // Ẽ ẽ
    {0x89, 0xA9},  // Ẹ ẹ
    {0xCA, 0xEA},  // Ê ê
    {0x8A, 0xAA},  // Ế ế
    {0x8B, 0xAB},  // Ề ề
    {0x8C, 0xAC},  // Ể ể
    {0x8D, 0xAD},  // Ễ ễ
    {0x8E, 0xAE},  // Ệ ệ  (published capital, above 0x7F)
    {0xCD, 0xED},  // Í í
    {0xCC, 0xEC},  // Ì ì
    {0x9B, 0xEF},  // Ỉ ỉ
    {0xCE, 0xEE},  // Ĩ ĩ
    {0x98, 0xB8},  // Ị ị
    {0xD3, 0xF3},  // Ó ó
    {0xD2, 0xF2},  // Ò ò
    {0x99, 0xF6},  // Ỏ ỏ
    {0xA0, 0xF5},  // Õ õ  (published capital, above 0x7F)
    {0x9A, 0xF7},  // Ọ ọ
    {0xD4, 0xF4},  // Ô ô
    {0x8F, 0xAF},  // Ố ố
    {0x90, 0xB0},  // Ồ ồ
    {0x91, 0xB1},  // Ổ ổ
    {0x92, 0xB2},  // Ỗ ỗ
    {0x93, 0xB5},  // Ộ ộ
    {0xB4, 0xBD},  // Ơ ơ
    {0x95, 0xBE},  // Ớ ớ
    {0x96, 0xB6},  // Ờ ờ
    {0x97, 0xB7},  // Ở ở
    {0xB3, 0xDE},  // Ỡ ỡ
    {0x94, 0xFE},  // Ợ ợ
    {0xDA, 0xFA},  // Ú ú
    {0xD9, 0xF9},  // Ù ù
    {0x9C, 0xFC},  // Ủ ủ
    {0x9D, 0xFB},  // Ũ ũ
    {0x9E, 0xF8},  // Ụ ụ  (published capital, above 0x7F)
    {0xBF, 0xDF},  // Ư ư
    {0xBA, 0xD1},  // Ứ ứ
    {0xBB, 0xD7},  // Ừ ừ
    {0xBC, 0xD8},  // Ử ử
    {0xFF, 0xE6},  // Ữ ữ
    {0xB9, 0xF1},  // Ự ự
    {0xDD, 0xFD},  // Ý ý
    {0x9F, 0xCF},  // Ỳ ỳ
    {0, 0xD6},     // Ỷ ỷ
    {0, 0xDB},     // Ỹ ỹ
    {0, 0xDC},     // Ỵ ỵ
    {0xD0, 0xF0},  // Đ đ
}};

constexpr LetterRows kVietWareXRows = {{
    {0x0041'00CF, 0x0061'00EF},  // Á á
    {0x0041'00CC, 0x0061'00EC},  // À à
    {0x0041'00CD, 0x0061'00ED},  // Ả ả
    {0x0041'00CE, 0x0061'00EE},  // Ã ã
    {0x0041'00DB, 0x0061'00FB},  // Ạ ạ
    {0xC1, 0xE1},                // Â â
    {0x00C1'00DA, 0x00E1'00FA},  // Ấ ấ
    {0x00C1'00D6, 0x00E1'00F6},  // Ầ ầ
    {0x00C1'00D8, 0x00E1'00F8},  // Ẩ ẩ
    {0x00C1'00D9, 0x00E1'00F9},  // Ẫ ẫ
    {0x00C1'00DB, 0x00E1'00FB},  // Ậ ậ
    {0xC0, 0xE0},                // Ă ă
    {0x00C0'00D5, 0x00E0'00F5},  // Ắ ắ
    {0x00C0'00D2, 0x00E0'00F2},  // Ằ ằ
    {0x00C0'00D3, 0x00E0'00F3},  // Ẳ ẳ
    {0x00C0'00D4, 0x00E0'00F4},  // Ẵ ẵ
    {0x00C0'00DB, 0x00E0'00FB},  // Ặ ặ
    {0x0045'00CF, 0x0065'00EF},  // É é
    {0x0045'00CC, 0x0065'00EC},  // È è
    {0x0045'00CD, 0x0065'00ED},  // Ẻ ẻ
    {0x0045'00CE, 0x0065'00EE},  // Ẽ ẽ
    {0x0045'00DB, 0x0065'00FB},  // Ẹ ẹ
    {0xC3, 0xE3},                // Ê ê
    {0x00C3'00DA, 0x00E3'00FA},  // Ế ế
    {0x00C3'00D6, 0x00E3'00F6},  // Ề ề
    {0x00C3'00D8, 0x00E3'00F8},  // Ể ể
    {0x00C3'00D9, 0x00E3'00F9},  // Ễ ễ
    {0x00C3'00DB, 0x00E3'00FB},  // Ệ ệ
    {0xCA, 0xEA},                // Í í
    {0xC7, 0xE7},                // Ì ì
    {0xC8, 0xE8},                // Ỉ ỉ
    {0xC9, 0xE9},                // Ĩ ĩ
    {0xCB, 0xEB},                // Ị ị
    {0x004F'00CF, 0x006F'00EF},  // Ó ó
    {0x004F'00CC, 0x006F'00EC},  // Ò ò
    {0x004F'00CD, 0x006F'00ED},  // Ỏ ỏ
    {0x004F'00CE, 0x006F'00EE},  // Õ õ
    {0x004F'00DC, 0x006F'00FC},  // Ọ ọ
    {0xC4, 0xE4},                // Ô ô
    {0x00C4'00DA, 0x00E4'00FA},  // Ố ố
    {0x00C4'00D6, 0x00E4'00F6},  // Ồ ồ
    {0x00C4'00D8, 0x00E4'00F8},  // Ổ ổ
    {0x00C4'00D9, 0x00E4'00F9},  // Ỗ ỗ
    {0x00C4'00DC, 0x00E4'00FC},  // Ộ ộ
    {0xC5, 0xE5},                // Ơ ơ
    {0x00C5'00CF, 0x00E5'00EF},  // Ớ ớ
    {0x00C5'00CC, 0x00E5'00EC},  // Ờ ờ
    {0x00C5'00CD, 0x00E5'00ED},  // Ở ở
    {0x00C5'00CE, 0x00E5'00EE},  // Ỡ ỡ
    {0x00C5'00DC, 0x00E5'00FC},  // Ợ ợ
    {0x0055'00CF, 0x0075'00EF},  // Ú ú
    {0x0055'00CC, 0x0075'00EC},  // Ù ù
    {0x0055'00CD, 0x0075'00ED},  // Ủ ủ
    {0x0055'00CE, 0x0075'00EE},  // Ũ ũ
    {0x0055'00DB, 0x0075'00FB},  // Ụ ụ
    {0xC6, 0xE6},                // Ư ư
    {0x00C6'00CF, 0x00E6'00EF},  // Ứ ứ
    {0x00C6'00CC, 0x00E6'00EC},  // Ừ ừ
    {0x00C6'00CD, 0x00E6'00ED},  // Ử ử
    {0x00C6'00CE, 0x00E6'00EE},  // Ữ ữ
    {0x00C6'00DB, 0x00E6'00FB},  // Ự ự
    {0x0059'00CF, 0x0079'00EF},  // Ý ý
    {0x0059'00CC, 0x0079'00EC},  // Ỳ ỳ
    {0x0059'00CD, 0x0079'00ED},  // Ỷ ỷ
    {0x0059'00CE, 0x0079'00EE},  // Ỹ ỹ
    {0x0059'00D1, 0x0079'00F1},  // Ỵ ỵ
    {0xC2, 0xE2},                // Đ đ
}};

constexpr LetterRows kUnicodePrecomposedRows = {{
    {0xC1, 0xE1},      // Á á
    {0xC0, 0xE0},      // À à
    {0x1EA2, 0x1EA3},  // Ả ả
    {0xC3, 0xE3},      // Ã ã
    {0x1EA0, 0x1EA1},  // Ạ ạ
    {0xC2, 0xE2},      // Â â
    {0x1EA4, 0x1EA5},  // Ấ ấ
    {0x1EA6, 0x1EA7},  // Ầ ầ
    {0x1EA8, 0x1EA9},  // Ẩ ẩ
    {0x1EAA, 0x1EAB},  // Ẫ ẫ
    {0x1EAC, 0x1EAD},  // Ậ ậ
    {0x0102, 0x0103},  // Ă ă
    {0x1EAE, 0x1EAF},  // Ắ ắ
    {0x1EB0, 0x1EB1},  // Ằ ằ
    {0x1EB2, 0x1EB3},  // Ẳ ẳ
    {0x1EB4, 0x1EB5},  // Ẵ ẵ
    {0x1EB6, 0x1EB7},  // Ặ ặ
    {0xC9, 0xE9},      // É é
    {0xC8, 0xE8},      // È è
    {0x1EBA, 0x1EBB},  // Ẻ ẻ
    {0x1EBC, 0x1EBD},  // Ẽ ẽ
    {0x1EB8, 0x1EB9},  // Ẹ ẹ
    {0xCA, 0xEA},      // Ê ê
    {0x1EBE, 0x1EBF},  // Ế ế
    {0x1EC0, 0x1EC1},  // Ề ề
    {0x1EC2, 0x1EC3},  // Ể ể
    {0x1EC4, 0x1EC5},  // Ễ ễ
    {0x1EC6, 0x1EC7},  // Ệ ệ
    {0xCD, 0xED},      // Í í
    {0xCC, 0xEC},      // Ì ì
    {0x1EC8, 0x1EC9},  // Ỉ ỉ
    {0x0128, 0x0129},  // Ĩ ĩ
    {0x1ECA, 0x1ECB},  // Ị ị
    {0xD3, 0xF3},      // Ó ó
    {0xD2, 0xF2},      // Ò ò
    {0x1ECE, 0x1ECF},  // Ỏ ỏ
    {0xD5, 0xF5},      // Õ õ
    {0x1ECC, 0x1ECD},  // Ọ ọ
    {0xD4, 0xF4},      // Ô ô
    {0x1ED0, 0x1ED1},  // Ố ố
    {0x1ED2, 0x1ED3},  // Ồ ồ
    {0x1ED4, 0x1ED5},  // Ổ ổ
    {0x1ED6, 0x1ED7},  // Ỗ ỗ
    {0x1ED8, 0x1ED9},  // Ộ ộ
    {0x01A0, 0x01A1},  // Ơ ơ
    {0x1EDA, 0x1EDB},  // Ớ ớ
    {0x1EDC, 0x1EDD},  // Ờ ờ
    {0x1EDE, 0x1EDF},  // Ở ở
    {0x1EE0, 0x1EE1},  // Ỡ ỡ
    {0x1EE2, 0x1EE3},  // Ợ ợ
    {0xDA, 0xFA},      // Ú ú
    {0xD9, 0xF9},      // Ù ù
    {0x1EE6, 0x1EE7},  // Ủ ủ
    {0x0168, 0x0169},  // Ũ ũ
    {0x1EE4, 0x1EE5},  // Ụ ụ
    {0x01AF, 0x01B0},  // Ư ư
    {0x1EE8, 0x1EE9},  // Ứ ứ
    {0x1EEA, 0x1EEB},  // Ừ ừ
    {0x1EEC, 0x1EED},  // Ử ử
    {0x1EEE, 0x1EEF},  // Ữ ữ
    {0x1EF0, 0x1EF1},  // Ự ự
    {0xDD, 0xFD},      // Ý ý
    {0x1EF2, 0x1EF3},  // Ỳ ỳ
    {0x1EF6, 0x1EF7},  // Ỷ ỷ
    {0x1EF8, 0x1EF9},  // Ỹ ỹ
    {0x1EF4, 0x1EF5},  // Ỵ ỵ
    {0x0110, 0x0111},  // Đ đ
}};

constexpr LetterRows kUnicodeCompositeRows = {{
    {0x0041'0301, 0x0061'0301},  // Á á
    {0x0041'0300, 0x0061'0300},  // À à
    {0x0041'0309, 0x0061'0309},  // Ả ả
    {0x0041'0303, 0x0061'0303},  // Ã ã
    {0x0041'0323, 0x0061'0323},  // Ạ ạ
    {0xC2, 0xE2},                // Â â
    {0x00C2'0301, 0x00E2'0301},  // Ấ ấ
    {0x00C2'0300, 0x00E2'0300},  // Ầ ầ
    {0x00C2'0309, 0x00E2'0309},  // Ẩ ẩ
    {0x00C2'0303, 0x00E2'0303},  // Ẫ ẫ
    {0x00C2'0323, 0x00E2'0323},  // Ậ ậ
    {0x0102, 0x0103},            // Ă ă
    {0x0102'0301, 0x0103'0301},  // Ắ ắ
    {0x0102'0300, 0x0103'0300},  // Ằ ằ
    {0x0102'0309, 0x0103'0309},  // Ẳ ẳ
    {0x0102'0303, 0x0103'0303},  // Ẵ ẵ
    {0x0102'0323, 0x0103'0323},  // Ặ ặ
    {0x0045'0301, 0x0065'0301},  // É é
    {0x0045'0300, 0x0065'0300},  // È è
    {0x0045'0309, 0x0065'0309},  // Ẻ ẻ
    {0x0045'0303, 0x0065'0303},  // Ẽ ẽ
    {0x0045'0323, 0x0065'0323},  // Ẹ ẹ
    {0xCA, 0xEA},                // Ê ê
    {0x00CA'0301, 0x00EA'0301},  // Ế ế
    {0x00CA'0300, 0x00EA'0300},  // Ề ề
    {0x00CA'0309, 0x00EA'0309},  // Ể ể
    {0x00CA'0303, 0x00EA'0303},  // Ễ ễ
    {0x00CA'0323, 0x00EA'0323},  // Ệ ệ
    {0x0049'0301, 0x0069'0301},  // Í í
    {0x0049'0300, 0x0069'0300},  // Ì ì
    {0x0049'0309, 0x0069'0309},  // Ỉ ỉ
    {0x0049'0303, 0x0069'0303},  // Ĩ ĩ
    {0x0049'0323, 0x0069'0323},  // Ị ị
    {0x004F'0301, 0x006F'0301},  // Ó ó
    {0x004F'0300, 0x006F'0300},  // Ò ò
    {0x004F'0309, 0x006F'0309},  // Ỏ ỏ
    {0x004F'0303, 0x006F'0303},  // Õ õ
    {0x004F'0323, 0x006F'0323},  // Ọ ọ
    {0xD4, 0xF4},                // Ô ô
    {0x00D4'0301, 0x00F4'0301},  // Ố ố
    {0x00D4'0300, 0x00F4'0300},  // Ồ ồ
    {0x00D4'0309, 0x00F4'0309},  // Ổ ổ
    {0x00D4'0303, 0x00F4'0303},  // Ỗ ỗ
    {0x00D4'0323, 0x00F4'0323},  // Ộ ộ
    {0x01A0, 0x01A1},            // Ơ ơ
    {0x01A0'0301, 0x01A1'0301},  // Ớ ớ
    {0x01A0'0300, 0x01A1'0300},  // Ờ ờ
    {0x01A0'0309, 0x01A1'0309},  // Ở ở
    {0x01A0'0303, 0x01A1'0303},  // Ỡ ỡ
    {0x01A0'0323, 0x01A1'0323},  // Ợ ợ
    {0x0055'0301, 0x0075'0301},  // Ú ú
    {0x0055'0300, 0x0075'0300},  // Ù ù
    {0x0055'0309, 0x0075'0309},  // Ủ ủ
    {0x0055'0303, 0x0075'0303},  // Ũ ũ
    {0x0055'0323, 0x0075'0323},  // Ụ ụ
    {0x01AF, 0x01B0},            // Ư ư
    {0x01AF'0301, 0x01B0'0301},  // Ứ ứ
    {0x01AF'0300, 0x01B0'0300},  // Ừ ừ
    {0x01AF'0309, 0x01B0'0309},  // Ử ử
    {0x01AF'0303, 0x01B0'0303},  // Ữ ữ
    {0x01AF'0323, 0x01B0'0323},  // Ự ự
    {0x0059'0301, 0x0079'0301},  // Ý ý
    {0x0059'0300, 0x0079'0300},  // Ỳ ỳ
    {0x0059'0309, 0x0079'0309},  // Ỷ ỷ
    {0x0059'0303, 0x0079'0303},  // Ỹ ỹ
    {0x0059'0323, 0x0079'0323},  // Ỵ ỵ
    {0x0110, 0x0111},            // Đ đ
}};

constexpr std::array<CodeTable, 8> kTables = {
    FromRows(kTcvn3Rows),
    FromRows(kVniRows),
    FromRows(kVietWareFRows),
    FromRows(kVpsRows),
    FromRows(kVisciiRows),
    FromRows(kVietWareXRows),
    FromRows(kUnicodePrecomposedRows),
    FromRows(kUnicodeCompositeRows),
};

}  // namespace

const CodeTable& CodeTableOfKind(CodeKind kind) {
    return kTables.at(kind);
}

const std::array<TCode, 6> CodeRecords = {{
    {{".Vn", ""}, {"H", "U"}},    // TCVN3
    {{"VNI", ""}, {"", ""}},      // VNI
    {{"SVN", ""}, {"H", ""}},     // VietWare F
    {{"VPS", ""}, {"Hoa", ""}},   // VPS
    {{"VISCII", ""}, {"H", ""}},  // VISCII
    {{"VN", ""}, {"H", ""}},      // VietWare X
}};

}  // namespace tavilo
