/*
 * Exercises late-bound calls on the test server's Application object: case-insensitive name
 * lookup, the rules that decide whether a Get, Call or Put reaches a member, the result's default
 * member or fails with a given HRESULT, by-reference arguments, error details and interface
 * queries. The fixture creates one fresh instance per test after the base setup. The table-driven
 * test makes its own instance per case, so state changed by one case, such as a cleared
 * collection, cannot reach the next. Expected values follow the model in TestServer.cpp: items
 * "alpha" and "beta", Version "8.0".
 */
#include <functional>

#include "TestServer.h"

namespace {

using ole::Variant;
using testserver::ErrorOf;

class DispatchTest : public testserver::ServerTest {
  protected:
    // The base setup has to run before the server object is created; app then holds an instance
    // used only by this test.
    void SetUp() override {
        ServerTest::SetUp();
        app = ole::CreateOleObject(testserver::kProgId);
    }
    Variant app;
};

TEST_F(DispatchTest, NamesResolveIgnoringCase) {
    const ole::DispatchPtr object = app.ToDispatch();
    // The DispId for "Items" is the reference; every other spelling must resolve to the same id.
    const ole::DispId items = object->GetIDOfName("Items");
    for (const char* name : {"ITEMS", "items", "iTeMs"})
        EXPECT_EQ(object->GetIDOfName(name), items);
    // 0x76 is the id the Items table gives to Count, so reading it by id yields the two initial
    // items.
    EXPECT_EQ(app.Get("items").Get(0x76), Variant(2));
    EXPECT_EQ(ErrorOf([&] { object->GetIDOfName("Itemz"); }), ole::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ErrorOf([&] { app.Get("Itemz"); }), ole::DISP_E_UNKNOWNNAME);
}

// One calling rule: the expected value is compared only when error stays S_OK, otherwise only the
// raised HRESULT is compared.
struct RuleCase {
    const char* rule;
    std::function<Variant(const Variant& app)> call;
    Variant expected;  // when the call succeeds
    ole::HRESULT error = ole::S_OK;
};

TEST_F(DispatchTest, CallingRules) {
    using ole::InvokeKind;
    // Index arguments are 1-based, so Item 2 is "beta". Given counts the arguments actually
    // passed: (1, Missing, 3) gives 2 and (1) gives 1. Index 0 or 3 lies outside 1..2 and fails
    // with DISP_E_BADINDEX.
    const RuleCase cases[] = {
        {"property read", [](auto& a) { return a.Get("Version"); }, u"8.0"},
        {"property without arguments called as method", [](auto& a) { return a.Call("Version"); },
         u"8.0"},
        {"method without arguments read as property",
         [](auto& a) {
             // Clear takes no arguments, so reading it as a property runs it and Count becomes 0.
             a.Get("Items").Get("Clear");
             return a.Get("Items").Get("Count");
         },
         0},
        {"default member read", [](auto& a) { return a.Get("Items").Get("Item", 2).Get("Name"); },
         u"beta"},
        {"default member called",
         [](auto& a) { return a.Get("Items").Call("Item", 1).Get("Name"); }, u"alpha"},
        {"default member by name of the item",
         [](auto& a) { return a.Get("Items").Item(u"beta").Get("Name"); }, u"beta"},
        {"get with arguments goes to the result's default member",
         [](auto& a) { return a.Get("Items", 2).Get("Name"); }, u"beta"},
        {"method with arguments is not a property",
         [](auto& a) { return a.Get("Items").Get("Add", u"x"); },
         {},
         ole::DISP_E_MEMBERNOTFOUND},
        {"read-only property cannot be written",
         [](auto& a) {
             // Version has only a getter, so a Put finds no member.
             a.Put("Version", u"9.0");
             return Variant();
         },
         {},
         ole::DISP_E_MEMBERNOTFOUND},
        {"a method call is not forwarded to the default member",
         [](auto& a) { return a.Call("Items", 2); },
         {},
         ole::DISP_E_BADPARAMCOUNT},
        {"arguments on a member whose result has no default member",
         [](auto& a) { return a.Get("Version", 1); },
         {},
         ole::DISP_E_BADPARAMCOUNT},
        {"too few arguments",
         [](auto& a) { return a.Call("Swap", 1); },
         {},
         ole::DISP_E_BADPARAMCOUNT},
        {"too many arguments",
         [](auto& a) { return a.Call("Swap", 1, 2, 3); },
         {},
         ole::DISP_E_BADPARAMCOUNT},
        {"required argument not given",
         [](auto& a) { return a.Call("Given", Variant::Missing()); },
         {},
         ole::DISP_E_PARAMNOTFOUND},
        {"optional arguments not given",
         [](auto& a) { return a.Call("Given", 1, Variant::Missing(), 3); }, 2},
        {"trailing optional arguments left off", [](auto& a) { return a.Call("Given", 1); }, 1},
        {"value of the wrong type",
         [](auto& a) {
             // A string that does not convert to a Boolean is refused with DISP_E_TYPEMISMATCH.
             a.Put("Visible", u"yes");
             return Variant();
         },
         {},
         ole::DISP_E_TYPEMISMATCH},
        {"index below range",
         [](auto& a) { return a.Get("Items").Item(0); },
         {},
         ole::DISP_E_BADINDEX},
        {"index above range",
         [](auto& a) { return a.Get("Items").Item(3); },
         {},
         ole::DISP_E_BADINDEX},
        {"unknown item name",
         [](auto& a) { return a.Get("Items").Item(u"gamma"); },
         {},
         ole::DISP_E_BADINDEX},
        {"unknown dispatch identifier",
         [](auto& a) { return a.Get(0x999); },
         {},
         ole::DISP_E_MEMBERNOTFOUND},
        {"put without a value",
         [](auto& a) { return a.Invoke("Visible", InvokeKind::Put, {}); },
         {},
         ole::DISP_E_BADPARAMCOUNT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // A new instance per case keeps side effects, such as a cleared collection, from leaking
        // into later cases.
        const Variant fresh = ole::CreateOleObject(testserver::kProgId);
        if (c.error == ole::S_OK) {
            EXPECT_EQ(c.call(fresh), c.expected);
        } else {
            EXPECT_EQ(ErrorOf([&] { c.call(fresh); }), c.error);
        }
    }
}

TEST_F(DispatchTest, PropertyWriteIsReadBack) {
    app.Put("Visible", true);
    EXPECT_EQ(app.Get("Visible"), Variant(true));
    // The Visible setter converts with ToBool, so 0 reads back as false.
    app.Put("Visible", 0);  // an integer serves as a Boolean
    EXPECT_EQ(app.Get("Visible"), Variant(false));
}

TEST_F(DispatchTest, ServerExceptionsCarrySourceAndDescription) {
    // A member that raises with a source and a description passes both through, and what() joins
    // the code in hex with them.
    try {
        app.Call("Fail");
        FAIL() << "no exception";
    } catch (const ole::OleException& error) {
        EXPECT_EQ(error.Code(), ole::DISP_E_EXCEPTION);
        EXPECT_EQ(error.Source(), u"TestApp");
        EXPECT_EQ(error.Description(), u"Nothing works");
        EXPECT_STREQ(error.what(), "0x80020009 TestApp: Nothing works");
    }
    try {
        // Crash throws a plain C++ exception; it still arrives as DISP_E_EXCEPTION, with the
        // server's class name as source and the exception's message as description.
        app.Call("Crash");
        FAIL() << "no exception";
    } catch (const ole::OleException& error) {
        EXPECT_EQ(error.Code(), ole::DISP_E_EXCEPTION);
        EXPECT_EQ(error.Source(), u"Application");
        EXPECT_EQ(error.Description(), u"bad state");
    }
    try {
        // A failed name lookup carries no source, only the standard description.
        app.Get("Nope");
        FAIL() << "no exception";
    } catch (const ole::OleException& error) {
        EXPECT_EQ(error.Source(), u"");
        EXPECT_EQ(error.Description(), u"Unknown name.");
    }
}

TEST_F(DispatchTest, ByReferenceArgumentsCarryResultsBack) {
    const Variant first = ole::ByRef(Variant(u"left")), second = ole::ByRef(Variant(7));
    // Swap writes each argument into the other through SetByRef, so "left" and 7 change places.
    app.Call("Swap", first, second);
    EXPECT_EQ(first, Variant(7));
    EXPECT_EQ(second, Variant(u"left"));

    // A by-value argument cannot carry a result: only the reference changes.
    Variant byValue = u"kept";
    const Variant ref = ole::ByRef(Variant(1));
    // Swap writes "kept" through the reference in the second slot; the by-value first argument has
    // nothing to write back into.
    app.Call("Swap", byValue, ref);
    EXPECT_EQ(byValue, Variant(u"kept"));
    EXPECT_EQ(ref, Variant(u"kept"));
}

TEST_F(DispatchTest, InterfacesAreAskedForByIdentifier) {
    const Variant item = app.Get("Items").Item(1);
    // Asking an object for an interface it supports gives back an equal object, while Application
    // does not support the item interface.
    const Variant typed = item.As(testserver::IID_TestItem);
    EXPECT_EQ(typed, item);  // the same object
    EXPECT_EQ(typed.Get("Name"), Variant(u"alpha"));
    EXPECT_EQ(app.As(ole::IID_IDispatch), app);
    EXPECT_EQ(app.As(ole::IID_IUnknown), app);
    EXPECT_EQ(ErrorOf([&] { app.As(testserver::IID_TestItem); }), ole::E_NOINTERFACE);
}

TEST_F(DispatchTest, LateBoundChain) {
    // Add returns the new item, so the chain renames "gamma" to "delta" on that same object.
    app.Get("Items").Call("Add", u"gamma").Put("Name", u"delta");
    EXPECT_EQ(app.Get("Items").Get("Count").ToInt32(), 3);
    EXPECT_EQ(app.Get("Items").Item(3).Get("Name").ToString(), u"delta");
    // The string argument goes to the default member Item, which matches by name; 0x6E is the id
    // of Name.
    EXPECT_EQ(app.Get("ITEMS", u"delta").Get(0x6E).ToString(), u"delta");
}

}  // namespace
