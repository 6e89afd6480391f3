// The text of a presentation's shapes as PowerPoint counts and shows it.
//
// Positions are UTF-16 units from 0 in a story (office/word/StoryText.h edits the runs).
// PowerPoint's characters are units, or, when it counts clusters, a surrogate pair or a
// letter with the combining marks after it. Its paragraph marks carry a font like any
// character: the one of the text before them.
#pragma once

#include <string>
#include <vector>

#include "office/DocumentModel.h"
#include "office/word/StoryText.h"

namespace office::powerpoint {

using word::Span;

// The characters of span, in order, each as the units it covers.
std::vector<Span> CharacterSpans(const Story& story, Span span, bool clusters);

// The span of characters first .. first + count - 1 (1-based) of span's characters;
// a negative count runs to the end. A first character past the end gives the empty
// span at the end; a count of 0 the empty span before the first character.
Span CharactersOf(const Story& story, Span span, int first, int count, bool clusters);

// Gives every paragraph end of the shape and WordArt stories the format of the text
// before it (the first text after it at the start of a story).
void GiveParagraphEndsTheirFont(Document& document);

}  // namespace office::powerpoint
