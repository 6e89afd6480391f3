/*
 * Serializes and parses add-in files: each is an OLE compound file with a summary-information
 * property set and an "AddInActions" text stream. ActionsText writes that stream as an
 * "application=" line followed by one section per action, "[load]" for an action with an empty
 * macro or "[macro Name]" otherwise, each followed by "bar=" lines listing the bar and its
 * controls joined by '|'. ParseAddInFile opens the container, reads that stream and hands it to
 * ParseActions, which checks the same grammar line by line. The Suite functions supply fixed
 * contents for the three apps and pair them with file names.
 */
#include "office/state/AddInFile.h"

#include <map>

#include "ole/storage/CompoundFile.h"
#include "ole/storage/CompoundFileWriter.h"
#include "ole/storage/PropertySet.h"
#include "win/CodePage.h"

namespace office::state {

namespace {

constexpr char kActionsStream[] = "AddInActions";
constexpr std::uint32_t kTitleProperty = 2;
constexpr std::uint32_t kAppNameProperty = 18;
constexpr std::uint32_t kSecurityProperty = 19;

constexpr char kLoadSection[] = "[load]";
constexpr char kMacroSection[] = "[macro ";
constexpr char kBarKey[] = "bar=";
constexpr char kApplicationKey[] = "application=";
constexpr char kControlSeparator = '|';

const OfficeApp kApps[] = {OfficeApp::Word, OfficeApp::Excel, OfficeApp::PowerPoint};

std::string ProductName(OfficeApp app) {
    return "Microsoft " + std::string(AppKeyName(app));
}

// Writes names without checking them, so a name that IsName rejects, such as an empty bar or a
// control character, produces text that ParseActions refuses.
std::string ActionsText(const AddInContent& content) {
    std::string text = kApplicationKey + std::string(AppKeyName(content.application)) + "\n";
    for (const AddInAction& action : content.actions) {
        text += action.macro.empty() ? std::string(kLoadSection)
                                     : kMacroSection + win::WideToUtf8(action.macro) + "]";
        text += "\n";
        for (const BarChange& change : action.bars) {
            text += kBarKey + win::WideToUtf8(change.bar);
            for (const std::u16string& control : change.controls)
                text += kControlSeparator + win::WideToUtf8(control);
            text += "\n";
        }
    }
    return text;
}

// Always returns at least one part: "a|b" gives {"a","b"}, "a" gives {"a"} and "" gives {""}, so
// callers may take front() without checking.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// A name of a bar, control or macro: not empty, no control characters.
bool IsName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::optional<AddInContent> ParseActions(std::string_view text) {
    std::vector<std::string_view> lines = Split(text, '\n');
    // A trailing newline makes Split yield a final empty part, which is dropped here; only one is
    // dropped, so a blank line anywhere else fails the parse.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty() || !lines.front().starts_with(kApplicationKey)) return std::nullopt;

    AddInContent content;
    // sizeof counts the terminating NUL, so subtracting one gives the prefix length.
    const std::string_view appName = lines.front().substr(sizeof kApplicationKey - 1);
    bool known = false;
    for (const OfficeApp app : kApps)
        if (AppKeyName(app) == appName) content.application = app, known = true;
    if (!known) return std::nullopt;

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line == kLoadSection) {
            content.actions.push_back({});
        } else if (line.starts_with(kMacroSection) && line.ends_with("]")) {
            const std::string_view macro =
                line.substr(sizeof kMacroSection - 1, line.size() - sizeof kMacroSection);
            if (!IsName(macro)) return std::nullopt;
            content.actions.push_back({win::Utf8ToWide(macro), {}});
        } else if (line.starts_with(kBarKey) && !content.actions.empty()) {
            const std::vector<std::string_view> names =
                Split(line.substr(sizeof kBarKey - 1), kControlSeparator);
            for (const std::string_view name : names)
                if (!IsName(name)) return std::nullopt;
            // Split never returns an empty vector, so front() here is the bar name and the rest
            // are its controls.
            BarChange change{win::Utf8ToWide(names.front()), {}};
            for (std::size_t n = 1; n < names.size(); ++n)
                change.controls.push_back(win::Utf8ToWide(names[n]));
            content.actions.back().bars.push_back(std::move(change));
        } else {
            return std::nullopt;
        }
    }
    return content;
}

}  // namespace

std::string_view AppKeyName(OfficeApp app) {
    switch (app) {
        case OfficeApp::Word:
            return "Word";
        case OfficeApp::Excel:
            return "Excel";
        case OfficeApp::PowerPoint:
            return "PowerPoint";
    }
    return {};
}

std::string BuildAddInFile(const AddInContent& content) {
    ole::CompoundFileWriter writer;
    writer.AddStream(
        ole::kSummaryInformationStream,
        ole::BuildPropertySetStream(ole::kSummaryInformationFmtid,
                                    {{kTitleProperty, std::string("Tavilo add-in")},
                                     {kAppNameProperty, ProductName(content.application)},
                                     {kSecurityProperty, std::int32_t{0}}}));
    writer.AddStream(kActionsStream, ActionsText(content));
    return writer.Build();
}

std::optional<AddInContent> ParseAddInFile(std::string bytes) {
    try {
        // Both opening the container and reading the stream can throw StorageError, and the catch
        // turns any of these into nullopt.
        const ole::CompoundFile file(std::move(bytes));
        const std::optional<std::string> actions = file.ReadStream(kActionsStream);
        // A container without the actions stream counts as not being an add-in file.
        if (!actions) return std::nullopt;
        return ParseActions(*actions);
    } catch (const ole::StorageError&) {
        return std::nullopt;
    }
}

AddInContent SuiteWordTemplate() {
    return {
        OfficeApp::Word,
        {{u"MakeToolBar", {{kSuiteCommandBar, {kSuiteControl}}, {u"Menu Bar", {kSuiteControl}}}}}};
}

AddInContent SuiteExcelAddIn() {
    // The empty macro name makes ActionsText write this action as a "[load]" section.
    return {
        OfficeApp::Excel,
        {{u"", {{kSuiteCommandBar, {kSuiteControl}}, {u"Worksheet Menu Bar", {kSuiteControl}}}}}};
}

AddInContent SuitePowerPointAddIn() {
    // With no actions, the stream holds only the application line.
    return {OfficeApp::PowerPoint, {}};
}

std::vector<NamedAddIn> SuiteAddInFiles() {
    return {{"Fellan.dot", SuiteWordTemplate()},
            {"Grisbe.xla", SuiteExcelAddIn()},
            {"Morrick.ppa", SuitePowerPointAddIn()}};
}

}  // namespace office::state
