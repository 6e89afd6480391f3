// Test support for servers and their clients: a journal of calls and fault rules.
//
//   ole::Journal().Start();                               // record from now on
//   ole::Faults().Add({"Workbooks", "Open", 1, ole::DISP_E_EXCEPTION});  // below: more kinds
//   RunTheEngine();
//   for (const ole::JournalEntry& e : ole::Journal().Entries()) ...
//   ole::Faults().Clear();
//   ole::Journal().Stop();
//
// Both see every Invoke of every dispatch object. The journal is off until started,
// so a long run of real calls costs nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ole/automation/HResult.h"
#include "ole/automation/OleException.h"
#include "ole/automation/Variant.h"

namespace ole {

struct JournalEntry {
    std::string className;     // the object's class, as DispatchObject::ClassName gives it
    std::uint64_t object = 0;  // DispatchObject::Serial
    std::string member;        // as the server names it; "#<id>" for an unknown identifier
    InvokeKind kind = InvokeKind::Method;
    std::vector<Variant> args;  // as they were when the call began, references followed
    Variant result;             // empty when the call failed
    HRESULT error = S_OK;       // S_OK when it succeeded
};

class CallJournal {
  public:
    void Start();  // clears and records
    void Stop();
    void Clear();
    bool Recording() const { return recording_; }
    const std::vector<JournalEntry>& Entries() const { return entries_; }
    // Entries of one member (case ignored), optionally only on objects of one class.
    std::vector<JournalEntry> Calls(std::string_view member, std::string_view className = {}) const;

    void Record(JournalEntry entry);

  private:
    bool recording_ = false;
    std::vector<JournalEntry> entries_;
};

// A fault rule: "on the nth call of member on objects of class className, raise
// code" (names compared ignoring case; calls counted from when the rule was added).
// By default a rule fires once, before the member runs, so the call has no effect.
// The optional fields widen or narrow it:
//   times     how many calls fire from the nth on (kEveryCall: every one);
//   object    only calls on the object with this serial (DispatchObject::Serial);
//   kind      only this kind of access (a property read, not its write);
//   when      only calls whose arguments (references followed, a put's value last)
//             it accepts; only those calls are counted (ArgsAre builds the usual one);
//   effect    Raise code; or Skip: the call succeeds without running the member and
//             gives an empty result; or Return: the same with value as the result.
//
//   ole::Faults().Add({.className = "Shape", .member = "TextFrame", .times = ole::kEveryCall});
//   ole::Faults().Add({.className = "Range", .member = "Characters",
//                      .when = ole::ArgsAre({300, 1})});
//   ole::Faults().Add({.className = "Selection", .member = "SelectCurrentFont",
//                      .effect = ole::FaultEffect::Skip});
inline constexpr int kEveryCall = -1;

enum class FaultEffect { Raise, Skip, Return };

struct FaultRule {
    std::string className;
    std::string member;
    int nth = 1;
    HRESULT code = DISP_E_EXCEPTION;
    int times = 1;
    std::uint64_t object = 0;  // 0: any object
    std::optional<InvokeKind> kind{};
    std::function<bool(const std::vector<Variant>& args)> when{};
    FaultEffect effect = FaultEffect::Raise;
    Variant value{};  // the result of a Return rule
};

// A condition for FaultRule::when: the call's first arguments equal these.
std::function<bool(const std::vector<Variant>& args)> ArgsAre(std::vector<Variant> leading);

// One call as the fault rules see it.
struct FaultCall {
    std::string_view className;
    std::uint64_t object = 0;
    std::string_view member;
    InvokeKind kind = InvokeKind::Method;
    const std::vector<Variant>& args;  // as passed; references are followed here
};

class FaultRules {
  public:
    // std::invalid_argument for a rule that can never fire (nth or times below 1).
    void Add(FaultRule rule);
    void Clear();
    // Counts the call against every rule it matches. When one fires: raises for
    // Raise, or gives the result the call is to have without running the member.
    // Nothing when no rule fires; the first rule added wins when several do.
    std::optional<Variant> Check(const FaultCall& call);

  private:
    struct Armed {
        FaultRule rule;
        int seen = 0;  // calls matched so far
        bool Fires() const;
        bool Exhausted() const;  // it has fired for the last time
    };
    std::vector<Armed> rules_;
};

CallJournal& Journal();
FaultRules& Faults();

// Runs call and gives the HRESULT it raised, S_OK when it raised nothing.
template <class F>
HRESULT ErrorOf(F&& call) {
    try {
        call();
    } catch (const OleException& error) {
        return error.Code();
    }
    return S_OK;
}

}  // namespace ole
