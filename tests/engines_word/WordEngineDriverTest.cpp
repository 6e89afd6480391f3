// The Word engine's driver: a whole document through ConvertWordFile, the calls it
// makes on Word, and what becomes of a document when one of its steps fails.
#include <gtest/gtest.h>

#include "WordEngineTestSupport.h"
#include "ole/automation/Automation.h"
#include "win/testing/ScriptedDialogs.h"

namespace wordenginetest {
namespace {

using office::StoryKind;
using ole::Variant;

// A story's text in TCVN3, repeated: once keeps every story short (character mode);
// twenty times makes each 134 characters or more (Find/Replace mode).
std::u16string Repeat(std::u16string_view piece, int times) {
    std::u16string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Main text with a table cell, a primary header and a footer, a text box, and a
// group holding a WordArt, all in .VnTime; a header text shape.
office::Document DocumentWithStories(int repeat) {
    // The main story is the first run repeated, a paragraph mark, then a second run closed by a
    // table cell end and a paragraph mark; TextOf later yields only the two runs' text.
    office::Document document =
        TextDocument({Text(Repeat(u"Vi\u00D6t Nam ", repeat), u".VnTime", "m1"), Para(),
                      Text(u"\u00A7\u00C7u", u".VnTime", "m2"), CellEnd(), Para()});
    // A single container entry; the header and footer both refer to it as container 1.
    document.containers = {{u"", false, false, false}};
    office::Story header = StoryOf(StoryKind::Header, "header",
                                   {Text(Repeat(u"Cu\u00E8i ", repeat), u".VnTime"), Para()});
    header.container = 1;
    office::Story footer = StoryOf(StoryKind::Footer, "footer",
                                   {Text(Repeat(u"H\u00E9p ", repeat), u".VnTime"), Para()});
    footer.container = 1;
    office::Story box = StoryOf(StoryKind::TextFrame, "box",
                                {Text(Repeat(u"H\u00E9p ", repeat), u".VnTime"), Para()});
    box.shapeType = 17;
    office::Story group = StoryOf(StoryKind::Shape, "group", {});
    group.shapeType = 6;
    // The group carries no text of its own; the WordArt joins it through its parent name below.
    group.hasText = false;
    office::Story art = StoryOf(StoryKind::WordArt, "art", {Text(u"Ch\u00F7", u".VnTime"), Para()});
    art.shapeType = 15;
    art.parent = "group";
    office::Story logo =
        StoryOf(StoryKind::Shape, "logo", {Text(u"Vi\u00D6t", u".VnTime"), Para()});
    logo.shapeType = 1;
    // Marked as in a header or footer, this shape is walked with the headers, which is where
    // StagesAreAnnouncedInOrder places its count-1 shape stage.
    logo.inHeaderFooter = true;
    // Moves the stories into the document in this order; the locals are not read after the move.
    for (office::Story* story : {&header, &footer, &box, &group, &art, &logo})
        document.stories.push_back(std::move(*story));
    return document;
}

class WordDriverTest : public WordEngineTest {};

TEST_F(WordDriverTest, ConvertsEveryStoryForBothTargetsBothModesAndBothFileKinds) {
    // The expected converted form of each story's piece for one target kind, matched by member
    // name to the story that uses it.
    struct Target {
        tavilo::CodeKind kind;
        std::u16string viet, dau, cuoi, hop, chu;
    };
    const Target targets[] = {
        {tavilo::kKindUnicodePrecomposed, u"Vi\u1EC7t Nam ", u"\u0110\u1EA7u", u"Cu\u1ED1i ",
         u"H\u1ED9p ", u"Ch\u1EEF"},
        {tavilo::kKindUnicodeComposite, u"Vi\u00EA\u0323t Nam ", u"\u0110\u00E2\u0300u",
         u"Cu\u00F4\u0301i ", u"H\u00F4\u0323p ", u"Ch\u01B0\u0303"},
    };
    // Two targets, two lengths and two file kinds give eight runs, each converting a newly built
    // document.
    for (const Target& target : targets) {
        for (const int repeat : {1, 20}) {
            for (const char* name : {"a.doc", "a.rtf"}) {
                SCOPED_TRACE(std::string(name) + " target " + std::to_string(target.kind) +
                             " repeat " + std::to_string(repeat));
                // The target kind and its table are set together before each conversion, so both
                // name the same target.
                tavilo::TargetKind = target.kind;
                tavilo::SelectTargetTable(target.kind);
                // Cleared so the saved-file lookups below see only this run's result.
                saved_.clear();
                ASSERT_TRUE(Convert(name, DocumentWithStories(repeat)));
                // A .doc result is saved with format 0 and an .rtf result with format 6.
                EXPECT_EQ(SavedFormat(name), std::string(name).ends_with(".doc") ? 0 : 6);
                // Each expectation repeats the converted piece as often as the source piece was
                // repeated, so the twenty-fold runs check Find/Replace mode on the same text.
                EXPECT_EQ(TextOf(SavedStory(name, "main")),
                          Repeat(target.viet, repeat) + target.dau);
                EXPECT_EQ(TextOf(SavedStory(name, "header")), Repeat(target.cuoi, repeat));
                EXPECT_EQ(TextOf(SavedStory(name, "footer")), Repeat(target.hop, repeat));
                EXPECT_EQ(TextOf(SavedStory(name, "box")), Repeat(target.hop, repeat));
                EXPECT_EQ(TextOf(SavedStory(name, "art")), target.chu);
                // The logo holds only the first word: dropping the five units of the trailing "
                // Nam " from the target piece leaves that word in either target, since the
                // composite form lengthens only the first word.
                EXPECT_EQ(TextOf(SavedStory(name, "logo")),
                          target.viet.substr(0, target.viet.size() - 5));
                // Every story, the WordArt inside the group and the header shape included, ends in
                // the Unicode font alone.
                for (const char* id : {"main", "header", "footer", "box", "art", "logo"})
                    EXPECT_EQ(FontsOf(SavedStory(name, id)), std::set<std::u16string>{kUnicodeFont})
                        << id;
                // The file counts as converted, exactly one file was opened, and Word is no longer
                // running once Convert returns.
                EXPECT_TRUE(tavilo::FileConverted);
                EXPECT_EQ(tavilo::OfficeFileCounter, 1);
                EXPECT_FALSE(WordRunning());
            }
        }
    }
}

TEST_F(WordDriverTest, StagesAreAnnouncedInOrder) {
    ASSERT_TRUE(Convert("a.doc", DocumentWithStories(1)));
    // Headers and footers (1); the header shape (2, count 1); the header's and the
    // footer's text (3); the main story's text box and group (2, counts 1 and 2);
    // the main text (3); the save (4).
    const std::vector<std::intptr_t> expected = {1, 3, 256 + 2, 3, 256 + 2, 512 + 2, 3, 4};
    // Each value is a stage number plus 256 times a count: 256 + 2 is stage 2 with count 1 and 512
    // + 2 is stage 2 with count 2, while stages without a count send the bare number; the vectors
    // compare element by element, so order matters.
    EXPECT_EQ(progress_, expected);
}

// Copies each argument's Value() into a plain list so a call's arguments compare against expected
// Variants in one equality.
std::vector<Variant> ArgsOf(const ole::JournalEntry& entry) {
    std::vector<Variant> args;
    for (const Variant& arg : entry.args) args.push_back(arg.Value());
    return args;
}

TEST_F(WordDriverTest, JournalShowsTheSettingsOpenSaveAndClose) {
    // Repair on open makes the run save a repair copy first, which is why two SaveAs calls are
    // expected below.
    tavilo::ConvertOptions[tavilo::optRepairOnOpen] = 1;
    ole::Journal().Start();
    ASSERT_TRUE(Convert("a.rtf", DocumentWithStories(1)));
    ole::Journal().Stop();

    std::vector<std::pair<std::string, Variant>> settings;
    // Keeps, in call order, each property put on the application, its options and its auto-correct
    // settings, paired with the value put, which is the call's last argument.
    for (const ole::JournalEntry& e : ole::Journal().Entries())
        if (e.kind == ole::InvokeKind::Put &&
            (e.className == "Application" || e.className == "Options" ||
             e.className == "AutoCorrect"))
            settings.emplace_back(e.member, e.args.back().Value());
    // Every setting is switched off, alerts included, and the order of the puts is part of the
    // expectation.
    const std::vector<std::pair<std::string, Variant>> expectedSettings = {
        {"Visible", false},
        {"ScreenUpdating", false},
        {"CheckSpellingAsYouType", false},
        {"CheckGrammarAsYouType", false},
        {"SuggestSpellingCorrections", false},
        {"SuggestFromMainDictionaryOnly", false},
        {"CheckGrammarWithSpelling", false},
        {"ShowReadabilityStatistics", false},
        {"IgnoreUppercase", false},
        {"IgnoreMixedDigits", false},
        {"ReplaceText", false},
        {"DisplayAlerts", Variant(std::int32_t{0})},
    };
    EXPECT_EQ(settings, expectedSettings);

    const auto opens = ole::Journal().Calls("Open", "Documents");
    ASSERT_EQ(opens.size(), 1u);
    const Variant m = Variant::Missing();
    // The backup path comes first; Missing marks arguments left out of the call, while the two
    // empty strings are passed explicitly.
    const std::vector<Variant> openArgs = {
        Variant(u"C:\\backup\\a.rtf"), false, true, false, Variant(u""), m, m, Variant(u""), m, m};
    EXPECT_EQ(ArgsOf(opens[0]), openArgs);

    const auto saves = ole::Journal().Calls("SaveAs", "Document");
    ASSERT_EQ(saves.size(), 2u);
    // The repair copy with its name only, then the result with its format.
    EXPECT_EQ(ArgsOf(saves[0]), std::vector<Variant>{Variant(u"C:\\WINDOWS\\Temp\\Temp.rtf")});
    EXPECT_EQ(ArgsOf(saves[1]), (std::vector<Variant>{Variant(u"c:\\a.rtf"), 6}));
    // TargetPath records where the result went, the name given to the second SaveAs.
    EXPECT_EQ(tavilo::TargetPath, "c:\\a.rtf");

    const auto closes = ole::Journal().Calls("Close", "Document");
    ASSERT_EQ(closes.size(), 1u);
    // The document is closed once, with the single argument 0.
    EXPECT_EQ(ArgsOf(closes[0]), std::vector<Variant>{0});
    EXPECT_EQ(tavilo::OfficeFileCounter, 1);
}

TEST_F(WordDriverTest, AFailingStepFailsTheFileAndWordIsEndedAlways) {
    struct Case {
        const char* name;
        const char* className;
        const char* member;
        bool repair;
        bool result;        // what ConvertWordFile answers
        bool savedAnyway;   // saved although the answer is false, with option [5]
        bool savedWithout;  // saved without option [5]
        const char* later;  // a story a later stage converts
    };
    const Case cases[] = {
        {"open", "Documents", "Open", false, false, false, false, ""},
        {"repair save", "Document", "SaveAs", true, false, false, false, ""},
        {"form fields", "Document", "FormFields", false, false, true, false, "header"},
        {"headers and footers", "Document", "Sections", false, false, true, false, "box"},
        {"shapes", "Document", "Shapes", false, false, true, false, "main"},
        {"main text", "Document", "Range", false, false, true, false, "box"},
        {"undo list", "Document", "UndoClear", false, false, true, false, "main"},
        // A save that fails leaves no result, which the run sees; the stages went well.
        {"save", "Document", "SaveAs", false, true, false, false, ""},
        // Closing comes after the save: the result stands.
        {"close", "Document", "Close", false, true, true, true, "main"},
    };
    // Nine cases, each run with and without option [5], give eighteen conversions.
    for (const Case& c : cases) {
        for (const bool saveComplex : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (saveComplex ? " with [5]" : ""));
            saved_.clear();
            // Repair is on only for the repair-save case, so only there is a repair copy for that
            // case's SaveAs rule to meet.
            tavilo::ConvertOptions[tavilo::optRepairOnOpen] = c.repair;
            tavilo::ConvertOptions[tavilo::optSaveComplexFiles] = saveComplex;
            // One rule per case, cleared right after Convert so the checks and the next run call
            // Word normally.
            ole::Faults().Add({.className = c.className, .member = c.member});
            EXPECT_EQ(Convert("a.doc", DocumentWithStories(1)), c.result);
            ole::Faults().Clear();
            // When the answer is true the save depends on savedWithout alone; when false, option
            // [5] picks savedAnyway: form fields with [5] fails yet saves, without [5] fails
            // unsaved, and close saves either way.
            EXPECT_EQ(WasSaved("a.doc"),
                      c.result ? c.savedWithout : (saveComplex ? c.savedAnyway : c.savedWithout));
            EXPECT_FALSE(WordRunning());
            // Only saved cases read c.later, and every case with an empty later never saves, so
            // the lookup always has a story name.
            if (WasSaved("a.doc")) {
                // The stages that did not fail still converted their part.
                EXPECT_EQ(FontsOf(SavedStory("a.doc", c.later)),
                          std::set<std::u16string>{kUnicodeFont});
            }
        }
    }
}

TEST_F(WordDriverTest, AFileTheOfficeCheckRefusesIsNotOpened) {
    ole::Journal().Start();
    Place("a.doc", DocumentWithStories(1));
    // The file at the backup path holds plain text, which the Office check refuses before anything
    // is opened.
    writeFile("C:\\backup\\a.doc", "not an Office file");
    tavilo::FileKind = tavilo::kFileWord;
    EXPECT_FALSE(tavilo::ConvertWordFile("C:\\backup\\a.doc", tavilo::kFileWord, ""));
    EXPECT_TRUE(ole::Journal().Calls("Open", "Documents").empty());
    // A file that does not exist is refused the same way, again with no Open.
    EXPECT_FALSE(tavilo::ConvertWordFile("C:\\backup\\missing.doc", tavilo::kFileWord, ""));
    EXPECT_TRUE(ole::Journal().Calls("Open", "Documents").empty());
    EXPECT_FALSE(WordRunning());
    // CurrentPath keeps the last path handed in, even one that was refused.
    EXPECT_EQ(tavilo::CurrentPath, "C:\\backup\\missing.doc");
    EXPECT_EQ(tavilo::OfficeFileCounter, 0);  // Word was started, nothing opened
}

TEST_F(WordDriverTest, WordVersionsBefore97AndWord2000AreRefused) {
    struct Case {
        const char16_t* version;
        bool accepted;
    };
    // Versions 7.0, 9.0 and a name that is no number are refused; 8.0, 10.0 and 11.0 are accepted.
    const Case cases[] = {{u"7.0", false}, {u"8.0", true},  {u"9.0", false},
                          {u"10.0", true}, {u"11.0", true}, {u"Word", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(win::WideToUtf8(c.version));
        office::word::RegisterWordServer({.version = c.version});
        win::testing::ScriptedDialogs dialogs;
        // Each refusal shows one message box, answered here with OK.
        if (!c.accepted) dialogs.answer(win::IDOK);
        // Preset to 5 to show that an accepted start resets the counter to 0 while a refusal
        // leaves it as it was.
        tavilo::OfficeFileCounter = 5;
        EXPECT_EQ(tavilo::StartWord(), c.accepted);
        EXPECT_EQ(tavilo::OfficeFileCounter, c.accepted ? 0 : 5);
        ASSERT_EQ(dialogs.shown().size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_EQ(dialogs.shown()[0].request.caption, u"Error COM Office");
            EXPECT_EQ(dialogs.shown()[0].request.text,
                      u"This program uses Word 97/XP or higher, you must reinstall ...!");
        }
        // Ends Word between cases so the next registration meets a new start.
        tavilo::KillProcessByName(tavilo::kWordExeName);
    }
}

}  // namespace
}  // namespace wordenginetest
