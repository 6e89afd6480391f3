#include "office/word/WordDocument.h"

#include <algorithm>
#include <stdexcept>

namespace office::word {

namespace {

bool EndsWithMark(const Story& story) {
    return !story.runs.empty() && story.runs.back().kind != RunKind::Text;
}

// Where a position of an anchor goes when replaced is replaced by insertedLength
// units. An end inside the replaced text (or at its end, for a text written over the
// anchor's own span) covers the new text; a start inside it moves to its start.
std::size_t MovedStart(std::size_t pos, Span replaced, std::size_t insertedLength) {
    if (pos <= replaced.start) return pos;
    if (pos >= replaced.end) return pos - replaced.Length() + insertedLength;
    return replaced.start;
}

std::size_t MovedEnd(std::size_t pos, Span replaced, std::size_t insertedLength) {
    // An end where replaced text begins stays: the anchor ends before that text.
    if (pos < replaced.start || (pos == replaced.start && replaced.Length() > 0)) return pos;
    if (pos >= replaced.end) return pos - replaced.Length() + insertedLength;
    return replaced.start + insertedLength;
}

// Gives paragraph and cell ends that came without a format (the office reports none
// for them) the format of the text before them in their story, or after them when no
// text comes before: Word shows a mark in the font of its paragraph's text, so a font
// walk or a Font.Name over whole paragraphs does not stop at every mark.
void FormatMarks(Document& model) {
    for (Story& story : model.stories) {
        const CharFormat* before = nullptr;
        std::vector<Run*> waiting;  // marks before the story's first text
        for (Run& run : story.runs) {
            if (run.kind == RunKind::Text) {
                if (!before)
                    for (Run* mark : waiting) mark->format = run.format;
                before = &run.format;
            } else if (run.format == CharFormat{}) {
                if (before)
                    run.format = *before;
                else
                    waiting.push_back(&run);
            }
        }
    }
}

}  // namespace

WordDocument::WordDocument(Document model, std::u16string fullName, Saver save, Reloader saved)
    : model_(std::move(model)),
      fullName_(std::move(fullName)),
      save_(std::move(save)),
      saved_(std::move(saved)) {
    FormatMarks(model_);
    mainStory_ = WithFinalMark(model_);
}

std::string WordDocument::WithFinalMark(Document& model) {
    auto main = std::find_if(model.stories.begin(), model.stories.end(),
                             [](const Story& s) { return s.kind == StoryKind::MainText; });
    if (main == model.stories.end()) {
        Story story;
        story.kind = StoryKind::MainText;
        story.id = "main";
        model.stories.insert(model.stories.begin(), std::move(story));
        main = model.stories.begin();
    }
    if (!EndsWithMark(*main)) {
        Run mark{std::u16string(kParagraphEndText), {}, RunKind::ParagraphEnd, {}};
        if (!main->runs.empty()) mark.format = main->runs.back().format;
        main->runs.push_back(std::move(mark));
    }
    return main->id;
}

std::u16string WordDocument::Name() const {
    const std::size_t slash = fullName_.find_last_of(u"\\/");
    return slash == std::u16string::npos ? fullName_ : fullName_.substr(slash + 1);
}

void WordDocument::Save(const std::u16string& path, int format) {
    if (!save_) throw std::runtime_error("Saving needs the document service.");
    CatchUpWithSave();
    save_(model_, path, format);
    fullName_ = path;
    changed_ = false;
    // The stored runs are taken only when an edit follows: a document closed after its
    // last save (the usual case) never pays for them.
    savePending_ = static_cast<bool>(saved_);
}

void WordDocument::CatchUpWithSave() {
    if (!savePending_) return;
    savePending_ = false;
    Adopt(saved_());
}

void WordDocument::Adopt(Document stored) {
    for (Story& story : model_.stories)
        if (!stored.Find(story.id)) stored.stories.push_back(std::move(story));
    model_ = std::move(stored);
    for (auto& [id, kept] : storyTexts_) kept.current = false;
    FormatMarks(model_);
    mainStory_ = WithFinalMark(model_);
}

const Story& WordDocument::StoryOf(std::string_view id) const {
    const Story* story = model_.Find(id);
    if (!story) throw std::out_of_range("no story " + std::string(id));
    return *story;
}

const WordDocument::StoryText& WordDocument::TextKept(std::string_view id) const {
    auto kept = storyTexts_.find(id);
    if (kept == storyTexts_.end()) kept = storyTexts_.emplace(std::string(id), StoryText{}).first;
    StoryText& made = kept->second;
    if (!made.current) {
        made.text.clear();
        for (const Run& run : StoryOf(id).runs) made.text += run.text;
        made.hasUnit.assign(0x10000, false);
        for (const char16_t unit : made.text) made.hasUnit[unit] = true;
        made.current = true;
    }
    return made;
}

const std::u16string& WordDocument::TextOfStory(std::string_view id) const {
    return TextKept(id).text;
}

bool WordDocument::StoryHasUnits(std::string_view id, std::u16string_view units) const {
    const StoryText& kept = TextKept(id);
    return std::all_of(units.begin(), units.end(),
                       [&](char16_t unit) { return kept.hasUnit[unit]; });
}

Story& WordDocument::MutableStory(std::string_view id) {
    CatchUpWithSave();
    Story* story = model_.Find(id);
    if (!story) throw std::out_of_range("no story " + std::string(id));
    if (auto kept = storyTexts_.find(id); kept != storyTexts_.end()) kept->second.current = false;
    return *story;
}

const Story& WordDocument::AddStory(Story story) {
    if (!EndsWithMark(story))
        story.runs.push_back({std::u16string(kParagraphEndText), {}, RunKind::ParagraphEnd, {}});
    model_.stories.push_back(std::move(story));
    return model_.stories.back();
}

std::shared_ptr<Anchor> WordDocument::NewAnchor(std::string story, Span span) {
    std::erase_if(anchors_, [](const std::weak_ptr<Anchor>& a) { return a.expired(); });
    auto anchor = std::make_shared<Anchor>(Anchor{std::move(story), span});
    anchors_.push_back(anchor);
    return anchor;
}

void WordDocument::Replace(std::string_view story, Span span, std::u16string_view text) {
    ReplaceText(MutableStory(story), span, text);
    changed_ = true;
    MoveAnchors(story, span, text.size());
}

void WordDocument::ReplaceAll(std::string_view story, const std::vector<std::size_t>& starts,
                              std::size_t length, std::u16string_view text,
                              std::u16string_view font) {
    if (starts.empty()) return;
    word::ReplaceAll(MutableStory(story), starts, length, text, font, &spareRuns_);
    changed_ = true;
    long long shift = 0;
    for (const std::size_t start : starts) {
        const std::size_t at = static_cast<std::size_t>(static_cast<long long>(start) + shift);
        MoveAnchors(story, {at, at + length}, text.size());
        shift += static_cast<long long>(text.size()) - static_cast<long long>(length);
    }
}

void WordDocument::SetFontName(std::string_view story, Span span, std::u16string_view font) {
    Story& target = MutableStory(story);
    word::SetFontName(target, span, font);
    // The form fields stand in the main text, but the model keeps them as stories of
    // their own without their place in it: a font given to the whole main text is given
    // to them too, as it would be to any character of the text.
    if (target.kind == StoryKind::MainText && span.start == 0 && span.end >= StoryLength(target))
        for (Story& field : model_.stories)
            if (field.kind == StoryKind::FormField)
                word::SetFontName(field, {0, StoryLength(field)}, font);
    changed_ = true;
}

void WordDocument::MoveAnchors(std::string_view story, Span replaced, std::size_t insertedLength) {
    for (const auto& weak : anchors_) {
        const auto anchor = weak.lock();
        if (!anchor || anchor->story != story) continue;
        const std::size_t start = MovedStart(anchor->span.start, replaced, insertedLength);
        const std::size_t end = MovedEnd(anchor->span.end, replaced, insertedLength);
        anchor->span = {start, std::max(start, end)};
    }
}

}  // namespace office::word
