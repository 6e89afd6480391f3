// The automation variant and the late-bound calling style.
//
// A Variant holds one of: empty, null, a 16- or 32-bit integer, a double, an OLE
// Boolean (True is -1 as an integer), a wide string, a dispatch reference (which may
// be "nothing"), an error code (DISP_E_PARAMNOTFOUND marks a parameter as not given),
// or a reference to another variant. By-reference variants share one cell: a server
// that writes through its argument changes what the caller reads back, and the cell
// lives as long as anyone holds it, so nothing dangles.
//
// Coercions accept what servers hand back interchangeably: ToInt32 takes an integer
// of either width, a Boolean (-1/0) and empty (0); ToDouble also a double. Anything
// else raises DISP_E_TYPEMISMATCH. Text is never parsed as a number.
//
// Late-bound calls go through the dispatch reference the variant holds:
//   Get(member, args...)   property read (or a member that takes no arguments)
//   Put(member, value)     property write
//   Call(member, args...)  method call
//   Item(index...)         the default member, as collections index themselves
// Members are named (case is ignored) or given by dispatch identifier. Calling on
// an empty or "nothing" reference raises E_POINTER; on any other non-object value,
// DISP_E_TYPEMISMATCH. Clearing or destroying a variant never raises.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "ole/automation/Guid.h"
#include "ole/automation/HResult.h"

namespace ole {

class DispatchObject;
using DispatchPtr = std::shared_ptr<DispatchObject>;

using DispId = std::int32_t;
inline constexpr DispId DISPID_VALUE = 0;  // the default member

enum class InvokeKind : std::uint8_t { Method = 1, Get = 2, Put = 4 };

enum class VarType : std::uint8_t {
    Empty,
    Null,
    Int16,
    Int32,
    Double,
    Bool,
    String,
    Dispatch,
    Error,
    ByRef
};

class Variant {
  public:
    Variant() noexcept = default;
    Variant(std::int16_t value) : value_(value) {}
    Variant(std::int32_t value) : value_(value) {}
    Variant(double value) : value_(value) {}
    Variant(bool value) : value_(value) {}
    Variant(std::u16string value) : value_(std::move(value)) {}
    Variant(std::u16string_view value) : value_(std::u16string(value)) {}
    Variant(const char16_t* value) : value_(std::u16string(value)) {}
    Variant(DispatchPtr object) : value_(std::move(object)) {}
    template <class T>
    requires std::is_base_of_v<DispatchObject, T> Variant(std::shared_ptr<T> object)
        : value_(DispatchPtr(std::move(object))) {}
    // No pointer may silently become a Boolean: objects travel as shared pointers, and
    // 8-bit text has no single meaning here (convert it to a wide string first).
    template <class T>
    Variant(T*) = delete;

    static Variant Null();
    static Variant Missing();  // the "parameter not given" marker
    static Variant Error(HRESULT code);
    // A reference to the variant in cell; a cell that is itself a reference is followed.
    static Variant ByRef(std::shared_ptr<Variant> cell);

    VarType Type() const noexcept { return static_cast<VarType>(value_.index()); }
    bool IsByRef() const noexcept { return Type() == VarType::ByRef; }
    // The variant referred to; the variant itself when it is not a reference.
    const Variant& Value() const noexcept;

    // These look through a reference.
    bool IsEmpty() const noexcept { return Value().Type() == VarType::Empty; }
    bool IsNull() const noexcept { return Value().Type() == VarType::Null; }
    bool IsMissing() const noexcept;
    bool IsObject() const noexcept;  // a dispatch reference that is not "nothing"
    HRESULT ErrorCode() const;

    std::int32_t ToInt32() const;
    double ToDouble() const;
    bool ToBool() const;
    std::u16string ToString() const;
    DispatchPtr ToDispatch() const;  // a dispatch reference, possibly "nothing"

    // Writes value into the referred cell; DISP_E_TYPEMISMATCH when not a reference.
    void StoreThrough(Variant value) const;

    void Clear() noexcept { value_ = std::monostate{}; }

    template <class... A>
    Variant Get(std::string_view member, A&&... args) const {
        return Invoke(member, InvokeKind::Get, {Variant(std::forward<A>(args))...});
    }
    template <class... A>
    Variant Get(DispId member, A&&... args) const {
        return Invoke(member, InvokeKind::Get, {Variant(std::forward<A>(args))...});
    }
    template <class... A>
    Variant Call(std::string_view member, A&&... args) const {
        return Invoke(member, InvokeKind::Method, {Variant(std::forward<A>(args))...});
    }
    template <class... A>
    Variant Call(DispId member, A&&... args) const {
        return Invoke(member, InvokeKind::Method, {Variant(std::forward<A>(args))...});
    }
    template <class... A>
    Variant Item(A&&... index) const {
        return Invoke(DISPID_VALUE, InvokeKind::Get, {Variant(std::forward<A>(index))...});
    }
    void Put(std::string_view member, Variant value) const;
    void Put(DispId member, Variant value) const;

    // Positional arguments; for a Put the new value comes last.
    Variant Invoke(std::string_view member, InvokeKind kind, std::vector<Variant> args) const;
    Variant Invoke(DispId member, InvokeKind kind, std::vector<Variant> args) const;

    // The same object asked for another interface; E_NOINTERFACE when it has none.
    Variant As(const Guid& iid) const;

    friend bool operator==(const Variant& a, const Variant& b);

  private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    struct ErrorTag {
        HRESULT code;
        bool operator==(const ErrorTag&) const = default;
    };
    using Storage = std::variant<std::monostate, NullTag, std::int16_t, std::int32_t, double, bool,
                                 std::u16string, DispatchPtr, ErrorTag, std::shared_ptr<Variant>>;

    const DispatchPtr& Target() const;  // the object a late-bound call goes to

    Storage value_;
};

// A by-reference variant over a new cell holding initial.
Variant ByRef(Variant initial);

// "I4 5", "\"text\"", "Missing", "Object Document#3" ... for journals and test output.
std::string Describe(const Variant& value);
std::ostream& operator<<(std::ostream& out, const Variant& value);

}  // namespace ole
