#include "ole/automation/Testing.h"

#include <algorithm>
#include <stdexcept>

#include "ole/automation/OleException.h"
#include "win/CodePage.h"

namespace ole {

void CallJournal::Start() {
    entries_.clear();
    recording_ = true;
}

void CallJournal::Stop() {
    recording_ = false;
}

void CallJournal::Clear() {
    entries_.clear();
}

std::vector<JournalEntry> CallJournal::Calls(std::string_view member,
                                             std::string_view className) const {
    std::vector<JournalEntry> found;
    for (const JournalEntry& entry : entries_) {
        if (win::SameText(entry.member, member) &&
            (className.empty() || win::SameText(entry.className, className)))
            found.push_back(entry);
    }
    return found;
}

void CallJournal::Record(JournalEntry entry) {
    if (recording_) entries_.push_back(std::move(entry));
}

void FaultRules::Add(FaultRule rule) {
    if (rule.nth < 1) throw std::invalid_argument("a fault rule counts calls from 1");
    rules_.push_back({std::move(rule), 0});
}

void FaultRules::Clear() {
    rules_.clear();
}

void FaultRules::Check(std::string_view className, std::string_view member) {
    HRESULT fired = S_OK;
    for (Armed& armed : rules_) {
        if (!win::SameText(armed.rule.className, className) ||
            !win::SameText(armed.rule.member, member))
            continue;
        if (++armed.seen == armed.rule.nth && fired == S_OK) fired = armed.rule.code;
    }
    std::erase_if(rules_, [](const Armed& armed) { return armed.seen >= armed.rule.nth; });
    if (fired != S_OK) RaiseOle(fired, win::AnsiToWide(className));
}

// Never destroyed: objects may still be called while the program shuts down.
CallJournal& Journal() {
    static auto* journal = new CallJournal;
    return *journal;
}

FaultRules& Faults() {
    static auto* faults = new FaultRules;
    return *faults;
}

}  // namespace ole
