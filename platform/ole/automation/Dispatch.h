// Dispatch objects: what a server hands out and a client calls late-bound.
//
// A server class derives from DispatchObject and describes its members once, in a
// MemberTable built with MembersOf<T>:
//
//   const ole::MemberTable& Items::Members() const {
//       static const ole::MemberTable table = ole::MembersOf<Items>()
//           .Get({"Count", 0x76}, [](Items& self, ole::Call&) { return self.Count(); })
//           .Get({"Item", ole::DISPID_VALUE}, &Items::ItemAt, {1, 1})
//           .Method("Add", [](Items& self, ole::Call& call) { ... }, {1, 2});
//       return table;
//   }
//
// A member that clients read like a property but that takes optional arguments
// (Document.Range(), Range("A1"), Characters(1, 0)) is registered with GetOrCall, so a
// get and a method call reach it alike, as they do when a late-bound client asks for
// either. Alias gives a member a second name and identifier (Excel numbers Item 0xAA
// and makes it the default member too); journals and fault rules name the original.
// Collections build their Count and Item with CollectionMembers (Collection.h).
//
// Invoke applies the calling rules every server shares, so no member repeats them:
// - names resolve to dispatch identifiers ignoring case (DISP_E_UNKNOWNNAME);
// - an unknown identifier, or a kind of access the member lacks, is
//   DISP_E_MEMBERNOTFOUND; a member that takes no arguments, and the default member,
//   answer a get and a method call alike;
// - too few or too many arguments is DISP_E_BADPARAMCOUNT, a required argument
//   passed as the "not given" marker DISP_E_PARAMNOTFOUND; but a get with arguments
//   on a member that takes none is applied to the default member of its result
//   (so Cells(1, 1) means Cells.Item(1, 1));
// - the objects of a server process that has ended raise RPC_E_DISCONNECTED for
//   every call, whatever the member; an object that reports itself deleted (the
//   objects of a closed document, ModelObject.h) raises E_OBJECT_DELETED;
// - a member that throws something other than OleException fails with
//   DISP_E_EXCEPTION carrying the object's class as source and the text thrown;
// - every call is offered to the call journal and the fault rules (Testing.h).
//
// Objects are single-threaded, like the apartment they stand for: all calls come
// from the thread that runs the program's user interface.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ole/automation/Guid.h"
#include "ole/automation/OleException.h"
#include "ole/automation/Variant.h"

namespace ole {

class ServerProcess;

// What a member's handler sees of one call.
class Call {
  public:
    Call(InvokeKind kind, std::vector<Variant>& args, Variant value)
        : kind_(kind), args_(args), value_(std::move(value)) {}

    InvokeKind Kind() const { return kind_; }
    std::size_t Count() const { return args_.size(); }
    // Argument i (from 0) looked through a reference; the "not given" marker past the end.
    const Variant& Arg(std::size_t i) const;
    // Argument i was passed and is not the "not given" marker.
    bool Given(std::size_t i) const;
    // Writes through argument i when the caller passed it by reference; a by-value or
    // absent argument cannot carry a result and is left alone.
    void SetByRef(std::size_t i, Variant value) const;
    // The new value of a property put (empty otherwise).
    const Variant& Value() const { return value_; }

  private:
    InvokeKind kind_;
    std::vector<Variant>& args_;
    Variant value_;
};

using MemberHandler = std::function<Variant(DispatchObject&, Call&)>;

struct ArgCount {
    int min = 0;
    int max = 0;
};

struct MemberKey {
    MemberKey(const char* name, DispId id = kAutoId) : name(name), id(id) {}
    std::string name;
    DispId id;
    static constexpr DispId kAutoId = INT32_MIN;  // let the table number the member
};

struct Member {
    std::string name;
    DispId id = 0;
    ArgCount args;
    MemberHandler get;     // property read
    MemberHandler put;     // property write
    MemberHandler method;  // method call
    std::string aliasOf;   // the member this one is a second name of, if any

    // The name journals and fault rules know the member by.
    const std::string& CallName() const { return aliasOf.empty() ? name : aliasOf; }
};

class MemberTable {
  public:
    // A member named or numbered twice is a programming error: std::logic_error.
    void Add(Member member);
    // A second name and identifier for the member named target (std::logic_error when
    // there is none).
    void Alias(std::string name, DispId id, std::string_view target);
    const Member* Find(DispId id) const;
    const Member* Find(std::string_view name) const;  // ignoring the case of A-Z

  private:
    std::vector<Member> members_;
    DispId nextAutoId_ = 0x10000;
};

class DispatchObject : public std::enable_shared_from_this<DispatchObject> {
  public:
    virtual ~DispatchObject() = default;
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    // The object's class as journals and fault rules name it, e.g. "Document".
    virtual std::string_view ClassName() const = 0;

    DispId GetIDOfName(std::string_view name) const;
    // Positional arguments, first argument first; for a Put the new value comes last.
    Variant Invoke(DispId id, InvokeKind kind, std::vector<Variant> args);
    // This object when it offers the interface (IUnknown and IDispatch always).
    DispatchPtr QueryInterface(const Guid& iid);

    // False once the server process that owns the object has ended.
    bool IsConnected() const;
    const std::shared_ptr<ServerProcess>& Process() const { return process_; }
    // A number unique to the object in this program, for journals.
    std::uint64_t Serial() const { return serial_; }

  protected:
    // An object without a process (nullptr) belongs to the caller's own program.
    explicit DispatchObject(std::shared_ptr<ServerProcess> process);

    virtual const MemberTable& Members() const = 0;
    // Interfaces offered beyond IUnknown and IDispatch.
    virtual bool Supports(const Guid& iid) const;
    // True once what the object stands for is gone (its document was closed): every
    // call then raises E_OBJECT_DELETED.
    virtual bool IsDeleted() const { return false; }

  private:
    void EnsureUsable() const;  // raises when disconnected or deleted
    OleException AsOleException(std::exception_ptr thrown) const;
    Variant Dispatch(const Member& member, InvokeKind kind, std::vector<Variant>& args);

    std::shared_ptr<ServerProcess> process_;
    std::uint64_t serial_;
};

// Builds a MemberTable for class T from handlers that take T& and Call&. A get or
// method handler may return anything a Variant is made from, or nothing (empty).
template <class T>
class MembersOf {
  public:
    template <class F>
    MembersOf& Get(MemberKey key, F get, ArgCount args = {}) {
        return Add(std::move(key), args, Wrap(std::move(get)), {}, {});
    }
    template <class F, class S>
    MembersOf& GetPut(MemberKey key, F get, S put, ArgCount args = {}) {
        return Add(std::move(key), args, Wrap(std::move(get)), Wrap(std::move(put)), {});
    }
    template <class F>
    MembersOf& Method(MemberKey key, F method, ArgCount args = {}) {
        return Add(std::move(key), args, {}, {}, Wrap(std::move(method)));
    }
    // One handler for a get and a method call (a method read like a property).
    template <class F>
    MembersOf& GetOrCall(MemberKey key, F f, ArgCount args = {}) {
        MemberHandler handler = Wrap(std::move(f));
        return Add(std::move(key), args, handler, {}, handler);
    }
    MembersOf& Alias(MemberKey key, std::string_view target) {
        table_.Alias(std::move(key.name), key.id, target);
        return *this;
    }

    operator MemberTable() const { return table_; }

  private:
    template <class F>
    static MemberHandler Wrap(F f) {
        return [f = std::move(f)](DispatchObject& self, Call& call) -> Variant {
            T& object = static_cast<T&>(self);
            if constexpr (std::is_void_v<std::invoke_result_t<F&, T&, Call&>>) {
                std::invoke(f, object, call);
                return Variant();
            } else {
                return Variant(std::invoke(f, object, call));
            }
        };
    }

    MembersOf& Add(MemberKey key, ArgCount args, MemberHandler get, MemberHandler put,
                   MemberHandler method) {
        table_.Add({std::move(key.name),
                    key.id,
                    args,
                    std::move(get),
                    std::move(put),
                    std::move(method),
                    {}});
        return *this;
    }

    MemberTable table_;
};

}  // namespace ole
