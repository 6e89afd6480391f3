/*
 * Splits a span of a story's text into PowerPoint's characters, either one per UTF-16 unit or
 * grouped into clusters, and turns a 1-based character range into a span of units. It also copies
 * each text run's format onto the non-text runs that follow it in shape and WordArt stories.
 */
#include "office/powerpoint/PresentationText.h"

#include <algorithm>
#include <stdexcept>

namespace office::powerpoint {

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
// Only the basic combining block counts here, so a mark outside it is a character of its own.
bool IsCombiningMark(char16_t unit) {
    return unit >= 0x0300 && unit <= 0x036F;
}

}  // namespace

std::vector<Span> CharacterSpans(const Story& story, Span span, bool clusters) {
    const std::u16string text = word::TextOf(story, span);
    std::vector<Span> characters;
    characters.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i + 1;
        if (clusters) {
            // A high surrogate with no low one after it stays a one-unit character.
            if (IsHighSurrogate(text[i]) && end < text.size() && IsLowSurrogate(text[end])) ++end;
            while (end < text.size() && IsCombiningMark(text[end])) ++end;
        }
        characters.push_back({span.start + i, span.start + end});
        i = end;
    }
    return characters;
}

Span CharactersOf(const Story& story, Span span, int first, int count, bool clusters) {
    const std::vector<Span> characters = CharacterSpans(story, span, clusters);
    const int total = static_cast<int>(characters.size());
    first = std::max(first, 1);
    if (first > total) return {span.end, span.end};
    const Span& from = characters[static_cast<std::size_t>(first - 1)];
    // With 5 characters, first 2 and count 10, last is clamped to 5; a count of 0 gives a last of
    // 1, below first.
    const int last = count < 0 ? total : std::min(total, first - 1 + count);
    if (last < first) return {from.start, from.start};
    return {from.start, characters[static_cast<std::size_t>(last - 1)].end};
}

void GiveParagraphEndsTheirFont(Document& document) {
    for (Story& story : document.stories) {
        if (story.kind != StoryKind::Shape && story.kind != StoryKind::WordArt) continue;
        const auto firstText = std::find_if(story.runs.begin(), story.runs.end(),
                                            [](const Run& r) { return r.kind == RunKind::Text; });
        if (firstText == story.runs.end()) continue;
        // Starts at the first text run, so non-text runs before any text take its format.
        const CharFormat* before = &firstText->format;
        for (Run& run : story.runs) {
            if (run.kind == RunKind::Text)
                before = &run.format;
            else
                run.format = *before;
        }
    }
}

}  // namespace office::powerpoint
