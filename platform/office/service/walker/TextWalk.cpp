// Text documents: the main text with its tables, the headers and footers of every page
// style in use (a page style stands for a section), footnotes, text frames, the shapes
// of the draw page (each with the story it is anchored in) and the form fields of the
// main text.
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XFormField.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>

#include "office/service/walker/Walk.h"

namespace walker {

using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

// The texts of the stories that frames, shapes and fields are anchored in.
class AnchorTexts {
  public:
    void Add(const Reference<css::text::XText>& text, const office::Story& story) {
        if (text.is())
            entries_.push_back({Reference<css::uno::XInterface>(text, UNO_QUERY), story.id,
                                story.kind == office::StoryKind::Header ||
                                    story.kind == office::StoryKind::Footer});
    }
    struct Entry {
        Reference<css::uno::XInterface> text;
        std::string story;
        bool headerFooter = false;
    };
    // The story of the text an object is anchored in. A text that is none of the
    // stories (a table cell) counts as the main text, where Word's tables are.
    Entry Of(const Reference<css::uno::XInterface>& object) const {
        try {
            Reference<css::text::XTextContent> content(object, UNO_QUERY);
            Reference<css::text::XTextRange> anchor =
                content.is() ? content->getAnchor() : Reference<css::text::XTextRange>();
            if (anchor.is()) {
                Reference<css::uno::XInterface> text(anchor->getText(), UNO_QUERY);
                for (const Entry& entry : entries_)
                    if (entry.text == text) return entry;
            }
        } catch (const css::uno::RuntimeException&) {
            // An object without an anchor the office can give (a page-anchored one).
        }
        return {nullptr, "main", false};
    }

  private:
    std::vector<Entry> entries_;
};

bool BoolProperty(const Reference<css::beans::XPropertySet>& props, const char* name,
                  bool fallback) {
    try {
        bool value = fallback;
        props->getPropertyValue(Ascii(name)) >>= value;
        return value;
    } catch (const css::uno::Exception&) {
        return fallback;
    }
}

Reference<css::text::XText> TextProperty(const Reference<css::beans::XPropertySet>& props,
                                         const char* name) {
    try {
        return Reference<css::text::XText>(props->getPropertyValue(Ascii(name)), UNO_QUERY);
    } catch (const css::uno::Exception&) {
        return nullptr;
    }
}

// Headers and footers of one page style: the primary one, the first page's when it has
// its own, the even pages' when they differ.
void AddHeadersFooters(Walk& walk, const Reference<css::beans::XPropertySet>& style, int section,
                       AnchorTexts& anchors) {
    office::Container& container = walk.document.containers.back();
    struct Kind {
        office::StoryKind kind;
        const char* on;
        const char* shared;
        const char* primary;
        const char* first;
        const char* even;
        const char* id;
    };
    const Kind kinds[] = {
        {office::StoryKind::Header, "HeaderIsOn", "HeaderIsShared", "HeaderText", "HeaderTextFirst",
         "HeaderTextLeft", "hdr"},
        {office::StoryKind::Footer, "FooterIsOn", "FooterIsShared", "FooterText", "FooterTextFirst",
         "FooterTextLeft", "ftr"},
    };
    bool firstOwn = !BoolProperty(style, "FirstIsShared", true);
    container.differentFirstPage = firstOwn;
    for (const Kind& k : kinds) {
        if (!BoolProperty(style, k.on, false)) continue;
        bool evenOwn = !BoolProperty(style, k.shared, true);
        container.differentEvenPages = container.differentEvenPages || evenOwn;
        auto add = [&](const char* property, office::HeaderFooterIndex index) {
            office::Story story;
            story.kind = k.kind;
            story.id = std::string(k.id) + "." + std::to_string(section) + "." +
                       std::to_string(static_cast<int>(index));
            story.container = section;
            story.headerFooter = index;
            Reference<css::text::XText> text = TextProperty(style, property);
            anchors.Add(text, walk.AddStory(std::move(story), text, office::kParagraphEndText));
        };
        add(k.primary, office::HeaderFooterIndex::Primary);
        if (firstOwn) add(k.first, office::HeaderFooterIndex::FirstPage);
        if (evenOwn) add(k.even, office::HeaderFooterIndex::EvenPages);
    }
}

void AddPageStyles(const Reference<css::lang::XComponent>& document, Walk& walk,
                   AnchorTexts& anchors) {
    Reference<css::style::XStyleFamiliesSupplier> families(document, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> styles(
        families->getStyleFamilies()->getByName(Ascii("PageStyles")), UNO_QUERY_THROW);
    int section = 0;
    for (sal_Int32 i = 0; i < styles->getCount(); ++i) {
        Reference<css::style::XStyle> style(styles->getByIndex(i), UNO_QUERY);
        if (!style.is() || !style->isInUse()) continue;
        walk.document.containers.push_back(
            office::Container{ToU16(style->getName()), false, false, false});
        AddHeadersFooters(walk, Reference<css::beans::XPropertySet>(style, UNO_QUERY), ++section,
                          anchors);
    }
}

void AddFootnotes(const Reference<css::lang::XComponent>& document, Walk& walk) {
    Reference<css::text::XFootnotesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    Reference<css::container::XIndexAccess> notes = supplier->getFootnotes();
    for (sal_Int32 i = 0; i < notes->getCount(); ++i) {
        office::Story story;
        story.kind = office::StoryKind::Footnote;
        story.id = "fn." + std::to_string(i);
        walk.AddStory(std::move(story),
                      Reference<css::text::XText>(notes->getByIndex(i), UNO_QUERY),
                      office::kParagraphEndText);
    }
}

void AddFrames(const Reference<css::lang::XComponent>& document, Walk& walk, AnchorTexts& anchors) {
    Reference<css::text::XTextFramesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    Reference<css::container::XIndexAccess> frames(supplier->getTextFrames(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < frames->getCount(); ++i) {
        Reference<css::text::XTextFrame> frame(frames->getByIndex(i), UNO_QUERY);
        if (!frame.is()) continue;
        office::Story story;
        story.kind = office::StoryKind::TextFrame;
        story.id = "frame." + std::to_string(i);
        story.shapeType = 17;  // a text box
        if (Reference<css::container::XNamed> named{frame, UNO_QUERY}; named.is())
            story.name = ToU16(named->getName());
        const AnchorTexts::Entry anchor = anchors.Of(frame);
        story.anchor = anchor.story;
        story.inHeaderFooter = anchor.headerFooter;
        anchors.Add(frame->getText(),
                    walk.AddStory(std::move(story), frame->getText(), office::kParagraphEndText));
    }
}

// Writer's own objects on the draw page, which the shape walk cannot tell apart.
int WriterObjectType(const Reference<css::uno::XInterface>& shape) {
    if (Supports(shape, "com.sun.star.text.TextGraphicObject")) return 13;  // a picture
    if (Supports(shape, "com.sun.star.text.TextEmbeddedObject")) return 7;  // an OLE object
    return 0;
}

// Where the top-level shapes of the draw page sit: the story each is anchored in, and
// whether it stands in the text as a character (an inline shape); pictures and embedded
// objects get their types.
void PlaceShapes(const Reference<css::drawing::XShapes>& page, Walk& walk,
                 const AnchorTexts& anchors) {
    for (sal_Int32 i = 0; i < page->getCount(); ++i) {
        Reference<css::uno::XInterface> shape(page->getByIndex(i), UNO_QUERY);
        office::Story* story = walk.document.Find("shape." + std::to_string(i));
        if (!shape.is() || !story) continue;
        if (int type = WriterObjectType(shape)) {
            story->shapeType = type;
            story->hasText = false;
        }
        const AnchorTexts::Entry anchor = anchors.Of(shape);
        story->anchor = anchor.story;
        story->inHeaderFooter = anchor.headerFooter;
        css::text::TextContentAnchorType type = css::text::TextContentAnchorType_AT_PARAGRAPH;
        try {
            Reference<css::beans::XPropertySet>(shape, UNO_QUERY_THROW)
                ->getPropertyValue(Ascii("AnchorType")) >>= type;
        } catch (const css::uno::Exception&) {
            // A shape without an anchor type floats.
        }
        story->inlineShape = type == css::text::TextContentAnchorType_AS_CHARACTER;
    }
}

// Word's field type of a form field of the office (0: not a form field).
int FormFieldType(const OUString& type) {
    if (type == "vnd.oasis.opendocument.field.FORMTEXT") return 70;
    if (type == "vnd.oasis.opendocument.field.FORMCHECKBOX") return 71;
    if (type == "vnd.oasis.opendocument.field.FORMDROPDOWN") return 83;
    return 0;
}

constexpr char kListEntries[] = "Dropdown_ListEntry";

// The form fields of the main text, in the order of the text. A drop-down's entries are
// its story's paragraphs, in the format of the field; they are values of the field, so
// writing one goes through the field's parameters (Walk::values), and a format given to
// an entry goes to the field's place in the text.
void AddFormFields(const Reference<css::lang::XComponent>& document, Walk& walk,
                   const AnchorTexts& anchors) {
    Reference<css::text::XTextFieldsSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    Reference<css::container::XEnumeration> fields = supplier->getTextFields()->createEnumeration();
    int count = 0;
    while (fields->hasMoreElements()) {
        Reference<css::text::XFormField> field(fields->nextElement(), UNO_QUERY);
        if (!field.is() || anchors.Of(field).story != "main") continue;
        office::Story story;
        story.kind = office::StoryKind::FormField;
        story.fieldType = FormFieldType(field->getFieldType());
        if (story.fieldType == 0) continue;
        story.id = "ff." + std::to_string(count++);
        // A field without a name of its own gets one of the office's: Word shows none.
        if (Reference<css::container::XNamed> named{field, UNO_QUERY};
            named.is() && !named->getName().startsWith("__Fieldmark__"))
            story.name = ToU16(named->getName());
        Reference<css::text::XTextRange> place =
            Reference<css::text::XTextContent>(field, UNO_QUERY)->getAnchor();
        Reference<css::beans::XPropertySet> placeFormat(place, UNO_QUERY);
        const office::CharFormat format = ReadFormat(placeFormat);
        Reference<css::container::XNameContainer> parameters = field->getParameters();
        Sequence<OUString> entries;
        if (story.fieldType == 83 && parameters->hasByName(Ascii(kListEntries)))
            parameters->getByName(Ascii(kListEntries)) >>= entries;
        for (sal_Int32 e = 0; e < entries.getLength(); ++e) {
            const std::string origin = story.id + "/" + std::to_string(e);
            story.runs.push_back({DocumentText(entries[e]), format, office::RunKind::Text, origin});
            story.runs.push_back({std::u16string(office::kParagraphEndText),
                                  format,
                                  office::RunKind::ParagraphEnd,
                                  {}});
            auto entry = [parameters] {
                Sequence<OUString> now;
                parameters->getByName(Ascii(kListEntries)) >>= now;
                return now;
            };
            walk.values[origin] = Walk::ValueRun{
                [entry, e] {
                    const Sequence<OUString> now = entry();
                    return e < now.getLength() ? DocumentText(now[e]) : std::u16string();
                },
                [entry, e, parameters, placeFormat](const std::vector<office::Run>& pieces) {
                    Sequence<OUString> now = entry();
                    std::u16string text;
                    for (const auto& piece : pieces) text += piece.text;
                    now[e] = ToOU(text);
                    parameters->replaceByName(Ascii(kListEntries), Any(now));
                    if (!pieces.empty()) {
                        const office::CharFormat before = ReadFormat(placeFormat);
                        WriteFormat(placeFormat, pieces.front().format, &before);
                    }
                }};
        }
        walk.document.stories.push_back(std::move(story));
    }
}

}  // namespace

void WalkTextDocument(const Reference<css::lang::XComponent>& document, Walk& walk) {
    walk.document.family = office::Family::Text;
    Reference<css::text::XTextDocument> text(document, UNO_QUERY_THROW);
    office::Story main;
    main.kind = office::StoryKind::MainText;
    main.id = "main";
    AnchorTexts anchors;
    anchors.Add(text->getText(),
                walk.AddStory(std::move(main), text->getText(), office::kParagraphEndText));
    AddPageStyles(document, walk, anchors);
    AddFootnotes(document, walk);
    AddFrames(document, walk, anchors);
    Reference<css::drawing::XDrawPageSupplier> drawing(document, UNO_QUERY);
    if (drawing.is()) {
        Reference<css::drawing::XShapes> page(drawing->getDrawPage(), UNO_QUERY);
        walk.AddShapes(page, 0, "shape.", {});
        PlaceShapes(page, walk, anchors);
    }
    AddFormFields(document, walk, anchors);
}

}  // namespace walker
