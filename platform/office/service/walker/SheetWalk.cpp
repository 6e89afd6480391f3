// Spreadsheets: per sheet the cells holding text constants (formulas and numbers are
// not text), the shapes of its draw page, and the parts of its page style's header
// and footer.
#include <algorithm>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XShapeGroup.hpp>
#include <com/sun/star/drawing/XShapeGrouper.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XHeaderFooterContent.hpp>
#include <com/sun/star/sheet/XSheetAnnotation.hpp>
#include <com/sun/star/sheet/XSheetAnnotationShapeSupplier.hpp>
#include <com/sun/star/sheet/XSheetAnnotationsSupplier.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "office/service/walker/Walk.h"

namespace walker {

using css::uno::Any;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

constexpr std::u16string_view kLineBreak = u"\n";

// The apply's walk keeps no object of a cell (see StoryWalkedAgain): the cell is found
// again by its place when one of its runs is changed.
void LetCellPortionsGo(const office::Story& story,
                       const std::function<Reference<css::text::XText>()>& findCell, Walk& walk) {
    for (const office::Run& run : story.runs) {
        auto portion = walk.portions.find(run.origin);
        if (portion == walk.portions.end()) continue;
        portion->second.text.clear();
        portion->second.paragraph.clear();
        portion->second.findText = findCell;
    }
}

// The cells of the sheet that hold formatted text (several runs or lines): the query
// for formatted contents gives exactly those of the text cells.
std::set<std::pair<sal_Int32, sal_Int32>> FormattedCells(
    const Reference<css::sheet::XCellRangesQuery>& query) {
    std::set<std::pair<sal_Int32, sal_Int32>> cells;
    const Reference<css::sheet::XSheetCellRanges> ranges =
        query->queryContentCells(css::sheet::CellFlags::FORMATTED);
    for (const auto& range : ranges->getRangeAddresses())
        for (sal_Int32 row = range.StartRow; row <= range.EndRow; ++row)
            for (sal_Int32 column = range.StartColumn; column <= range.EndColumn; ++column)
                cells.emplace(row, column);
    return cells;
}

void AddCells(const Reference<css::sheet::XSpreadsheet>& sheet, int sheetNumber,
              const Reference<css::lang::XMultiServiceFactory>& factory, Walk& walk) {
    Reference<css::sheet::XCellRangesQuery> query(sheet, UNO_QUERY_THROW);
    Reference<css::sheet::XSheetCellRanges> ranges =
        query->queryContentCells(css::sheet::CellFlags::STRING);
    // The apply reads a cell of plain text from the cell itself: a walk of its text
    // builds a text editor for the cell, which costs a hundred times as much.
    std::set<std::pair<sal_Int32, sal_Int32>> formatted;
    if (walk.KeepsPortions()) formatted = FormattedCells(query);
    Reference<css::container::XEnumeration> cells = ranges->getCells()->createEnumeration();
    std::size_t first = walk.document.stories.size();
    while (cells->hasMoreElements()) {
        Reference<css::uno::XInterface> cell(cells->nextElement(), UNO_QUERY);
        css::table::CellAddress address =
            Reference<css::sheet::XCellAddressable>(cell, UNO_QUERY_THROW)->getCellAddress();
        office::Story story;
        story.kind = office::StoryKind::Cell;
        story.container = sheetNumber;
        story.row = address.Row + 1;
        story.column = address.Column + 1;
        story.id = "cell." + std::to_string(sheetNumber) + "." + std::to_string(story.row) + "." +
                   std::to_string(story.column);
        auto findCell = [sheet, address] {
            return Reference<css::text::XText>(
                sheet->getCellByPosition(address.Column, address.Row), UNO_QUERY_THROW);
        };
        if (walk.KeepsPortions() && !formatted.count({address.Row, address.Column})) {
            if (auto text = PlainCellText(Reference<css::table::XCell>(cell, UNO_QUERY_THROW))) {
                walk.AddPlainCellStory(std::move(story), std::move(*text), findCell);
                continue;
            }
        }
        walk.fieldRun = HyperlinkRuns(findCell, factory, walk);
        const office::Story& added = walk.AddStory(
            std::move(story), Reference<css::text::XText>(cell, UNO_QUERY), kLineBreak);
        walk.fieldRun = nullptr;
        LetCellPortionsGo(added, findCell, walk);
    }
    // The query gives blocks of cells; the stand-in walks rows from top to bottom.
    std::sort(walk.document.stories.begin() + first, walk.document.stories.end(),
              [](const office::Story& a, const office::Story& b) {
                  return std::pair(a.row, a.column) < std::pair(b.row, b.column);
              });
}

// The code a spreadsheet header or footer string gives a field: "&P" for the page
// number, "&N" the page count, "&D" the date, "&T" the time, "&F" the file name, "&A"
// the sheet name; empty for any other.
std::u16string HeaderFieldCode(const Reference<css::beans::XPropertySet>& portion) {
    OUString type;
    portion->getPropertyValue(Ascii("TextPortionType")) >>= type;
    if (type != "TextField") return {};
    Reference<css::lang::XServiceInfo> field(portion->getPropertyValue(Ascii("TextField")),
                                             UNO_QUERY);
    if (!field.is()) return {};
    const std::pair<const char*, const char16_t*> codes[] = {
        {"com.sun.star.text.TextField.PageNumber", u"&P"},
        {"com.sun.star.text.TextField.PageCount", u"&N"},
        {"com.sun.star.text.TextField.Date", u"&D"},
        {"com.sun.star.text.TextField.Time", u"&T"},
        {"com.sun.star.text.TextField.FileName", u"&F"},
        {"com.sun.star.text.TextField.SheetName", u"&A"},
    };
    for (const auto& [service, code] : codes)
        if (field->supportsService(Ascii(service))) return code;
    return {};
}

// In a header or footer string a format code applies to everything after it, fields
// included: once the text of a part was rewritten, each field takes the format of the
// text before it (of the text after it at the start of a paragraph).
void FieldsTakeTheFormatOfTheirText(const Reference<css::text::XText>& text) {
    Reference<css::container::XEnumerationAccess> access(text, UNO_QUERY);
    if (!access.is()) return;
    // Everything is listed first: changing a portion may end an enumeration under way.
    std::vector<Reference<css::container::XEnumerationAccess>> paragraphs;
    Reference<css::container::XEnumeration> eachParagraph = access->createEnumeration();
    while (eachParagraph->hasMoreElements())
        paragraphs.emplace_back(eachParagraph->nextElement(), UNO_QUERY);
    for (const auto& portionAccess : paragraphs) {
        if (!portionAccess.is()) continue;
        std::vector<Reference<css::beans::XPropertySet>> portions;
        Reference<css::container::XEnumeration> each = portionAccess->createEnumeration();
        while (each->hasMoreElements()) portions.emplace_back(each->nextElement(), UNO_QUERY);
        std::optional<office::CharFormat> before;
        std::vector<Reference<css::beans::XPropertySet>> waiting;  // fields before any text
        for (const auto& portion : portions) {
            if (!portion.is()) continue;
            if (!HeaderFieldCode(portion).empty()) {
                if (before)
                    WriteFormat(portion, *before, nullptr);
                else
                    waiting.push_back(portion);
                continue;
            }
            // An emptied portion (what a rewrite may leave behind) has no text to follow.
            Reference<css::text::XTextRange> range(portion, UNO_QUERY);
            if (range.is() && range->getString().isEmpty()) continue;
            before = ReadFormat(portion);
            for (const auto& field : waiting) WriteFormat(field, *before, nullptr);
            waiting.clear();
        }
    }
}

Reference<css::text::XText> PartText(const Reference<css::sheet::XHeaderFooterContent>& content,
                                     office::HeaderPart part) {
    if (part == office::HeaderPart::Left) return content->getLeftText();
    if (part == office::HeaderPart::Center) return content->getCenterText();
    return content->getRightText();
}

// A comment shown on the sheet is a shape of its draw page; it is Excel's comment shape
// (type 4), not a text shape. Hidden comments have no shape there.
void MarkComments(const Reference<css::sheet::XSpreadsheet>& sheet,
                  const Reference<css::drawing::XShapes>& page, const std::string& prefix,
                  Walk& walk) {
    Reference<css::sheet::XSheetAnnotationsSupplier> supplier(sheet, UNO_QUERY);
    if (!supplier.is() || !page.is()) return;
    Reference<css::container::XIndexAccess> annotations(supplier->getAnnotations(), UNO_QUERY);
    if (!annotations.is()) return;
    std::vector<Reference<css::uno::XInterface>> shown;
    for (sal_Int32 i = 0; i < annotations->getCount(); ++i) {
        Reference<css::sheet::XSheetAnnotation> note(annotations->getByIndex(i), UNO_QUERY);
        Reference<css::sheet::XSheetAnnotationShapeSupplier> shape(note, UNO_QUERY);
        if (note.is() && shape.is() && note->getIsVisible())
            shown.emplace_back(shape->getAnnotationShape(), UNO_QUERY);
    }
    if (shown.empty()) return;
    for (sal_Int32 i = 0; i < page->getCount(); ++i) {
        Reference<css::uno::XInterface> shape(page->getByIndex(i), UNO_QUERY);
        if (std::find(shown.begin(), shown.end(), shape) == shown.end()) continue;
        if (office::Story* story = walk.document.Find(prefix + std::to_string(i)))
            story->shapeType = 4;
    }
}

void AddPageSetupTexts(const Reference<css::lang::XComponent>& document,
                       const Reference<css::beans::XPropertySet>& sheet, int sheetNumber,
                       Walk& walk) {
    OUString styleName;
    sheet->getPropertyValue(Ascii("PageStyle")) >>= styleName;
    Reference<css::style::XStyleFamiliesSupplier> families(document, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> styles(
        families->getStyleFamilies()->getByName(Ascii("PageStyles")), UNO_QUERY_THROW);
    if (!styles->hasByName(styleName)) return;
    Reference<css::beans::XPropertySet> style(styles->getByName(styleName), UNO_QUERY_THROW);
    struct Kind {
        office::StoryKind kind;
        const char* on;
        const char* content;
        const char* evenContent;
        const char* id;
    };
    const Kind kinds[] = {
        {office::StoryKind::Header, "HeaderIsOn", "RightPageHeaderContent", "LeftPageHeaderContent",
         "hdr"},
        {office::StoryKind::Footer, "FooterIsOn", "RightPageFooterContent", "LeftPageFooterContent",
         "ftr"},
    };
    for (const Kind& k : kinds) {
        bool on = false;
        style->getPropertyValue(Ascii(k.on)) >>= on;
        if (!on) continue;
        Reference<css::sheet::XHeaderFooterContent> content(
            style->getPropertyValue(Ascii(k.content)), UNO_QUERY);
        if (!content.is()) continue;
        const office::HeaderPart parts[] = {office::HeaderPart::Left, office::HeaderPart::Center,
                                            office::HeaderPart::Right};
        // The parts rewritten so far, shared by the three parts' after-change steps.
        auto rewritten = std::make_shared<std::set<office::HeaderPart>>();
        for (const office::HeaderPart part : parts) {
            const Reference<css::text::XText> text = PartText(content, part);
            office::Story story;
            story.kind = k.kind;
            story.container = sheetNumber;
            story.part = part;
            story.id = std::string(k.id) + "." + std::to_string(sheetNumber) + "." +
                       std::to_string(static_cast<int>(part));
            // The content is a copy: the changed copy is set back on the page style, for
            // the pages of both sides.
            std::string contentProperty = k.content, evenProperty = k.evenContent;
            // Fields are formatted on a fresh copy: in the changed copy the office does not
            // show a field at the end of a paragraph as a field.
            walk.afterChange[story.id] = [style, content, contentProperty, evenProperty, rewritten,
                                          part = part] {
                rewritten->insert(part);
                style->setPropertyValue(Ascii(contentProperty.c_str()), Any(content));
                Reference<css::sheet::XHeaderFooterContent> fresh(
                    style->getPropertyValue(Ascii(contentProperty.c_str())), UNO_QUERY_THROW);
                for (const office::HeaderPart done : *rewritten)
                    FieldsTakeTheFormatOfTheirText(PartText(fresh, done));
                style->setPropertyValue(Ascii(contentProperty.c_str()), Any(fresh));
                style->setPropertyValue(Ascii(evenProperty.c_str()), Any(fresh));
            };
            // Fields are part of Excel's strings: they keep their place among the runs.
            walk.fieldCode = HeaderFieldCode;
            walk.AddStory(std::move(story), text, kLineBreak);
            walk.fieldCode = nullptr;
        }
    }
}

}  // namespace

void WalkSpreadsheet(const Reference<css::lang::XComponent>& document, Walk& walk) {
    walk.document.family = office::Family::Spreadsheet;
    Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> sheets(spreadsheet->getSheets(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
        Reference<css::sheet::XSpreadsheet> sheet(sheets->getByIndex(i), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> props(sheet, UNO_QUERY_THROW);
        int number = i + 1;
        bool visible = true;
        props->getPropertyValue(Ascii("IsVisible")) >>= visible;
        office::Container container{ToU16(spreadsheet->getSheets()->getElementNames()[i]), !visible,
                                    false, false};
        Reference<css::util::XProtectable> protection(sheet, UNO_QUERY);
        container.locked = protection.is() && protection->isProtected();
        walk.document.containers.push_back(std::move(container));
        AddCells(sheet, number,
                 Reference<css::lang::XMultiServiceFactory>(document, UNO_QUERY_THROW), walk);
        Reference<css::drawing::XDrawPageSupplier> drawing(sheet, UNO_QUERY);
        if (drawing.is()) {
            Reference<css::drawing::XShapes> page(drawing->getDrawPage(), UNO_QUERY);
            const std::string prefix = "shape." + std::to_string(number) + ".";
            walk.AddShapes(page, number, prefix, {});
            MarkComments(sheet, page, prefix, walk);
        }
        AddPageSetupTexts(document, props, number, walk);
    }
}

namespace {

Reference<css::container::XIndexAccess> Sheets(const Reference<css::lang::XComponent>& document) {
    Reference<css::sheet::XSpreadsheetDocument> spreadsheet(document, UNO_QUERY_THROW);
    return Reference<css::container::XIndexAccess>(spreadsheet->getSheets(), UNO_QUERY_THROW);
}

Reference<css::drawing::XDrawPage> DrawPage(const Reference<css::lang::XComponent>& document,
                                            int sheetNumber) {
    Reference<css::drawing::XDrawPageSupplier> drawing(
        Sheets(document)->getByIndex(sheetNumber - 1), UNO_QUERY_THROW);
    return drawing->getDrawPage();
}

// The numbers of a shape id "shape.<sheet>.<i>.<j>...": the sheet, then the index of
// the shape on the draw page and in each group down to it.
std::vector<int> ShapePath(const std::string& id) {
    std::vector<int> numbers;
    std::size_t pos = id.find('.');
    if (id.compare(0, pos, "shape") != 0) throw std::runtime_error("not a shape id: " + id);
    while (pos != std::string::npos) {
        const std::size_t next = id.find('.', pos + 1);
        numbers.push_back(std::stoi(id.substr(pos + 1, next - pos - 1)));
        pos = next;
    }
    if (numbers.size() < 2) throw std::runtime_error("not a shape id: " + id);
    return numbers;
}

}  // namespace

void ApplySheetFonts(const Reference<css::lang::XComponent>& document,
                     const std::vector<office::SheetFontChange>& fonts) {
    for (const auto& change : fonts) {
        // The sheet is the range of all its cells.
        Reference<css::beans::XPropertySet> cells(Sheets(document)->getByIndex(change.sheet - 1),
                                                  UNO_QUERY_THROW);
        cells->setPropertyValue(Ascii("CharFontName"), Any(ToOU(change.font)));
    }
}

namespace {

// Where a shape of the walk is after a group was dissolved: the group's members take its
// place in order, and the shapes after it at its level move on by the members it had
// beyond one.
struct Dissolved {
    std::vector<int> path;
    int members = 0;
};

std::vector<int> PathAfter(std::vector<int> path, const Dissolved& group) {
    const std::size_t level = group.path.size() - 1;
    if (path.size() <= level ||
        !std::equal(group.path.begin(), group.path.begin() + level, path.begin()))
        return path;
    const int at = group.path[level];
    if (path[level] == at && path.size() > level + 1) {
        path[level] = at + path[level + 1];  // a member of the group
        path.erase(path.begin() + static_cast<std::ptrdiff_t>(level) + 1);
    } else if (path[level] > at) {
        path[level] += group.members - 1;
    }
    return path;
}

}  // namespace

void ApplyUngroups(const Reference<css::lang::XComponent>& document,
                   const std::vector<std::string>& groups) {
    // Outer groups come first, so each group is on its page or in a group still there
    // when its turn comes; each is found where the groups dissolved before it put it.
    std::vector<Dissolved> done;
    for (const std::string& id : groups) {
        std::vector<int> path = ShapePath(id);
        for (const Dissolved& before : done) path = PathAfter(std::move(path), before);
        Reference<css::drawing::XShapes> shapes(DrawPage(document, path[0]), UNO_QUERY_THROW);
        Reference<css::uno::XInterface> shape;
        for (std::size_t i = 1; i < path.size(); ++i) {
            shape.set(shapes->getByIndex(path[i]), UNO_QUERY_THROW);
            shapes.set(shape, UNO_QUERY);
        }
        Reference<css::drawing::XShapeGroup> group(shape, UNO_QUERY);
        if (!group.is() || !shapes.is())
            throw std::runtime_error("the shape " + id + " is not a group");
        const int members = shapes->getCount();
        Reference<css::drawing::XShapeGrouper>(DrawPage(document, path[0]), UNO_QUERY_THROW)
            ->ungroup(group);
        done.push_back({path, members});
    }
}

StoryWalkedAgain::StoryWalkedAgain() = default;
StoryWalkedAgain::~StoryWalkedAgain() = default;

const Portion* StoryWalkedAgain::Find(const std::string& origin, const Portion& kept) {
    const std::string story = origin.substr(0, origin.find('/'));
    if (!walk_ || story != story_) {
        walk_.reset();  // the objects of the story before go first
        walk_ = std::make_unique<Walk>(true);
        walk_->document.family = office::Family::Spreadsheet;
        office::Story again;
        again.id = story;
        walk_->AddStory(std::move(again), kept.findText(), kLineBreak);
        story_ = story;
    }
    auto it = walk_->portions.find(origin);
    return it == walk_->portions.end() ? nullptr : &it->second;
}

}  // namespace walker
