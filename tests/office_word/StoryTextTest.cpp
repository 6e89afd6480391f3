#include <functional>
#include <stdexcept>

#include "WordTestSupport.h"
#include "office/word/StoryText.h"

namespace {

using office::Run;
using office::Story;
using office::word::Span;
using wordtest::Para;
using wordtest::Text;

Story StoryOf(std::vector<Run> runs) {
    Story story;
    story.id = "s";
    story.runs = std::move(runs);
    return story;
}

// The runs as "text/font/origin" pieces, for comparing whole stories at a glance.
std::vector<std::u16string> Shape(const Story& story) {
    std::vector<std::u16string> shape;
    for (const Run& run : story.runs)
        shape.push_back(run.text + u"/" + run.format.font + u"/" +
                        std::u16string(run.origin.begin(), run.origin.end()));
    return shape;
}

struct EditCase {
    const char* name;
    std::function<void(Story&)> edit;
    std::vector<std::u16string> runs;  // afterwards
};

TEST(StoryTextTest, EditsKeepOriginsAndFormats) {
    using office::word::ReplaceText;
    using office::word::SetFontName;
    const EditCase cases[] = {
        {"one character inside a run",
         [](Story& s) {
             ReplaceText(s, {1, 2}, u"XY");
         },
         {u"aXYc/F/1", u"de/G/2", u"\r/F/"}},
        {"across two runs: the first one's format and origin",
         [](Story& s) {
             ReplaceText(s, {2, 4}, u"Z");
         },
         {u"abZ/F/1", u"e/G/2", u"\r/F/"}},
        {"deleting a whole run",
         [](Story& s) {
             ReplaceText(s, {3, 5}, u"");
         },
         {u"abc/F/1", u"\r/F/"}},
        {"inserting takes the format before",
         [](Story& s) {
             ReplaceText(s, {3, 3}, u"+");
         },
         {u"abc+/F/1", u"de/G/2", u"\r/F/"}},
        {"inserting at the start takes the format after",
         [](Story& s) {
             ReplaceText(s, {0, 0}, u"+");
         },
         {u"+/F/", u"abc/F/1", u"de/G/2", u"\r/F/"}},
        {"a font on part of a run splits it, both parts keep the origin",
         [](Story& s) {
             SetFontName(s, {1, 4}, u"U");
         },
         {u"a/F/1", u"bc/U/1", u"d/U/2", u"e/G/2", u"\r/F/"}},
        {"a font over the paragraph end",
         [](Story& s) {
             SetFontName(s, {0, 6}, u"U");
         },
         {u"abc/U/1", u"de/U/2", u"\r/U/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Story story = StoryOf({Text(u"abc", u"F", "1"), Text(u"de", u"G", "2"), Para(u"F")});
        c.edit(story);
        EXPECT_EQ(Shape(story), c.runs);
    }
    Story story = StoryOf({Text(u"ab", u"F", "1"), Para(u"F"), Text(u"c", u"F", "2"), Para()});
    EXPECT_THROW(ReplaceText(story, {1, 3}, u"x"), std::invalid_argument);
    EXPECT_EQ(office::word::TextOf(story, {0, 5}), u"ab\rc\r");  // left as it was
}

// The run of an empty paragraph stands for the paragraph's mark: a font given over it
// reaches it, and a paragraph whose only run is deleted keeps that run, empty.
TEST(StoryTextTest, AnEmptyParagraphKeepsItsRun) {
    Story story = StoryOf({Text(u"ab", u"F", "1"), Para(u"F"), Text(u"", u"F", "2"), Para(u"F"),
                           Text(u"c", u"F", "3"), Para(u"F")});
    office::word::SetFontName(story, {0, 6}, u"U");
    EXPECT_EQ(Shape(story), (std::vector<std::u16string>{u"ab/U/1", u"\r/U/", u"/U/2", u"\r/U/",
                                                         u"c/U/3", u"\r/U/"}));
    office::word::ReplaceText(story, {4, 5}, u"");
    office::word::ReplaceAll(story, {0}, 2, u"xy", u"V");
    EXPECT_EQ(Shape(story), (std::vector<std::u16string>{u"xy/V/1", u"\r/U/", u"/U/2", u"\r/U/",
                                                         u"/U/3", u"\r/U/"}));
}

TEST(StoryTextTest, ReadingFontsAndRunsOfOneFont) {
    const Story story = StoryOf(
        {Text(u"ab", u"F", "1"), Text(u"cd", u"F", "2"), Text(u"e", u"G", "3"), Para(u"G")});
    EXPECT_EQ(office::word::CommonFontName(story, {0, 4}), u"F");
    EXPECT_EQ(office::word::CommonFontName(story, {3, 5}), u"");
    EXPECT_EQ(office::word::CommonFontName(story, {4, 4}), u"G");  // the character at the point
    EXPECT_EQ(office::word::SameFontEnd(story, 1), 4u);            // over runs of one font
    EXPECT_EQ(office::word::SameFontEnd(story, 4), 6u);
    EXPECT_EQ(office::word::SameFontEnd(story, 6), 6u);
    EXPECT_EQ(office::word::ClampSpan(story, 9, -3), (Span{0, 6}));
}

}  // namespace

namespace {

TEST(StoryTextTest, ReplaceAllInOnePassEqualsOneReplacementAfterAnother) {
    // Runs of three origins and two fonts; matches inside runs, at their edges, reaching
    // into the next run (a pair), and next to each other.
    const Story story = StoryOf({Text(u"abcab", u".VnTime", "r1"), Text(u"cab", u"Arial", "r2"),
                                 Text(u"ab", u".VnTime", "r3"), Para()});
    struct Case {
        std::vector<std::size_t> starts;
        std::size_t length;
        std::u16string text;
        std::u16string font;
    };
    const Case cases[] = {
        {{0, 3, 6, 8}, 2, u"X", u"Unicode"},    // "ab" four times, one across r1 and r2
        {{4}, 2, u"YZ", u""},                   // "bc" across runs, no font change
        {{0, 1, 2}, 1, u"", u"Unicode"},        // deletions side by side
        {{9}, 1, u"\u00E2\u0301", u"Unicode"},  // longer than what it replaces
    };
    for (const Case& c : cases) {
        Story bulk = story, stepwise = story;
        office::word::ReplaceAll(bulk, c.starts, c.length, c.text, c.font);
        long long shift = 0;
        for (const std::size_t start : c.starts) {
            const std::size_t at = static_cast<std::size_t>(static_cast<long long>(start) + shift);
            office::word::ReplaceText(stepwise, {at, at + c.length}, c.text);
            if (!c.font.empty())
                office::word::SetFontName(stepwise, {at, at + c.text.size()}, c.font);
            shift += static_cast<long long>(c.text.size()) - static_cast<long long>(c.length);
        }
        EXPECT_EQ(Shape(bulk), Shape(stepwise));
    }
    // A refused replace-all leaves the story as it was, whatever it went through first
    // (a paragraph end, a match in text); with a spare array too.
    const Story twoParagraphs = StoryOf(
        {Text(u"ab", u".VnTime", "r1"), Para(u".VnTime"), Text(u"cd", u".VnTime", "r2"), Para()});
    const std::vector<std::vector<std::size_t>> refused = {
        {0, 4},  // "d" and the second paragraph's end, after a match and the first end
        {4},     // the same alone
        {1, 5},  // past the end of the story
    };
    std::vector<office::Run> spare;
    for (const auto& starts : refused) {
        for (std::vector<office::Run>* array :
             {&spare, static_cast<std::vector<office::Run>*>(nullptr)}) {
            Story kept = twoParagraphs;
            EXPECT_THROW(office::word::ReplaceAll(kept, starts, 2, u"X", u"", array),
                         std::invalid_argument);
            EXPECT_EQ(Shape(kept), Shape(twoParagraphs));
        }
    }
    // Matches of the spare array's call are made alike.
    Story withSpare = story, without = story;
    office::word::ReplaceAll(withSpare, {0, 3, 6, 8}, 2, u"X", u"Unicode", &spare);
    office::word::ReplaceAll(without, {0, 3, 6, 8}, 2, u"X", u"Unicode");
    EXPECT_EQ(Shape(withSpare), Shape(without));
}

}  // namespace
