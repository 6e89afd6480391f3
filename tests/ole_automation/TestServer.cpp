/*
 * Implements the automation server the tests call: an Application with an Items collection, a
 * Documents collection and a Sheets list, plus Item, Document and TextRange objects, all bound to
 * the same ServerProcess. Each class builds one static member table on first use, binding a name
 * or a name with a dispatch id to getter, setter or method lambdas, with an optional {min, max}
 * argument count. Documents and the views over them reach their text through a shared
 * DocumentModel, so every view reads the current text. Register and RegisterSingleInstance install
 * factories that build one Application per server process, and RunningPids counts processes of the
 * test executable.
 */
#include "TestServer.h"

#include <algorithm>
#include <stdexcept>

namespace testserver {

using ole::Call;
using ole::Variant;

const ole::MemberTable& Item::Members() const {
    // Name has id 0x6E; the setter stores the value converted with ToString.
    static const ole::MemberTable table = ole::MembersOf<Item>().GetPut(
        {"Name", 0x6E}, [](Item& self, Call&) { return self.name_; },
        [](Item& self, Call& call) { self.name_ = call.Value().ToString(); });
    return table;
}

// A string index picks the first item whose name matches exactly, case included. Any other index
// is converted with ToInt32 and taken 1-based: with two items, 2 gives "beta", while 0 and 3 raise
// DISP_E_BADINDEX.
Variant Items::At(const Variant& index) const {
    if (index.Type() == ole::VarType::String) {
        for (const auto& item : items_)
            if (item->name_ == index.ToString()) return item;
        ole::RaiseOle(ole::DISP_E_BADINDEX);
    }
    const int i = index.ToInt32();
    if (i < 1 || i > static_cast<int>(items_.size())) ole::RaiseOle(ole::DISP_E_BADINDEX);
    return items_[i - 1];
}

const ole::MemberTable& Items::Members() const {
    // The static table is built once and shared by every Items object. Item uses DISPID_VALUE and
    // needs exactly one argument, which makes it the default member.
    static const ole::MemberTable table =
        ole::MembersOf<Items>()
            .Get({"Count", 0x76},
                 [](Items& self, Call&) { return static_cast<int>(self.items_.size()); })
            .Get({"Item", ole::DISPID_VALUE},
                 [](Items& self, Call& call) { return self.At(call.Arg(0)); }, {1, 1})
            .Method("Add",
                    [](Items& self, Call& call) {
                        // The new item joins this process and is returned, so a caller can keep
                        // calling it.
                        auto item = std::make_shared<Item>(self.Process(), call.Arg(0).ToString());
                        self.items_.push_back(item);
                        return item;
                    },
                    {1, 1})
            .Method("Clear", [](Items& self, Call&) { self.items_.clear(); });
    return table;
}

namespace {

// Splits on single spaces and skips empty runs, so "a  b " gives {"a", "b"}. When no space is
// left, find returns npos, and min clamps it to the size.
std::vector<std::u16string> WordsOf(const std::u16string& text) {
    std::vector<std::u16string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(u' ', start), text.size());
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Words as a list collection: the view finds the document again on every call.
ole::DispatchPtr WordsCollection(const Document& document) {
    // The view holds only a weak model and splits it again on each access, so it follows text
    // changes. Indexes are 1-based.
    auto words = [weak = document.WeakModel()] { return WordsOf(ole::LiveModel(weak)->text); };
    return std::make_shared<ole::ListCollection>(
        document.Process(), "Words",
        ole::CollectionView{
            [words] { return static_cast<int>(words().size()); },
            [words](int index) -> Variant { return words()[index - 1]; },
            [words](int index) { return words()[index - 1]; },
        });
}

}  // namespace

const ole::MemberTable& Document::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<Document>()
            .Get("Name", [](Document& self, Call&) { return self.Model()->name; })
            .Get("Text", [](Document& self, Call&) { return self.Model()->text; })
            .Method("Close",
                    [](Document& self, Call&) {
                        // The model is removed only while the owning collection still exists.
                        if (auto owner = self.owner_.lock()) owner->Close(*self.Model());
                    })
            .GetOrCall("Range",
                       [](Document& self, Call& call) {
                           // Start is 1-based with a default of 1, and a length of 0 means up to
                           // the end. For "hello world", Range(7) gives first 6 and count 5, which
                           // is "world". A start past the end clamps to an empty range, and start
                           // < 1 or length < 0 raises E_INVALIDARG.
                           const std::size_t size = self.Model()->text.size();
                           const int start = call.Given(0) ? call.Arg(0).ToInt32() : 1;
                           const int length = call.Given(1) ? call.Arg(1).ToInt32() : 0;
                           if (start < 1 || length < 0) ole::RaiseOle(ole::E_INVALIDARG);
                           const std::size_t first = std::min<std::size_t>(start - 1, size);
                           const std::size_t count = length == 0 ? size - first : length;
                           return std::make_shared<TextRange>(self.Process(), self.WeakModel(),
                                                              first, count);
                       },
                       {0, 2})
            .Get("Words", [](Document& self, Call&) { return WordsCollection(self); });
    return table;
}

const ole::MemberTable& TextRange::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<TextRange>().Get("Text", [](TextRange& self, Call&) {
            // substr clips a length that runs past the end of the text.
            return self.Model()->text.substr(self.start_, self.length_);
        });
    return table;
}

// index is 1-based; each call makes a new Document wrapper over the shared model, owned by this
// collection.
Variant Documents::ItemAt(int index) {
    return std::make_shared<Document>(Process(), open_[index - 1],
                                      std::static_pointer_cast<Documents>(shared_from_this()));
}

void Documents::Close(const DocumentModel& model) {
    // Models are matched by address, so only that document is removed.
    std::erase_if(open_, [&](const auto& open) { return open.get() == &model; });
}

const ole::MemberTable& Documents::Members() const {
    static const ole::MemberTable table = ole::CollectionMembers<Documents>().Method(
        "Add",
        [](Documents& self, Call& call) {
            // Add needs exactly two arguments, name and text, and returns the newly added last
            // document.
            self.open_.push_back(std::make_shared<DocumentModel>(
                DocumentModel{call.Arg(0).ToString(), call.Arg(1).ToString()}));
            return self.ItemAt(self.ItemCount());
        },
        {2, 2});
    return table;
}

// All child objects share the Application's process; items start as "alpha" and "beta", sheets as
// "Sheet1" and "Chart1".
Application::Application(std::shared_ptr<ole::ServerProcess> process)
    : DispatchObject(process),
      items_(std::make_shared<Items>(process)),
      documents_(std::make_shared<Documents>(process)) {
    for (const char16_t* name : {u"alpha", u"beta"})
        items_->items_.push_back(std::make_shared<Item>(process, name));
    for (const char16_t* name : {u"Sheet1", u"Chart1"})
        sheets_.push_back(std::make_shared<Item>(process, name));
}

const ole::MemberTable& Application::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<Application>()
            .Get("Version", [](Application&, Call&) { return u"8.0"; })
            .GetPut(
                "Visible", [](Application& self, Call&) { return self.visible_; },
                [](Application& self, Call& call) { self.visible_ = call.Value().ToBool(); })
            .Get("Items", [](Application& self, Call&) { return self.items_; })
            .Method("Quit", [](Application& self, Call&) { self.Process()->End(); })
            .Method("Swap",
                    [](Application&, Call& call) {
                        // Both values are copied before either write, so the second write does not
                        // read the first one back.
                        const Variant first = call.Arg(0), second = call.Arg(1);
                        call.SetByRef(0, second);
                        call.SetByRef(1, first);
                    },
                    {2, 2})
            .Method("Given",
                    [](Application&, Call& call) {
                        int given = 0;
                        // Given adds 1 for each argument actually passed, so Missing slots do not
                        // count.
                        for (std::size_t i = 0; i < call.Count(); ++i) given += call.Given(i);
                        return given;
                    },
                    {1, 3})
            .Method("Fail",
                    [](Application&, Call&) {
                        ole::RaiseOle(ole::DISP_E_EXCEPTION, u"TestApp", u"Nothing works");
                    })
            .Method("Crash", [](Application&, Call&) { throw std::runtime_error("bad state"); })
            .Get("Documents", [](Application& self, Call&) { return self.documents_; })
            .Get("Sheets", [](Application& self, Call&) {
                // The view captures the Application itself, which keeps the sheets alive for as
                // long as the list exists.
                auto app = std::static_pointer_cast<Application>(self.shared_from_this());
                return std::make_shared<ole::ListCollection>(
                    self.Process(), "Sheets",
                    ole::CollectionView{
                        [app] { return static_cast<int>(app->sheets_.size()); },
                        [app](int index) -> Variant { return app->sheets_[index - 1]; },
                        [app](int index) { return app->sheets_[index - 1]->name_; },
                    },
                    ole::kExcelCollectionIds);
            });
    return table;
}

void Register() {
    ole::RegisterServer(
        {kProgId, kClassId, kExeName, [](const std::shared_ptr<ole::ServerProcess>& process) {
             return std::make_shared<Application>(process);
         }});
}

void RegisterSingleInstance() {
    // The final true is the single-instance flag; otherwise the registration matches Register.
    ole::RegisterServer({kSingleProgId, kSingleClassId, kSingleExeName,
                         [](const std::shared_ptr<ole::ServerProcess>& process) {
                             return std::make_shared<Application>(process);
                         },
                         true});
}

// Only the ordinary test executable is counted; single-instance processes are left out.
std::vector<win::ProcessId> RunningPids() {
    std::vector<win::ProcessId> pids;
    for (const win::ProcessEntry& entry : win::SnapshotProcesses())
        if (entry.exeFile == kExeName) pids.push_back(entry.pid);
    return pids;
}

}  // namespace testserver
