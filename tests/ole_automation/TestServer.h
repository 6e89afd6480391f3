// A small server for the tests: an application with a collection of named items.
//
//   Application  Version (get, "8.0"), Visible (get/put Boolean), Items (collection,
//                no arguments), Quit, Swap(a, b) exchanging two by-reference
//                arguments, Given(a, [b], [c]) counting the arguments given,
//                Fail (raises with its own source and text), Crash (throws a plain
//                C++ exception)
//   Items        Count (0x76), Item(index or name) as default member, Add(name), Clear
//   Item         Name (get/put, 0x6E); offers the interface IID_TestItem
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ole/automation/Automation.h"

namespace testserver {

inline constexpr char kProgId[] = "Tavilo.TestApp";
inline constexpr char kExeName[] = "TESTAPP.EXE";
inline constexpr ole::Guid kClassId = ole::Guid::Of("{5B0E2A61-3C1D-4E7F-9A28-61D0C4B7E913}");
inline constexpr ole::Guid IID_TestItem = ole::Guid::Of("{5B0E2A62-3C1D-4E7F-9A28-61D0C4B7E913}");

class Item : public ole::DispatchObject {
  public:
    Item(std::shared_ptr<ole::ServerProcess> process, std::u16string name)
        : DispatchObject(std::move(process)), name_(std::move(name)) {}
    std::string_view ClassName() const override { return "Item"; }
    std::u16string name_;

  protected:
    const ole::MemberTable& Members() const override;
    bool Supports(const ole::Guid& iid) const override { return iid == IID_TestItem; }
};

class Items : public ole::DispatchObject {
  public:
    explicit Items(std::shared_ptr<ole::ServerProcess> process)
        : DispatchObject(std::move(process)) {}
    std::string_view ClassName() const override { return "Items"; }
    ole::Variant At(const ole::Variant& index) const;
    std::vector<std::shared_ptr<Item>> items_;

  protected:
    const ole::MemberTable& Members() const override;
};

class Application : public ole::DispatchObject {
  public:
    explicit Application(std::shared_ptr<ole::ServerProcess> process);
    std::string_view ClassName() const override { return "Application"; }
    bool visible_ = false;
    std::shared_ptr<Items> items_;

  protected:
    const ole::MemberTable& Members() const override;
};

// Registers the server (installed), with the items "alpha" and "beta" in every instance.
void Register();

// The pids of the live instances in the process snapshot.
std::vector<win::ProcessId> RunningPids();

// Every test starts with the server registered and no instance, journal or fault
// rule left over from another test.
class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override { Register(); }
    void TearDown() override {
        ole::UnregisterServer(kProgId);
        ole::Faults().Clear();
        ole::Journal().Stop();
        ole::Journal().Clear();
    }
};

// Runs call and gives the HRESULT it raised, S_OK when it raised nothing.
template <class F>
ole::HRESULT ErrorOf(F&& call) {
    try {
        call();
    } catch (const ole::OleException& error) {
        return error.Code();
    }
    return ole::S_OK;
}

}  // namespace testserver
