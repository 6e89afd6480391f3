// Collections: Count, and Item by number (from 1) or by name, as every Office
// collection answers them.
//
// A collection class derives from Collection and says how many items there are and
// which is item i, both read afresh from its model on every call: an item removed from
// the model (a document closed, a group ungrouped) renumbers the ones after it with
// nothing else to do. CollectionMembers builds the shared members, the class adds its
// own:
//
//   const ole::MemberTable& Documents::Members() const {
//       static const ole::MemberTable table = ole::CollectionMembers<Documents>()
//           .Method("Open", [](Documents& self, ole::Call& call) { ... }, {1, 10});
//       return table;
//   }
//
// Item is the default member, so Documents(1) and Documents.Item(1) are the same call,
// and it answers a get and a method call alike. A text index is looked up by name, the
// case of A-Z ignored; an index out of range or a name not found is DISP_E_BADINDEX.
// Excel numbers Count 0x76 and Item 0xAA, with the default member (DISPID 0) a second
// name of Item: CollectionMembers<T>(kExcelCollectionIds).
//
// ListCollection is a ready-made collection over a view given as functions, for the
// many collections that have no member of their own (Shapes, Sections, Slides ...).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ole/automation/Dispatch.h"

namespace ole {

struct CollectionIds {
    DispId count = MemberKey::kAutoId;
    DispId item = DISPID_VALUE;  // another id makes DISPID_VALUE ("_Default") its alias
};

inline constexpr CollectionIds kExcelCollectionIds{0x76, 0xAA};

class Collection : public DispatchObject {
  public:
    virtual int ItemCount() const = 0;
    // Item index, 1 <= index <= ItemCount().
    virtual Variant ItemAt(int index) = 0;
    // The name a text index finds item index by; the default has no names, so every
    // lookup by name fails.
    virtual std::u16string ItemName(int index) const;

    // Item by number or by name: DISP_E_BADINDEX when there is none,
    // DISP_E_TYPEMISMATCH for an index that is neither.
    Variant Item(const Variant& index);

  protected:
    using DispatchObject::DispatchObject;
};

template <class T>
MembersOf<T> CollectionMembers(CollectionIds ids = {}) {
    static_assert(std::is_base_of_v<Collection, T>);
    MembersOf<T> members;
    members.Get({"Count", ids.count}, [](T& self, Call&) { return self.ItemCount(); })
        .GetOrCall({"Item", ids.item}, [](T& self, Call& call) { return self.Item(call.Arg(0)); },
                   {1, 1});
    if (ids.item != DISPID_VALUE) members.Alias({"_Default", DISPID_VALUE}, "Item");
    return members;
}

// What a ListCollection shows, read anew on every call. The functions may raise (a
// view of a closed document raises E_OBJECT_DELETED, see ModelObject.h).
struct CollectionView {
    std::function<int()> count;
    std::function<Variant(int index)> item;         // 1 <= index <= count()
    std::function<std::u16string(int index)> name;  // optional: no lookups by name
};

class ListCollection : public Collection {
  public:
    ListCollection(std::shared_ptr<ServerProcess> process, std::string className,
                   CollectionView view, CollectionIds ids = {});

    std::string_view ClassName() const override { return className_; }
    int ItemCount() const override { return view_.count(); }
    Variant ItemAt(int index) override { return view_.item(index); }
    std::u16string ItemName(int index) const override;

  protected:
    const MemberTable& Members() const override { return *members_; }

  private:
    std::string className_;
    CollectionView view_;
    const MemberTable* members_;  // shared by every list with the same ids
};

}  // namespace ole
