// Test support for servers and their clients: a journal of calls and fault rules.
//
//   ole::Journal().Start();                               // record from now on
//   ole::Faults().Add({"Workbooks", "Open", 1, ole::DISP_E_EXCEPTION});
//   RunTheEngine();
//   for (const ole::JournalEntry& e : ole::Journal().Entries()) ...
//   ole::Faults().Clear();
//   ole::Journal().Stop();
//
// Both see every Invoke of every dispatch object. The journal is off until started,
// so a long run of real calls costs nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ole/automation/HResult.h"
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

// "Raise code on the nth call of member on objects of class className" (names
// compared ignoring case; calls counted from when the rule was added). A rule fires
// once, before the member runs, so the call has no effect.
struct FaultRule {
    std::string className;
    std::string member;
    int nth = 1;
    HRESULT code = DISP_E_EXCEPTION;
};

class FaultRules {
  public:
    void Add(FaultRule rule);
    void Clear();
    // Counts the call against every rule and raises when one fires.
    void Check(std::string_view className, std::string_view member);

  private:
    struct Armed {
        FaultRule rule;
        int seen = 0;
    };
    std::vector<Armed> rules_;
};

CallJournal& Journal();
FaultRules& Faults();

}  // namespace ole
