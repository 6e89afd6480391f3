#include "TestServer.h"

#include <stdexcept>

namespace testserver {

using ole::Call;
using ole::Variant;

const ole::MemberTable& Item::Members() const {
    static const ole::MemberTable table = ole::MembersOf<Item>().GetPut(
        {"Name", 0x6E}, [](Item& self, Call&) { return self.name_; },
        [](Item& self, Call& call) { self.name_ = call.Value().ToString(); });
    return table;
}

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
    static const ole::MemberTable table =
        ole::MembersOf<Items>()
            .Get({"Count", 0x76},
                 [](Items& self, Call&) { return static_cast<int>(self.items_.size()); })
            .Get({"Item", ole::DISPID_VALUE},
                 [](Items& self, Call& call) { return self.At(call.Arg(0)); }, {1, 1})
            .Method("Add",
                    [](Items& self, Call& call) {
                        auto item = std::make_shared<Item>(self.Process(), call.Arg(0).ToString());
                        self.items_.push_back(item);
                        return item;
                    },
                    {1, 1})
            .Method("Clear", [](Items& self, Call&) { self.items_.clear(); });
    return table;
}

Application::Application(std::shared_ptr<ole::ServerProcess> process)
    : DispatchObject(process), items_(std::make_shared<Items>(process)) {
    for (const char16_t* name : {u"alpha", u"beta"})
        items_->items_.push_back(std::make_shared<Item>(process, name));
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
                        const Variant first = call.Arg(0), second = call.Arg(1);
                        call.SetByRef(0, second);
                        call.SetByRef(1, first);
                    },
                    {2, 2})
            .Method("Given",
                    [](Application&, Call& call) {
                        int given = 0;
                        for (std::size_t i = 0; i < call.Count(); ++i) given += call.Given(i);
                        return given;
                    },
                    {1, 3})
            .Method("Fail",
                    [](Application&, Call&) {
                        ole::RaiseOle(ole::DISP_E_EXCEPTION, u"TestApp", u"Nothing works");
                    })
            .Method("Crash", [](Application&, Call&) { throw std::runtime_error("bad state"); });
    return table;
}

void Register() {
    ole::RegisterServer(
        {kProgId, kClassId, kExeName, [](const std::shared_ptr<ole::ServerProcess>& process) {
             return std::make_shared<Application>(process);
         }});
}

std::vector<win::ProcessId> RunningPids() {
    std::vector<win::ProcessId> pids;
    for (const win::ProcessEntry& entry : win::SnapshotProcesses())
        if (entry.exeFile == kExeName) pids.push_back(entry.pid);
    return pids;
}

}  // namespace testserver
