// Presentations: the shapes of every slide, groups with their members.
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>

#include "office/service/walker/Walk.h"

namespace walker {

using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

void WalkPresentation(const Reference<css::lang::XComponent>& document, Walk& walk) {
    walk.document.family = office::Family::Presentation;
    Reference<css::drawing::XDrawPagesSupplier> supplier(document, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> slides(supplier->getDrawPages(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < slides->getCount(); ++i) {
        int number = i + 1;
        Reference<css::drawing::XShapes> shapes(slides->getByIndex(i), UNO_QUERY);
        std::u16string name;
        if (Reference<css::container::XNamed> named{shapes, UNO_QUERY}; named.is())
            name = ToU16(named->getName());
        walk.document.containers.push_back(office::Container{name, false, false, false});
        walk.AddShapes(shapes, number, "shape." + std::to_string(number) + ".", {});
    }
}

}  // namespace walker
