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
        items = app.Get("Items");
    }
    Variant app, items;
};

TEST_F(JournalAndFaultsTest, JournalRecordsEachCallWithItsOutcome) {
    items.Get("Count");  // before the start: not recorded
    ole::Journal().Start();
    const Variant ref = ole::ByRef(Variant(u"in"));
    app.Call("SWAP", ref, 2);
    const Variant added = items.Call("Add", u"gamma");
    EXPECT_EQ(ErrorOf([&] { items.Item(9); }), ole::DISP_E_BADINDEX);
    added.Put("Name", u"delta");
    ole::Journal().Stop();
    items.Get("Count");

    const auto& entries = ole::Journal().Entries();
    ASSERT_EQ(entries.size(), 4u);
    const ole::JournalEntry& swap = entries[0];
    EXPECT_EQ(swap.className, "Application");
    EXPECT_EQ(swap.object, app.ToDispatch()->Serial());
    EXPECT_EQ(swap.member, "Swap");  // as the server names it
    EXPECT_EQ(swap.kind, InvokeKind::Method);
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

    EXPECT_EQ(ole::Journal().Calls("add", "items").size(), 1u);
    EXPECT_TRUE(ole::Journal().Calls("Add", "Application").empty());
}

TEST_F(JournalAndFaultsTest, FaultRuleRaisesOnTheNthCallOnlyAndBeforeTheMemberRuns) {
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
    EXPECT_EQ(items.Get("Count"), Variant(4));  // the faulted call added nothing
    EXPECT_EQ(items.Item(4).Get("Name"), Variant(u"three"));
    EXPECT_EQ(ole::Journal().Calls("Add")[1].error, ole::DISP_E_EXCEPTION);
}

TEST_F(JournalAndFaultsTest, FaultRulesCountEveryWayOfCalling) {
    ole::Faults().Add({"Items", "Count", 3, ole::RPC_E_DISCONNECTED});
    items.Get("Count");
    items.Get(0x76);
    EXPECT_EQ(ErrorOf([&] { items.Call("count"); }), ole::RPC_E_DISCONNECTED);
    EXPECT_EQ(items.Get("Count"), Variant(2));
    EXPECT_ANY_THROW(ole::Faults().Add({"Items", "Count", 0, ole::E_POINTER}));
}

}  // namespace
