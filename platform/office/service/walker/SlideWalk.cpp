// Presentations: the shapes of every slide, groups with their members, and the text of
// table cells (as Cell stories whose parent is the table's shape).
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShapeDescriptor.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>

#include "office/service/walker/Walk.h"

namespace walker {

using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// Adds one Cell story per cell, row by row, with 1-based numbers in the id. For tableId
// "shape.2.3", row index 0 and column index 1 give "shape.2.3/1.2". The function returns quietly
// when the shape has no property set, or when its model lacks either the row/column or the
// cell-range interface.
void AddTableCells(Walk& walk, const Reference<css::uno::XInterface>& table, int slide,
                   const std::string& tableId) {
    Reference<css::beans::XPropertySet> props(table, UNO_QUERY);
    if (!props.is()) return;
    Reference<css::table::XColumnRowRange> model(props->getPropertyValue(Ascii("Model")),
                                                 UNO_QUERY);
    Reference<css::table::XCellRange> cells(model, UNO_QUERY);
    if (!model.is() || !cells.is()) return;
    // The counts are read once, before the loops, and bound every getCellByPosition call.
    const sal_Int32 rows = model->getRows()->getCount();
    const sal_Int32 columns = model->getColumns()->getCount();
    for (sal_Int32 r = 0; r < rows; ++r) {
        for (sal_Int32 c = 0; c < columns; ++c) {
            office::Story story;
            story.kind = office::StoryKind::Cell;
            story.id = tableId + "/" + std::to_string(r + 1) + "." + std::to_string(c + 1);
            story.container = slide;
            story.parent = tableId;
            story.row = r + 1;
            story.column = c + 1;
            // getCellByPosition takes the column before the row, hence (c, r). Each cell's
            // paragraphs end in kParagraphEndText, and AddStory then drops the last one because
            // this is not a text family.
            walk.AddStory(std::move(story),
                          Reference<css::text::XText>(cells->getCellByPosition(c, r), UNO_QUERY),
                          office::kParagraphEndText);
        }
    }
}

// The tables among shapes (inside groups too), their ids made as Walk::AddShapes makes
// the ids of shapes.
void AddTables(Walk& walk, const Reference<css::drawing::XShapes>& shapes, int slide,
               const std::string& idPrefix) {
    if (!shapes.is()) return;
    for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
        Reference<css::drawing::XShapeDescriptor> shape(shapes->getByIndex(i), UNO_QUERY);
        if (!shape.is()) continue;
        // The index i counts every shape, as AddShapes does. A table at index 3 inside the group
        // at index 1 of slide 2 therefore gets "shape.2.1.3", the id its Shape story already has.
        const std::string id = idPrefix + std::to_string(i);
        const rtl::OUString type = shape->getShapeType();
        if (type == "com.sun.star.drawing.GroupShape")
            AddTables(walk, Reference<css::drawing::XShapes>(shape, UNO_QUERY), slide, id + ".");
        else if (type == "com.sun.star.drawing.TableShape")
            AddTableCells(walk, shape, slide, id);
    }
}

}  // namespace

// The family is set first because AddStory and AddShapes branch on it. linkFactory is set before
// AddShapes so that hyperlinks in shape text become value runs. When the document is no service
// factory, linkFactory stays null and those hyperlink portions yield no run.
void WalkPresentation(const Reference<css::lang::XComponent>& document, Walk& walk) {
    walk.document.family = office::Family::Presentation;
    walk.linkFactory.set(document, UNO_QUERY);
    // Throws when the document has no draw pages, so no part of the walk starts.
    Reference<css::drawing::XDrawPagesSupplier> supplier(document, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> slides(supplier->getDrawPages(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < slides->getCount(); ++i) {
        // Slides are numbered from 1. The number goes both into each story's container and into
        // the id prefix, e.g. "shape.1." for the first slide.
        int number = i + 1;
        Reference<css::drawing::XShapes> shapes(slides->getByIndex(i), UNO_QUERY);
        std::u16string name;
        if (Reference<css::container::XNamed> named{shapes, UNO_QUERY}; named.is())
            name = ToU16(named->getName());
        // One container per slide, pushed in slide order. A slide without a name keeps an empty
        // name.
        walk.document.containers.push_back(office::Container{name, false, false, false});
        const std::string prefix = "shape." + std::to_string(number) + ".";
        walk.AddShapes(shapes, number, prefix, {});
        // AddShapes gives a table shape no text story, so its text reaches the document only as
        // the Cell stories added here, after all of the slide's shape stories.
        AddTables(walk, shapes, number, prefix);
    }
}

}  // namespace walker
