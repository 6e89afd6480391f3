/*
 * Keeps a call journal and a set of fault rules, each a single heap instance created on first use.
 * The journal stores entries only between Start and Stop, and Calls filters them by member and,
 * optionally, by class, ignoring case. Each fault rule carries a counter of the calls it has
 * matched. Check counts a call against every matching rule, lets the first-added rule that fires
 * decide the outcome, and drops rules that have fired for the last time. The winner becomes a
 * raised error or a substitute result.
 */
#include "ole/automation/Testing.h"

#include <algorithm>
#include <stdexcept>

#include "ole/automation/OleException.h"
#include "win/CodePage.h"

namespace ole {

void CallJournal::Start() {
    // Starting discards any earlier run, so Entries holds only the calls made after this Start.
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
        // An empty className matches every class, but member must always match.
        if (win::SameText(entry.member, member) &&
            (className.empty() || win::SameText(entry.className, className)))
            found.push_back(entry);
    }
    return found;
}

void CallJournal::Record(JournalEntry entry) {
    // Calls made while stopped are dropped, not buffered.
    if (recording_) entries_.push_back(std::move(entry));
}

std::function<bool(const std::vector<Variant>& args)> ArgsAre(std::vector<Variant> leading) {
    return [leading = std::move(leading)](const std::vector<Variant>& args) {
        // Only the leading arguments are compared, using Variant equality, which needs the same
        // type: ArgsAre({300, 1}) accepts (300, 1, 5) but not (300) or (300.0, 1).
        if (args.size() < leading.size()) return false;
        return std::equal(leading.begin(), leading.end(), args.begin());
    };
}

namespace {

bool Matches(const FaultRule& rule, const FaultCall& call) {
    if (!win::SameText(rule.className, call.className) || !win::SameText(rule.member, call.member))
        return false;
    if (rule.object != 0 && rule.object != call.object) return false;
    if (rule.kind && *rule.kind != call.kind) return false;
    if (!rule.when) return true;
    std::vector<Variant> values;
    values.reserve(call.args.size());
    // The condition sees values rather than references, so a ByRef argument compares like its
    // contents.
    for (const Variant& arg : call.args) values.push_back(arg.Value());
    return rule.when(values);
}

}  // namespace

bool FaultRules::Armed::Fires() const {
    // With nth 2 and times 3, the rule fires when seen is 2, 3 and 4. The 64-bit sum keeps nth
    // plus times from overflowing int.
    if (seen < rule.nth) return false;
    return rule.times == kEveryCall || std::int64_t{seen} < std::int64_t{rule.nth} + rule.times;
}

bool FaultRules::Armed::Exhausted() const {
    // With nth 2 and times 3, this turns true at seen 4, the last firing call, so Check drops the
    // rule right after it fires. kEveryCall rules never exhaust.
    return rule.times != kEveryCall &&
           std::int64_t{seen} >= std::int64_t{rule.nth} + rule.times - 1;
}

void FaultRules::Add(FaultRule rule) {
    if (rule.nth < 1) throw std::invalid_argument("a fault rule counts calls from 1");
    if (rule.times < 1 && rule.times != kEveryCall)
        throw std::invalid_argument("a fault rule fires at least once");
    rules_.push_back({std::move(rule), 0});
}

void FaultRules::Clear() {
    rules_.clear();
}

std::optional<Variant> FaultRules::Check(const FaultCall& call) {
    if (rules_.empty()) return std::nullopt;
    std::optional<FaultRule> fired;  // copied: an exhausted rule is dropped below
    for (Armed& armed : rules_) {
        // Every matching rule counts the call, even one that will not win, so each rule keeps its
        // own nth.
        if (!Matches(armed.rule, call)) continue;
        // A rule that fires on every call from the nth on stops counting there.
        if (armed.rule.times != kEveryCall || armed.seen < armed.rule.nth) ++armed.seen;
        if (armed.Fires() && !fired) fired = armed.rule;
    }
    // Erasing only after the loop keeps the loop's references valid.
    std::erase_if(rules_, [](const Armed& armed) { return armed.Exhausted(); });
    if (!fired) return std::nullopt;
    switch (fired->effect) {
        case FaultEffect::Raise:
            RaiseOle(fired->code, win::AnsiToWide(call.className));
        case FaultEffect::Skip:
            return Variant();
        case FaultEffect::Return:
            return fired->value;
    }
    return std::nullopt;
}

// Never destroyed: objects may still be called while the program shuts down.
CallJournal& Journal() {
    // A function-local static is initialized once, on the first call, even when several threads
    // call at the same time.
    static auto* journal = new CallJournal;
    return *journal;
}

FaultRules& Faults() {
    static auto* faults = new FaultRules;
    return *faults;
}

}  // namespace ole
