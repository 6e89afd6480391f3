// Text documents: the main text with its tables, the headers and footers of every page
// style in use (a page style stands for a section), footnotes, text frames and the
// shapes of the draw page.
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>

#include "office/service/walker/Walk.h"

namespace walker {

using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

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
void AddHeadersFooters(Walk& walk, const Reference<css::beans::XPropertySet>& style, int section) {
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
            walk.AddStory(std::move(story), TextProperty(style, property),
                          office::kParagraphEndText);
        };
        add(k.primary, office::HeaderFooterIndex::Primary);
        if (firstOwn) add(k.first, office::HeaderFooterIndex::FirstPage);
        if (evenOwn) add(k.even, office::HeaderFooterIndex::EvenPages);
    }
}

void AddPageStyles(const Reference<css::lang::XComponent>& document, Walk& walk) {
    Reference<css::style::XStyleFamiliesSupplier> families(document, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> styles(
        families->getStyleFamilies()->getByName(Ascii("PageStyles")), UNO_QUERY_THROW);
    int section = 0;
    for (sal_Int32 i = 0; i < styles->getCount(); ++i) {
        Reference<css::style::XStyle> style(styles->getByIndex(i), UNO_QUERY);
        if (!style.is() || !style->isInUse()) continue;
        walk.document.containers.push_back(
            office::Container{ToU16(style->getName()), false, false, false});
        AddHeadersFooters(walk, Reference<css::beans::XPropertySet>(style, UNO_QUERY), ++section);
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

void AddFrames(const Reference<css::lang::XComponent>& document, Walk& walk) {
    Reference<css::text::XTextFramesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    Reference<css::container::XIndexAccess> frames(supplier->getTextFrames(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < frames->getCount(); ++i) {
        Reference<css::text::XTextFrame> frame(frames->getByIndex(i), UNO_QUERY);
        if (!frame.is()) continue;
        office::Story story;
        story.kind = office::StoryKind::TextFrame;
        story.id = "frame." + std::to_string(i);
        if (Reference<css::container::XNamed> named{frame, UNO_QUERY}; named.is())
            story.name = ToU16(named->getName());
        walk.AddStory(std::move(story), frame->getText(), office::kParagraphEndText);
    }
}

}  // namespace

void WalkTextDocument(const Reference<css::lang::XComponent>& document, Walk& walk) {
    walk.document.family = office::Family::Text;
    Reference<css::text::XTextDocument> text(document, UNO_QUERY_THROW);
    office::Story main;
    main.kind = office::StoryKind::MainText;
    main.id = "main";
    walk.AddStory(std::move(main), text->getText(), office::kParagraphEndText);
    AddPageStyles(document, walk);
    AddFootnotes(document, walk);
    AddFrames(document, walk);
    Reference<css::drawing::XDrawPageSupplier> drawing(document, UNO_QUERY);
    if (drawing.is())
        walk.AddShapes(Reference<css::drawing::XShapes>(drawing->getDrawPage(), UNO_QUERY), 0,
                       "shape.", {});
}

}  // namespace walker
