/*
 * Tests the call journal and fault rules, two pieces of global state that sit between a client and
 * the server's members. The journal records only calls made between Start and Stop, one entry per
 * call in order, with class, object serial, member as the server spells it, invoke kind, arguments
 * as passed, result and error. Calls filters these entries by member and optionally by class,
 * ignoring case. A fault rule picks calls by class, member, the nth matching call, an optional
 * count, object, argument predicate and kind, then raises an error, skips the member or returns a
 * set value instead of running it. The table test clears rules after each case so they cannot
 * reach the next.
 */
#include <functional>
#include <stdexcept>

#include "TestServer.h"

namespace {

using ole::InvokeKind;
using ole::Variant;
using testserver::ErrorOf;

class JournalAndFaultsTest : public testserver::ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        app = ole::CreateOleObject(testserver::kProgId);
        // Both objects are fetched before any journal or rule exists, so these calls are neither
        // recorded nor counted.
        items = app.Get("Items");
    }
    Variant app, items;
};

TEST_F(JournalAndFaultsTest, JournalRecordsEachCallWithItsOutcome) {
    items.Get("Count");  // before the start: not recorded
    ole::Journal().Start();
    const Variant ref = ole::ByRef(Variant(u"in"));
    // The member is named in upper case, yet the entry holds the server's spelling "Swap".
    app.Call("SWAP", ref, 2);
    const Variant added = items.Call("Add", u"gamma");
    // A failing call is journalled as well, with its error and an empty result.
    EXPECT_EQ(ErrorOf([&] { items.Item(9); }), ole::DISP_E_BADINDEX);
    added.Put("Name", u"delta");
    ole::Journal().Stop();
    items.Get("Count");

    const auto& entries = ole::Journal().Entries();
    // The Count calls before Start and after Stop are excluded, which leaves exactly these four
    // calls in order.
    ASSERT_EQ(entries.size(), 4u);
    const ole::JournalEntry& swap = entries[0];
    EXPECT_EQ(swap.className, "Application");
    EXPECT_EQ(swap.object, app.ToDispatch()->Serial());
    EXPECT_EQ(swap.member, "Swap");  // as the server names it
    EXPECT_EQ(swap.kind, InvokeKind::Method);
    // Swap overwrote the reference with 2, but the entry keeps "in" as it was at the time of the
    // call.
    EXPECT_EQ(swap.args, (std::vector<Variant>{u"in", 2}));  // values at the call
    EXPECT_EQ(swap.error, ole::S_OK);

    EXPECT_EQ(entries[1].member, "Add");
    EXPECT_EQ(entries[1].result, added);
    EXPECT_EQ(entries[2].member, "Item");
    EXPECT_EQ(entries[2].kind, InvokeKind::Get);
    EXPECT_EQ(entries[2].error, ole::DISP_E_BADINDEX);
    EXPECT_TRUE(entries[2].result.IsEmpty());
    EXPECT_EQ(entries[3].className, "Item");
    EXPECT_EQ(entries[3].kind, InvokeKind::Put);
    EXPECT_EQ(entries[3].args, std::vector<Variant>{u"delta"});

    // Member and class match ignoring case, and the class filter keeps Items.Add away from
    // Application.
    EXPECT_EQ(ole::Journal().Calls("add", "items").size(), 1u);
    EXPECT_TRUE(ole::Journal().Calls("Add", "Application").empty());
}

TEST_F(JournalAndFaultsTest, FaultRuleRaisesOnTheNthCallOnlyAndBeforeTheMemberRuns) {
    // Positional fields give class, member, the nth matching call and the code; class and member
    // match ignoring case. The second rule names Application, so calls to Items.Add never trigger
    // it.
    ole::Faults().Add({"ITEMS", "add", 2, ole::DISP_E_EXCEPTION});
    ole::Faults().Add({"Application", "Add", 1, ole::E_NOINTERFACE});  // another class
    ole::Journal().Start();

    const ole::HRESULT outcomes[] = {
        ErrorOf([&] { items.Call("Add", u"one"); }),
        ErrorOf([&] { items.Call("Add", u"two"); }),
        ErrorOf([&] { items.Call("Add", u"three"); }),
    };
    EXPECT_EQ(outcomes[0], ole::S_OK);
    EXPECT_EQ(outcomes[1], ole::DISP_E_EXCEPTION);
    EXPECT_EQ(outcomes[2], ole::S_OK);
    // Two initial items plus the first and third adds make 4; the second call failed before Add
    // ran, so "two" was never added.
    EXPECT_EQ(items.Get("Count"), Variant(4));  // the faulted call added nothing
    EXPECT_EQ(items.Item(4).Get("Name"), Variant(u"three"));
    // The journal keeps the faulted second Add with the injected error.
    EXPECT_EQ(ole::Journal().Calls("Add")[1].error, ole::DISP_E_EXCEPTION);
}

TEST_F(JournalAndFaultsTest, FaultRulesCountEveryWayOfCalling) {
    // Reading by name, reading by id 0x76 and a lower-case method call all count as calls of
    // Count, so the third one fails.
    ole::Faults().Add({"Items", "Count", 3, ole::RPC_E_DISCONNECTED});
    items.Get("Count");
    items.Get(0x76);
    EXPECT_EQ(ErrorOf([&] { items.Call("count"); }), ole::RPC_E_DISCONNECTED);
    // The fourth call succeeds: without a count the rule fires only once.
    EXPECT_EQ(items.Get("Count"), Variant(2));
    // The nth value 0 can never match a call, so Add refuses the rule.
    EXPECT_ANY_THROW(ole::Faults().Add({"Items", "Count", 0, ole::E_POINTER}));
}

}  // namespace

namespace {

// One call, and what it gave: an error, or the value.
struct Outcome {
    // S_OK means the call succeeded and value holds what it returned.
    ole::HRESULT error = ole::S_OK;
    Variant value;
};

// A rule is built from the app, so it can name one of that app's objects. The call is then made
// outcomes.size() times on the same app, and the i-th outcome is expected from the i-th call.
struct RuleCase {
    const char* name;
    std::function<ole::FaultRule(const Variant& app)> rule;
    std::function<Variant(const Variant& app)> call;
    std::vector<Outcome> outcomes;  // of the call made as often
};

Outcome Fails(ole::HRESULT code) {
    return {code, {}};
}
Outcome Gives(Variant value) {
    return {ole::S_OK, std::move(value)};
}

// Only OleException becomes a failure; any other exception leaves the test.
Outcome OutcomeOf(const std::function<Variant()>& call) {
    try {
        return Gives(call());
    } catch (const ole::OleException& error) {
        return Fails(error.Code());
    }
}

class FaultRuleKindsTest : public testserver::ServerTest {};

// Cases that give no code still expect X, so X is the rule's default error. In the arguments case,
// Given(300, 2) does not match, while Given(300, 1, Missing) does; its first and third matches run
// the member, which counts two given arguments, and only the second match fails.
TEST_F(FaultRuleKindsTest, RulesRepeatNarrowOrChangeTheResult) {
    using ole::FaultEffect;
    using ole::FaultRule;
    constexpr ole::HRESULT X = ole::DISP_E_EXCEPTION;
    const auto count = [](const Variant& a) { return a.Get("Items").Get("Count"); };
    const RuleCase cases[] = {
        {"every call from the second on",
         [](auto&) {
             // kEveryCall keeps the rule firing on every match from the nth on.
             return FaultRule{"Items", "Count", 2, X, ole::kEveryCall};
         },
         count,
         {Gives(2), Fails(X), Fails(X), Fails(X)}},
        {"two calls from the second on",
         [](auto&) {
             // A count of 2 fails the second and third calls, and the fourth runs normally again.
             return FaultRule{"Items", "Count", 2, X, 2};
         },
         count,
         {Gives(2), Fails(X), Fails(X), Gives(2)}},
        {"only calls on one object",
         [](auto& a) {
             return FaultRule{.className = "Item",
                              .member = "Name",
                              .object = a.Get("Items").Item(2).ToDispatch()->Serial()};
         },
         [](auto& a) {
             const Variant first = a.Get("Items").Item(1).Get("Name");  // not counted
             return a.Get("Items").Item(2).Get("Name");
         },
         {Fails(X), Gives(u"beta")}},
        {"only calls with these arguments",
         [](auto&) {
             return FaultRule{.className = "Application",
                              .member = "Given",
                              .nth = 2,
                              .when = ole::ArgsAre({300, 1})};
         },
         [](auto& a) {
             a.Call("Given", 300, 2);  // not counted
             return a.Call("Given", 300, 1, Variant::Missing());
         },
         {Gives(2), Fails(X), Gives(2)}},
        {"only reads, not writes",
         [](auto&) {
             return FaultRule{.className = "Application",
                              .member = "Visible",
                              .times = ole::kEveryCall,
                              .kind = ole::InvokeKind::Get};
         },
         [](auto& a) {
             // The Put must succeed and the Get must fail, so each round returns true.
             const bool written = ErrorOf([&] { a.Put("Visible", true); }) == ole::S_OK;
             const bool read = ErrorOf([&] { a.Get("Visible"); }) == ole::S_OK;
             return Variant(written && !read);
         },
         {Gives(true), Gives(true)}},
        {"succeed without effect",
         [](auto&) {
             return FaultRule{.className = "Items",
                              .member = "Add",
                              .times = ole::kEveryCall,
                              .effect = FaultEffect::Skip};
         },
         [](auto& a) {
             a.Get("Items").Call("Add", u"gamma");
             return a.Get("Items").Get("Count");
         },
         {Gives(2), Gives(2)}},
        {"return a given value once",
         [](auto&) {
             return FaultRule{.className = "Application",
                              .member = "Visible",
                              .kind = ole::InvokeKind::Get,
                              .effect = FaultEffect::Return,
                              .value = true};
         },
         [](auto& a) { return a.Get("Visible"); },
         {Gives(true), Gives(false)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Variant app = ole::CreateOleObject(testserver::kProgId);
        ole::Faults().Add(c.rule(app));
        for (std::size_t i = 0; i < c.outcomes.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const Outcome outcome = OutcomeOf([&] { return c.call(app); });
            EXPECT_EQ(outcome.error, c.outcomes[i].error);
            EXPECT_EQ(outcome.value, c.outcomes[i].value);
        }
        // Rules are global, so they are cleared before the next case adds its own.
        ole::Faults().Clear();
    }
}

TEST_F(FaultRuleKindsTest, OverriddenResultsAreJournalledAndTheMemberDoesNotRun) {
    const Variant app = ole::CreateOleObject(testserver::kProgId);
    ole::Faults().Add({.className = "Items",
                       .member = "Add",
                       .effect = ole::FaultEffect::Return,
                       .value = u"nothing opened"});
    ole::Journal().Start();
    // The set value becomes the call's result and its journalled result, with S_OK as the error;
    // Count stays 2 because Add never ran.
    EXPECT_EQ(app.Get("Items").Call("Add", u"gamma"), Variant(u"nothing opened"));
    const auto calls = ole::Journal().Calls("Add");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].result, Variant(u"nothing opened"));
    EXPECT_EQ(calls[0].error, ole::S_OK);
    EXPECT_EQ(app.Get("Items").Get("Count"), Variant(2));
}

TEST_F(FaultRuleKindsTest, RulesThatCanNeverFireAreRefused) {
    // A count of 0 or a negative count other than kEveryCall can never fire, and Add throws
    // invalid_argument.
    EXPECT_THROW(ole::Faults().Add({"Items", "Count", 1, ole::E_FAIL, 0}), std::invalid_argument);
    EXPECT_THROW(ole::Faults().Add({"Items", "Count", 1, ole::E_FAIL, -2}), std::invalid_argument);
}

}  // namespace
