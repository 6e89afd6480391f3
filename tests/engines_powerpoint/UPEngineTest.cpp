// The PowerPoint engine against the stand-in PowerPoint on presentations built in
// memory: the text-frame walk run by run, WordArt, groups and tables, the options, the
// progress, PowerPoint's start, restart and refusals, and a fault at each stage.
#include <gtest/gtest.h>

#include <map>

#include "../OwnProcesses.h"
#include "../WesternLetterCases.h"
#include "EngineTestState.h"
#include "PowerPointTestSupport.h"
#include "PresentationFileBytes.h"
#include "conversion/Conversion.h"
#include "conversion/FileRoutines.h"
#include "conversion/FontList.h"
#include "engines/UPEngine.h"
#include "win/CodePage.h"
#include "win/Processes.h"
#include "win/testing/ScriptedDialogs.h"

namespace tavilo {
namespace {

using namespace ppttest;
using ole::Variant;
namespace ppt = office::powerpoint;

// The text runs of a story as (text, font), neighbours in one font joined.
using Runs = std::vector<std::pair<std::u16string, std::u16string>>;
// Looks the story up by id. A missing story gives the single pair ("no story", ""), so a failed
// lookup shows up as a readable mismatch and not a crash. A non-text run always gets a pair of its
// own, with the font "¶". A text run joins the previous pair only when the fonts are equal. For
// example, Text("ab","Arial") then Text("cd","Tahoma") stay two pairs, and two Arial runs become
// one.
Runs RunsOf(const office::Document& document, const std::string& id) {
    Runs runs;
    const office::Story* story = document.Find(id);
    if (!story) return {{u"no story", u""}};
    for (const office::Run& run : story->runs) {
        if (run.kind != office::RunKind::Text) {
            runs.push_back({run.text, u"¶"});
            continue;
        }
        // A paragraph mark's pair has the font "¶", so text after it starts a new pair, as
        // "single" shows with Việt, "\r", Nam.
        if (!runs.empty() && runs.back().second == run.format.font)
            runs.back().first += run.text;
        else
            runs.push_back({run.text, run.format.font});
    }
    return runs;
}

// Takes the first of this process's own processes with the PowerPoint executable name, or 0 when
// none runs. The refusal and restart tests compare these numbers to see whether an instance quit
// or was replaced.
int PowerPointPid() {
    const std::vector<win::ProcessId> pids =
        tavilo_test::OwnProcessesNamed(ppt::kPowerPointExeName);
    return pids.empty() ? 0 : static_cast<int>(pids.front());
}

class UPEngineTest : public testing::EngineTest {
  protected:
    // Runs after EngineTest::SetUp, so these choices win. The source is detected from font names
    // and every option is cleared, overriding the base's defaults. The file counter is zeroed, the
    // wrappers are dropped and the server is registered with default settings, so each test opens
    // only decks added by Put.
    void SetUp() override {
        EngineTest::SetUp();
        useSourceKind(kKindNone);
        ConvertOptions.fill(0);
        FileKind = kFilePowerPoint;  // as the run sets it for the file
        ClearFontList();
        OfficeFileCounter = 0;
        ForgetPowerPoint();
        Register({});
    }
    // Drops the wrappers before the server is unregistered, and clears fault rules and stops the
    // call journal, since both are global and would otherwise carry into the next test.
    void TearDown() override {
        ForgetPowerPoint();
        ole::UnregisterServer(ppt::kPowerPointProgId);
        ole::Faults().Clear();
        ole::Journal().Stop();
        EngineTest::TearDown();
    }

    // Each test starts with no wrapper, as a new program does.
    static void ForgetPowerPoint() {
        if (PowerPointApplication) PowerPointApplication->SetAutoQuit(false);
        PowerPointApplication.reset();
        PowerPointPresentation.reset();
    }

    // Unregisters any earlier server first, so a test can call this again with new settings. The
    // open handler serves only paths added by Put; an unknown path throws "no such presentation".
    // Each opened deck gets a save callback that records the edited document in saved_ under the
    // UTF-8 target path and returns it unchanged, so results are read through Saved and not from
    // disk. The lambdas capture this, so the registration must end before the fixture does, which
    // TearDown does.
    void Register(ppt::PowerPointServerSettings settings) {
        ole::UnregisterServer(ppt::kPowerPointProgId);
        settings.open = [this](const std::u16string& path) {
            const auto found = decks_.find(path);
            if (found == decks_.end()) throw std::runtime_error("no such presentation");
            return ppt::OpenedPresentation{
                found->second, [this](const office::Document& edited, const std::u16string& to) {
                    // Keyed by UTF-8 path, e.g. "c:\\a.ppt" for a target, which is the form Saved
                    // builds.
                    saved_[win::WideToUtf8(to)] = edited;
                    return edited;
                }};
        };
        ppt::RegisterPowerPointServer(std::move(settings));
    }

    // A presentation in the backup tree; gives the path the engine is called with.
    std::string Put(const std::string& name, office::Document deck) {
        // The bytes on disk only have to pass the engine's Office file check; the content the
        // engine works on comes from decks_.
        const std::string path = backupFile(name, testing::PowerPointFileBytes());
        // A second Put with the same name replaces the deck, so loop cases each open their own
        // source under one path.
        decks_[win::Utf8ToWide(path)] = std::move(deck);
        return path;
    }

    // The presentation saved at the target of the backup file name.
    const office::Document& Saved(const std::string& name) {
        static const office::Document none;
        // Looks only at the drive root, where targets are written. A name never saved gives a
        // static empty document, whose reference stays valid for the caller.
        const auto found = saved_.find("c:\\" + name);
        return found == saved_.end() ? none : found->second;
    }

    // Keyed by the wide path, as the open handler receives it.
    std::map<std::u16string, office::Document> decks_;
    // Keyed by UTF-8 save path. Loop tests clear it per case so an earlier save is not mistaken
    // for this one.
    std::map<std::string, office::Document> saved_;
};

TEST_F(UPEngineTest, TextFramesRunByRun) {
    const std::string path = Put(
        "a.ppt",
        Deck(1, {Frame("single", 1, {Text(u"ViÖt", u".VnTime"), Para(), Text(u"Nam", u".VnTime")}),
                 Frame("symbol", 1, {Text(u"ViÖt", u"Symbol")}),
                 Frame("plain", 1, {Text(u"ab", u"Arial"), Text(u"cd", u"Tahoma")}),
                 Frame("mixed", 1,
                       {Text(u"Ö", u".VnTime"), Text(u" x ", u"Arial"), Text(u"ViÖt", u".VnTime"),
                        Text(u"Vieät", u"VNI-Times"), Text(u" y", u"Arial")})}));
    ASSERT_TRUE(ConvertPowerPointFile(path, kFilePowerPoint));
    EXPECT_TRUE(FileConverted);
    const office::Document& out = Saved("a.ppt");
    // Both legacy runs move to UnicodeFontName and the paragraph mark stays a separate non-text
    // run, so the frame reads as three pairs.
    EXPECT_EQ(RunsOf(out, "single"),
              (Runs{{u"Việt", u"Times New Roman"}, {u"\r", u"¶"}, {u"Nam", u"Times New Roman"}}));
    // One font that is not legacy: the text stays, the font becomes the Unicode font.
    EXPECT_EQ(RunsOf(out, "symbol"), (Runs{{u"ViÖt", u"Times New Roman"}}));
    // With only non-legacy fonts in the frame, both runs take the Unicode font and RunsOf joins
    // "ab" and "cd".
    EXPECT_EQ(RunsOf(out, "plain"), (Runs{{u"abcd", u"Times New Roman"}}));
    // Only the legacy runs change, each from its own table; the first character alone
    // is a run like any other.
    EXPECT_EQ(RunsOf(out, "mixed"), (Runs{{u"ệ", u"Times New Roman"},
                                          {u" x ", u"Arial"},
                                          {u"ViệtViệt", u"Times New Roman"},
                                          {u" y", u"Arial"}}));
    // SetUp cleared the font list, so its two entries come from this conversion alone.
    EXPECT_EQ(FontList.size(), 2u);
    // The target maps the source's name under the backup root to the same name under
    // DestinationRoot.
    EXPECT_EQ(TargetPath, "c:\\a.ppt");
}

// One frame holds a legacy string with an emoji outside the basic plane, which is two UTF-16
// units. Each case compares against ConvertWideText of the whole string, so any position shift in
// the run-by-run patch shows as a mismatch.
TEST_F(UPEngineTest, PatchKeepsItsPlace) {
    // The whole text converted at once is what the run-by-run patch must give.
    struct Case {
        const char* name;
        CodeKind target;
        bool clusters;
    };
    const Case cases[] = {
        // Each replacement of two units moves the characters after it by one.
        {"composite target", kKindUnicodeComposite, false},
        // A character PowerPoint counts as one of two units stands for two positions of
        // the change list and is not written.
        {"a character of two units", kKindUnicodePrecomposed, true},
    };
    const std::u16string legacy = u"ViÖt ¸\U0001F600Ön Ö";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetKind = c.target;
        // The table is selected together with the kind because the engine and the expectation
        // below both convert with the selected table.
        SelectTargetTable(TargetKind);
        ppt::PowerPointServerSettings settings;
        settings.clusterCharacters = c.clusters;
        // Re-registering comes before dropping the wrapper, so the next conversion starts
        // PowerPoint with this case's clustering and does not reuse the previous case's instance.
        Register(settings);
        ForgetPowerPoint();
        const std::string path = Put("a.ppt", Deck(1, {Frame("s", 1, {Text(legacy, u".VnTime")})}));
        ASSERT_TRUE(ConvertPowerPointFile(path, kFilePowerPoint));
        // Computed after the target table is selected, so the expected text follows the same
        // target as the engine.
        const std::u16string expected = ConvertWideText(legacy, ".VnTime", kKindTcvn3);
        EXPECT_EQ(RunsOf(Saved("a.ppt"), "s"), (Runs{{expected, u"Times New Roman"}}));
    }
}

// One deck is reused for three option settings. Slide 1 has a table, a group holding a text frame
// and a WordArt, and a picture. Slide 2 has a title placeholder and a WordArt. The table, group
// and picture carry no runs.
TEST_F(UPEngineTest, GroupsWordArtTablesAndTheSkipOptions) {
    const office::Document deck =
        Deck(2, {Shape("tbl", 1, kTable, {}), Shape("g", 1, kGroup, {}),
                 Frame("g.0", 1, {Text(u"nhãm", u".VnTime")}, "g"),
                 Shape("g.1", 1, kWordArt, {Text(u"ch÷", u".VnTimeH")}, "g"),
                 Shape("pic", 1, kPicture, {}),
                 Shape("title", 2, kPlaceholder, {Text(u"tiªu ®Ò", u".VnTime")}),
                 Shape("art", 2, kWordArt, {Text(u"ViÖt", u".VnTime")})});
    struct Case {
        const char* name;
        std::uint8_t skipWordArt, skipTextBoxes;
        bool frames, wordArt;
    };
    const Case cases[] = {
        {"both", 0, 0, true, true},
        {"text boxes skipped: WordArt in groups still converted", 0, 1, false, true},
        {"WordArt skipped", 1, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertOptions[optIgnoreWordArt] = c.skipWordArt;
        ConvertOptions[optIgnoreTextBox] = c.skipTextBoxes;
        // Cleared so that Saved reads this case's save and not the previous one.
        saved_.clear();
        ASSERT_TRUE(ConvertPowerPointFile(Put("a.ppt", deck), kFilePowerPoint));
        const office::Document& out = Saved("a.ppt");
        // The grouped text frame and the title placeholder follow the text-box option. Both
        // WordArt shapes, the grouped one too, follow only the WordArt option.
        EXPECT_EQ(RunsOf(out, "g.0"),
                  c.frames ? (Runs{{u"nhóm", u"Times New Roman"}}) : (Runs{{u"nhãm", u".VnTime"}}));
        EXPECT_EQ(RunsOf(out, "title"), c.frames ? (Runs{{u"tiêu đề", u"Times New Roman"}})
                                                 : (Runs{{u"tiªu ®Ò", u".VnTime"}}));
        // ".VnTimeH" draws capitals: its text converts in upper case.
        EXPECT_EQ(RunsOf(out, "g.1"),
                  c.wordArt ? (Runs{{u"CHỮ", u"Times New Roman"}}) : (Runs{{u"ch÷", u".VnTimeH"}}));
        EXPECT_EQ(RunsOf(out, "art"), c.wordArt ? (Runs{{u"Việt", u"Times New Roman"}})
                                                : (Runs{{u"ViÖt", u".VnTime"}}));
    }
}

// A lone WordArt in Arial holds ê followed by a combining dot below. It goes from composite to the
// precomposed target set by EngineTest, so ê plus U+0323 comes out as the single letter ệ.
TEST_F(UPEngineTest, WordArtOfAUnicodeSourceKeepsItsWideText) {
    // From Unicode composite to precomposed: any font that is not legacy is the source.
    useSourceKind(kKindUnicodeComposite);
    const std::string path = Put(
        "a.ppt", Deck(1, {Shape("art", 1, kWordArt, {Text(u"Vi\u00EA\u0323t Nam", u"Arial")})}));
    ASSERT_TRUE(ConvertPowerPointFile(path, kFilePowerPoint));
    EXPECT_EQ(RunsOf(Saved("a.ppt"), "art"), (Runs{{u"Việt Nam", u"Times New Roman"}}));
}

TEST_F(UPEngineTest, CodesPowerPointHoldsAsWesternLettersAreConverted) {
    // Each case sets the same text and font in both a text frame and a WordArt, and both must
    // match the case's converted text. saved_ is not cleared here, because each save overwrites
    // the "c:\\a.ppt" entry.
    for (const auto& c : tavilo_test::WesternLetterCases()) {
        SCOPED_TRACE(c.name);
        const std::string path =
            Put("a.ppt", Deck(1, {Frame("frame", 1, {Text(c.text, c.font)}),
                                  Shape("art", 1, kWordArt, {Text(c.text, c.font)})}));
        ASSERT_TRUE(ConvertPowerPointFile(path, kFilePowerPoint));
        EXPECT_EQ(RunsOf(Saved("a.ppt"), "frame"), (Runs{{c.converted, u"Times New Roman"}}));
        EXPECT_EQ(RunsOf(Saved("a.ppt"), "art"), (Runs{{c.converted, u"Times New Roman"}}));
    }
}

TEST_F(UPEngineTest, ProgressAndTheCallsPowerPointGets) {
    std::vector<win::LPARAM> progress;
    // The lambda holds progress by reference; the window is unregistered before progress is read
    // and before it goes out of scope.
    ProgressWindow = win::RegisterWindow([&](unsigned msg, win::WPARAM, win::LPARAM stage) {
        if (msg == WM_CONVERT_PROGRESS) progress.push_back(stage);
        return 0;
    });
    ConvertOptions[optRepairOnOpen] = 1;
    const std::string path = Put("a.ppt", Deck(2, {Frame("a", 1, {Text(u"x", u"Arial")}),
                                                   Frame("b", 1, {Text(u"y", u"Arial")}),
                                                   Frame("c", 2, {Text(u"z", u"Arial")})}));
    // The journal starts only now, so calls made while setting up are not counted.
    ole::Journal().Start();
    ASSERT_TRUE(ConvertPowerPointFile(path, kFilePowerPoint));
    win::UnregisterWindow(ProgressWindow);
    // The whole sequence is compared, so any extra, missing or reordered notice for this
    // three-frame, two-slide deck fails the test.
    EXPECT_EQ(progress,
              (std::vector<win::LPARAM>{1, 2 + 256, 3 + 256, 3 + 512, 2 + 512, 3 + 256, 4}));

    const auto opens = ole::Journal().Calls("Open", "Presentations");
    ASSERT_EQ(opens.size(), 1u);
    // Open gets the source path as wide text; the other three arguments are fixed.
    EXPECT_EQ(opens[0].args, (std::vector<Variant>{win::Utf8ToWide(path), -1, 0, 0}));
    // The repair copy first, then the target; both as presentations, fonts embedded "mixed".
    const auto saves = ole::Journal().Calls("SaveAs", "Presentation");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].args,
              (std::vector<Variant>{win::Utf8ToWide(MakeTempFileName(path)), 1, -2}));
    EXPECT_EQ(saves[1].args, (std::vector<Variant>{u"c:\\a.ppt", 1, -2}));
    // The repair copy's save also goes through the server's save callback, so saved_ holds it
    // under the name MakeTempFileName gives.
    EXPECT_EQ(saved_.count(MakeTempFileName(path)), 1u);
    // CurrentPath is left at the source, not at the target or the repair copy.
    EXPECT_EQ(CurrentPath, path);
    // The presentation stays open, and PowerPoint running, until the next file.
    EXPECT_EQ(ole::GetActiveOleObject(ppt::kPowerPointProgId).Get("Presentations").Get("Count"),
              Variant(1));
    // SetUp zeroed the counter, so one file counts as exactly one.
    EXPECT_EQ(OfficeFileCounter, 1);
}

// Each case adds one fault rule matched by class and member, narrowed by call number, every call
// or object. It also sets optSaveComplexFiles from keepGoing. There is a legacy frame on each of
// two slides, so slideTwoConverted tells whether the walk got past the fault.
TEST_F(UPEngineTest, FaultAtEachStage) {
    struct Case {
        const char* name;
        ole::FaultRule rule;
        std::uint8_t keepGoing;
        bool converted, saved, slideTwoConverted;
    };
    const Case cases[] = {
        {"open fails", {.className = "Presentations", .member = "Open"}, 1, false, false, false},
        {"no presentation after the open",
         {.className = "Presentations",
          .member = "Count",
          .nth = 2,
          .effect = ole::FaultEffect::Return,
          .value = Variant(0)},
         1,
         false,
         false,
         false},
        {"a slide cannot be taken",
         {.className = "Slides", .member = "Item"},
         0,
         false,
         false,
         false},
        {"a slide cannot be taken, keep going: saved, but not converted",
         {.className = "Slides", .member = "Item"},
         1,
         false,
         true,
         true},
        {"a slide's shapes cannot be counted",
         {.className = "Shapes", .member = "Count"},
         0,
         false,
         false,
         false},
        {"a text frame fails: the shape is skipped",
         {.className = "Shape", .member = "TextFrame", .times = ole::kEveryCall, .object = 0},
         0,
         true,
         true,
         false},
        {"save fails", {.className = "Presentation", .member = "SaveAs"}, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saved_.clear();
        // keepGoing decides whether a slide fault fails the file or lets it be saved without
        // converting.
        ConvertOptions[optSaveComplexFiles] = c.keepGoing;
        const std::string path =
            Put("a.ppt", Deck(2, {Frame("one", 1, {Text(u"ViÖt", u".VnTime")}),
                                  Frame("two", 2, {Text(u"ViÖt", u".VnTime")})}));
        // Clearing before adding leaves only this case's rule active; TearDown clears the last
        // one.
        ole::Faults().Clear();
        ole::Faults().Add(c.rule);
        EXPECT_EQ(ConvertPowerPointFile(path, kFilePowerPoint), c.converted);
        // converted is checked against both the return value and FileConverted, so the two must
        // agree in every case.
        EXPECT_EQ(FileConverted != 0, c.converted);
        EXPECT_EQ(saved_.count("c:\\a.ppt"), c.saved ? 1u : 0u);
        // Slide two's first run shows whether its frame was converted before the save.
        if (c.saved) {
            EXPECT_EQ(RunsOf(Saved("a.ppt"), "two")[0].first,
                      c.slideTwoConverted ? u"Việt" : u"ViÖt");
        }
    }
}

TEST_F(UPEngineTest, APowerPointThatIsVisibleStillOpens) {
    const std::string path = Put("a.ppt", Deck(1, {}));
    // A PowerPoint already created through OLE and made visible before the conversion must not
    // stop the file from being opened.
    ole::CreateOleObject(ppt::kPowerPointProgId).Put("Visible", -1);
    EXPECT_TRUE(ConvertPowerPointFile(path, kFilePowerPoint));
}

// Three refusals on the same path: PowerPoint not installed, a version the engine rejects, and
// files the Office check refuses.
TEST_F(UPEngineTest, StartRefusals) {
    const std::string path = Put("a.ppt", Deck(1, {}));
    // Not installed: false without a word.
    ole::SetServerState(ppt::kPowerPointProgId, ole::ServerState::NotInstalled);
    EXPECT_FALSE(ConvertPowerPointFile(path, kFilePowerPoint));
    // StartPowerPoint on its own also returns false in this state.
    EXPECT_FALSE(StartPowerPoint());

    // Too old: a message, and the old PowerPoint quits.
    ppt::PowerPointServerSettings old;
    old.version = u"7.0";
    Register(old);
    win::testing::ScriptedDialogs dialogs;
    // OK is the only button of the MB_OK box checked below.
    dialogs.answer(win::IDOK);
    EXPECT_FALSE(ConvertPowerPointFile(path, kFilePowerPoint));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].request.text, u"You must reinstall PowerPoint ...!");
    EXPECT_EQ(dialogs.shown()[0].request.caption, u"Error COM Office");
    EXPECT_EQ(dialogs.shown()[0].request.flags, win::MB_OK | win::MB_ICONERROR);
    EXPECT_EQ(PowerPointPid(), 0);
    // Nothing reached a save, since the presentation was never opened.
    EXPECT_TRUE(saved_.empty());

    // A file the Office check refuses is never opened.
    Register({});
    const std::string word = backupFile("w.ppt", "{\\rtf1 not a presentation}x");
    // A deck is still offered for this path, so the file check is the only thing that keeps it
    // from being opened.
    decks_[win::Utf8ToWide(word)] = Deck(1, {});
    EXPECT_FALSE(ConvertPowerPointFile(word, kFilePowerPoint));
    // An empty file is refused the same way, with no deck registered for it.
    EXPECT_FALSE(ConvertPowerPointFile(backupFile("missing.ppt", ""), kFilePowerPoint));
    EXPECT_TRUE(saved_.empty());
}

// The first conversion records the PID. Setting the counter to 50 makes the next file start a new
// instance: a new PID, the counter back at 1, and the text still converted.
TEST_F(UPEngineTest, RestartAfterFiftyFilesWithAFreshInstanceAndCounter) {
    const std::string path = Put("a.ppt", Deck(1, {Frame("s", 1, {Text(u"ViÖt", u".VnTime")})}));
    ASSERT_TRUE(ConvertPowerPointFile(path, kFilePowerPoint));
    EXPECT_EQ(OfficeFileCounter, 1);
    const int firstPid = PowerPointPid();
    ASSERT_NE(firstPid, 0);

    // Set directly instead of converting fifty files.
    OfficeFileCounter = 50;
    ASSERT_TRUE(ConvertPowerPointFile(path, kFilePowerPoint));
    EXPECT_NE(PowerPointPid(), firstPid);
    EXPECT_NE(PowerPointPid(), 0);
    EXPECT_EQ(OfficeFileCounter, 1);
    EXPECT_EQ(RunsOf(Saved("a.ppt"), "s"), (Runs{{u"Việt", u"Times New Roman"}}));

    // A PowerPoint killed between files is started again for the next one.
    win::TerminateProcess(static_cast<win::ProcessId>(PowerPointPid()), 0);
    ASSERT_TRUE(ConvertPowerPointFile(path, kFilePowerPoint));
    // The new instance counts from zero again, so this one file makes 1.
    EXPECT_EQ(OfficeFileCounter, 1);
}

}  // namespace
}  // namespace tavilo
