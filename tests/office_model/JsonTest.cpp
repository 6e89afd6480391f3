/*
 * Tests for the JSON reader and writer. Write and Parse must round-trip any UTF-16 string and any
 * nested value. Malformed text, nesting that is too deep and access by the wrong type must throw
 * JsonError.
 */
#include <gtest/gtest.h>

#include "office/Json.h"

namespace {

using office::json::Array;
using office::json::JsonError;
using office::json::Object;
using office::json::Parse;
using office::json::Value;
using office::json::Write;

TEST(JsonTest, StringsKeepEveryUtf16UnitIncludingUnpairedSurrogates) {
    const std::u16string texts[] = {
        u"Tiếng Việt có dấu",
        u"quote \" backslash \\ tab \t bell \a",
        std::u16string(u"lone high \xD800 here"),
        std::u16string(u"lone low \xDC00"),
        std::u16string(u"reversed \xDC00\xD800"),
        u"pair \U0001F600 kept",
        std::u16string(u"nul \0 inside", 12),
    };
    for (const auto& text : texts) {
        std::string written = Write(Value(text));
        EXPECT_EQ(Parse(written).String(), text);
        // Whatever the text, what crosses is valid UTF-8 JSON.
        EXPECT_NO_THROW(office::json::FromUtf8(written));
    }
    EXPECT_EQ(Write(Value(std::u16string(u"a\xD800"))), "\"a\\uD800\"");
    EXPECT_EQ(Write(Value(u"ệ")), "\"\xE1\xBB\x87\"");
}

TEST(JsonTest, NestedValuesRoundTrip) {
    Value v = Object{
        {"n", 12.5}, {"b", true}, {"null", nullptr}, {"a", Array{1, u"x", Array{}, Object{}}}};
    Value back = Parse(Write(v));
    EXPECT_EQ(back.Get("n").Number(), 12.5);
    EXPECT_TRUE(back.Get("b").Bool());
    EXPECT_TRUE(back.Get("null").IsNull());
    ASSERT_EQ(back.Get("a").Items().size(), 4u);
    EXPECT_EQ(back.Get("a").Items()[1].String(), u"x");
    EXPECT_EQ(Write(back), Write(v));
}

TEST(JsonTest, MalformedInputIsRefused) {
    const char* bad[] = {
        "",        "{",         "[1,]", "{\"a\" 1}",    "\"open",           "\"\\u12\"",
        "\"\\q\"", "tru",       "1 2",  "\"\xC0\x80\"", "\"\xED\xA0\x80\"", "\"\xE1\xBB\"",
        "-",       "{\"a\":1,}"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Parse(text), JsonError);
    }
    // One hundred nested arrays are refused, so Parse enforces a depth limit no higher than that.
    EXPECT_THROW(Parse(std::string(100, '[') + std::string(100, ']')), JsonError);
}

TEST(JsonTest, WrongTypesAndMissingMembersThrow) {
    Value v = Parse("{\"s\":\"x\",\"n\":3}");
    EXPECT_THROW(v.Get("s").Number(), JsonError);
    EXPECT_THROW(v.Get("n").String(), JsonError);
    // Get throws for an absent member; NumberOr is the form that falls back to a default.
    EXPECT_THROW(v.Get("missing"), JsonError);
    EXPECT_EQ(v.NumberOr("missing", 7), 7);
    EXPECT_EQ(v.Get("n").Int(), 3);
    // 1e300 parses as a number, but Int refuses it rather than returning a narrowed value.
    EXPECT_THROW(Parse("1e300").Int(), JsonError);
}

}  // namespace
