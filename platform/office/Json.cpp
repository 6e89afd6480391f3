/*
 * Reads and writes the JSON values declared in Json.h. Writing walks a Value recursively into one
 * compact UTF-8 string, escaping only quotes, backslashes, control units and unpaired surrogates.
 * Parsing is a recursive-descent Parser over a string_view with a single cursor, p_, which each
 * step advances; any malformed input throws JsonError through Fail. ToUtf8 and FromUtf8 reuse the
 * same conversions, FromUtf8 by quoting its text and parsing it as a JSON string.
 */
#include "office/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace office::json {

namespace {

// Every parse and write error passes through here, so all of them carry the same prefix and the
// same exception type.
[[noreturn]] void Fail(const std::string& what) {
    throw JsonError("malformed JSON: " + what);
}

// A valid surrogate pair is a high unit directly followed by a low unit; every other unit in
// either range counts as unpaired.
bool IsHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Picks 1 to 4 bytes by range. For example, U+00E9 is below 0x800, so it gives 0xC0|0x03 and then
// 0x80|0x29, the bytes C3 A9. Callers in this file pass only values up to 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Writes a six-character escape with upper-case hex digits; the buffer holds those six and the
// terminating null.
void AppendEscape(std::string& out, unsigned unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", unit);
    out += buffer;
}

void WriteString(std::string& out, std::u16string_view s) {
    out += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t u = s[i];
        if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u < 0x20) {
            AppendEscape(out, u);
        } else if (IsHigh(u) && i + 1 < s.size() && IsLow(s[i + 1])) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (IsHigh(u) || IsLow(u)) {
            AppendEscape(out, u);  // unpaired: only an escape can carry it
        } else {
            AppendUtf8(out, u);
        }
    }
    out += '"';
}

// to_chars with no format writes the shortest text that reads back to the same double. NaN and the
// infinities have no JSON form, so they throw.
void WriteNumber(std::string& out, double d) {
    if (!std::isfinite(d)) Fail("number out of range");
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, end);
}

void WriteValue(std::string& out, const Value& v);

// Reads one document from the front of s_ to its end; each helper leaves p_ just past what it
// consumed.
class Parser {
  public:
    explicit Parser(std::string_view text) : s_(text) {}

    // The whole text must be a single value with only whitespace after it, so "1 2" fails here.
    Value Document() {
        Value v = ParseValue(0);
        SkipSpace();
        if (p_ != s_.size()) Fail("text after the value");
        return v;
    }

  private:
    // Limits recursion: a value nested inside more than 64 arrays or objects throws instead of
    // recursing further.
    static constexpr int kMaxDepth = 64;

    void SkipSpace() {
        while (p_ < s_.size() &&
               (s_[p_] == ' ' || s_[p_] == '\n' || s_[p_] == '\r' || s_[p_] == '\t'))
            ++p_;
    }
    // Skips whitespace first, so callers test the next significant character directly; reaching
    // the end of the text is an error here, not a zero char.
    char Peek() {
        SkipSpace();
        if (p_ >= s_.size()) Fail("unexpected end");
        return s_[p_];
    }
    void Expect(char c) {
        if (Peek() != c) Fail(std::string("expected ") + c);
        ++p_;
    }
    // Matches a keyword at p_ without skipping space, since ParseValue's Peek already did. On a
    // mismatch p_ stays where it was, so the next alternative can try.
    bool Literal(std::string_view word) {
        if (s_.substr(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    // A character that starts no string, container or keyword falls to ParseNumber, which reports
    // any such text as a bad number.
    Value ParseValue(int depth) {
        if (depth > kMaxDepth) Fail("nested too deeply");
        char c = Peek();
        if (c == '{') return ParseObject(depth);
        if (c == '[') return ParseArray(depth);
        if (c == '"') return ParseString();
        if (Literal("true")) return true;
        if (Literal("false")) return false;
        if (Literal("null")) return nullptr;
        return ParseNumber();
    }

    // Keys go through ParseString, so they may hold escapes, and are stored as UTF-8; a repeated
    // key keeps its last value. A trailing comma fails, because ParseString then expects a quote.
    Value ParseObject(int depth) {
        Expect('{');
        Object members;
        if (Peek() == '}') {
            ++p_;
            return members;
        }
        for (;;) {
            std::u16string key = ParseString();
            Expect(':');
            members[ToUtf8(key)] = ParseValue(depth + 1);
            if (Peek() == ',') {
                ++p_;
                continue;
            }
            Expect('}');
            return members;
        }
    }

    // A trailing comma fails here as well: ParseValue meets ']' and ParseNumber reports a bad
    // number.
    Value ParseArray(int depth) {
        Expect('[');
        Array items;
        if (Peek() == ']') {
            ++p_;
            return items;
        }
        for (;;) {
            items.push_back(ParseValue(depth + 1));
            if (Peek() == ',') {
                ++p_;
                continue;
            }
            Expect(']');
            return items;
        }
    }

    // from_chars must consume all four characters, so "12G4" fails as a bad escape.
    unsigned Hex4() {
        if (p_ + 4 > s_.size()) Fail("short escape");
        unsigned value = 0;
        auto [end, ec] = std::from_chars(s_.data() + p_, s_.data() + p_ + 4, value, 16);
        if (ec != std::errc() || end != s_.data() + p_ + 4) Fail("bad escape");
        p_ += 4;
        return value;
    }

    std::u16string ParseString() {
        Expect('"');
        std::u16string out;
        for (;;) {
            if (p_ >= s_.size()) Fail("unterminated string");
            unsigned char c = static_cast<unsigned char>(s_[p_++]);
            if (c == '"') return out;
            if (c == '\\') {
                if (p_ >= s_.size()) Fail("unterminated escape");
                char e = s_[p_++];
                switch (e) {
                    case '"':
                        out += u'"';
                        break;
                    case '\\':
                        out += u'\\';
                        break;
                    case '/':
                        out += u'/';
                        break;
                    case 'b':
                        out += u'\b';
                        break;
                    case 'f':
                        out += u'\f';
                        break;
                    case 'n':
                        out += u'\n';
                        break;
                    case 'r':
                        out += u'\r';
                        break;
                    case 't':
                        out += u'\t';
                        break;
                    case 'u':
                        out += static_cast<char16_t>(Hex4());
                        break;
                    default:
                        Fail("unknown escape");
                }
            } else if (c < 0x80) {
                out += static_cast<char16_t>(c);
            } else {
                // Steps back so that DecodeUtf8 reads the lead byte this loop already took.
                --p_;
                AppendUtf16(out, DecodeUtf8());
            }
        }
    }

    // The lead byte fixes how many continuation bytes follow, and the mask keeps its payload bits
    // (0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes). A stray continuation byte fails here, and
    // each continuation byte adds six bits.
    char32_t DecodeUtf8() {
        unsigned char lead = static_cast<unsigned char>(s_[p_++]);
        int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        if (extra < 0 || lead > 0xF4) Fail("bad UTF-8");
        char32_t c = lead & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) {
            if (p_ >= s_.size()) Fail("bad UTF-8");
            unsigned char next = static_cast<unsigned char>(s_[p_++]);
            if ((next & 0xC0) != 0x80) Fail("bad UTF-8");
            c = (c << 6) | (next & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum of 0x80), values
        // past U+10FFFF and encoded surrogates.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) Fail("bad UTF-8");
        return c;
    }

    // 0x1F600 minus 0x10000 is 0xF600, which gives the units 0xD800 + 0x3D and 0xDC00 + 0x200.
    static void AppendUtf16(std::u16string& out, char32_t c) {
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }

    // Takes the longest run of number characters and requires from_chars to read all of it, so
    // "1-2" or a lone "-" fails instead of yielding a prefix.
    Value ParseNumber() {
        std::size_t start = p_;
        while (p_ < s_.size() &&
               std::string_view("+-0123456789.eE").find(s_[p_]) != std::string_view::npos)
            ++p_;
        double d = 0;
        auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + p_, d);
        if (start == p_ || ec != std::errc() || end != s_.data() + p_) Fail("bad number");
        return d;
    }

    std::string_view s_;
    std::size_t p_ = 0;
};

// Branch order follows the tests, and anything that is none of the tested kinds is written as an
// array. Members come out in the map's key order, so equal objects write equal text.
void WriteValue(std::string& out, const Value& v) {
    if (v.IsNull()) {
        out += "null";
    } else if (v.IsObject()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : v.Members()) {
            if (!first) out += ',';
            first = false;
            WriteString(out, FromUtf8(key));
            out += ':';
            WriteValue(out, member);
        }
        out += '}';
    } else if (v.IsBool()) {
        out += v.Bool() ? "true" : "false";
    } else if (v.IsNumber()) {
        WriteNumber(out, v.Number());
    } else if (v.IsString()) {
        WriteString(out, v.String());
    } else {
        out += '[';
        bool first = true;
        for (const Value& item : v.Items()) {
            if (!first) out += ',';
            first = false;
            WriteValue(out, item);
        }
        out += ']';
    }
}

}  // namespace

bool Value::Bool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    throw JsonError("JSON value is not a Boolean");
}

double Value::Number() const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    throw JsonError("JSON value is not a number");
}

// Checks the range before converting; a fractional value truncates toward zero, so 2.9 gives 2 and
// -2.9 gives -2.
int Value::Int() const {
    double d = Number();
    if (d < -2147483648.0 || d > 2147483647.0) throw JsonError("JSON number out of range");
    return static_cast<int>(d);
}

const std::u16string& Value::String() const {
    if (auto* s = std::get_if<std::u16string>(&v_)) return *s;
    throw JsonError("JSON value is not a string");
}

const Array& Value::Items() const {
    if (auto* a = std::get_if<std::shared_ptr<Array>>(&v_)) return **a;
    throw JsonError("JSON value is not an array");
}

const Object& Value::Members() const {
    if (auto* o = std::get_if<std::shared_ptr<Object>>(&v_)) return **o;
    throw JsonError("JSON value is not an object");
}

const Value& Value::Get(const std::string& name) const {
    const Object& members = Members();
    auto it = members.find(name);
    if (it == members.end()) throw JsonError("JSON object has no member " + name);
    return it->second;
}

// Unlike Members, this does not throw for a value that is not an object; such a value simply has
// no members.
bool Value::Has(const std::string& name) const {
    return IsObject() && Members().count(name) != 0;
}

// The fallback covers only a missing member; a member of the wrong type still throws from String.
std::u16string Value::StringOr(const std::string& name, std::u16string fallback) const {
    return Has(name) ? Get(name).String() : fallback;
}

double Value::NumberOr(const std::string& name, double fallback) const {
    return Has(name) ? Get(name).Number() : fallback;
}

bool Value::BoolOr(const std::string& name, bool fallback) const {
    return Has(name) ? Get(name).Bool() : fallback;
}

std::string Write(const Value& value) {
    std::string out;
    WriteValue(out, value);
    return out;
}

Value Parse(std::string_view text) {
    return Parser(text).Document();
}

// An unpaired surrogate becomes U+FFFD here, unlike in WriteString, which keeps it as an escape.
std::string ToUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, (IsHigh(u) || IsLow(u)) ? 0xFFFD : u);
        }
    }
    return out;
}

// Escapes only quotes and backslashes and lets the parser decode the bytes, so invalid UTF-8
// throws JsonError.
std::u16string FromUtf8(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return Parse(quoted).String();
}

}  // namespace office::json
