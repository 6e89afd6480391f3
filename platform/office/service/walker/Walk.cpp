/*
 * Turns an office text into the runs of office::Story objects. AddStory calls AddParagraphs, which
 * goes through paragraphs and their portions. Tables go to AddTable, text portions go to
 * AddPortion, and other portions go to the fieldCode or fieldRun hooks. AddPortion either reads
 * text and format at once, or, when keepPortions_ is set, records a Portion in `portions` and
 * leaves an empty run that holds only its origin. AddShapes builds shape stories, recursing into
 * groups, and sets HyperlinkRuns as fieldRun only while a shape's text is walked. The members
 * paragraph_, paragraphNumber_, portionIndex_, portionOffset_ and order_ carry position from one
 * call to the next.
 */
#include "office/service/walker/Walk.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapeDescriptor.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

namespace walker {

using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

std::u16string ToU16(const OUString& s) {
    // The units are copied as they are, by length, which relies on sal_Unicode and char16_t both
    // being 16-bit units.
    return std::u16string(reinterpret_cast<const char16_t*>(s.getStr()), s.getLength());
}

std::u16string DocumentText(const OUString& s) {
    std::u16string text = ToU16(s);
    // Shifts units U+F180 to U+F19F down by 0xF100: 0xF185 becomes 0x0085. All other units stay as
    // they are.
    for (char16_t& unit : text)
        if (unit >= 0xF180 && unit <= 0xF19F) unit = static_cast<char16_t>(unit - 0xF100);
    return text;
}

OUString ToOU(std::u16string_view s) {
    // The inverse of ToU16 only. It does not undo the shift that DocumentText makes.
    return OUString(reinterpret_cast<const sal_Unicode*>(s.data()),
                    static_cast<sal_Int32>(s.size()));
}

OUString Ascii(const char* s) {
    return OUString::createFromAscii(s);
}

bool Supports(const Reference<css::uno::XInterface>& object, const char* service) {
    Reference<css::lang::XServiceInfo> info(object, UNO_QUERY);
    // Gives false for a null object or one without XServiceInfo.
    return info.is() && info->supportsService(Ascii(service));
}

namespace {

// The character properties of a run, in the sorted order the multiple-property calls
// take them in: one call reads or writes them all (the office gathers a text range's
// settings once per call, not once per property).
constexpr const char* kFormatProperties[] = {"CharFontName", "CharHeight", "CharPosture",
                                             "CharWeight"};

// which holds indices into kFormatProperties. Callers pass them in ascending order so that the
// names stay in the sorted order the multiple-property calls take.
Sequence<OUString> FormatNames(const std::vector<int>& which) {
    Sequence<OUString> names(static_cast<sal_Int32>(which.size()));
    for (std::size_t i = 0; i < which.size(); ++i)
        names[static_cast<sal_Int32>(i)] = Ascii(kFormatProperties[which[i]]);
    return names;
}

}  // namespace

// A null props gives a default format. A value of an unexpected type leaves that field at its
// default: size 0, not bold, not italic.
office::CharFormat ReadFormat(const Reference<css::beans::XPropertySet>& props) {
    office::CharFormat format;
    if (!props.is()) return format;
    Sequence<Any> values;
    if (Reference<css::beans::XMultiPropertySet> multi{props, UNO_QUERY}; multi.is()) {
        // A single call fetches all four values, in the order of kFormatProperties.
        values = multi->getPropertyValues(FormatNames({0, 1, 2, 3}));
    } else {
        values.realloc(4);
        for (sal_Int32 i = 0; i < 4; ++i)
            values[i] = props->getPropertyValue(Ascii(kFormatProperties[i]));
    }
    OUString font;
    values[0] >>= font;
    format.font = ToU16(font);
    float size = 0, weight = 0;
    values[1] >>= size;
    values[3] >>= weight;
    format.size = size;
    // Any weight from BOLD upward counts as bold, so heavier weights do too.
    format.bold = weight >= css::awt::FontWeight::BOLD;
    css::awt::FontSlant slant = css::awt::FontSlant_NONE;
    values[2] >>= slant;
    format.italic = slant == css::awt::FontSlant_ITALIC || slant == css::awt::FontSlant_OBLIQUE;
    return format;
}

// Without before, every property is written. With before, only those that differ from it are
// written. If before differs from format only in bold, which becomes {3}, and a single
// setPropertyValue does the write.
void WriteFormat(const Reference<css::beans::XPropertySet>& props, const office::CharFormat& format,
                 const office::CharFormat* before) {
    std::vector<int> which;
    std::vector<Any> values;
    auto set = [&](int property, bool differs, Any value) {
        if (!before || differs) which.push_back(property), values.push_back(std::move(value));
    };
    set(0, before && before->font != format.font, Any(ToOU(format.font)));
    // A size of 0 or less is never written, not even without before.
    if (format.size > 0)
        set(1, before && before->size != format.size, Any(static_cast<float>(format.size)));
    set(2, before && before->italic != format.italic,
        Any(format.italic ? css::awt::FontSlant_ITALIC : css::awt::FontSlant_NONE));
    set(3, before && before->bold != format.bold,
        Any(format.bold ? css::awt::FontWeight::BOLD : css::awt::FontWeight::NORMAL));
    // Nothing differs, so no call reaches the office.
    if (which.empty()) return;
    Reference<css::beans::XMultiPropertySet> multi(props, UNO_QUERY);
    // The multiple-property call is used only for two or more properties; one property goes
    // through setPropertyValue.
    if (multi.is() && which.size() > 1) {
        multi->setPropertyValues(
            FormatNames(which),
            Sequence<Any>(values.data(), static_cast<sal_Int32>(values.size())));
        return;
    }
    for (std::size_t i = 0; i < which.size(); ++i)
        props->setPropertyValue(Ascii(kFormatProperties[which[i]]), values[i]);
}

namespace {

// The row number of a table cell name ("B12" -> 12; "A1.2.1" of a split cell -> 1).
int RowOfCellName(const OUString& name) {
    // For "B12", the letter is skipped (i = 1), then the digits give 1 and then 12. For "A1.2.1"
    // the digits stop at '.', giving 1. A name without digits gives 0.
    sal_Int32 i = 0;
    while (i < name.getLength() &&
           ((name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= 'a' && name[i] <= 'z')))
        ++i;
    int row = 0;
    while (i < name.getLength() && name[i] >= '0' && name[i] <= '9')
        row = row * 10 + (name[i++] - '0');
    return row;
}

bool IsTextPortion(const Reference<css::beans::XPropertySet>& props) {
    try {
        OUString type;
        props->getPropertyValue(Ascii("TextPortionType")) >>= type;
        // An empty portion type is taken as plain text too.
        return type.isEmpty() || type == "Text";
    } catch (const css::uno::Exception&) {
        return true;  // a text without portion types holds only text
    }
}

office::Run Structural(office::RunKind kind, std::u16string_view text) {
    // A structural run has no format and no origin, so it is never a value run, and AddStory's
    // hasRun check ignores it.
    return office::Run{std::u16string(text), {}, kind, {}};
}

bool IsFontwork(const Reference<css::drawing::XShape>& shape) {
    Reference<css::beans::XPropertySet> props(shape, UNO_QUERY);
    Sequence<css::beans::PropertyValue> geometry;
    // A shape without a geometry sequence is no fontwork.
    if (!props.is() || !(props->getPropertyValue(Ascii("CustomShapeGeometry")) >>= geometry))
        return false;
    // True only when an entry named TextPath holds a nested sequence whose own TextPath value is
    // true.
    for (const auto& item : geometry) {
        if (item.Name != "TextPath") continue;
        Sequence<css::beans::PropertyValue> path;
        item.Value >>= path;
        for (const auto& p : path) {
            bool on = false;
            if (p.Name == "TextPath" && (p.Value >>= on) && on) return true;
        }
    }
    return false;
}

// The Office shape type of a shape by its service name.
int OfficeShapeType(const OUString& type) {
    if (type == "com.sun.star.drawing.GroupShape") return 6;
    if (type == "com.sun.star.drawing.TableShape") return 19;
    if (type == "com.sun.star.drawing.TextShape") return 17;
    if (type == "com.sun.star.drawing.GraphicObjectShape" ||
        type == "com.sun.star.presentation.GraphicObjectShape")
        return 13;
    if (type == "com.sun.star.drawing.LineShape" || type == "com.sun.star.drawing.ConnectorShape")
        return 9;
    if (type == "com.sun.star.drawing.OLE2Shape" || type == "com.sun.star.presentation.OLE2Shape" ||
        type == "com.sun.star.presentation.ChartShape")
        return 7;
    // This catch-all for the presentation service names has to stay after the specific
    // presentation graphic, OLE and chart checks above.
    if (type.startsWith("com.sun.star.presentation.")) return 14;
    // Any service not matched above gives 1.
    return 1;
}

}  // namespace

namespace {

// The hyperlink field of a portion; null for any other portion.
Reference<css::beans::XPropertySet> UrlField(const Reference<css::beans::XPropertySet>& portion) {
    OUString type;
    portion->getPropertyValue(Ascii("TextPortionType")) >>= type;
    // Any portion other than a field portion, or any field that is not a URL field, gives null.
    if (type != "TextField") return {};
    Reference<css::beans::XPropertySet> field(portion->getPropertyValue(Ascii("TextField")),
                                              UNO_QUERY);
    Reference<css::lang::XServiceInfo> info(field, UNO_QUERY);
    if (!info.is() || !info->supportsService(Ascii("com.sun.star.text.TextField.URL"))) return {};
    return field;
}

// The portion of the field-th hyperlink of paragraph p of a text, as it is now.
Reference<css::beans::XPropertySet> UrlPortion(const Reference<css::text::XText>& text,
                                               int paragraph, int field) {
    // The paragraphs are enumerated anew on each call, so the portion is found as the text stands
    // now, after earlier writes. p counts every element, tables included, as AddParagraphs counts
    // them.
    Reference<css::container::XEnumeration> paragraphs =
        Reference<css::container::XEnumerationAccess>(text, UNO_QUERY_THROW)->createEnumeration();
    for (int p = 0; paragraphs->hasMoreElements(); ++p) {
        Reference<css::container::XEnumerationAccess> portions(paragraphs->nextElement(),
                                                               UNO_QUERY);
        if (p != paragraph) continue;
        if (!portions.is()) break;
        Reference<css::container::XEnumeration> each = portions->createEnumeration();
        // f counts only URL-field portions, which matches AddParagraphs, where f grows only when
        // fieldRun accepts a field.
        for (int f = 0; each->hasMoreElements();) {
            Reference<css::beans::XPropertySet> portion(each->nextElement(), UNO_QUERY);
            if (!portion.is() || !UrlField(portion).is()) continue;
            if (f++ == field) return portion;
        }
    }
    // Reached when the paragraph is missing or not enumerable, or holds fewer hyperlinks than
    // field + 1.
    throw std::runtime_error("the text no longer holds its hyperlink");
}

}  // namespace

Walk::FieldRun HyperlinkRuns(const std::function<Reference<css::text::XText>()>& findText,
                             const Reference<css::lang::XMultiServiceFactory>& factory,
                             Walk& walk) {
    // The closure keeps walk by reference, so walk must outlive it. It returns false for any
    // portion that is not a hyperlink, so the caller's field count does not advance.
    return [findText, factory, &walk](office::Story& story,
                                      const Reference<css::beans::XPropertySet>& portion,
                                      const std::string& origin, int paragraph, int field) {
        const Reference<css::beans::XPropertySet> url = UrlField(portion);
        if (!url.is()) return false;
        OUString shown;
        url->getPropertyValue(Ascii("Representation")) >>= shown;
        // Without kept portions, the hyperlink becomes an ordinary text run holding its shown text
        // and format.
        if (!walk.KeepsPortions()) {
            story.runs.push_back(
                office::Run{ToU16(shown), ReadFormat(portion), office::RunKind::Text, origin});
            return true;
        }
        // Reads the shown text by finding the field again through findText, paragraph and field,
        // not through the portion seen during the walk.
        auto read = [findText, paragraph, field] {
            OUString text;
            UrlField(UrlPortion(findText(), paragraph, field))
                ->getPropertyValue(Ascii("Representation")) >>= text;
            return ToU16(text);
        };
        auto write = [findText, factory, paragraph, field](const std::vector<office::Run>& pieces) {
            std::u16string shown;
            for (const office::Run& piece : pieces) shown += piece.text;
            // A new field with the link of the old one takes its place: a field's own
            // text written in place does not reach the cell or shape.
            const Reference<css::text::XText> text = findText();
            const Reference<css::beans::XPropertySet> portion = UrlPortion(text, paragraph, field);
            // The old format is read before the replacement, so WriteFormat later writes only what
            // the first piece changes.
            const office::CharFormat before = ReadFormat(portion);
            const Reference<css::beans::XPropertySet> old = UrlField(portion);
            Reference<css::beans::XPropertySet> fresh(
                factory->createInstance(Ascii("com.sun.star.text.TextField.URL")), UNO_QUERY_THROW);
            for (const char* name : {"URL", "TargetFrame"})
                fresh->setPropertyValue(Ascii(name), old->getPropertyValue(Ascii(name)));
            fresh->setPropertyValue(Ascii("Representation"), Any(ToOU(shown)));
            // A cell places a field only at a cursor of its own.
            const Reference<css::text::XTextRange> at(
                text->createTextCursorByRange(
                    Reference<css::text::XTextRange>(portion, UNO_QUERY_THROW)),
                UNO_QUERY_THROW);
            // Passing true absorbs the cursor's range, so the new field replaces the old one
            // rather than sitting beside it.
            text->insertTextContent(at, Reference<css::text::XTextContent>(fresh, UNO_QUERY_THROW),
                                    true);
            // One field has one format: that of the first piece.
            if (!pieces.empty())
                WriteFormat(UrlPortion(findText(), paragraph, field), pieces.front().format,
                            &before);
        };
        walk.values[origin] = Walk::ValueRun{read, write};
        // The run holds only the origin; its text comes through walk.values.
        story.runs.push_back(office::Run{{}, {}, office::RunKind::Text, origin});
        return true;
    };
}

// Keeps only text portions, in text order. Its indices therefore match the k numbering that
// AddParagraphs gives runs.
std::vector<Reference<css::text::XTextRange>> TextPortionsOf(
    const Reference<css::container::XEnumerationAccess>& paragraph) {
    std::vector<Reference<css::text::XTextRange>> ranges;
    Reference<css::container::XEnumeration> portions = paragraph->createEnumeration();
    while (portions->hasMoreElements()) {
        Reference<css::text::XTextRange> range(portions->nextElement(), UNO_QUERY);
        if (range.is() && IsTextPortion(Reference<css::beans::XPropertySet>(range, UNO_QUERY)))
            ranges.push_back(range);
    }
    return ranges;
}

void Walk::AddPortion(office::Story& story, const Reference<css::text::XText>& text,
                      const Reference<css::text::XTextRange>& range, std::string origin) {
    // For portions "Hello " and "world", the offsets are 0 and then 6, and portionOffset_ ends at
    // 11. The offsets count UTF-16 units of DocumentText and restart with each paragraph.
    if (keepPortions_) {
        // The apply needs only where each run is; it reads the format of those it changes.
        std::u16string oldText = DocumentText(range->getString());
        // std::exchange returns the old offset and stores the offset past this portion.
        const int offset =
            std::exchange(portionOffset_, portionOffset_ + static_cast<int>(oldText.size()));
        portions[origin] = Portion{text,   paragraph_, paragraphNumber_,   portionIndex_++,
                                   offset, order_++,   std::move(oldText), {}};
        story.runs.push_back(office::Run{{}, {}, office::RunKind::Text, std::move(origin)});
        return;
    }
    // Eager mode: the text and format are read now and kept in the run.
    office::Run run;
    run.text = DocumentText(range->getString());
    run.format = ReadFormat(Reference<css::beans::XPropertySet>(range, UNO_QUERY));
    run.origin = std::move(origin);
    story.runs.push_back(std::move(run));
}

void Walk::AddPlainCellStory(office::Story story, std::u16string text,
                             std::function<Reference<css::text::XText>()> findCell) {
    // The origin a walk of the cell's text gives its only run: paragraph 0, portion 0.
    std::string origin = story.id + "/0.0";
    Portion portion;
    portion.order = order_++;
    portion.oldText = std::move(text);
    portion.findText = std::move(findCell);
    portion.plainCell = true;
    // The Portion has no paragraph or offsets. It is found later through findText, and plainCell
    // marks it as such.
    portions[origin] = std::move(portion);
    story.runs.push_back(office::Run{{}, {}, office::RunKind::Text, std::move(origin)});
    // The story is pushed directly, without AddStory, so no storyTexts entry is made for it.
    document.stories.push_back(std::move(story));
}

std::optional<std::u16string> PlainCellText(const Reference<css::table::XCell>& cell) {
    std::u16string text = DocumentText(cell->getFormula());
    // Empty text, and text beginning with an apostrophe, give no plain text.
    if (text.empty() || text.front() == u'\'') return std::nullopt;
    // Any control character below U+0020, such as a tab or a newline, also gives no plain text.
    for (const char16_t c : text)
        if (c < u' ') return std::nullopt;
    return text;
}

void Walk::AddTable(office::Story& story, const Reference<css::uno::XInterface>& table,
                    const std::string& prefix) {
    // The caller has already checked that table is a text table.
    Reference<css::text::XTextTable> t(table, UNO_QUERY);
    Sequence<OUString> names = t->getCellNames();
    for (sal_Int32 i = 0; i < names.getLength(); ++i) {
        Reference<css::text::XText> cellText(t->getCellByName(names[i]), UNO_QUERY);
        if (!cellText.is()) continue;
        // For the prefix "main/3/" and cell "B1", the cell's paragraphs get ids such as
        // "main/3/B1/0.0".
        std::string cellPrefix =
            prefix + rtl::OUStringToOString(names[i], RTL_TEXTENCODING_UTF8).getStr() + "/";
        // Passing inCell as true turns the cell's last paragraph end into a CellEnd.
        AddParagraphs(story, cellText, cellPrefix, office::kParagraphEndText, true);
        // For names A1, B1, A2, the row changes after B1, so an extra CellEnd marks the end of row
        // 1. A2 is the last cell and ends its row too.
        bool rowEnds =
            i + 1 == names.getLength() || RowOfCellName(names[i + 1]) != RowOfCellName(names[i]);
        if (rowEnds)
            story.runs.push_back(Structural(office::RunKind::CellEnd, office::kCellEndText));
    }
}

void Walk::AddParagraphs(office::Story& story, const Reference<css::text::XText>& text,
                         const std::string& prefix, std::u16string_view paragraphEnd, bool inCell) {
    Reference<css::container::XEnumerationAccess> access(text, UNO_QUERY);
    if (!access.is()) return;
    Reference<css::container::XEnumeration> paragraphs = access->createEnumeration();
    // p counts tables as well as paragraphs, so the ids of the elements after a table stay in step
    // with UrlPortion's count.
    for (int p = 0; paragraphs->hasMoreElements(); ++p) {
        Reference<css::uno::XInterface> element(paragraphs->nextElement(), UNO_QUERY);
        std::string paragraphId = prefix + std::to_string(p);
        if (Reference<css::text::XTextTable>(element, UNO_QUERY).is()) {
            // A table gets no paragraph end of its own; its CellEnd runs close it.
            AddTable(story, element, paragraphId + "/");
            continue;
        }
        Reference<css::container::XEnumerationAccess> portionAccess(element, UNO_QUERY);
        if (portionAccess.is()) {
            // paragraphNumber_ is never reset here, so it numbers paragraphs across the whole
            // walk, while the portion index and offset restart with each paragraph.
            paragraph_ = portionAccess, ++paragraphNumber_, portionIndex_ = 0, portionOffset_ = 0;
            Reference<css::container::XEnumeration> portions = portionAccess->createEnumeration();
            int k = 0, f = 0;
            while (portions->hasMoreElements()) {
                Reference<css::text::XTextRange> range(portions->nextElement(), UNO_QUERY);
                // Only text portions are runs: page-break markers, fields, anchors and
                // bookmarks are left out (fields become structural runs, or runs of
                // their own ids, where the walk asks), so they cannot shift the ids of
                // the runs after them.
                Reference<css::beans::XPropertySet> props(range, UNO_QUERY);
                if (!range.is()) continue;
                if (!IsTextPortion(props)) {
                    // fieldCode takes precedence over fieldRun. f grows only for fields that
                    // fieldRun accepts, giving ids ".f0", ".f1" and so on.
                    if (std::u16string code = fieldCode ? fieldCode(props) : u""; !code.empty())
                        story.runs.push_back(Structural(office::RunKind::Field, code));
                    else if (fieldRun &&
                             fieldRun(story, props, paragraphId + ".f" + std::to_string(f), p, f))
                        ++f;
                    continue;
                }
                // k counts only text portions, so "main/2.1" is the second text portion of the
                // third element.
                AddPortion(story, text, range, paragraphId + "." + std::to_string(k++));
            }
        }
        // Added for every non-table element, including one whose portions cannot be enumerated.
        story.runs.push_back(Structural(office::RunKind::ParagraphEnd, paragraphEnd));
    }
    // Skipped when the cell's last run is not a paragraph end, e.g. when the cell ends in a nested
    // table.
    if (inCell && !story.runs.empty() && story.runs.back().kind == office::RunKind::ParagraphEnd)
        story.runs.back() = Structural(office::RunKind::CellEnd, office::kCellEndText);
}

office::Story& Walk::AddStory(office::Story story, const Reference<css::text::XText>& text,
                              std::u16string_view paragraphEnd) {
    if (text.is()) {
        AddParagraphs(story, text, story.id + "/", paragraphEnd, false);
        // Only a word processor's story ends in a paragraph mark.
        if (document.family != office::Family::Text)
            if (!story.runs.empty() && story.runs.back().kind == office::RunKind::ParagraphEnd)
                story.runs.pop_back();
        bool hasRun = false;
        for (const auto& run : story.runs) hasRun = hasRun || !run.origin.empty();
        // A text whose runs all lack an origin (empty, or structural only) is kept in storyTexts
        // under the story id. A null text is never kept.
        if (!hasRun) storyTexts[story.id] = text;
    }
    document.stories.push_back(std::move(story));
    // Returns the story now held in document.stories, so callers can pass it on or change it.
    return document.stories.back();
}

void Walk::AddShapes(const Reference<css::drawing::XShapes>& shapes, int container,
                     const std::string& idPrefix, const std::string& parent) {
    if (!shapes.is()) return;
    std::u16string_view paragraphEnd = document.family == office::Family::Spreadsheet
                                           ? std::u16string_view(u"\n")
                                           : office::kParagraphEndText;
    // Ids use the index i, skipped frames included, so "shape." + i in the text walk finds the
    // same shape.
    for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
        Reference<css::drawing::XShape> shape(shapes->getByIndex(i), UNO_QUERY);
        if (!shape.is() || Supports(shape, "com.sun.star.text.TextFrame"))
            continue;  // frames are walked apart
        office::Story story;
        story.kind = office::StoryKind::Shape;
        // A group at index 2 with prefix "shape.1." gets "shape.1.2". Its members get
        // "shape.1.2.0" and so on, with "shape.1.2" as their parent.
        story.id = idPrefix + std::to_string(i);
        story.container = container;
        story.parent = parent;
        if (Reference<css::container::XNamed> named{shape, UNO_QUERY}; named.is())
            story.name = ToU16(named->getName());
        OUString type = Reference<css::drawing::XShapeDescriptor>(shape, UNO_QUERY)->getShapeType();
        story.shapeType = OfficeShapeType(type);
        if (story.shapeType == 6) {
            story.hasText = false;
            std::string groupId = story.id;
            // The group's story is pushed before its members' stories, so it comes first in
            // document.stories.
            AddStory(std::move(story), nullptr, paragraphEnd);
            AddShapes(Reference<css::drawing::XShapes>(shape, UNO_QUERY), container, groupId + ".",
                      groupId);
            continue;
        }
        if (type == "com.sun.star.drawing.CustomShape" && IsFontwork(shape)) {
            story.kind = office::StoryKind::WordArt;
            story.shapeType = 15;
            // A fontwork text is stored in the font of the shape itself: the shape takes
            // the font its text was given.
            afterChange[story.id] = [shape] {
                Reference<css::text::XText> text(shape, UNO_QUERY);
                Reference<css::text::XTextCursor> first = text->createTextCursor();
                first->gotoStart(false);
                first->goRight(1, true);
                Any font = Reference<css::beans::XPropertySet>(first, UNO_QUERY)
                               ->getPropertyValue(Ascii("CharFontName"));
                Reference<css::beans::XPropertySet>(shape, UNO_QUERY)
                    ->setPropertyValue(Ascii("CharFontName"), font);
            };
        }
        Reference<css::text::XText> text(shape, UNO_QUERY);
        // Shapes of types 19, 13 and 7 get no text story, even when they expose a text.
        bool hasText =
            text.is() && story.shapeType != 19 && story.shapeType != 13 && story.shapeType != 7;
        story.hasText = hasText;
        if (hasText && linkFactory.is())
            fieldRun = HyperlinkRuns([text] { return text; }, linkFactory, *this);
        AddStory(std::move(story), hasText ? text : nullptr, paragraphEnd);
        fieldRun = nullptr;
    }
}

}  // namespace walker
