// The Word engine's walks over document parts: drop-down form fields, headers and
// footers with their shapes, floating shapes, and WordArt.
#include <gtest/gtest.h>

#include <map>

#include "../WesternLetterCases.h"
#include "WordEngineTestSupport.h"
#include "ole/automation/Automation.h"

namespace wordenginetest {
namespace {

using office::StoryKind;
using ole::Variant;

// An automation object of the program's own with a fixed set of properties, for the
// parts the stand-in Word has no model of (form fields, inline shapes).
class Bag : public ole::DispatchObject {
  public:
    // Registers a get and a put member under each property's name; each lambda holds its own copy
    // of the name, so every member still reads and writes its own entry after the loop, and a put
    // replaces the value operator[] later shows.
    Bag(std::string className, std::map<std::string, Variant> properties)
        : DispatchObject(nullptr),
          className_(std::move(className)),
          properties_(std::move(properties)) {
        ole::MembersOf<Bag> members;
        for (const auto& [name, value] : properties_) {
            const std::string key = name;
            members.GetPut(
                key.c_str(), [key](Bag& self, ole::Call&) { return self.properties_.at(key); },
                [key](Bag& self, ole::Call& call) { self.properties_[key] = call.Value(); });
        }
        // Assigned once every member is registered, so the table Members() returns covers all of
        // them.
        table_ = members;
    }
    std::string_view ClassName() const override { return className_; }
    // Throws std::out_of_range for a name the bag was not built with.
    const Variant& operator[](const std::string& name) const { return properties_.at(name); }

  protected:
    const ole::MemberTable& Members() const override { return table_; }

  private:
    std::string className_;
    std::map<std::string, Variant> properties_;
    ole::MemberTable table_;
};

// A collection of the given items whose count is the number of items.
Variant ListOf(std::string className, std::vector<Variant> items, int failingItem = 0) {
    // Both lambdas hold their own copy of the items, so the collection keeps them after the
    // caller's vector is gone.
    return std::make_shared<ole::ListCollection>(
        nullptr, std::move(className),
        ole::CollectionView{[items] { return static_cast<int>(items.size()); },
                            [items, failingItem](int index) -> Variant {
                                // Indices run from 1, item n being items[n - 1]; the index
                                // failingItem raises DISP_E_EXCEPTION instead, and the default 0
                                // matches no index from 1 on, so then no item fails.
                                if (index == failingItem) ole::RaiseOle(ole::DISP_E_EXCEPTION);
                                return items[index - 1];
                            },
                            {}});
}

std::shared_ptr<Bag> Entry(std::u16string name) {
    return std::make_shared<Bag>("ListEntry", std::map<std::string, Variant>{{"Name", name}});
}

// A form field whose Range holds a Font bag with the field's font name; only type 83 also gets a
// DropDown carrying the entries as its ListEntries, so any other type offers no drop-down to walk.
Variant Field(int type, std::u16string font, std::vector<Variant> entries, int failingEntry = 0) {
    auto fontObject = std::make_shared<Bag>("Font", std::map<std::string, Variant>{{"Name", font}});
    auto range =
        std::make_shared<Bag>("Range", std::map<std::string, Variant>{{"Font", fontObject}});
    auto dropDown = std::make_shared<Bag>(
        "DropDown", std::map<std::string, Variant>{
                        {"ListEntries", ListOf("ListEntries", std::move(entries), failingEntry)}});
    std::map<std::string, Variant> field{{"Type", type}, {"Range", range}};
    if (type == 83) field["DropDown"] = dropDown;
    return std::make_shared<Bag>("FormField", std::move(field));
}

// Reads the entry's Name as it stands now, after any put the conversion made.
Variant NameOf(const std::shared_ptr<Bag>& entry) {
    return (*entry)["Name"];
}

class WordPartsWalkTest : public WordEngineTest {
  protected:
    void SetUp() override {
        WordEngineTest::SetUp();
        // Starts each test with the file marked converted, so a walk that clears the flag can be
        // seen.
        tavilo::FileConverted = 1;
    }
};

TEST_F(WordPartsWalkTest, EveryEntryOfEachDropDownWithItsFieldsOwnFont) {
    // arial holds the same text as viet but sits in an Arial field, so the field's font decides,
    // not the text; upper sits in the upper-case variant and comes out in capitals.
    const auto viet = Entry(u"Vi\u00D6t"), cuoi = Entry(u"Cu\u00E8i"), arial = Entry(u"Vi\u00D6t"),
               upper = Entry(u"vi\u00D6t"), beforeFailure = Entry(u"H\u00E9p"),
               failing = Entry(u"H\u00E9p"), after = Entry(u"Ch\u00F7"),
               viscii = Entry(AsTypedOnWindows("\xD0\x80I"));  // "ĐẠI" as Word holds it
    // The sixth field fails on its second entry: its first entry is still converted, and so is the
    // seventh field after it, so the walk goes on past a failing field.
    const Variant fields =
        ListOf("FormFields", {
                                 Field(70, u".VnTime", {}),  // a text field: no drop-down, skipped
                                 Field(83, u".VnTime", {viet, cuoi}),
                                 Field(83, u"Arial", {arial}),  // no font to convert
                                 Field(83, u".VnTimeH", {upper}),
                                 Field(83, u"VISCII Times", {viscii}),
                                 Field(83, u".VnTime", {beforeFailure, failing}, 2),
                                 Field(83, u".VnTime", {after}),
                             });
    tavilo::ConvertFormFields(fields);
    EXPECT_EQ(NameOf(viet), Variant(u"Vi\u1EC7t"));
    EXPECT_EQ(NameOf(cuoi), Variant(u"Cu\u1ED1i"));
    EXPECT_EQ(NameOf(arial), Variant(u"Vi\u00D6t"));
    EXPECT_EQ(NameOf(upper), Variant(u"VI\u1EC6T"));
    EXPECT_EQ(NameOf(viscii), Variant(u"\u0110\u1EA0I"));
    EXPECT_EQ(NameOf(beforeFailure), Variant(u"H\u1ED9p"));
    // The entry that raised keeps its text.
    EXPECT_EQ(NameOf(failing), Variant(u"H\u00E9p"));
    EXPECT_EQ(NameOf(after), Variant(u"Ch\u1EEF"));
    // A drop-down converted in part is a failure of the document.
    EXPECT_FALSE(tavilo::FileConverted);
}

std::shared_ptr<Bag> Effect(std::u16string font, std::u16string text) {
    return std::make_shared<Bag>(
        "TextEffectFormat", std::map<std::string, Variant>{{"FontName", font}, {"Text", text}});
}

TEST_F(WordPartsWalkTest, InlineWordArtOfType3WithATextEffect) {
    const auto art = Effect(u".VnTime", u"Ch\u00F7"), other = Effect(u".VnTime", u"Ch\u00F7"),
               arial = Effect(u"Arial", u"Ch\u00F7"),
               viscii = Effect(u"VISCII Times", AsTypedOnWindows("\xD0\x80I"));  // "ĐẠI"
    // An inline shape with a type and, when an effect is given, a TextEffect; the first shape has
    // type 3 but no effect, and the third has an effect but type 1.
    const auto shape = [](int type, std::shared_ptr<Bag> effect) -> Variant {
        std::map<std::string, Variant> properties{{"Type", type}};
        if (effect) properties["TextEffect"] = effect;
        return std::make_shared<Bag>("InlineShape", std::move(properties));
    };
    const Variant inlineShapes = ListOf(
        "InlineShapes",
        {shape(3, nullptr), shape(3, art), shape(1, other), shape(3, arial), shape(3, viscii)});

    // With WordArt ignored nothing is written, yet stage 2 is still announced exactly once.
    tavilo::ConvertOptions[tavilo::optIgnoreWordArt] = 1;
    tavilo::ConvertInlineWordArt(inlineShapes);
    EXPECT_EQ((*art)["Text"], Variant(u"Ch\u00F7"));
    EXPECT_EQ(progress_, std::vector<std::intptr_t>{2});  // announced all the same

    tavilo::ConvertOptions[tavilo::optIgnoreWordArt] = 0;
    // The same shapes converted again with the option off: of them, only the type 3 shapes with an
    // effect in a legacy font change, and their font becomes the Unicode font.
    tavilo::ConvertInlineWordArt(inlineShapes);
    EXPECT_EQ((*art)["Text"], Variant(u"Ch\u1EEF"));
    EXPECT_EQ((*art)["FontName"], Variant(kUnicodeFont));
    // Type 1 is left alone even though it has a text effect.
    EXPECT_EQ((*other)["Text"], Variant(u"Ch\u00F7"));
    // An Arial effect keeps both its text and its font.
    EXPECT_EQ((*arial)["Text"], Variant(u"Ch\u00F7"));
    EXPECT_EQ((*arial)["FontName"], Variant(u"Arial"));
    EXPECT_EQ((*viscii)["Text"], Variant(u"\u0110\u1EA0I"));
}

// Drop-down entries and WordArt are written back whole: a letter the table leaves as it
// is must come back as Word held it, not as its code.
TEST_F(WordPartsWalkTest, WholeTextsAsWordHoldsTheirCodes) {
    // Each case goes through both a drop-down entry and an inline WordArt in the same font with
    // the same text, and both must give the same converted text.
    for (const auto& c : tavilo_test::WesternLetterCases()) {
        SCOPED_TRACE(c.name);
        const auto entry = Entry(c.text);
        const auto effect = Effect(c.font, c.text);
        tavilo::ConvertFormFields(ListOf("FormFields", {Field(83, c.font, {entry})}));
        tavilo::ConvertInlineWordArt(ListOf(
            "InlineShapes",
            {std::make_shared<Bag>("InlineShape", std::map<std::string, Variant>{
                                                      {"Type", 3}, {"TextEffect", effect}})}));
        EXPECT_EQ(NameOf(entry), Variant(c.converted));
        EXPECT_EQ((*effect)["Text"], Variant(c.converted));
    }
}

// Two sections with a header each, one header text box, and in the main story a
// group of two text boxes and a WordArt, and a picture.
office::Document DocumentWithShapes() {
    // The main text is in Arial, so only the headers and shapes hold legacy text.
    office::Document document = TextDocument({Text(u"Th\u00E2n", u"Arial"), Para()});
    // One container per section; each header names its section's container.
    document.containers = {{u"", false, false, false}, {u"", false, false, false}};
    for (int section : {1, 2}) {
        office::Story header = StoryOf(StoryKind::Header, "header" + std::to_string(section),
                                       {Text(u"Cu\u00E8i", u".VnTime"), Para()});
        header.container = section;
        document.stories.push_back(header);
    }
    office::Story headerBox =
        StoryOf(StoryKind::TextFrame, "headerBox", {Text(u"H\u00E9p", u".VnTime"), Para()});
    headerBox.shapeType = 17;
    // The one header text box, walked with the headers.
    headerBox.inHeaderFooter = true;
    office::Story group = StoryOf(StoryKind::Shape, "group", {});
    group.shapeType = 6;
    group.hasText = false;
    document.stories.push_back(headerBox);
    document.stories.push_back(group);
    // Both text boxes and the WordArt below are members of the group by their parent name.
    for (const char* id : {"box1", "box2"}) {
        office::Story box =
            StoryOf(StoryKind::TextFrame, id, {Text(u"H\u00E9p", u".VnTime"), Para()});
        box.shapeType = 17;
        box.parent = "group";
        document.stories.push_back(box);
    }
    office::Story art = StoryOf(StoryKind::WordArt, "art", {Text(u"Ch\u00F7", u".VnTime"), Para()});
    art.shapeType = 15;
    art.parent = "group";
    // A picture with no text, still one of the main story's shapes.
    office::Story picture = StoryOf(StoryKind::Shape, "picture", {});
    picture.shapeType = 13;
    picture.hasText = false;
    document.stories.push_back(art);
    document.stories.push_back(picture);
    return document;
}

TEST_F(WordPartsWalkTest, HeaderShapesAreWalkedOncePerDocument) {
    OpenInWord("a.doc", DocumentWithShapes());
    ole::Journal().Start();
    // The Sections collection is handed in as the thing to walk; the header shapes are reached
    // through it.
    tavilo::ConvertHeadersFooters(tavilo::WordDocument.Get("Sections"));
    ole::Journal().Stop();
    // Stage 1; section 1's header text, the header text box once; section 2's header.
    EXPECT_EQ(progress_, (std::vector<std::intptr_t>{1, 3, 256 + 2, 3}));
    // Two sections, yet the header shape's text frame is read once.
    EXPECT_EQ(ole::Journal().Calls("TextFrame", "Shape").size(), 1u);
    EXPECT_TRUE(tavilo::FileConverted);
    // Saved with format 0 so SavedStory can read what Word now holds.
    tavilo::WordDocument.Call("SaveAs", u"c:\\out.doc", 0);
    for (const char* id : {"header1", "header2", "headerBox"})
        EXPECT_EQ(FontsOf(SavedStory("out.doc", id)), std::set<std::u16string>{kUnicodeFont}) << id;
    EXPECT_EQ(TextOf(SavedStory("out.doc", "headerBox")), u"H\u1ED9p");
}

TEST_F(WordPartsWalkTest, WithHeadersAndFootersSkippedOnlyTheStageIsAnnounced) {
    tavilo::ConvertOptions[tavilo::optIgnoreHeader] = 1;
    tavilo::ConvertOptions[tavilo::optIgnoreFooter] = 1;
    OpenInWord("a.doc", DocumentWithShapes());
    ole::Journal().Start();
    tavilo::ConvertHeadersFooters(tavilo::WordDocument.Get("Sections"));
    ole::Journal().Stop();
    // With headers and footers both ignored, only stage 1 is announced and neither the Headers nor
    // the Footers collection is touched.
    EXPECT_EQ(progress_, std::vector<std::intptr_t>{1});
    EXPECT_TRUE(ole::Journal().Calls("Headers").empty());
    EXPECT_TRUE(ole::Journal().Calls("Footers").empty());
}

TEST_F(WordPartsWalkTest, GroupMembersGoByTheirOwnTypeAndOptions) {
    tavilo::ConvertOptions[tavilo::optIgnoreTextBox] = 1;
    OpenInWord("a.doc", DocumentWithShapes());
    // Text boxes are ignored here: box1 inside the group keeps its legacy text while the WordArt
    // beside it is converted, so a member goes by its own type.
    tavilo::ConvertWordShapes(tavilo::WordDocument.Get("Shapes"));
    // The group and the picture; members of the group send nothing of their own.
    EXPECT_EQ(progress_, (std::vector<std::intptr_t>{256 + 2, 512 + 2}));
    tavilo::WordDocument.Call("SaveAs", u"c:\\out.doc", 0);
    EXPECT_EQ(TextOf(SavedStory("out.doc", "box1")), u"H\u00E9p");
    EXPECT_EQ(TextOf(SavedStory("out.doc", "art")), u"Ch\u1EEF");
    EXPECT_EQ(FontsOf(SavedStory("out.doc", "art")), std::set<std::u16string>{kUnicodeFont});
    // Skipping a part by option does not mark the file as failed.
    EXPECT_TRUE(tavilo::FileConverted);
}

TEST_F(WordPartsWalkTest, AShapeThatFailsIsSkippedAndTheWalkGoesOn) {
    OpenInWord("a.doc", DocumentWithShapes());
    // Reading the group's items fails, so the group's WordArt is never reached.
    ole::Faults().Add({.className = "Shape", .member = "GroupItems"});
    tavilo::ConvertWordShapes(tavilo::WordDocument.Get("Shapes"));
    // The group and the picture are still announced, so the walk went on past the failing shape.
    EXPECT_EQ(progress_, (std::vector<std::intptr_t>{256 + 2, 512 + 2}));
    tavilo::WordDocument.Call("SaveAs", u"c:\\out.doc", 0);
    // The WordArt inside the group keeps its legacy text.
    EXPECT_EQ(TextOf(SavedStory("out.doc", "art")), u"Ch\u00F7");
}

}  // namespace
}  // namespace wordenginetest
