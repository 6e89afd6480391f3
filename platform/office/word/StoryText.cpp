#include "office/word/StoryText.h"

#include <algorithm>
#include <stdexcept>

namespace office::word {

namespace {

// Where a position falls: the run that holds it and the offset inside that run. A
// position at the end of the story is one past the last run.
struct Place {
    std::size_t run = 0;
    std::size_t offset = 0;
};

Place PlaceOf(const Story& story, std::size_t pos) {
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < story.runs.size(); ++i) {
        const std::size_t size = story.runs[i].text.size();
        if (pos < runStart + size) return {i, pos - runStart};
        runStart += size;
    }
    return {story.runs.size(), 0};
}

// Splits runs so that pos falls on a run boundary; gives the index of the run that
// starts at pos (runs.size() at the end of the story). Both pieces keep the origin.
std::size_t SplitAt(Story& story, std::size_t pos) {
    const Place place = PlaceOf(story, pos);
    if (place.run == story.runs.size() || place.offset == 0) return place.run;
    Run& run = story.runs[place.run];
    if (run.kind != RunKind::Text)
        throw std::invalid_argument("a paragraph or cell end cannot be split");
    Run tail = run;
    tail.text = run.text.substr(place.offset);
    run.text.resize(place.offset);
    story.runs.insert(story.runs.begin() + static_cast<std::ptrdiff_t>(place.run) + 1,
                      std::move(tail));
    return place.run + 1;
}

// An empty text run of the loaded document alone between two paragraph ends is the
// run of an empty paragraph: it carries the format of the paragraph's mark, which a
// font given to the paragraph changes too. The runs before kept are settled.
bool StandsForItsParagraph(const std::vector<Run>& runs, std::size_t kept, std::size_t i) {
    return !runs[i].origin.empty() && (kept == 0 || runs[kept - 1].kind != RunKind::Text) &&
           i + 1 < runs.size() && runs[i + 1].kind != RunKind::Text;
}

// Drops emptied text runs (not an empty paragraph's) and joins neighbours of one origin
// and format, so that many edits do not leave a story of one-letter runs.
void Tidy(Story& story) {
    // In place: a story's runs are many, and a new array of them for every edit costs
    // more than the edit.
    std::vector<Run>& runs = story.runs;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        Run& run = runs[i];
        if (run.kind == RunKind::Text && run.text.empty() && !StandsForItsParagraph(runs, kept, i))
            continue;
        if (kept > 0 && run.kind == RunKind::Text && runs[kept - 1].kind == RunKind::Text &&
            runs[kept - 1].origin == run.origin && runs[kept - 1].format == run.format) {
            runs[kept - 1].text += run.text;
            continue;
        }
        if (kept != i) runs[kept] = std::move(run);
        ++kept;
    }
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(kept), runs.end());
}

// Refuses matches that reach a paragraph or cell end or past the story, before any run
// is taken apart.
void CheckMatchesLieInText(const Story& story, const std::vector<std::size_t>& starts,
                           std::size_t length) {
    std::size_t runStart = 0;
    std::size_t next = 0;  // the first match that may reach the runs from here on
    for (const Run& run : story.runs) {
        const std::size_t runEnd = runStart + run.text.size();
        if (run.kind != RunKind::Text) {
            while (next < starts.size() && starts[next] + length <= runStart) ++next;
            if (next < starts.size() && starts[next] < runEnd)
                throw std::invalid_argument("a paragraph or cell end cannot be replaced");
        }
        runStart = runEnd;
    }
    if (!starts.empty() && starts.back() + length > runStart)
        throw std::invalid_argument("a match reaches past the end of the story");
}

// The text before each paragraph or cell end, its end left out, then the text after the
// last end (empty when the story ends in one).
std::vector<Span> TextsBetweenEnds(const Story& story) {
    std::vector<Span> texts;
    std::size_t start = 0, pos = 0;
    for (const Run& run : story.runs) {
        if (run.kind != RunKind::Text) {
            texts.push_back({start, pos});
            start = pos + run.text.size();
        }
        pos += run.text.size();
    }
    texts.push_back({start, pos});
    return texts;
}

}  // namespace

std::size_t StoryLength(const Story& story) {
    std::size_t length = 0;
    for (const Run& run : story.runs) length += run.text.size();
    return length;
}

Span ClampSpan(const Story& story, long long start, long long end) {
    const long long length = static_cast<long long>(StoryLength(story));
    start = std::clamp(start, 0LL, length);
    end = std::clamp(end, 0LL, length);
    if (end < start) std::swap(start, end);
    return {static_cast<std::size_t>(start), static_cast<std::size_t>(end)};
}

std::u16string TextOf(const Story& story, Span span) {
    std::u16string text;
    std::size_t runStart = 0;
    for (const Run& run : story.runs) {
        const std::size_t runEnd = runStart + run.text.size();
        const std::size_t from = std::max(span.start, runStart), to = std::min(span.end, runEnd);
        if (from < to) text.append(run.text, from - runStart, to - from);
        runStart = runEnd;
        if (runStart >= span.end) break;
    }
    return text;
}

CharFormat FormatAt(const Story& story, std::size_t pos) {
    if (story.runs.empty()) return {};
    Place place = PlaceOf(story, pos);
    if (place.run == story.runs.size()) place.run = story.runs.size() - 1;
    return story.runs[place.run].format;
}

std::u16string CommonFontName(const Story& story, Span span) {
    if (span.start == span.end) return FormatAt(story, span.start).font;
    std::size_t runStart = 0;
    const std::u16string* common = nullptr;
    for (const Run& run : story.runs) {
        const std::size_t runEnd = runStart + run.text.size();
        if (runEnd > span.start && runStart < span.end) {
            if (!common)
                common = &run.format.font;
            else if (*common != run.format.font)
                return {};
        }
        runStart = runEnd;
        if (runStart >= span.end) break;
    }
    return common ? *common : std::u16string();
}

void ReplaceText(Story& story, Span span, std::u16string_view text) {
    const std::size_t first = SplitAt(story, span.start);
    const std::size_t last = SplitAt(story, span.end);
    for (std::size_t i = first; i < last; ++i)
        if (story.runs[i].kind != RunKind::Text)
            throw std::invalid_argument("a paragraph or cell end cannot be replaced");
    Run inserted;
    if (first < last) {
        inserted = story.runs[first];  // the first replaced character's format and origin
    } else if (first > 0 && story.runs[first - 1].kind == RunKind::Text) {
        inserted = story.runs[first - 1];
    } else if (first < story.runs.size()) {
        inserted.format = story.runs[first].format;  // a new run before a paragraph end
    } else if (!story.runs.empty()) {
        inserted.format = story.runs.back().format;
    }
    inserted.kind = RunKind::Text;
    inserted.text = text;
    const auto begin = story.runs.begin();
    story.runs.erase(begin + static_cast<std::ptrdiff_t>(first),
                     begin + static_cast<std::ptrdiff_t>(last));
    story.runs.insert(story.runs.begin() + static_cast<std::ptrdiff_t>(first), std::move(inserted));
    Tidy(story);
}

void ReplaceParagraphs(Story& story, std::u16string_view text, char16_t lineBreak) {
    // Every paragraph gets a line, so also the empty text after a story's last end.
    const std::vector<Span> paragraphs = TextsBetweenEnds(story);

    std::vector<std::u16string_view> lines;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find(lineBreak, from);
        lines.push_back(text.substr(from, end == std::u16string_view::npos ? end : end - from));
        if (end == std::u16string_view::npos) break;
        from = end + 1;
    }
    if (lines.size() != paragraphs.size())
        throw std::invalid_argument("the text has another number of lines than paragraphs");
    for (std::size_t i = paragraphs.size(); i-- > 0;) ReplaceText(story, paragraphs[i], lines[i]);
}

void ReplaceAll(Story& story, const std::vector<std::size_t>& starts, std::size_t length,
                std::u16string_view text, std::u16string_view font, std::vector<Run>* spare) {
    if (length == 0) throw std::invalid_argument("an empty text cannot be replaced");
    CheckMatchesLieInText(story, starts, length);
    std::vector<Run> own;
    std::vector<Run>& runs = spare ? *spare : own;
    runs.clear();
    // Grown by half again, not to the size asked: the story gains runs with each
    // replace-all of a conversion, and an array made anew each time costs more than its runs.
    const std::size_t needed = story.runs.size() + 2 * starts.size();
    if (runs.capacity() < needed) runs.reserve(needed + needed / 2);
    std::size_t runStart = 0;
    std::size_t next = 0;  // the first match not yet made
    std::size_t drop = 0;  // units of a match that reach into the runs after its first
    for (Run& run : story.runs) {
        const std::size_t size = run.text.size();
        const bool hasMatch = next < starts.size() && starts[next] < runStart + size;
        if (run.kind != RunKind::Text || (drop == 0 && !hasMatch)) {
            runs.push_back(std::move(run));  // untouched: most runs of a story
            runStart += size;
            continue;
        }
        std::size_t kept = std::min(drop, size);  // the units before it are gone
        drop -= kept;
        // Each part of the run has its settings; only its own units are copied.
        const auto part = [&run](std::u16string_view units) {
            return Run{std::u16string(units), run.format, run.kind, run.origin};
        };
        const auto piece = [&](std::size_t from, std::size_t to) {
            if (from < to)
                runs.push_back(part(std::u16string_view(run.text).substr(from, to - from)));
        };
        for (; next < starts.size() && starts[next] < runStart + size; ++next) {
            const std::size_t at = starts[next] - runStart;
            piece(kept, at);
            Run inserted = part(text);  // the first replaced character's format and origin
            if (!font.empty()) inserted.format.font = font;
            runs.push_back(std::move(inserted));
            kept = std::min(at + length, size);
            drop = at + length - kept;
        }
        piece(kept, size);
        runStart += size;
    }
    std::swap(story.runs, runs);
    runs.clear();
    Tidy(story);
}

void SetFontName(Story& story, Span span, std::u16string_view font) {
    if (span.start == span.end) return;
    const std::size_t first = SplitAt(story, span.start);
    const std::size_t last = SplitAt(story, span.end);
    for (std::size_t i = first; i < last; ++i) story.runs[i].format.font = font;
    Tidy(story);
}

std::vector<Span> Characters(const Story& story, Span span) {
    std::vector<Span> characters;
    characters.reserve(span.Length());
    std::size_t runStart = 0;
    for (const Run& run : story.runs) {
        const std::size_t runEnd = runStart + run.text.size();
        if (run.kind == RunKind::CellEnd) {
            // The cell end counts once, in the span when any of its units is.
            if (runEnd > span.start && runStart < span.end)
                characters.push_back({runStart, runEnd});
        } else {
            for (std::size_t pos = std::max(runStart, span.start); pos < std::min(runEnd, span.end);
                 ++pos)
                characters.push_back({pos, pos + 1});
        }
        runStart = runEnd;
        if (runStart >= span.end) break;
    }
    return characters;
}

std::vector<Span> Paragraphs(const Story& story) {
    std::vector<Span> paragraphs = TextsBetweenEnds(story);
    if (paragraphs.back().Length() == 0) paragraphs.pop_back();  // nothing after the last end
    return paragraphs;
}

std::size_t SameFontEnd(const Story& story, std::size_t pos) {
    Place place = PlaceOf(story, pos);
    if (place.run == story.runs.size()) return pos;
    const CharFormat& start = story.runs[place.run].format;
    std::size_t end = pos - place.offset;
    for (std::size_t i = place.run; i < story.runs.size(); ++i) {
        const CharFormat& format = story.runs[i].format;
        if (format.font != start.font || format.size != start.size) break;
        end += story.runs[i].text.size();
    }
    return end;
}

}  // namespace office::word
