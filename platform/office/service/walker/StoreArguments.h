// The arguments a document is stored with, as the office is to get them.
#pragma once

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>

namespace walker {

// The store arguments for document, from those the service asked for. A text document
// stored as a Word 97 file without a field that shows a count of the document (words,
// characters, pages ...) is stored without the office's word count: the office counts
// every word of the document before each store, which is most of the time a store
// takes, only to put the counts into fields and the file's own statistics (which a
// word processor counts again when it shows them). The one way to ask for that is the
// filter option "SkipImages": the office skips the count for it, and the Word 97
// export takes no other notice of it (its pictures are stored all the same).
css::uno::Sequence<css::beans::PropertyValue> StoreArguments(
    const css::uno::Reference<css::lang::XComponent>& document,
    const css::uno::Sequence<css::beans::PropertyValue>& asked);

}  // namespace walker
