/*
 * Works out the arguments a document is stored with. StoreArguments returns the asked arguments
 * unchanged unless four things hold: the document supplies text fields, the "FilterName" is "MS
 * Word 97", no field is of a count service, and no "FilterOptions" entry is present. Only then
 * does it return a copy with "FilterOptions" set to "SkipImages" appended. FilterOf and
 * HasCountField are the two lookups it relies on, and the costly field scan runs last.
 */
#include "office/service/walker/StoreArguments.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>

namespace walker {

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using rtl::OUString;

namespace {

// The fields whose text the office's count of the document gives.
constexpr const char* kCountFields[] = {"com.sun.star.text.textfield.WordCount",
                                        "com.sun.star.text.textfield.CharacterCount",
                                        "com.sun.star.text.textfield.ParagraphCount",
                                        "com.sun.star.text.textfield.PageCount",
                                        "com.sun.star.text.textfield.TableCount",
                                        "com.sun.star.text.textfield.GraphicObjectCount",
                                        "com.sun.star.text.textfield.EmbeddedObjectCount"};

// Returns at the first field that supports any of the listed services. When none does, every field
// of the document is enumerated, so the cost grows with the number of fields.
bool HasCountField(const Reference<css::text::XTextFieldsSupplier>& document) {
    Reference<css::container::XEnumeration> fields = document->getTextFields()->createEnumeration();
    while (fields->hasMoreElements()) {
        Reference<css::lang::XServiceInfo> field(fields->nextElement(), UNO_QUERY);
        if (!field.is()) continue;
        for (const char* service : kCountFields)
            if (field->supportsService(OUString::createFromAscii(service))) return true;
    }
    return false;
}

// When several "FilterName" entries are present the last one wins. The result stays empty when
// there is none, or when its value is not a string.
OUString FilterOf(const Sequence<css::beans::PropertyValue>& arguments) {
    OUString filter;
    for (const auto& argument : arguments)
        if (argument.Name == "FilterName") argument.Value >>= filter;
    return filter;
}

}  // namespace

Sequence<css::beans::PropertyValue> StoreArguments(
    const Reference<css::lang::XComponent>& document,
    const Sequence<css::beans::PropertyValue>& asked) {
    Reference<css::text::XTextFieldsSupplier> text(document, UNO_QUERY);
    // The checks run from cheap to costly: the interface query, then the filter name, and only
    // then the enumeration of the document's fields.
    if (!text.is() || FilterOf(asked) != "MS Word 97" || HasCountField(text)) return asked;
    // A "FilterOptions" entry the caller already gave is never overwritten or doubled.
    for (const auto& argument : asked)
        if (argument.Name == "FilterOptions") return asked;
    // The new entry goes after all asked entries: for three asked arguments, index 3 of a sequence
    // of four.
    Sequence<css::beans::PropertyValue> arguments(asked);
    arguments.realloc(asked.getLength() + 1);
    arguments[asked.getLength()].Name = "FilterOptions";
    arguments[asked.getLength()].Value <<= OUString("SkipImages");
    return arguments;
}

}  // namespace walker
