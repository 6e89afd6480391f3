/*
 * Implements the variant's factories, its queries and coercions that look through a reference,
 * late-bound calls, equality and the text form used in journals. A by-reference variant holds a
 * shared cell. Every path here keeps that cell from holding another reference, so Value only ever
 * needs to follow one level. Coercions and calls follow that level first, accept the stored types
 * each one allows, and raise DISP_E_TYPEMISMATCH or E_POINTER otherwise. Calls find their object
 * through Target, turn a name into an identifier with GetIDOfName, and hand the arguments to the
 * object's Invoke.
 */
#include "ole/automation/Variant.h"

#include <cstdio>
#include <ostream>

#include "ole/automation/Dispatch.h"
#include "ole/automation/OleException.h"
#include "win/CodePage.h"

namespace ole {

Variant Variant::Null() {
    Variant v;
    v.value_ = NullTag{};
    return v;
}

Variant Variant::Missing() {
    // Missing is just an error variant holding DISP_E_PARAMNOTFOUND, so
    // Error(DISP_E_PARAMNOTFOUND) also reads as missing.
    return Error(DISP_E_PARAMNOTFOUND);
}

Variant Variant::Error(HRESULT code) {
    Variant v;
    v.value_ = ErrorTag{code};
    return v;
}

Variant Variant::ByRef(std::shared_ptr<Variant> cell) {
    if (!cell) RaiseOle(E_POINTER);
    Variant v;
    // Sharing the inner cell instead of wrapping it keeps references one level deep. ByRef over a
    // reference to cell C refers to C itself, so writes through either one reach the same value.
    if (cell->IsByRef())
        v.value_ = std::get<std::shared_ptr<Variant>>(cell->value_);
    else
        v.value_ = std::move(cell);
    return v;
}

Variant ByRef(Variant initial) {
    // Storing initial.Value() means a reference passed in is copied into a fresh cell, not shared.
    return Variant::ByRef(std::make_shared<Variant>(initial.Value()));
}

const Variant& Variant::Value() const noexcept {
    // Only one level is followed, which is enough because the factories and StoreThrough never let
    // a cell hold a reference.
    if (const auto* cell = std::get_if<std::shared_ptr<Variant>>(&value_)) return **cell;
    return *this;
}

bool Variant::IsMissing() const noexcept {
    const auto* error = std::get_if<ErrorTag>(&Value().value_);
    return error && error->code == DISP_E_PARAMNOTFOUND;
}

bool Variant::IsObject() const noexcept {
    const auto* object = std::get_if<DispatchPtr>(&Value().value_);
    // A stored null DispatchPtr is Nothing and gives false.
    return object && *object;
}

HRESULT Variant::ErrorCode() const {
    if (const auto* error = std::get_if<ErrorTag>(&Value().value_)) return error->code;
    RaiseOle(DISP_E_TYPEMISMATCH);
}

std::int32_t Variant::ToInt32() const {
    const Storage& v = Value().value_;
    switch (Value().Type()) {
        case VarType::Empty:
            return 0;
        case VarType::Int16:
            return std::get<std::int16_t>(v);
        case VarType::Int32:
            return std::get<std::int32_t>(v);
        case VarType::Bool:
            // OLE True is -1, so true gives -1 and false gives 0. Doubles, strings and every other
            // type fall through to the type mismatch.
            return std::get<bool>(v) ? -1 : 0;
        default:
            RaiseOle(DISP_E_TYPEMISMATCH);
    }
}

double Variant::ToDouble() const {
    if (const auto* d = std::get_if<double>(&Value().value_)) return *d;
    // Every other type goes through ToInt32, so empty gives 0.0 and True gives -1.0.
    return ToInt32();
}

bool Variant::ToBool() const {
    if (const auto* b = std::get_if<bool>(&Value().value_)) return *b;
    // Numbers are true when nonzero: I4 2 is true and empty is false. A string raises through
    // ToInt32.
    return ToDouble() != 0;
}

std::u16string Variant::ToString() const {
    // Empty reads as the empty string; numbers are never turned into text.
    if (IsEmpty()) return {};
    if (const auto* s = std::get_if<std::u16string>(&Value().value_)) return *s;
    RaiseOle(DISP_E_TYPEMISMATCH);
}

DispatchPtr Variant::ToDispatch() const {
    if (const auto* object = std::get_if<DispatchPtr>(&Value().value_)) return *object;
    RaiseOle(DISP_E_TYPEMISMATCH);
}

void Variant::StoreThrough(Variant value) const {
    // This variant itself must be the reference; a plain variant raises even when it holds the
    // same value. The method is const because it changes the shared cell, not this variant.
    const auto* cell = std::get_if<std::shared_ptr<Variant>>(&value_);
    if (!cell) RaiseOle(DISP_E_TYPEMISMATCH);
    **cell = value.Value();  // a cell never holds a reference itself
}

const DispatchPtr& Variant::Target() const {
    const Variant& v = Value();
    // Empty and Nothing both raise E_POINTER; every other non-object value raises
    // DISP_E_TYPEMISMATCH.
    if (v.Type() == VarType::Empty) RaiseOle(E_POINTER);
    const auto* object = std::get_if<DispatchPtr>(&v.value_);
    if (!object) RaiseOle(DISP_E_TYPEMISMATCH);
    if (!*object) RaiseOle(E_POINTER);
    return *object;
}

void Variant::Put(std::string_view member, Variant value) const {
    Invoke(member, InvokeKind::Put, {std::move(value)});
}

void Variant::Put(DispId member, Variant value) const {
    Invoke(member, InvokeKind::Put, {std::move(value)});
}

Variant Variant::Invoke(std::string_view member, InvokeKind kind, std::vector<Variant> args) const {
    const DispatchPtr object = Target();  // the call may release what this variant holds
    // The name is looked up on every call; the identifier overload skips that lookup.
    return object->Invoke(object->GetIDOfName(member), kind, std::move(args));
}

Variant Variant::Invoke(DispId member, InvokeKind kind, std::vector<Variant> args) const {
    const DispatchPtr object = Target();
    return object->Invoke(member, kind, std::move(args));
}

Variant Variant::As(const Guid& iid) const {
    return Target()->QueryInterface(iid);
}

bool operator==(const Variant& a, const Variant& b) {
    // Compares the stored alternatives after following references. ByRef(5) equals 5, but I2 5
    // differs from I4 5, and 5 differs from 5.0. Two objects are equal only when they are the same
    // pointer.
    return a.Value().value_ == b.Value().value_;
}

namespace {

std::string DescribeObject(const DispatchPtr& object) {
    if (!object) return "Nothing";
    return "Object " + std::string(object->ClassName()) + "#" + std::to_string(object->Serial());
}

}  // namespace

std::string Describe(const Variant& value) {
    const Variant& v = value.Value();
    // The prefix marks a reference, while the switch describes the value it refers to.
    std::string text = value.IsByRef() ? "ByRef " : "";
    switch (v.Type()) {
        case VarType::Empty:
            return text + "Empty";
        case VarType::Null:
            return text + "Null";
        case VarType::Int16:
            return text + "I2 " + std::to_string(v.ToInt32());
        case VarType::Int32:
            return text + "I4 " + std::to_string(v.ToInt32());
        case VarType::Double: {
            char number[32];
            // Seventeen significant digits tell every double apart: 0.1 prints as R8
            // 0.10000000000000001.
            std::snprintf(number, sizeof number, "%.17g", v.ToDouble());
            return text + "R8 " + number;
        }
        case VarType::Bool:
            return text + (v.ToBool() ? "True" : "False");
        case VarType::String:
            return text + "\"" + win::WideToUtf8(v.ToString()) + "\"";
        case VarType::Dispatch:
            return text + DescribeObject(v.ToDispatch());
        case VarType::Error:
            // Missing is tested first because it is stored as an ordinary error code.
            return text + (v.IsMissing() ? "Missing" : "Error " + HexCode(v.ErrorCode()));
        case VarType::ByRef:
            break;  // Value() never is one
    }
    return text + "?";
}

std::ostream& operator<<(std::ostream& out, const Variant& value) {
    return out << Describe(value);
}

}  // namespace ole
