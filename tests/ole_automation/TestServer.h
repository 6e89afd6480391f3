// A small server for the tests: an application with a collection of named items and
// a collection of documents.
//
//   Application  Version (get, "8.0"), Visible (get/put Boolean), Items (collection,
//                no arguments), Quit, Swap(a, b) exchanging two by-reference
//                arguments, Given(a, [b], [c]) counting the arguments given,
//                Fail (raises with its own source and text), Crash (throws a plain
//                C++ exception), Documents, Sheets
//   Items        Count (0x76), Item(index or name) as default member, Add(name), Clear
//   Item         Name (get/put, 0x6E); offers the interface IID_TestItem
//   Documents    Count, Item(index or name), Add(name, text): an ole::Collection
//   Document     Name, Text, Close, Range([start], [length]) read like a property
//                (1-based, length 0 or left off: to the end), Words (a list
//                collection of the words of the text)
//   TextRange    Text; like Document and Words, deleted once its document is closed
//   Sheets       a list collection numbered like Excel's (Count 0x76, Item 0xAA and
//                the default member) of the Items "Sheet1" and "Chart1"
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

struct DocumentModel {
    std::u16string name;
    std::u16string text;
};

class Document : public ole::ModelObject<DocumentModel> {
  public:
    Document(std::shared_ptr<ole::ServerProcess> process, std::weak_ptr<DocumentModel> model,
             std::weak_ptr<class Documents> owner)
        : ModelObject(std::move(process), std::move(model)), owner_(std::move(owner)) {}
    std::string_view ClassName() const override { return "Document"; }
    std::weak_ptr<Documents> owner_;

  protected:
    const ole::MemberTable& Members() const override;
};

class TextRange : public ole::ModelObject<DocumentModel> {
  public:
    TextRange(std::shared_ptr<ole::ServerProcess> process, std::weak_ptr<DocumentModel> model,
              std::size_t start, std::size_t length)
        : ModelObject(std::move(process), std::move(model)), start_(start), length_(length) {}
    std::string_view ClassName() const override { return "TextRange"; }
    std::size_t start_, length_;

  protected:
    const ole::MemberTable& Members() const override;
};

class Documents : public ole::Collection {
  public:
    explicit Documents(std::shared_ptr<ole::ServerProcess> process)
        : Collection(std::move(process)) {}
    std::string_view ClassName() const override { return "Documents"; }
    int ItemCount() const override { return static_cast<int>(open_.size()); }
    ole::Variant ItemAt(int index) override;
    std::u16string ItemName(int index) const override { return open_[index - 1]->name; }
    void Close(const DocumentModel& model);
    // The server owns its open documents; their objects only look at them.
    std::vector<std::shared_ptr<DocumentModel>> open_;

  protected:
    const ole::MemberTable& Members() const override;
};

class Application : public ole::DispatchObject {
  public:
    explicit Application(std::shared_ptr<ole::ServerProcess> process);
    std::string_view ClassName() const override { return "Application"; }
    bool visible_ = false;
    std::shared_ptr<Items> items_;
    std::shared_ptr<Documents> documents_;
    std::vector<std::shared_ptr<Item>> sheets_;

  protected:
    const ole::MemberTable& Members() const override;
};

// Registers the server (installed), with the items "alpha" and "beta" in every instance.
void Register();

// The same application as a single-instance class.
inline constexpr char kSingleProgId[] = "Tavilo.SingleApp";
inline constexpr char kSingleExeName[] = "SINGLEAPP.EXE";
inline constexpr ole::Guid kSingleClassId = ole::Guid::Of("{5B0E2A63-3C1D-4E7F-9A28-61D0C4B7E913}");
void RegisterSingleInstance();

// The pids of the live instances in the process snapshot.
std::vector<win::ProcessId> RunningPids();

// Every test starts with the server registered and no instance, journal or fault
// rule left over from another test.
class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override { Register(); }
    void TearDown() override {
        ole::UnregisterServer(kProgId);
        ole::UnregisterServer(kSingleProgId);
        ole::Faults().Clear();
        ole::Journal().Stop();
        ole::Journal().Clear();
    }
};

using ole::ErrorOf;

}  // namespace testserver
