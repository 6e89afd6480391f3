// Editing a story of the document model the way a word processor edits text.
//
// Positions count UTF-16 units from 0 at the start of the story, paragraph and cell
// ends included (a cell end is two units, "\r\a"). A span [start, end) is always
// clamped to the story by the caller (ClampSpan).
//
// Writing keeps the model's bookkeeping sound: text written over a span goes into the
// run of the first character it replaces (its format, and its origin, so saving knows
// which loaded run changed); a font set on part of a run splits the run, each piece
// keeping the origin. Paragraph and cell ends are never merged into text: a write over
// one raises (the engines never do it), and setting a font leaves them in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "office/DocumentModel.h"

namespace office::word {

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;

    std::size_t Length() const { return end - start; }
    bool operator==(const Span&) const = default;
};

std::size_t StoryLength(const Story& story);
// start and end put in order and inside the story.
Span ClampSpan(const Story& story, long long start, long long end);

std::u16string TextOf(const Story& story, Span span);

// The format of the character at pos; at the end of the story, of the last character.
CharFormat FormatAt(const Story& story, std::size_t pos);

// The font name every character of span has, or "" when they differ. An empty span
// gives the font of the character at its start.
std::u16string CommonFontName(const Story& story, Span span);

// Replaces span by text; the new text takes the format of the first replaced character
// (or, when nothing is replaced, of the character before, else after). Raises
// std::invalid_argument when span holds a paragraph or cell end.
void ReplaceText(Story& story, Span span, std::u16string_view text);

// Replaces length units at each of starts (ascending, not overlapping) by text, all in
// one pass over the story: each replacement is what ReplaceText would make of it, with
// its font name then set to font unless font is empty. A replace-all of thousands of
// matches costs one walk over the runs, not one per match. The new runs are made in spare
// when given, which then holds the old ones: a caller that keeps it for its next
// replace-all spares the system a fresh array of all the story's runs each time.
void ReplaceAll(Story& story, const std::vector<std::size_t>& starts, std::size_t length,
                std::u16string_view text, std::u16string_view font,
                std::vector<Run>* spare = nullptr);

// Writes text over the whole story paragraph by paragraph, so each paragraph keeps its
// end: the lines of text, cut at lineBreak, go one to each paragraph (last to first, so
// the places of the earlier ones hold). std::invalid_argument when text has another
// number of lines than the story has paragraphs.
void ReplaceParagraphs(Story& story, std::u16string_view text, char16_t lineBreak);

// Sets the font name of every character of span.
void SetFontName(Story& story, Span span, std::u16string_view font);

// The characters of span as a word processor counts them: one per UTF-16 unit, except a
// cell end, which is one character of two units.
std::vector<Span> Characters(const Story& story, Span span);

// The text of each paragraph of the story, its paragraph or cell end left out.
std::vector<Span> Paragraphs(const Story& story);

// The end of the stretch from pos on in which every character has the font name and
// size of the character at pos (pos itself at the end of the story).
std::size_t SameFontEnd(const Story& story, std::size_t pos);

}  // namespace office::word
