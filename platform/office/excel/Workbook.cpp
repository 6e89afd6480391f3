#include "office/excel/Workbook.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "office/excel/ExcelObjects.h"

namespace office::excel {

namespace {

// The runs of story with the format of every character of span changed: a run that
// reaches over an end of span is cut there, each piece keeping its origin, and
// neighbours that end up alike (same origin and format) are joined again.
std::vector<Run> RunsWithFormatChanged(const std::vector<Run>& runs, Span span,
                                       const std::function<void(CharFormat&)>& change) {
    std::vector<Run> result;
    auto append = [&result](Run piece) {
        if (piece.text.empty() && piece.kind == RunKind::Text) return;
        if (!result.empty() && piece.kind == RunKind::Text && result.back().kind == RunKind::Text &&
            result.back().origin == piece.origin && result.back().format == piece.format) {
            result.back().text += piece.text;
            return;
        }
        result.push_back(std::move(piece));
    };
    std::size_t runStart = 0;
    for (const Run& run : runs) {
        const std::size_t runEnd = runStart + run.text.size();
        const std::size_t from = std::clamp(span.start, runStart, runEnd);
        const std::size_t to = std::clamp(span.end, runStart, runEnd);
        if (from == to) {
            append(run);
        } else {
            Run before = run, inside = run, after = run;
            before.text = run.text.substr(0, from - runStart);
            inside.text = run.text.substr(from - runStart, to - from);
            after.text = run.text.substr(to - runStart);
            change(inside.format);
            append(std::move(before));
            append(std::move(inside));
            append(std::move(after));
        }
        runStart = runEnd;
    }
    return result;
}

}  // namespace

Workbook::Workbook(Document model, std::u16string fullName, Saver save)
    : model_(std::move(model)), fullName_(std::move(fullName)), save_(std::move(save)) {
    IndexStories();
    for (int sheet = 1; sheet <= SheetCount(); ++sheet) {
        if (!Sheet(sheet).hidden) {
            activeSheet = sheet;
            break;
        }
    }
}

void Workbook::IndexStories() const {
    cells_.clear();
    ids_.clear();
    for (std::size_t i = 0; i < model_.stories.size(); ++i) {
        const Story& story = model_.stories[i];
        ids_.emplace(story.id, i);
        if (story.kind == StoryKind::Cell) cells_[{story.container, story.row, story.column}] = i;
    }
}

void Workbook::CatchUpWithSave() const {
    if (!stored_) return;
    // A read that fails leaves the save pending: every use of the model fails alike
    // rather than go on with the stories as they were before the save.
    model_ = stored_();
    stored_ = nullptr;
    IndexStories();
}

std::u16string Workbook::Name() const {
    const std::size_t slash = fullName_.find_last_of(u"\\/");
    return slash == std::u16string::npos ? fullName_ : fullName_.substr(slash + 1);
}

void Workbook::Save(const std::u16string& path) {
    if (!save_) throw std::runtime_error("Saving needs the document service.");
    // The stored file's walk numbers its stories as the office sees them now (a group
    // dissolved, a run split); the sheets and their selections stay as they are.
    stored_ = save_(Model(), path);
    fullName_ = path;
    changed_ = false;
}

const Container& Workbook::Sheet(int sheet) const {
    if (sheet < 1 || sheet > SheetCount()) throw std::out_of_range("no such sheet");
    return model_.containers[sheet - 1];
}

const Story* Workbook::Cell(int sheet, CellAddress cell) const {
    CatchUpWithSave();
    const auto found = cells_.find({sheet, cell.row, cell.column});
    return found == cells_.end() ? nullptr : &model_.stories[found->second];
}

std::vector<CellAddress> Workbook::TextCells(int sheet) const {
    CatchUpWithSave();
    std::vector<CellAddress> cells;
    for (auto it = cells_.lower_bound({sheet, 0, 0});
         it != cells_.end() && std::get<0>(it->first) == sheet; ++it)
        cells.push_back({std::get<1>(it->first), std::get<2>(it->first)});
    return cells;
}

std::optional<Area> Workbook::UsedArea(int sheet) const {
    const std::vector<CellAddress> cells = TextCells(sheet);
    if (cells.empty()) return std::nullopt;
    Area used{cells.front().row, cells.front().column, cells.back().row, cells.front().column};
    for (const CellAddress& cell : cells) {
        used.left = std::min(used.left, cell.column);
        used.right = std::max(used.right, cell.column);
    }
    return used;
}

std::vector<std::string> Workbook::Shapes(int sheet, std::string_view parent) const {
    CatchUpWithSave();
    std::vector<std::string> ids;
    for (const Story& story : model_.stories)
        if ((story.kind == StoryKind::Shape || story.kind == StoryKind::WordArt) &&
            story.container == sheet && story.parent == parent)
            ids.push_back(story.id);
    return ids;
}

const Story* Workbook::HeaderFooter(int sheet, StoryKind kind, HeaderPart part) const {
    CatchUpWithSave();
    for (const Story& story : model_.stories)
        if (story.kind == kind && story.container == sheet && story.part == part) return &story;
    return nullptr;
}

const Story* Workbook::FindStory(std::string_view id) const {
    CatchUpWithSave();
    const auto found = ids_.find(std::string(id));
    return found == ids_.end() ? nullptr : &model_.stories[found->second];
}

const Story& Workbook::StoryOf(std::string_view id) const {
    const Story* story = FindStory(id);
    if (!story) throw std::out_of_range("no story " + std::string(id));
    return *story;
}

Story& Workbook::MutableStory(std::string_view id) {
    return const_cast<Story&>(StoryOf(id));
}

void Workbook::CheckEditable(int sheet) const {
    if (sheet >= 1 && sheet <= SheetCount() && Sheet(sheet).locked)
        detail::RaiseExcel(u"The cell or object is protected and therefore read-only.");
}

Story& Workbook::EditableStory(std::string_view id) {
    Story& story = MutableStory(id);
    CheckEditable(story.container);
    return story;
}

void Workbook::Replace(std::string_view story, Span span, std::u16string_view text) {
    word::ReplaceText(EditableStory(story), span, text);
    changed_ = true;
}

void Workbook::ChangeFormat(std::string_view story, Span span,
                            const std::function<void(CharFormat&)>& change) {
    Story& edited = EditableStory(story);
    if (span.start == span.end) return;
    edited.runs = RunsWithFormatChanged(edited.runs, span, change);
    changed_ = true;
}

void Workbook::SetTextByLines(std::string_view id, std::u16string_view text) {
    word::ReplaceParagraphs(EditableStory(id), text, u'\n');
    changed_ = true;
}

void Workbook::SetCellFont(int sheet, std::u16string_view font) {
    Sheet(sheet);
    CheckEditable(sheet);
    model_.containers[sheet - 1].cellFont = font;
    for (const CellAddress& cell : TextCells(sheet)) {
        Story& story = model_.stories[cells_.at({sheet, cell.row, cell.column})];
        story.runs = RunsWithFormatChanged(story.runs, {0, word::StoryLength(story)},
                                           [&](CharFormat& format) { format.font = font; });
    }
    changed_ = true;
}

namespace {

// The runs cut at every field and paragraph end: the stretches of text between them.
std::vector<std::vector<Run>> BetweenMarks(const std::vector<Run>& runs) {
    std::vector<std::vector<Run>> stretches(1);
    for (const Run& run : runs) {
        if (run.kind != RunKind::Text)
            stretches.emplace_back();
        else
            stretches.back().push_back(run);
    }
    return stretches;
}

// The fields and paragraph ends, in order.
std::vector<std::pair<RunKind, std::u16string>> MarksOf(const std::vector<Run>& runs) {
    std::vector<std::pair<RunKind, std::u16string>> marks;
    for (const Run& run : runs)
        if (run.kind != RunKind::Text) marks.emplace_back(run.kind, run.text);
    return marks;
}

// The loaded run each text run of wanted takes the place of, for one stretch between
// marks. A header string shows neighbours in one format as one run; when wanted has a
// run for each of those, every run keeps its own place, and with it the settings the
// string does not show (colour, underline ...). Otherwise all of the text goes to the
// stretch's first loaded run.
std::vector<std::string> TextOrigins(const std::vector<Run>& loaded,
                                     const std::vector<Run>& wanted) {
    std::vector<std::string> shown;  // the first origin of each run the string shows
    const Run* previous = nullptr;
    for (const Run& run : loaded) {
        if (run.text.empty()) continue;
        if (!previous || previous->format != run.format) shown.emplace_back();
        if (shown.back().empty()) shown.back() = run.origin;
        previous = &run;
    }
    std::size_t texts = 0;
    for (const Run& run : wanted) texts += run.text.empty() ? 0 : 1;
    const bool oneByOne = texts == shown.size() && std::none_of(shown.begin(), shown.end(),
                                                                std::mem_fn(&std::string::empty));
    if (oneByOne) return shown;
    std::string first;
    for (const Run& run : loaded)
        if (first.empty()) first = run.origin;
    return std::vector<std::string>(texts, first);
}

}  // namespace

void Workbook::SetRuns(std::string_view story, std::vector<Run> runs) {
    Story& edited = EditableStory(story);
    if (MarksOf(runs) != MarksOf(edited.runs))
        throw std::invalid_argument(
            "the fields and line breaks of a header or footer cannot change here");
    const auto loaded = BetweenMarks(edited.runs);
    const auto wanted = BetweenMarks(runs);
    // A story without loaded text, fields or line breaks takes text as a whole.
    const bool blank = std::none_of(edited.runs.begin(), edited.runs.end(), [](const Run& run) {
        return !run.origin.empty() || run.kind != RunKind::Text;
    });
    std::vector<std::vector<std::string>> origins;
    for (std::size_t i = 0; i < loaded.size(); ++i)
        origins.push_back(TextOrigins(loaded[i], wanted[i]));
    std::size_t stretch = 0, piece = 0;
    std::vector<Run> result;
    for (Run& run : runs) {
        if (run.kind != RunKind::Text) {
            ++stretch;
            piece = 0;
        } else if (!run.text.empty()) {
            run.origin = origins[stretch][piece++];
            if (run.origin.empty() && !blank)
                throw std::invalid_argument("text cannot go where the header or footer had none");
        }
        result.push_back(std::move(run));
    }
    edited.runs = std::move(result);
    changed_ = true;
}

void Workbook::Ungroup(std::string_view groupId) {
    const std::string group(groupId);  // the story holding the id goes
    const std::string parent = EditableStory(group).parent;
    for (Story& story : model_.stories)
        if (story.parent == group) story.parent = parent;
    std::erase_if(model_.stories, [&](const Story& story) { return story.id == group; });
    IndexStories();
    changed_ = true;
}

}  // namespace office::excel
