/*
 * Converts between the document model and the JSON that crosses the pipe, and computes the changes
 * saving needs. Diff matches loaded and edited stories by id. DiffStory groups each edited story's
 * text runs under the loaded run whose origin they carry (GroupByOrigin), merges each group into
 * pieces and keeps a RunChange only where those pieces differ from the loaded run. Each JSON
 * writer leaves out fields at their defaults, so each reader must use the same defaults for a
 * missing key.
 */
#include "office/DocumentModel.h"

#include <algorithm>
#include <unordered_map>

#include "office/Json.h"

namespace office {

// The text of paragraph and cell end runs is included, so positions count them as well.
std::u16string Story::Text() const {
    std::u16string text;
    for (const Run& run : runs) text += run.text;
    return text;
}

Story* Document::Find(std::string_view id) {
    for (Story& story : stories)
        if (story.id == id) return &story;
    return nullptr;
}

const Story* Document::Find(std::string_view id) const {
    // Shares the search of the non-const overload. The cast only lets that overload run, and the
    // result is returned as const.
    return const_cast<Document*>(this)->Find(id);
}

namespace {

// Adjacent pieces in one format become one piece.
std::vector<Run> Merged(const std::vector<Run>& pieces) {
    // Pieces are joined only when their formats compare equal. Each merged run is a plain Text run
    // with no origin, because a RunChange uses only text and format.
    std::vector<Run> merged;
    for (const Run& piece : pieces) {
        if (!merged.empty() && merged.back().format == piece.format)
            merged.back().text += piece.text;
        else
            merged.push_back(Run{piece.text, piece.format, RunKind::Text, {}});
    }
    // Empty pieces are dropped only after merging. An empty piece in another format still keeps
    // its neighbours apart.
    std::erase_if(merged, [](const Run& r) { return r.text.empty(); });
    return merged;
}

struct Grouping {
    // Keyed by the origin of a loaded run. Each vector holds the edited runs, in story order, that
    // now stand in for that run.
    std::unordered_map<std::string, std::vector<Run>> byOrigin;
    std::vector<Run> unattached;  // text of a story that had no run to join
};

// Groups the edited runs by the loaded run they stand in for.
Grouping GroupByOrigin(const Story& edited,
                       const std::unordered_map<std::string, const Run*>& loadedRuns) {
    // Example: edited runs X, A(origin a), Y, paragraph end, Z, B(origin b) give a = [X, A, Y] and
    // b = [Z, B]. X and Z wait in pending until the next run with a known origin.
    Grouping grouping;
    std::vector<Run> pending;
    std::vector<Run>* current = nullptr;
    for (const Run& run : edited.runs) {
        if (run.kind != RunKind::Text) {
            current = nullptr;  // text after a paragraph end belongs to the next paragraph
            continue;
        }
        // An origin that the loaded story does not have counts as no origin, so that run joins its
        // neighbours like added text.
        if (!run.origin.empty() && loadedRuns.count(run.origin)) {
            current = &grouping.byOrigin[run.origin];
            current->insert(current->end(), pending.begin(), pending.end());
            pending.clear();
            current->push_back(run);
        } else if (current) {
            current->push_back(run);
        } else {
            pending.push_back(run);
        }
    }
    // Pending text is left only when no run with a known origin followed it.
    if (!pending.empty()) {
        // Text at the end of a story (or after its last paragraph end) joins the last run.
        auto last = std::find_if(edited.runs.rbegin(), edited.runs.rend(), [&](const Run& r) {
            // The search runs backwards, so the match is the story's last run with a known origin.
            return r.kind == RunKind::Text && !r.origin.empty() && loadedRuns.count(r.origin);
        });
        if (last != edited.runs.rend()) {
            auto& group = grouping.byOrigin[last->origin];
            group.insert(group.end(), pending.begin(), pending.end());
        } else {
            // The story had no usable run at all, so DiffStory turns this text into a StoryChange.
            grouping.unattached = std::move(pending);
        }
    }
    return grouping;
}

void DiffStory(const Story& loaded, const Story& edited, Changes& changes) {
    // Only text runs with an origin can be changed. If two loaded runs share an origin, the later
    // one is kept here.
    std::unordered_map<std::string, const Run*> loadedRuns;
    for (const Run& run : loaded.runs)
        if (run.kind == RunKind::Text && !run.origin.empty()) loadedRuns[run.origin] = &run;

    Grouping grouping = GroupByOrigin(edited, loadedRuns);
    for (const Run& run : loaded.runs) {
        // Loaded runs are visited in story order, so changes.runs follows each story's run order.
        if (run.kind != RunKind::Text || run.origin.empty()) continue;
        auto it = grouping.byOrigin.find(run.origin);
        // A loaded run with no group was deleted: its pieces stay empty, and a RunChange is
        // recorded if it held text.
        std::vector<Run> pieces =
            it == grouping.byOrigin.end() ? std::vector<Run>{} : Merged(it->second);
        // The run of an empty paragraph keeps no text, but its format is the mark's.
        if (run.text.empty() && pieces.empty() && it != grouping.byOrigin.end() &&
            !it->second.empty() && it->second.back().format != run.format)
            pieces.push_back(Run{{}, it->second.back().format, RunKind::Text, {}});
        // Example: loaded "ab" in F1, edited pieces "a" and "b" both in F1 merge to one piece "ab"
        // in F1, which counts as unchanged. If one of them were in F2, there would be two pieces
        // and a change.
        bool unchanged = pieces.empty() ? run.text.empty()
                                        : pieces.size() == 1 && pieces[0].text == run.text &&
                                              pieces[0].format == run.format;
        if (!unchanged) changes.runs.push_back(RunChange{run.origin, run.text, std::move(pieces)});
    }
    // Merged also drops added text that is only empty pieces, so no empty StoryChange is recorded.
    std::vector<Run> added = Merged(grouping.unattached);
    if (!added.empty()) changes.stories.push_back(StoryChange{loaded.id, std::move(added)});
}

// ---- JSON forms ----

using json::Array;
using json::Object;
using json::Value;

// Each table maps an enum to its JSON name. NameOf looks values up in it, and ValueOf looks names
// up.
constexpr std::pair<StoryKind, const char16_t*> kStoryKinds[] = {
    {StoryKind::MainText, u"main"},       {StoryKind::Header, u"header"},
    {StoryKind::Footer, u"footer"},       {StoryKind::Footnote, u"footnote"},
    {StoryKind::TextFrame, u"frame"},     {StoryKind::Shape, u"shape"},
    {StoryKind::WordArt, u"wordart"},     {StoryKind::Cell, u"cell"},
    {StoryKind::FormField, u"formfield"},
};
constexpr std::pair<Family, const char16_t*> kFamilies[] = {
    {Family::Text, u"text"},
    {Family::Spreadsheet, u"spreadsheet"},
    {Family::Presentation, u"presentation"}};
// The empty name stands for None here and for Text in kRunKinds, so a missing or empty key reads
// back as those defaults.
constexpr std::pair<HeaderPart, const char16_t*> kParts[] = {{HeaderPart::None, u""},
                                                             {HeaderPart::Left, u"left"},
                                                             {HeaderPart::Center, u"center"},
                                                             {HeaderPart::Right, u"right"}};
constexpr std::pair<RunKind, const char16_t*> kRunKinds[] = {{RunKind::Text, u""},
                                                             {RunKind::ParagraphEnd, u"p"},
                                                             {RunKind::CellEnd, u"c"},
                                                             {RunKind::Field, u"x"}};

template <typename E, std::size_t N>
const char16_t* NameOf(const std::pair<E, const char16_t*> (&table)[N], E value) {
    for (const auto& [e, name] : table)
        if (e == value) return name;
    // A value that is not in the table writes as the empty name.
    return u"";
}

template <typename E, std::size_t N>
E ValueOf(const std::pair<E, const char16_t*> (&table)[N], const std::u16string& name) {
    for (const auto& [e, n] : table)
        if (name == n) return e;
    // An unknown name throws, so text with a misspelled kind is rejected rather than read as a
    // default.
    throw json::JsonError("unknown name in document JSON: " + json::ToUtf8(name));
}

// Widens each byte to one UTF-16 unit. For ASCII ids and origins this is the inverse of ToAscii.
std::u16string FromAscii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}
std::string ToAscii(const std::u16string& s) {
    return json::ToUtf8(s);
}

Value RunToJson(const Run& run) {
    // Text, font and size are always written. The other keys appear only when they differ from the
    // defaults that RunFromJson uses.
    Object o{{"t", run.text}, {"f", run.format.font}, {"s", run.format.size}};
    if (run.format.bold) o["b"] = true;
    if (run.format.italic) o["i"] = true;
    if (run.kind != RunKind::Text) o["k"] = NameOf(kRunKinds, run.kind);
    if (!run.origin.empty()) o["o"] = FromAscii(run.origin);
    return o;
}

Run RunFromJson(const Value& v) {
    Run run;
    run.text = v.StringOr("t");
    run.format.font = v.StringOr("f");
    run.format.size = v.NumberOr("s", 0);
    run.format.bold = v.BoolOr("b", false);
    run.format.italic = v.BoolOr("i", false);
    run.kind = ValueOf(kRunKinds, v.StringOr("k"));
    run.origin = ToAscii(v.StringOr("o"));
    return run;
}

Value RunsToJson(const std::vector<Run>& runs) {
    Array a;
    a.reserve(runs.size());
    for (const Run& run : runs) a.push_back(RunToJson(run));
    return a;
}

std::vector<Run> RunsFromJson(const Value& v) {
    std::vector<Run> runs;
    for (const Value& item : v.Items()) runs.push_back(RunFromJson(item));
    return runs;
}

Value StoryToJson(const Story& s) {
    Object o{{"kind", NameOf(kStoryKinds, s.kind)},
             {"id", FromAscii(s.id)},
             {"runs", RunsToJson(s.runs)}};
    if (s.container) o["container"] = s.container;
    if (s.kind == StoryKind::Header || s.kind == StoryKind::Footer)
        o["hf"] = static_cast<int>(s.headerFooter);
    if (s.part != HeaderPart::None) o["part"] = NameOf(kParts, s.part);
    if (s.shapeType) o["shapeType"] = s.shapeType;
    if (!s.parent.empty()) o["parent"] = FromAscii(s.parent);
    if (s.inHeaderFooter) o["inHF"] = true;
    // Written only when false, because the reader's default is true.
    if (!s.hasText) o["hasText"] = false;
    if (s.row) o["row"] = s.row;
    if (s.column) o["col"] = s.column;
    if (!s.name.empty()) o["name"] = s.name;
    if (s.fieldType) o["fieldType"] = s.fieldType;
    if (s.inlineShape) o["inline"] = true;
    if (!s.anchor.empty()) o["anchor"] = FromAscii(s.anchor);
    return o;
}

Story StoryFromJson(const Value& v) {
    Story s;
    s.kind = ValueOf(kStoryKinds, v.Get("kind").String());
    s.id = ToAscii(v.Get("id").String());
    s.container = static_cast<int>(v.NumberOr("container", 0));
    // Read through int first so the enum gets the number as it was written, from 1 to 3.
    s.headerFooter = static_cast<HeaderFooterIndex>(static_cast<int>(v.NumberOr("hf", 1)));
    s.part = ValueOf(kParts, v.StringOr("part"));
    s.shapeType = static_cast<int>(v.NumberOr("shapeType", 0));
    s.parent = ToAscii(v.StringOr("parent"));
    s.inHeaderFooter = v.BoolOr("inHF", false);
    s.hasText = v.BoolOr("hasText", true);
    s.row = static_cast<int>(v.NumberOr("row", 0));
    s.column = static_cast<int>(v.NumberOr("col", 0));
    s.name = v.StringOr("name");
    s.fieldType = static_cast<int>(v.NumberOr("fieldType", 0));
    s.inlineShape = v.BoolOr("inline", false);
    s.anchor = ToAscii(v.StringOr("anchor"));
    s.runs = RunsFromJson(v.Get("runs"));
    return s;
}

}  // namespace

Changes Diff(const Document& loaded, const Document& edited) {
    Changes changes;
    // By id, the first of each as Find gives it: a workbook has a story per cell, and a
    // search of all of them for each would cost their number squared.
    std::unordered_map<std::string_view, const Story*> byId;
    // The views point into the ids of edited.stories, so the map must not outlive edited.
    // try_emplace keeps the first story of each id, as Find does.
    byId.reserve(edited.stories.size());
    for (const Story& story : edited.stories) byId.try_emplace(story.id, &story);
    for (const Story& story : loaded.stories)
        if (const auto now = byId.find(story.id); now != byId.end())
            DiffStory(story, *now->second, changes);
        else if (story.kind == StoryKind::Shape && story.shapeType == 6)
            changes.ungrouped.push_back(story.id);  // in walk order: outer groups first
    // Only sheets that both documents have are compared. Index i is sheet i + 1, so the first
    // sheet is 1.
    const std::size_t sheets = std::min(loaded.containers.size(), edited.containers.size());
    for (std::size_t i = 0; i < sheets; ++i)
        if (edited.containers[i].cellFont != loaded.containers[i].cellFont)
            changes.sheetFonts.push_back({static_cast<int>(i + 1), edited.containers[i].cellFont});
    return changes;
}

std::string DocumentToJson(const Document& document) {
    Array containers;
    for (const Container& c : document.containers) {
        Object o{{"name", c.name}};
        // Each flag is written only when true, and the reader defaults every one of them to false.
        if (c.hidden) o["hidden"] = true;
        if (c.differentFirstPage) o["firstPage"] = true;
        if (c.differentEvenPages) o["evenPages"] = true;
        if (c.chart) o["chart"] = true;
        if (!c.cellFont.empty()) o["cellFont"] = c.cellFont;
        if (c.locked) o["locked"] = true;
        containers.push_back(std::move(o));
    }
    Array stories;
    stories.reserve(document.stories.size());
    for (const Story& story : document.stories) stories.push_back(StoryToJson(story));
    return json::Write(Object{{"family", NameOf(kFamilies, document.family)},
                              {"filter", FromAscii(document.filter)},
                              {"containers", std::move(containers)},
                              {"stories", std::move(stories)}});
}

Document DocumentFromJson(std::string_view text) {
    Value v = json::Parse(text);
    Document document;
    document.family = ValueOf(kFamilies, v.Get("family").String());
    document.filter = ToAscii(v.StringOr("filter"));
    // The aggregate initializer lists the values in the member order of Container. A reordered
    // member would shift them silently.
    for (const Value& c : v.Get("containers").Items())
        document.containers.push_back(
            Container{c.StringOr("name"), c.BoolOr("hidden", false), c.BoolOr("firstPage", false),
                      c.BoolOr("evenPages", false), c.BoolOr("chart", false),
                      c.StringOr("cellFont"), c.BoolOr("locked", false)});
    for (const Value& s : v.Get("stories").Items()) document.stories.push_back(StoryFromJson(s));
    return document;
}

std::string ChangesToJson(const Changes& changes) {
    Array runs;
    // runs and stories are always written. The two lists below appear only when they are
    // non-empty.
    for (const RunChange& c : changes.runs)
        runs.push_back(Object{
            {"o", FromAscii(c.origin)}, {"old", c.oldText}, {"pieces", RunsToJson(c.pieces)}});
    Array stories;
    for (const StoryChange& c : changes.stories)
        stories.push_back(Object{{"story", FromAscii(c.story)}, {"pieces", RunsToJson(c.pieces)}});
    Array sheetFonts;
    for (const SheetFontChange& c : changes.sheetFonts) {
        Object o{{"font", c.font}};
        o["sheet"] = c.sheet;
        sheetFonts.push_back(std::move(o));
    }
    Array ungrouped;
    for (const std::string& group : changes.ungrouped) ungrouped.push_back(FromAscii(group));
    Object all{{"runs", std::move(runs)}, {"stories", std::move(stories)}};
    if (!sheetFonts.empty()) all["sheetFonts"] = std::move(sheetFonts);
    if (!ungrouped.empty()) all["ungrouped"] = std::move(ungrouped);
    return json::Write(all);
}

Changes ChangesFromJson(std::string_view text) {
    Value v = json::Parse(text);
    Changes changes;
    for (const Value& c : v.Get("runs").Items())
        changes.runs.push_back(RunChange{ToAscii(c.Get("o").String()), c.Get("old").String(),
                                         RunsFromJson(c.Get("pieces"))});
    for (const Value& c : v.Get("stories").Items())
        changes.stories.push_back(
            StoryChange{ToAscii(c.Get("story").String()), RunsFromJson(c.Get("pieces"))});
    // sheetFonts and ungrouped may be missing, so they are read only after Has confirms them. runs
    // and stories are read without such a check.
    if (v.Has("sheetFonts"))
        for (const Value& c : v.Get("sheetFonts").Items())
            changes.sheetFonts.push_back(
                {static_cast<int>(c.Get("sheet").Number()), c.Get("font").String()});
    if (v.Has("ungrouped"))
        for (const Value& group : v.Get("ungrouped").Items())
            changes.ungrouped.push_back(ToAscii(group.String()));
    return changes;
}

}  // namespace office
