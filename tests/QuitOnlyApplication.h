// An application object that only knows how to quit: enough for a registered server
// to count as running in tests of running checks.
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "ole/automation/Automation.h"

namespace ole_test {

class QuitOnlyApplication : public ole::DispatchObject {
  public:
    explicit QuitOnlyApplication(std::shared_ptr<ole::ServerProcess> process)
        : DispatchObject(std::move(process)) {}
    std::string_view ClassName() const override { return "Application"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table = ole::MembersOf<QuitOnlyApplication>().Method(
            "Quit", [](QuitOnlyApplication& self, ole::Call&) { self.Process()->End(); });
        return table;
    }
};

}  // namespace ole_test
