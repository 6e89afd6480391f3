// The stand-in PowerPoint on presentations built in memory: one instance, visibility,
// presentations, slides and shapes, text ranges, WordArt, saving, and what is left
// after a presentation was closed or the pseudo-process killed.
#include <gtest/gtest.h>

#include "../OwnProcesses.h"
#include "PowerPointTestSupport.h"
#include "win/Processes.h"

namespace {

using namespace ppttest;
using ole::Variant;
namespace ppt = office::powerpoint;

// The state these tests use (ppt_, decks_, saved_) and the helpers Open, Deck, Register and
// ErrorOf are all inherited from PowerPointTest.
class PowerPointServerTest : public PowerPointTest {};

void KillPowerPoint() {
    // Ends each process of this test's own that has the PowerPoint executable name, with exit code
    // 0, so servers it left running fail as if PowerPoint had died.
    for (const win::ProcessId pid : tavilo_test::OwnProcessesNamed(ppt::kPowerPointExeName))
        win::TerminateProcess(pid, 0);
}

int PowerPointProcesses() {
    // The tests below expect 1 while the server runs and 0 after Quit.
    return static_cast<int>(tavilo_test::OwnProcessesNamed(ppt::kPowerPointExeName).size());
}

TEST_F(PowerPointServerTest, OneInstanceSharedByEveryClientUntilItQuits) {
    Open(u"C:\\a.ppt", Deck(1, {}));
    // Both spellings of the ProgID find the running instance and its presentations.
    const Variant again = ole::CreateOleObject("Powerpoint.Application");
    EXPECT_EQ(again, ppt_);
    EXPECT_EQ(again.Get("Presentations").Get("Count"), Variant(1));
    EXPECT_EQ(ole::GetActiveOleObject(ppt::kPowerPointProgId), ppt_);
    EXPECT_EQ(PowerPointProcesses(), 1);

    // Quit ends it for every client; the next creation starts a new, empty one.
    again.Call("Quit");
    // The reference still held from before Quit reports RPC_E_DISCONNECTED, not E_OBJECT_DELETED:
    // the whole server is gone, not only one object.
    EXPECT_EQ(ErrorOf([&] { ppt_.Get("Presentations"); }), ole::RPC_E_DISCONNECTED);
    EXPECT_EQ(PowerPointProcesses(), 0);
    const Variant fresh = ole::CreateOleObject(ppt::kPowerPointProgId);
    // The new instance does not carry over the presentation opened before Quit.
    EXPECT_NE(fresh, ppt_);
    EXPECT_EQ(fresh.Get("Presentations").Get("Count"), Variant(0));
}

TEST_F(PowerPointServerTest, OnceVisibleItCannotBeHidden) {
    EXPECT_EQ(ppt_.Get("Visible"), Variant(0));
    ppt_.Put("Visible", 0);  // hiding a hidden PowerPoint is no change
    ppt_.Put("Visible", -1);
    EXPECT_EQ(ppt_.Get("Visible"), Variant(-1));
    // Hiding after showing raises DISP_E_EXCEPTION and leaves Visible as it was.
    EXPECT_EQ(ErrorOf([&] { ppt_.Put("Visible", 0); }), ole::DISP_E_EXCEPTION);
    EXPECT_EQ(ppt_.Get("Visible"), Variant(-1));
    EXPECT_EQ(ppt_.Get("Version"), Variant(u"11.0"));
}

TEST_F(PowerPointServerTest, PresentationsOpenCloseWithoutAQuestionAndRenumber) {
    const Variant first =
        Open(u"C:\\docs\\mot.ppt", Deck(1, {Frame("s", 1, {Text(u"abc", u"Arial", "r")})}));
    const Variant second = Open(u"C:\\docs\\hai.ppt", Deck(2, {}));
    const Variant presentations = ppt_.Get("Presentations");
    EXPECT_EQ(presentations.Get("Count"), Variant(2));
    // Item accepts a name, matched without regard to case, and Name is the file part of FullName.
    EXPECT_EQ(presentations.Item(u"HAI.PPT"), second);
    EXPECT_EQ(first.Get("Name"), Variant(u"mot.ppt"));
    EXPECT_EQ(first.Get("FullName"), Variant(u"C:\\docs\\mot.ppt"));

    // A changed presentation closes at once and its changes are gone.
    const Variant range =
        first.Get("Slides").Item(1).Get("Shapes").Item(1).Get("TextFrame").Get("TextRange");
    range.Put("Text", u"xyz");
    // Close neither asks nor saves: saved_ stays empty although the text was changed. The
    // remaining presentation moves to index 1.
    first.Call("Close");
    EXPECT_EQ(presentations.Get("Count"), Variant(1));
    EXPECT_EQ(presentations.Item(1), second);
    EXPECT_TRUE(saved_.empty());
    // Every object fetched from the closed presentation raises E_OBJECT_DELETED, and so does
    // closing it a second time.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { first.Get("Name"); }, [&] { range.Get("Text"); },
             [&] { range.Get("Font").Get("Name"); }, [&] { first.Call("Close"); }})
        EXPECT_EQ(ErrorOf(call), ole::E_OBJECT_DELETED);

    // A file the opener cannot give fails the Open and opens nothing.
    EXPECT_EQ(ErrorOf([&] { presentations.Call("Open", u"C:\\missing.ppt", -1, 0, 0); }),
              ole::DISP_E_EXCEPTION);
    // The failed Open added nothing, so index 2 is out of range and Count stays 1.
    EXPECT_EQ(ErrorOf([&] { presentations.Item(2); }), ole::DISP_E_BADINDEX);
    EXPECT_EQ(presentations.Get("Count"), Variant(1));
}

TEST_F(PowerPointServerTest, SlidesShapesAndGroups) {
    const Variant deck =
        Open(u"C:\\a.ppt",
             Deck(2, {Frame("t", 1, {Text(u"tieu de", u".VnTime")}), Shape("g", 1, kGroup, {}),
                      Frame("g.0", 1, {Text(u"trong nhom", u".VnTime")}, "g"),
                      Shape("g.1", 1, kWordArt, {Text(u"chu", u".VnTime")}, "g"),
                      Shape("tbl", 1, kTable, {}), Shape("pic", 2, kPicture, {}),
                      Shape("d", 2, kDiagram, {}),
                      Shape("d.0", 2, kAutoShape, {Text(u"nut", u"Arial")}, "d")}));
    const Variant slides = deck.Get("Slides");
    EXPECT_EQ(slides.Get("Count"), Variant(2));
    const Variant shapes = slides.Item(1).Get("Shapes");
    ASSERT_EQ(shapes.Get("Count"), Variant(3));  // members of a group are not on the slide
    // A shape built with Frame reports the kTextBox type.
    EXPECT_EQ(shapes.Item(1).Get("Type"), Variant(kTextBox));
    EXPECT_EQ(shapes.Item(2).Get("Type"), Variant(kGroup));
    EXPECT_EQ(shapes.Item(3).Get("Type"), Variant(kTable));

    const Variant members = shapes.Item(2).Get("GroupItems");
    ASSERT_EQ(members.Get("Count"), Variant(2));
    EXPECT_EQ(members.Item(1).Get("TextFrame").Get("TextRange").Get("Text"),
              Variant(u"trong nhom"));
    EXPECT_EQ(members.Item(2).Get("TextEffect").Get("Text"), Variant(u"chu"));
    const Variant diagram = slides.Item(2).Get("Shapes").Item(2);
    // A diagram lists its member through GroupItems, just as a group does.
    EXPECT_EQ(diagram.Get("GroupItems").Get("Count"), Variant(1));

    // Table text is out of reach; shapes raise for what they do not have.
    const std::function<void()> refused[] = {
        [&] { shapes.Item(3).Get("GroupItems"); },
        [&] { shapes.Item(1).Get("GroupItems"); },
        [&] { shapes.Item(3).Get("TextFrame"); },
        [&] { slides.Item(2).Get("Shapes").Item(1).Get("TextFrame"); },  // a picture
        [&] { members.Item(2).Get("TextFrame"); },                       // WordArt
        [&] { shapes.Item(1).Get("TextEffect"); },
        [&] { slides.Item(3); },
    };
    // Only the failure is checked here, not which error each call raises.
    for (const auto& call : refused) EXPECT_NE(ErrorOf(call), ole::S_OK);
}

TEST_F(PowerPointServerTest, TextRangesFontsAndCharacters) {
    const Variant deck = Open(
        u"C:\\a.ppt",
        Deck(1,
             {Frame("mixed", 1,
                    {Text(u"ab", u".VnTime", "r1"), Text(u"cd", u"VNI-Times", "r2"), Para(),
                     Text(u"e", u"VNI-Times", "r3")}),
              Frame("single", 1,
                    {Text(u"mot", u".VnArial", "s1"), Para(), Text(u"hai", u".VnArial", "s2")})}));
    const Variant shapes = deck.Get("Slides").Item(1).Get("Shapes");
    const Variant mixed = shapes.Item(1).Get("TextFrame").Get("TextRange");
    const Variant single = shapes.Item(2).Get("TextFrame").Get("TextRange");
    EXPECT_EQ(mixed.Get("Length"), Variant(6));  // paragraph marks count
    EXPECT_EQ(mixed.Get("Text"), Variant(u"abcd\re"));
    // A range in more than one font reports an empty font name.
    EXPECT_EQ(mixed.Get("Font").Get("Name"), Variant(u""));
    // A paragraph mark has the font of the text before it: one font is still one font.
    EXPECT_EQ(single.Get("Font").Get("Name"), Variant(u".VnArial"));
    // In "abcd\re", character 5 is the paragraph mark. It takes the font of "d" before it, which
    // is VNI-Times.
    EXPECT_EQ(mixed.Call("Characters", 5, 1).Get("Font").Get("Name"), Variant(u"VNI-Times"));
    EXPECT_EQ(mixed.Get("Characters", 2, 2).Get("Text"), Variant(u"bc"));

    struct Case {
        const char* name;
        int start, length;
        const char16_t* text;
    };
    // With Length 6: start 9 is past the end, so the result is empty; start 4 with length -1 runs
    // to the end ("d\re"); 5 with length 10 is clamped to "\re"; length 0 gives nothing; -1 for
    // both gives the whole text.
    const Case cases[] = {
        {"past the end: empty", 9, 1, u""},     {"length to the end", 4, -1, u"d\re"},
        {"length past the end", 5, 10, u"\re"}, {"no length", 3, 0, u""},
        {"both left off", -1, -1, u"abcd\re"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixed.Call("Characters", c.start, c.length).Get("Text"), Variant(c.text))
            << c.name;

    // Text written over characters takes the format of the first of them; a range taken
    // with Characters keeps its offsets while the frame's own range follows the text.
    const Variant second = mixed.Call("Characters", 2, 1);
    const Variant third = mixed.Call("Characters", 3, 1);
    // Writing "Ấa" over "b" takes the .VnTime format of "b", giving a, Ấ, a, c, d, \r, e. The
    // range taken at offset 3 still reads offset 3, now the new "a" rather than "c".
    second.Put("Text", u"Ấa");
    EXPECT_EQ(mixed.Get("Text"), Variant(u"aẤacd\re"));
    EXPECT_EQ(third.Get("Text"), Variant(u"a"));
    EXPECT_EQ(mixed.Call("Characters", 3, 1).Get("Font").Get("Name"), Variant(u".VnTime"));
    // Character 4 is now "c", still in VNI-Times from its loaded run.
    EXPECT_EQ(mixed.Call("Characters", 4, 1).Get("Font").Get("Name"), Variant(u"VNI-Times"));
    mixed.Call("Characters", 4, 2).Get("Font").Put("Name", u"Arial");
    // Characters 4 and 5 ("cd") are now Arial, while 1 to 3 are .VnTime, so the span from 1 to 5
    // has no single font.
    EXPECT_EQ(mixed.Call("Characters", 1, 5).Get("Font").Get("Name"), Variant(u""));
    EXPECT_EQ(mixed.Call("Characters", 4, 2).Get("Font").Get("Name"), Variant(u"Arial"));
    single.Get("Font").Put("Name", u"Times New Roman");
    // Character 4 of "mot\rhai" is the paragraph mark, which follows the font set on the whole
    // range.
    EXPECT_EQ(single.Call("Characters", 4, 1).Get("Font").Get("Name"), Variant(u"Times New Roman"));

    // What is saved names each loaded run by its origin.
    deck.Call("SaveAs", u"C:\\out.ppt", 1, -2);
    const office::Changes changes = office::Diff(decks_[u"C:\\a.ppt"], saved_[u"C:\\out.ppt"]);
    // Four runs changed: r1 became "aẤa", r2 became Arial, and s1 and s2 took the new font. r3
    // ("e") is unchanged, so it does not appear.
    ASSERT_EQ(changes.runs.size(), 4u);
    EXPECT_EQ(changes.runs[0].origin, "r1");
    EXPECT_EQ(changes.runs[0].pieces.at(0).text, u"aẤa");
    EXPECT_EQ(changes.runs[1].origin, "r2");
    EXPECT_EQ(changes.runs[1].pieces.at(0).text, u"cd");
    EXPECT_EQ(changes.runs[1].pieces.at(0).format.font, u"Arial");
    EXPECT_EQ(changes.runs[2].origin, "s1");
    EXPECT_EQ(deck.Get("FullName"), Variant(u"C:\\out.ppt"));
}

TEST_F(PowerPointServerTest, CharactersCountedAsClustersWhenAsked) {
    ppt::PowerPointServerSettings settings;
    settings.clusterCharacters = true;
    Register(settings);
    const Variant range =
        Open(u"C:\\a.ppt", Deck(1, {Frame("s", 1, {Text(u"a\U0001F600e\u0301b", u".VnTime")})}))
            .Get("Slides")
            .Item(1)
            .Get("Shapes")
            .Item(1)
            .Get("TextFrame")
            .Get("TextRange");
    // The text is six UTF-16 units: the emoji is a surrogate pair and the accent combines with
    // "e". Counted by cluster, it is 4 characters.
    EXPECT_EQ(range.Get("Length"), Variant(4));
    EXPECT_EQ(range.Call("Characters", 2, 1).Get("Text"), Variant(u"\U0001F600"));
    EXPECT_EQ(range.Call("Characters", 3, 1).Get("Text"), Variant(u"e\u0301"));
    EXPECT_EQ(range.Call("Characters", 4, 1).Get("Text"), Variant(u"b"));
}

TEST_F(PowerPointServerTest, WordArtTextAndFont) {
    const Variant deck =
        Open(u"C:\\a.ppt", Deck(1, {Shape("w", 1, kWordArt,
                                          {Text(u"dong mot", u".VnTimeH", "w1"), Para(),
                                           Text(u"hai", u".VnTimeH", "w2")})}));
    const Variant effect = deck.Get("Slides").Item(1).Get("Shapes").Item(1).Get("TextEffect");
    // The TextEffect joins the shape's paragraphs with "\r".
    EXPECT_EQ(effect.Get("Text"), Variant(u"dong mot\rhai"));
    EXPECT_EQ(effect.Get("FontName"), Variant(u".VnTimeH"));
    effect.Put("Text", u"DÒNG MỘT\rHAI");
    effect.Put("FontName", u"Times New Roman");
    EXPECT_EQ(effect.Get("Text"), Variant(u"DÒNG MỘT\rHAI"));
    EXPECT_EQ(effect.Get("FontName"), Variant(u"Times New Roman"));
    // Lines are paragraphs: another number of them has no place to go.
    EXPECT_EQ(ErrorOf([&] { effect.Put("Text", u"mot dong"); }), ole::DISP_E_EXCEPTION);

    deck.Call("SaveAs", u"C:\\out.ppt");
    const office::Changes changes = office::Diff(decks_[u"C:\\a.ppt"], saved_[u"C:\\out.ppt"]);
    // Each line goes back to the run of its paragraph, w1 and w2, both with the new font.
    ASSERT_EQ(changes.runs.size(), 2u);
    EXPECT_EQ(changes.runs[1].pieces.at(0).text, u"HAI");
    EXPECT_EQ(changes.runs[1].pieces.at(0).format.font, u"Times New Roman");
}

TEST_F(PowerPointServerTest, SavingOnlyAsAPresentation) {
    const Variant deck = Open(u"C:\\a.ppt", Deck(1, {}));
    // Each of these format values is refused and nothing is saved; format 1, used below, is
    // accepted.
    for (const int format : {6, 12, 0})
        EXPECT_EQ(ErrorOf([&] { deck.Call("SaveAs", u"C:\\out", format, -2); }),
                  ole::DISP_E_EXCEPTION)
            << format;
    EXPECT_TRUE(saved_.empty());
    deck.Call("SaveAs", u"C:\\out.ppt", 1, 0);
    EXPECT_EQ(saved_.count(u"C:\\out.ppt"), 1u);

    // A presentation whose opener gave no way to store it says so.
    ole::UnregisterServer(ppt::kPowerPointProgId);
    // This opener returns an empty second member. A presentation it opens then has no way to be
    // stored, and its SaveAs raises.
    ppt::RegisterPowerPointServer({.open = [](const std::u16string&) {
        return ppt::OpenedPresentation{Deck(1, {}), {}};
    }});
    const Variant other = ole::CreateOleObject(ppt::kPowerPointProgId);
    other.Get("Presentations").Call("Open", u"C:\\b.ppt");
    EXPECT_EQ(ErrorOf([&] { other.Get("Presentations").Item(1).Call("SaveAs", u"C:\\b2.ppt"); }),
              ole::DISP_E_EXCEPTION);
}

TEST_F(PowerPointServerTest, InterfacesByIdentifier) {
    const Variant deck = Open(u"C:\\a.ppt", Deck(1, {Frame("s", 1, {Text(u"x", u"Arial")})}));
    const Variant shapes = deck.Get("Slides").Item(1).Get("Shapes");
    const Variant frame = shapes.Item(1).Get("TextFrame");
    struct Case {
        const char* name;
        Variant object;
        ole::Guid iid;
    };
    // Each object answers its own interface id, and the three collections share kCollectionIid.
    const Case answering[] = {
        {"application", ppt_, ppt::kApplicationIid},
        {"presentation", deck, ppt::kPresentationIid},
        {"text frame", frame, ppt::kTextFrameIid},
        {"text range", frame.Get("TextRange"), ppt::kTextRangeIid},
        {"presentations", ppt_.Get("Presentations"), ppt::kCollectionIid},
        {"slides", deck.Get("Slides"), ppt::kCollectionIid},
        {"shapes", shapes, ppt::kCollectionIid},
    };
    for (const Case& c : answering)
        EXPECT_EQ(ErrorOf([&] { c.object.ToDispatch()->QueryInterface(c.iid); }), ole::S_OK)
            << c.name;
    // A shape does not answer the text range id, and a presentation does not answer the
    // application id.
    EXPECT_EQ(ErrorOf([&] { shapes.Item(1).ToDispatch()->QueryInterface(ppt::kTextRangeIid); }),
              ole::E_NOINTERFACE);
    EXPECT_EQ(ErrorOf([&] { deck.ToDispatch()->QueryInterface(ppt::kApplicationIid); }),
              ole::E_NOINTERFACE);
}

TEST_F(PowerPointServerTest, EverythingDisconnectedAfterThePseudoProcessWasKilled) {
    const Variant deck = Open(u"C:\\a.ppt", Deck(1, {Frame("s", 1, {Text(u"abc", u"Arial")})}));
    const Variant presentations = ppt_.Get("Presentations");
    const Variant range =
        deck.Get("Slides").Item(1).Get("Shapes").Item(1).Get("TextFrame").Get("TextRange");
    KillPowerPoint();
    const std::function<void()> calls[] = {
        [&] { ppt_.Get("Visible"); },
        [&] { presentations.Get("Count"); },
        [&] { deck.Call("Close"); },
        [&] { range.Get("Text"); },
        [&] { range.Call("Characters", 1, 1); },
        [&] { deck.Call("SaveAs", u"C:\\out.ppt", 1, -2); },
    };
    // Every reference fetched before the kill reports RPC_E_DISCONNECTED, including the range and
    // the SaveAs call, and nothing is saved.
    for (const auto& call : calls) EXPECT_EQ(ErrorOf(call), ole::RPC_E_DISCONNECTED);
    EXPECT_TRUE(saved_.empty());
    // Creating the object again starts a new server that is empty and hidden.
    const Variant fresh = ole::CreateOleObject(ppt::kPowerPointProgId);
    EXPECT_EQ(fresh.Get("Presentations").Get("Count"), Variant(0));
    EXPECT_EQ(fresh.Get("Visible"), Variant(0));
}

}  // namespace
