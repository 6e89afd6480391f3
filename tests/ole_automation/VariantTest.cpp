/*
 * Tests the library's Variant type: which types each coercion accepts and which raise
 * DISP_E_TYPEMISMATCH, how the not-given marker is stored, how by-reference copies share one cell,
 * and which error each call through a non-object raises. The last test checks Guid::Parse on
 * registry-style text. Raised errors are compared by the code ErrorOf gives for each lambda.
 */
#include <optional>

#include "TestServer.h"

namespace {

using ole::Variant;
using testserver::ErrorOf;

// One row of the ToInt32 table; SCOPED_TRACE puts its name in the output of a failing row.
struct Int32Case {
    const char* name;
    Variant value;
    std::optional<std::int32_t> expected;  // nullopt: a type mismatch
};

// Only integers, Booleans and Empty convert: a double is refused even when whole, so 2.0 raises
// rather than giving 2, and text holding digits is not parsed.
TEST(VariantTest, ToInt32AcceptsEveryIntegerWidthAndBooleansOnly) {
    const Int32Case cases[] = {
        {"16-bit", Variant(std::int16_t{-5}), -5},
        {"32-bit", Variant(70000), 70000},
        {"True is -1", Variant(true), -1},
        {"False is 0", Variant(false), 0},
        {"empty is 0", Variant(), 0},
        {"by reference", ole::ByRef(Variant(std::int16_t{7})), 7},
        {"double", Variant(2.0), std::nullopt},
        {"text of a number", Variant(u"8"), std::nullopt},
        {"null", Variant::Null(), std::nullopt},
        {"not given", Variant::Missing(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected)
            EXPECT_EQ(c.value.ToInt32(), *c.expected);
        else
            EXPECT_EQ(ErrorOf([&] { c.value.ToInt32(); }), ole::DISP_E_TYPEMISMATCH);
    }
}

// Empty becomes the empty string but an integer does not become text, so ToString does no number
// formatting; Null is refused as a Boolean.
TEST(VariantTest, OtherCoercions) {
    EXPECT_EQ(Variant(std::int16_t{3}).ToDouble(), 3.0);
    EXPECT_EQ(Variant(2.5).ToDouble(), 2.5);
    EXPECT_TRUE(Variant(-1).ToBool());
    EXPECT_FALSE(Variant(0.0).ToBool());
    EXPECT_EQ(Variant().ToString(), u"");
    EXPECT_EQ(Variant(u"Tiếng Việt").ToString(), u"Tiếng Việt");
    EXPECT_EQ(ErrorOf([] { Variant(5).ToString(); }), ole::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(ErrorOf([] { Variant::Null().ToBool(); }), ole::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(ErrorOf([] { Variant(u"x").ToDispatch(); }), ole::DISP_E_TYPEMISMATCH);
}

// The not-given marker is an Error variant carrying DISP_E_PARAMNOTFOUND, and IsMissing depends on
// that code, so another error code or Empty is not Missing.
TEST(VariantTest, NotGivenMarkerIsTheParamNotFoundError) {
    const Variant missing = Variant::Missing();
    EXPECT_TRUE(missing.IsMissing());
    EXPECT_EQ(missing.Type(), ole::VarType::Error);
    EXPECT_EQ(missing.ErrorCode(), ole::DISP_E_PARAMNOTFOUND);
    EXPECT_FALSE(Variant::Error(ole::DISP_E_EXCEPTION).IsMissing());
    EXPECT_FALSE(Variant().IsMissing());
}

// ref and copy point to one shared cell and refOfRef wraps a reference to it, so the one store
// through copy is seen by every read below, two levels deep for refOfRef.
TEST(VariantTest, ByReferenceCopiesShareOneCell) {
    const Variant ref = ole::ByRef(Variant(1));
    const Variant copy = ref;
    const Variant refOfRef = Variant::ByRef(std::make_shared<Variant>(copy));
    copy.StoreThrough(ole::ByRef(Variant(u"new")));  // stores the value, not a reference

    EXPECT_EQ(ref.Type(), ole::VarType::ByRef);
    EXPECT_EQ(ref.Value().Type(), ole::VarType::String);
    EXPECT_EQ(ref.ToString(), u"new");
    EXPECT_EQ(refOfRef.ToString(), u"new");
    EXPECT_EQ(ref, Variant(u"new"));  // comparison looks through the reference
    // A plain value has no cell to store into, so StoreThrough raises.
    EXPECT_EQ(ErrorOf([] { Variant(1).StoreThrough(2); }), ole::DISP_E_TYPEMISMATCH);
}

// Empty, a null object and a reference to Empty raise E_POINTER, an integer DISP_E_TYPEMISMATCH;
// the reference row shows that calls look through the reference. Clear must still succeed on each
// and leave Empty.
TEST(VariantTest, CallingThroughAnythingButAnObjectRaisesAndClearingNeverDoes) {
    struct Case {
        const char* name;
        Variant value;
        ole::HRESULT expected;
    };
    const Case cases[] = {
        {"empty", Variant(), ole::E_POINTER},
        {"nothing", Variant(ole::DispatchPtr()), ole::E_POINTER},
        {"integer", Variant(3), ole::DISP_E_TYPEMISMATCH},
        {"reference to empty", ole::ByRef(Variant()), ole::E_POINTER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { c.value.Get("Name"); }), c.expected);
        EXPECT_EQ(ErrorOf([&] { c.value.Put("Name", 1); }), c.expected);
        EXPECT_EQ(ErrorOf([&] { c.value.Call(0x76); }), c.expected);
        EXPECT_EQ(ErrorOf([&] { c.value.Item(1); }), c.expected);
        EXPECT_EQ(ErrorOf([&] { c.value.As(ole::IID_IDispatch); }), c.expected);
        Variant released = c.value;
        EXPECT_NO_THROW(released.Clear());
        EXPECT_TRUE(released.IsEmpty());
    }
}

// Parsing accepts lower-case hex while ToString writes upper case; the bytes follow the digits in
// text order, so bytes[2] is 0x08 from the first group. Missing braces, a last group one digit
// short or long, a shifted dash and a non-hex digit are all refused.
TEST(GuidTest, ParsesRegistryTextAndRefusesAnythingElse) {
    const auto guid = ole::Guid::Parse("{000208d5-0000-0000-c000-000000000046}");
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->ToString(), "{000208D5-0000-0000-C000-000000000046}");
    EXPECT_EQ(guid->bytes[0], 0x00);
    EXPECT_EQ(guid->bytes[2], 0x08);
    EXPECT_EQ(guid->bytes[15], 0x46);
    for (const char* bad :
         {"000208D5-0000-0000-C000-000000000046", "{000208D5-0000-0000-C000-00000000004}",
          "{000208D5-0000-0000-C000-0000000000467}", "{000208D50-000-0000-C000-000000000046}",
          "{000208D5-0000-0000-C000-00000000004G}", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ole::Guid::Parse(bad));
    }
}

}  // namespace
