// The stand-in PowerPoint on real .ppt files: opened and saved through the document
// service, read back by LibreOffice.
#include <gtest/gtest.h>

#include "PowerPointTestSupport.h"
#include "PresentationFiles.h"
#include "conversion/OfficeCheck.h"
#include "conversion/State.h"
#include "win/testing/TempDrive.h"

namespace {

using namespace ppttest;
using ole::Variant;
namespace ppt = office::powerpoint;

// Slide 1: a text box in two fonts over two paragraphs, a group holding a text shape and
// a WordArt, a table. Slide 2: a text box.
const std::string kPages =
    R"(<draw:page draw:name="Trang1" draw:master-page-name="Default">)"
    R"(<draw:frame svg:x="1cm" svg:y="1cm" svg:width="12cm" svg:height="3cm"><draw:text-box>)"
    R"(<text:p><text:span text:style-name="T1">Vi)"
    "\xc3\x96"  // "Ö": the TCVN3 byte 0xD6 of "ệ"
    R"(t </text:span><text:span text:style-name="T3">Nam</text:span></text:p>)"
    R"(<text:p><text:span text:style-name="T1">hai</text:span></text:p></draw:text-box></draw:frame>)"
    R"(<draw:g><draw:custom-shape svg:x="1cm" svg:y="5cm" svg:width="5cm" svg:height="2cm"><text:p><text:span text:style-name="T2">nhom</text:span></text:p><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape>)"
    R"(<draw:custom-shape draw:style-name="G1" svg:x="7cm" svg:y="5cm" svg:width="8cm" svg:height="3cm"><text:p><text:span text:style-name="T1">chu</text:span></text:p><draw:enhanced-geometry draw:type="fontwork-plain-text" draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape"/></draw:custom-shape></draw:g>)"
    R"(<draw:frame svg:x="1cm" svg:y="10cm" svg:width="8cm" svg:height="2cm"><table:table><table:table-column table:number-columns-repeated="2"/>)"
    R"(<table:table-row><table:table-cell><text:p><text:span text:style-name="T1">o1</text:span></text:p></table:table-cell><table:table-cell><text:p>o2</text:p></table:table-cell></table:table-row></table:table></draw:frame>)"
    R"(</draw:page><draw:page draw:name="Trang2" draw:master-page-name="Default">)"
    R"(<draw:frame svg:x="1cm" svg:y="1cm" svg:width="10cm" svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="T2">ba</text:span></text:p></draw:text-box></draw:frame>)"
    R"(</draw:page>)";

class PresentationFilesTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        // No opener is passed here, unlike PowerPointTest, so nothing serves decks from memory and
        // Open gets the file made on the next line.
        ppt::RegisterPowerPointServer();
        // host() maps the drive path to its place on the host, so the file exists where the test
        // later opens C:\docs\a.ppt.
        MakePresentationFile(host("C:\\docs\\a.ppt").string(), FlatDeck(kPages));
    }
    void TearDown() override {
        // Teardown runs in reverse order of SetUp: the server is unregistered before the drive
        // goes.
        ole::UnregisterServer(ppt::kPowerPointProgId);
        TempDriveTest::TearDown();
    }
};

TEST_F(PresentationFilesTest, OpenEditSaveAndReadBack) {
    const Variant app = ole::CreateOleObject(ppt::kPowerPointProgId);
    app.Get("Presentations").Call("Open", u"C:\\docs\\a.ppt", -1, 0, 0);
    const Variant deck = app.Get("Presentations").Item(1);
    const Variant slides = deck.Get("Slides");
    ASSERT_EQ(slides.Get("Count"), Variant(2));
    const Variant shapes = slides.Item(1).Get("Shapes");
    // There are three top-level shapes: the text box, the group and the table. The group's two
    // members are not counted at this level.
    ASSERT_EQ(shapes.Get("Count"), Variant(3));
    EXPECT_EQ(shapes.Item(2).Get("Type"), Variant(kGroup));
    EXPECT_EQ(shapes.Item(3).Get("Type"), Variant(kTable));
    // A table has no GroupItems, so asking for them fails with an error instead of giving an empty
    // collection.
    EXPECT_NE(ErrorOf([&] { shapes.Item(3).Get("GroupItems"); }), ole::S_OK);

    const Variant text = shapes.Item(1).Get("TextFrame").Get("TextRange");
    // The two paragraphs are joined by \r.
    EXPECT_EQ(text.Get("Text"), Variant(u"ViÖt Nam\rhai"));
    // The whole range mixes .VnTime and Arial, so its font name is empty instead of either font.
    EXPECT_EQ(text.Get("Font").Get("Name"), Variant(u""));
    // Characters counts from 1: V=1, i=2, so (3, 1) is the single "Ö".
    EXPECT_EQ(text.Call("Characters", 3, 1).Get("Font").Get("Name"), Variant(u".VnTime"));
    text.Call("Characters", 3, 1).Put("Text", u"ệ");
    // After the replacement, characters 1 to 4 are "Việt". The readback below expects them as one
    // run in Times New Roman, with the space after them left in .VnTime.
    text.Call("Characters", 1, 4).Get("Font").Put("Name", u"Times New Roman");

    const Variant members = shapes.Item(2).Get("GroupItems");
    ASSERT_EQ(members.Get("Count"), Variant(2));
    EXPECT_EQ(members.Item(1).Get("TextFrame").Get("TextRange").Get("Text"), Variant(u"nhom"));
    const Variant wordArt = members.Item(2);
    EXPECT_EQ(wordArt.Get("Type"), Variant(kWordArt));
    const Variant effect = wordArt.Get("TextEffect");
    EXPECT_EQ(effect.Get("Text"), Variant(u"chu"));
    // The WordArt reports the font of its shape style G1, not a font of its own runs.
    EXPECT_EQ(effect.Get("FontName"), Variant(u".VnTime"));
    effect.Put("Text", u"chữ");
    effect.Put("FontName", u"Times New Roman");

    deck.Call("SaveAs", u"C:\\out\\b.ppt", 1, -2);
    // Saved once, the presentation is that file and goes on from what it holds.
    EXPECT_EQ(deck.Get("FullName"), Variant(u"C:\\out\\b.ppt"));
    // This edit comes after the first save, so only c.ppt may hold it.
    slides.Item(2)
        .Get("Shapes")
        .Item(1)
        .Get("TextFrame")
        .Get("TextRange")
        .Get("Font")
        .Put("Name", u"Arial");
    // The second save carries both the slide 1 edits and the Arial change, because the
    // presentation goes on from b.ppt.
    deck.Call("SaveAs", u"C:\\out\\c.ppt", 1, -2);
    deck.Call("Close");
    app.Call("Quit");

    const office::Document first = ReadBack(host("C:\\out\\b.ppt").string());
    const office::Document second = ReadBack(host("C:\\out\\c.ppt").string());
    // Both files must hold every slide 1 edit, because those were made before either save.
    for (const office::Document* saved : {&first, &second}) {
        const office::Story* box = StoryWithText(*saved, u"Việt Nam\rhai");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->runs.front().text, u"Việt");
        EXPECT_EQ(box->runs.front().format.font, u"Times New Roman");
        EXPECT_EQ(box->runs.back().format.font, u".VnTime");  // "hai" kept its font
        const office::Story* art = StoryWithText(*saved, u"chữ");
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->kind, office::StoryKind::WordArt);
        EXPECT_EQ(art->runs.front().format.font, u"Times New Roman");
    }
    // b.ppt was stored before the Arial change, so "ba" keeps VNI-Times from style T2.
    EXPECT_EQ(StoryWithText(first, u"ba")->runs.front().format.font, u"VNI-Times");
    EXPECT_EQ(StoryWithText(second, u"ba")->runs.front().format.font, u"Arial");
    // The file passes the converter's own check of a PowerPoint file.
    tavilo::FileKind = tavilo::kFilePowerPoint;
    // CheckOfficeFile takes the drive path and reads the kind from tavilo::FileKind, which must be
    // set first.
    EXPECT_TRUE(tavilo::CheckOfficeFile("C:\\out\\c.ppt"));
}

TEST_F(PresentationFilesTest, FilesThatDoNotOpen) {
    // These files exist on the drive but hold either no presentation or nothing at all.
    writeFile("C:\\docs\\broken.ppt", "not a presentation at all");
    writeFile("C:\\docs\\text.ppt", "");
    const Variant presentations = ole::CreateOleObject(ppt::kPowerPointProgId).Get("Presentations");
    // The paths cover a file that is absent, text that is not a presentation, an empty file and a
    // path with no drive.
    for (const char16_t* path : {u"C:\\docs\\missing.ppt", u"C:\\docs\\broken.ppt",
                                 u"C:\\docs\\text.ppt", u"relative\\a.ppt"})
        EXPECT_EQ(ErrorOf([&] { presentations.Call("Open", path, -1, 0, 0); }),
                  ole::DISP_E_EXCEPTION);
    // A failed Open adds nothing to Presentations, so the count stays at zero.
    EXPECT_EQ(presentations.Get("Count"), Variant(0));
}

}  // namespace
