/*
 * Exercises the test server's collection objects: indexing Documents and Sheets by number or name,
 * renumbering after Close, errors from objects of a closed document, and methods read like
 * properties. Before each test the CollectionTest fixture creates the application object, takes
 * its Documents collection and adds three documents. Each test drives these through Variant's Get,
 * Call, Item and Put. It then compares either the returned value or the HRESULT that ErrorOf
 * captures from a failing call. Some tests also inspect the call Journal between Start and Stop,
 * register a fault rule, or build a MemberTable directly.
 */
#include <functional>

#include "TestServer.h"

namespace {

using ole::InvokeKind;
using ole::Variant;
using testserver::ErrorOf;

class CollectionTest : public testserver::ServerTest {
  protected:
    // Every test starts with Thu.doc, Bao cao.doc and Lich.doc in that order, each holding "mot
    // hai ba". The numeric indexes and the word count of 3 used below depend on this order and
    // text.
    void SetUp() override {
        ServerTest::SetUp();
        app = ole::CreateOleObject(testserver::kProgId);
        documents = app.Get("Documents");
        for (const char16_t* name : {u"Thu.doc", u"Bao cao.doc", u"Lich.doc"})
            documents.Call("Add", name, u"mot hai ba");
    }
    Variant app, documents;
};

// One table row: call runs against the collection. When error is S_OK the result's Name must equal
// expected; otherwise ErrorOf must report error.
struct IndexCase {
    const char* name;
    std::function<Variant(const Variant& documents)> call;
    Variant expected;  // the document's name, when the call succeeds
    ole::HRESULT error = ole::S_OK;
};

TEST_F(CollectionTest, ItemByNumberOrByName) {
    // Indexes are 1-based, so 1 is Thu.doc, 3 is Lich.doc, and 0, 4 and -1 are out of range. Names
    // match whole and ignoring case, so "Thu" fails. "1" is looked up as a name, not converted,
    // and a double index is a type mismatch rather than being rounded.
    const IndexCase cases[] = {
        {"first", [](auto& d) { return d.Item(1); }, u"Thu.doc"},
        {"last", [](auto& d) { return d.Item(3); }, u"Lich.doc"},
        {"by name", [](auto& d) { return d.Item(u"Bao cao.doc"); }, u"Bao cao.doc"},
        {"by name, case ignored", [](auto& d) { return d.Item(u"LICH.DOC"); }, u"Lich.doc"},
        {"Item by name", [](auto& d) { return d.Get("Item", 2); }, u"Bao cao.doc"},
        {"Item called as a method", [](auto& d) { return d.Call("item", 2); }, u"Bao cao.doc"},
        {"a 16-bit index", [](auto& d) { return d.Item(std::int16_t{3}); }, u"Lich.doc"},
        {"index 0", [](auto& d) { return d.Item(0); }, {}, ole::DISP_E_BADINDEX},
        {"index past the end", [](auto& d) { return d.Item(4); }, {}, ole::DISP_E_BADINDEX},
        {"negative index", [](auto& d) { return d.Item(-1); }, {}, ole::DISP_E_BADINDEX},
        {"unknown name", [](auto& d) { return d.Item(u"Thu"); }, {}, ole::DISP_E_BADINDEX},
        {"empty name", [](auto& d) { return d.Item(u""); }, {}, ole::DISP_E_BADINDEX},
        {"a number as text is a name",
         [](auto& d) { return d.Item(u"1"); },
         {},
         ole::DISP_E_BADINDEX},
        {"index of another type",
         [](auto& d) { return d.Item(1.0); },
         {},
         ole::DISP_E_TYPEMISMATCH},
        {"no index", [](auto& d) { return d.Item(); }, {}, ole::DISP_E_BADPARAMCOUNT},
        {"index not given",
         [](auto& d) { return d.Item(Variant::Missing()); },
         {},
         ole::DISP_E_PARAMNOTFOUND},
        {"two indexes", [](auto& d) { return d.Item(1, 1); }, {}, ole::DISP_E_BADPARAMCOUNT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error == ole::S_OK) {
            EXPECT_EQ(c.call(documents).Get("Name"), c.expected);
        } else {
            EXPECT_EQ(ErrorOf([&] { c.call(documents); }), c.error);
        }
    }
    // Count is still 3 after every case, so no lookup, failing or not, added or removed an item.
    // Passing an index straight to the Documents read also yields the item.
    EXPECT_EQ(documents.Get("Count"), Variant(3));
    EXPECT_EQ(app.Get("Documents", 2).Get("Name"), Variant(u"Bao cao.doc"));
}

TEST_F(CollectionTest, CloseRenumbersTheItemsAfterIt) {
    // Taken before the Close so the check below shows a held reference survives the renumbering.
    const Variant second = documents.Item(2);
    documents.Item(1).Call("Close");

    EXPECT_EQ(documents.Get("Count"), Variant(2));
    EXPECT_EQ(documents.Item(1).Get("Name"), Variant(u"Bao cao.doc"));
    EXPECT_EQ(documents.Item(2).Get("Name"), Variant(u"Lich.doc"));
    EXPECT_EQ(ErrorOf([&] { documents.Item(3); }), ole::DISP_E_BADINDEX);
    EXPECT_EQ(second.Get("Name"), Variant(u"Bao cao.doc"));  // held objects stay valid

    // Closing "every document" by rising index misses every second one, as in Office.
    for (int i = 1; i <= documents.Get("Count").ToInt32(); ++i) documents.Item(i).Call("Close");
    // Trace: Count is 2. When i is 1, Bao cao.doc closes and Lich.doc moves to index 1. When i is
    // 2, Count is now 1, so the loop stops with one document left.
    EXPECT_EQ(documents.Get("Count"), Variant(1));
    EXPECT_EQ(documents.Item(1).Get("Name"), Variant(u"Lich.doc"));
}

TEST_F(CollectionTest, ObjectsOfAClosedDocumentAreDeleted) {
    const Variant document = documents.Item(u"Thu.doc");
    // Range and Words are taken before the Close to show that objects obtained from the document
    // fail with it.
    const Variant range = document.Get("Range");
    const Variant words = document.Get("Words");
    EXPECT_EQ(words.Get("Count"), Variant(3));
    document.Call("Close");

    const std::function<Variant()> calls[] = {
        [&] { return document.Get("Name"); },
        [&] { return document.Call("Close"); },  // a second Close too
        [&] { return document.Get("Nonsense"); },
        [&] { return range.Get("Text"); },
        [&] { return words.Get("Count"); },
        [&] { return words.Item(1); },
    };
    // Each call, even the second Close and the unknown member name, reports E_OBJECT_DELETED
    // rather than a member or parameter error.
    for (const auto& call : calls) EXPECT_EQ(ErrorOf(call), ole::E_OBJECT_DELETED);
    EXPECT_EQ(ole::StandardText(ole::E_OBJECT_DELETED), "Object has been deleted.");
    // The other documents are untouched.
    EXPECT_EQ(documents.Item(1).Get("Range").Get("Text"), Variant(u"mot hai ba"));

    // Once the server has ended, its objects are disconnected, deleted or not.
    app.Call("Quit");
    // After Quit, disconnection wins over the deleted state, so the already-deleted document
    // reports RPC_E_DISCONNECTED too.
    EXPECT_EQ(ErrorOf([&] { document.Get("Name"); }), ole::RPC_E_DISCONNECTED);
    EXPECT_EQ(ErrorOf([&] { range.Get("Text"); }), ole::RPC_E_DISCONNECTED);
}

TEST_F(CollectionTest, ListCollectionIsALiveViewWithNames) {
    const Variant document = documents.Item(1);
    const Variant words = document.Get("Words");
    EXPECT_EQ(words.Get("Count"), Variant(3));
    // Items of this collection are the word texts themselves, not objects, and name lookup ignores
    // case, so "BA" finds "ba".
    EXPECT_EQ(words.Item(2), Variant(u"hai"));
    EXPECT_EQ(words.Item(u"BA"), Variant(u"ba"));
    EXPECT_EQ(ErrorOf([&] { words.Item(4); }), ole::DISP_E_BADINDEX);
}

TEST_F(CollectionTest, ExcelNumbersCountAndItemAndMakesItemTheDefaultToo) {
    // Sheets gives Count the id 0x76 and Item the id 0xAA, with _Default as DISPID_VALUE pointing
    // at Item. Item 1 is Sheet1 and item 2 is Chart1.
    const Variant sheets = app.Get("Sheets");
    ole::Journal().Start();
    EXPECT_EQ(sheets.Get(0x76), Variant(2));
    EXPECT_EQ(sheets.Get(0xAA, 2).Get("Name"), Variant(u"Chart1"));
    EXPECT_EQ(sheets.Call(0xAA, 1).Get("Name"), Variant(u"Sheet1"));
    EXPECT_EQ(sheets.Item(u"chart1").Get("Name"), Variant(u"Chart1"));
    EXPECT_EQ(sheets.Get("_Default", 1).Get("Name"), Variant(u"Sheet1"));
    EXPECT_EQ(sheets.Get("Item", 2).Get("Name"), Variant(u"Chart1"));
    ole::Journal().Stop();

    const ole::DispatchPtr object = sheets.ToDispatch();
    EXPECT_EQ(object->GetIDOfName("Item"), 0xAA);
    EXPECT_EQ(object->GetIDOfName("_default"), ole::DISPID_VALUE);
    EXPECT_EQ(object->GetIDOfName("Count"), 0x76);
    // Journals and fault rules know the default member by the name of Item.
    EXPECT_EQ(ole::Journal().Calls("Item", "Sheets").size(), 5u);
    // The five reads made through 0xAA, Item and _Default while the journal ran are all counted
    // under Item.
    EXPECT_TRUE(ole::Journal().Calls("_Default").empty());

    // A rule registered under Item also fails a call made by its id 0xAA.
    ole::Faults().Add({"Sheets", "Item", 1, ole::DISP_E_EXCEPTION, ole::kEveryCall});
    EXPECT_EQ(ErrorOf([&] { sheets.Item(1); }), ole::DISP_E_EXCEPTION);
    EXPECT_EQ(ErrorOf([&] { sheets.Get(0xAA, 1); }), ole::DISP_E_EXCEPTION);
}

TEST_F(CollectionTest, AnAliasNeedsAnOriginalAndItsOwnNameAndId) {
    ole::MemberTable table;
    table.Add({"Item", 0xAA, {1, 1}, {}, {}, {}, {}});
    // Alias throws when the original is missing, when the new name clashes with an existing one
    // ignoring case ("item" against "Item"), or when the id is taken (0xAA).
    EXPECT_THROW(table.Alias("Other", 0x10, "Missing"), std::logic_error);
    EXPECT_THROW(table.Alias("item", 0x10, "Item"), std::logic_error);
    EXPECT_THROW(table.Alias("Other", 0xAA, "Item"), std::logic_error);
    // A valid alias resolves to the original's call name and shares its argument limits, here a
    // maximum of 1 from {1, 1}.
    table.Alias("_Default", ole::DISPID_VALUE, "Item");
    EXPECT_EQ(table.Find(ole::DISPID_VALUE)->CallName(), "Item");
    EXPECT_EQ(table.Find(ole::DISPID_VALUE)->args.max, 1);
}

struct GetOrCallCase {
    const char* name;
    std::function<Variant(const Variant& document)> call;
    Variant expected;
    ole::HRESULT error = ole::S_OK;
};

// Members read like properties that are methods with optional arguments.
TEST_F(CollectionTest, MethodReadLikeAProperty) {
    // Range(start, length) on "mot hai ba": start 5 with length 3 covers characters 5 to 7, "hai".
    // Length 0 runs to the end, giving "hai ba". A missing start behaves as 1, so length 3 gives
    // "mot".
    const GetOrCallCase cases[] = {
        {"read without arguments", [](auto& d) { return d.Get("Range").Get("Text"); },
         u"mot hai ba"},
        {"called without arguments", [](auto& d) { return d.Call("Range").Get("Text"); },
         u"mot hai ba"},
        {"read with arguments", [](auto& d) { return d.Get("Range", 5, 3).Get("Text"); }, u"hai"},
        {"called with arguments", [](auto& d) { return d.Call("Range", 5, 3).Get("Text"); },
         u"hai"},
        {"length 0 is to the end", [](auto& d) { return d.Get("Range", 5, 0).Get("Text"); },
         u"hai ba"},
        {"first argument not given",
         [](auto& d) { return d.Get("Range", Variant::Missing(), 3).Get("Text"); }, u"mot"},
        {"too many arguments",
         [](auto& d) { return d.Get("Range", 1, 2, 3); },
         {},
         ole::DISP_E_BADPARAMCOUNT},
        {"not writable",
         [](auto& d) {
             // Range has no put form, so this fails with DISP_E_MEMBERNOTFOUND. The empty Variant
             // only fits the table's call type.
             d.Put("Range", 1);
             return Variant();
         },
         {},
         ole::DISP_E_MEMBERNOTFOUND},
    };
    const Variant document = documents.Item(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error == ole::S_OK) {
            EXPECT_EQ(c.call(document), c.expected);
        } else {
            EXPECT_EQ(ErrorOf([&] { c.call(document); }), c.error);
        }
    }
    // The journal keeps the kind of access the client made.
    ole::Journal().Start();
    document.Get("Range");
    document.Call("Range", 1, 1);
    const auto calls = ole::Journal().Calls("Range");
    ASSERT_EQ(calls.size(), 2u);
    // Both accesses reach the same member, yet the Get is recorded as InvokeKind::Get and the Call
    // as Method.
    EXPECT_EQ(calls[0].kind, InvokeKind::Get);
    EXPECT_EQ(calls[1].kind, InvokeKind::Method);
}

}  // namespace
