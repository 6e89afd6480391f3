/*
 * Implements the calling rules behind every late-bound call. MemberTable numbers members and finds
 * them by identifier or by case-insensitive name. DispatchObject::Invoke checks that the object is
 * usable and finds the member, then lets a fault rule answer in place of the handler. Dispatch
 * chooses the get, put or method handler and checks argument counts. Each call, whether it
 * succeeds or fails, is written once to the journal, and failures are rethrown as OleException.
 */
#include "ole/automation/Dispatch.h"

#include <atomic>
#include <exception>
#include <optional>
#include <stdexcept>

#include "ole/automation/ServerProcess.h"
#include "ole/automation/Testing.h"
#include "win/CodePage.h"

namespace ole {

// --- Call ---------------------------------------------------------------------

const Variant& Call::Arg(std::size_t i) const {
    // A static object keeps the returned reference valid; reading past the end yields "not given",
    // so handlers read optional trailing arguments without checking Count.
    static const Variant missing = Variant::Missing();
    return i < args_.size() ? args_[i].Value() : missing;
}

bool Call::Given(std::size_t i) const {
    return !Arg(i).IsMissing();
}

void Call::SetByRef(std::size_t i, Variant value) const {
    // A by-value argument is skipped without an error, so a handler can always offer a result.
    if (i < args_.size() && args_[i].IsByRef()) args_[i].StoreThrough(std::move(value));
}

// --- MemberTable --------------------------------------------------------------

void MemberTable::Add(Member member) {
    // Automatic identifiers count up per table from 0x10000: the first such member gets 0x10000
    // and the next 0x10001. The name check ignores case, so "count" and "Count" clash.
    if (member.id == MemberKey::kAutoId) member.id = nextAutoId_++;
    if (Find(member.id) || Find(member.name))
        throw std::logic_error("member defined twice: " + member.name);
    members_.push_back(std::move(member));
}

void MemberTable::Alias(std::string name, DispId id, std::string_view target) {
    const Member* original = Find(target);
    if (!original) throw std::logic_error("alias of an unknown member: " + std::string(target));
    // The alias copies the handlers and argument counts, so both names behave the same. Taking the
    // original's CallName means an alias of an alias still journals under the first name.
    Member alias = *original;
    alias.name = std::move(name);
    alias.id = id;
    alias.aliasOf = original->CallName();
    Add(std::move(alias));
}

const Member* MemberTable::Find(DispId id) const {
    for (const Member& member : members_)
        if (member.id == id) return &member;
    return nullptr;
}

const Member* MemberTable::Find(std::string_view name) const {
    for (const Member& member : members_)
        if (win::SameText(member.name, name)) return &member;
    return nullptr;
}

// --- DispatchObject -----------------------------------------------------------

namespace {

std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// The journal keeps each argument's value as seen through its reference, not the by-reference
// cell.
std::vector<Variant> Dereferenced(const std::vector<Variant>& args) {
    std::vector<Variant> values;
    values.reserve(args.size());
    for (const Variant& arg : args) values.push_back(arg.Value());
    return values;
}

// The handler for a get or a method call, or null when the member has neither way.
// Members without arguments and the default member answer both alike.
const MemberHandler* GetOrMethodHandler(const Member& member, InvokeKind kind) {
    // Falling back to the other handler lets a member with no arguments that was registered only
    // as Get also answer a method call, and the other way round.
    const MemberHandler& asked = kind == InvokeKind::Get ? member.get : member.method;
    if (asked) return &asked;
    const MemberHandler& other = kind == InvokeKind::Get ? member.method : member.get;
    const bool interchangeable = member.args.max == 0 || member.id == DISPID_VALUE;
    return interchangeable && other ? &other : nullptr;
}

void CheckRequiredArgs(const Member& member, const std::vector<Variant>& args) {
    const std::size_t required = static_cast<std::size_t>(member.args.min);
    // Only the first min arguments must be present; optional ones past them may be "not given".
    if (args.size() < required) RaiseOle(DISP_E_BADPARAMCOUNT);
    for (std::size_t i = 0; i < required; ++i)
        if (args[i].IsMissing()) RaiseOle(DISP_E_PARAMNOTFOUND);
}

}  // namespace

DispatchObject::DispatchObject(std::shared_ptr<ServerProcess> process)
    : process_(std::move(process)), serial_(NextSerial()) {}

bool DispatchObject::IsConnected() const {
    // An object with no process belongs to the caller's own program, so it counts as always
    // connected.
    return !process_ || process_->IsAlive();
}

void DispatchObject::EnsureUsable() const {
    // Disconnection is checked first, so an object of a closed document in an ended process raises
    // RPC_E_DISCONNECTED.
    if (!IsConnected()) RaiseOle(RPC_E_DISCONNECTED);
    if (IsDeleted()) RaiseOle(E_OBJECT_DELETED);
}

bool DispatchObject::Supports(const Guid&) const {
    return false;
}

DispId DispatchObject::GetIDOfName(std::string_view name) const {
    EnsureUsable();
    const Member* member = Members().Find(name);
    if (!member) RaiseOle(DISP_E_UNKNOWNNAME);
    return member->id;
}

DispatchPtr DispatchObject::QueryInterface(const Guid& iid) {
    EnsureUsable();
    if (iid != IID_IUnknown && iid != IID_IDispatch && !Supports(iid)) RaiseOle(E_NOINTERFACE);
    return shared_from_this();
}

Variant DispatchObject::Invoke(DispId id, InvokeKind kind, std::vector<Variant> args) {
    // The member is looked up before the usability check so that even a failed call is journaled
    // under its name. Unknown identifiers appear as "#" followed by the number.
    const Member* member = Members().Find(id);
    JournalEntry entry{std::string(ClassName()),
                       serial_,
                       member ? member->CallName() : "#" + std::to_string(id),
                       kind,
                       Journal().Recording() ? Dereferenced(args) : std::vector<Variant>{},
                       {},
                       S_OK};
    // Keep the object alive through the call, even when the call drops the last reference.
    const auto self = shared_from_this();
    try {
        EnsureUsable();
        if (!member) RaiseOle(DISP_E_MEMBERNOTFOUND);
        // Fault rules are consulted only after the object and member have checked out. A rule that
        // answers replaces the handler's result entirely.
        std::optional<Variant> faulted =
            Faults().Check({ClassName(), serial_, member->CallName(), kind, args});
        entry.result = faulted ? std::move(*faulted) : Dispatch(*member, kind, args);
    } catch (...) {
        // Each failure is journaled with its code before it is rethrown, already converted, so
        // callers only ever see OleException.
        const OleException error = AsOleException(std::current_exception());
        entry.error = error.Code();
        Journal().Record(std::move(entry));
        throw error;
    }
    // The result is copied out before the entry is moved into the journal.
    Variant result = entry.result;
    Journal().Record(std::move(entry));
    return result;
}

// What a member threw, as the caller sees it: anything but an OleException is a
// server exception with the object's class as source.
OleException DispatchObject::AsOleException(std::exception_ptr thrown) const {
    try {
        std::rethrow_exception(thrown);
    } catch (const OleException& error) {
        return error;
    } catch (const std::exception& error) {
        return OleException(DISP_E_EXCEPTION, win::AnsiToWide(ClassName()),
                            win::Utf8ToWide(error.what()));
    } catch (...) {
        return OleException(DISP_E_EXCEPTION, win::AnsiToWide(ClassName()));
    }
}

Variant DispatchObject::Dispatch(const Member& member, InvokeKind kind,
                                 std::vector<Variant>& args) {
    if (kind == InvokeKind::Put) {
        if (!member.put) RaiseOle(DISP_E_MEMBERNOTFOUND);
        if (args.empty()) RaiseOle(DISP_E_BADPARAMCOUNT);
        // For a Put the new value is the last argument, and any arguments before it are indexes
        // checked against min and max.
        Variant value = args.back().Value();
        args.pop_back();
        CheckRequiredArgs(member, args);
        if (args.size() > static_cast<std::size_t>(member.args.max)) RaiseOle(DISP_E_BADPARAMCOUNT);
        Call call(kind, args, std::move(value));
        member.put(*this, call);
        return Variant();
    }
    const MemberHandler* handler = GetOrMethodHandler(member, kind);
    if (!handler) RaiseOle(DISP_E_MEMBERNOTFOUND);
    CheckRequiredArgs(member, args);
    if (args.size() > static_cast<std::size_t>(member.args.max)) {
        // A get such as Cells(1, 1) on a member taking no arguments calls the handler with none,
        // then applies the original arguments to the default member of the result. A result that
        // is not an object leaves the arguments with nowhere to go, so the call raises
        // DISP_E_BADPARAMCOUNT.
        if (kind != InvokeKind::Get || member.args.max != 0) RaiseOle(DISP_E_BADPARAMCOUNT);
        std::vector<Variant> none;
        Call call(kind, none, Variant());
        const Variant result = (*handler)(*this, call);
        if (!result.IsObject()) RaiseOle(DISP_E_BADPARAMCOUNT);
        return result.Invoke(DISPID_VALUE, InvokeKind::Get, std::move(args));
    }
    Call call(kind, args, Variant());
    return (*handler)(*this, call);
}

}  // namespace ole
