// The job the document service runs inside the office, once per document and step:
//   execute({Command "walk", Document})            -> the stories as JSON
//   execute({Command "apply", Document, Request})  -> applies the changes (JSON), gives a summary
// Only text crosses the pipe, and it is JSON whose strings escape unpaired surrogates,
// so any text of the document crosses exactly and never breaks the connection.
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/registry/XRegistryKey.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <uno/lbnames.h>
#include <algorithm>
#include <set>

#include "Json.h"
#include "Walk.h"

namespace walker {

using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using rtl::OUString;

namespace {

constexpr char kImplementationName[] = "org.tavilo.office.DocumentWalker";

// Character settings that replacing text loses outside text documents and that the
// model does not carry: they are read before and put back after.
const char* const kKeptProperties[] = {"CharColor", "CharUnderline", "CharStrikeout", "CharContoured",
                                       "CharShadowed", "CharEscapement", "CharEscapementHeight"};

struct ApplyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void WalkDocument(const Reference<css::lang::XComponent>& document, Walk& walk) {
    if (Reference<css::text::XTextDocument>(document, UNO_QUERY).is())
        WalkTextDocument(document, walk);
    else if (Reference<css::sheet::XSpreadsheetDocument>(document, UNO_QUERY).is())
        WalkSpreadsheet(document, walk);
    else if (Reference<css::drawing::XDrawPagesSupplier>(document, UNO_QUERY).is())
        WalkPresentation(document, walk);
    else
        throw ApplyError("the document is not a text document, spreadsheet or presentation");
}

// Moves a cursor by any number of characters (the interface takes 16 bits).
void MoveRight(const Reference<css::text::XTextCursor>& cursor, std::size_t count, bool expand) {
    while (count > 0) {
        auto step = static_cast<sal_Int16>(std::min<std::size_t>(count, 0x7FFF));
        cursor->goRight(step, expand);
        count -= step;
    }
}

void MoveLeft(const Reference<css::text::XTextCursor>& cursor, std::size_t count) {
    while (count > 0) {
        auto step = static_cast<sal_Int16>(std::min<std::size_t>(count, 0x7FFF));
        cursor->goLeft(step, false);
        count -= step;
    }
}

// Replaces the text of range by the pieces and gives each piece its format. Where the
// office keeps the run's formatting on new text, only what differs from before is
// set; elsewhere every piece gets its whole format and the kept settings back.
void WritePieces(const Reference<css::text::XText>& text, const Reference<css::text::XTextRange>& range,
                 const std::vector<office::Run>& pieces, const office::CharFormat* before, bool keepsFormat) {
    std::u16string all;
    for (const auto& piece : pieces) all += piece.text;
    Reference<css::text::XTextCursor> cursor = text->createTextCursorByRange(range);
    std::vector<std::pair<const char*, Any>> kept;
    if (!keepsFormat) {
        Reference<css::beans::XPropertySet> props(cursor, UNO_QUERY);
        for (const char* name : kKeptProperties) {
            try {
                kept.emplace_back(name, props->getPropertyValue(Ascii(name)));
            } catch (const css::uno::Exception&) {
            }
        }
    }
    cursor->setString(ToOU(all));
    if (all.empty()) return;
    // Some texts leave the cursor on the new text, others after it.
    if (ToU16(cursor->getString()) == all) {
        cursor->collapseToStart();
    } else {
        cursor->collapseToEnd();
        MoveLeft(cursor, all.size());
    }
    for (const auto& piece : pieces) {
        MoveRight(cursor, piece.text.size(), true);
        Reference<css::beans::XPropertySet> props(cursor, UNO_QUERY);
        if (keepsFormat) {
            WriteFormat(props, piece.format, before);
        } else {
            for (const auto& [name, value] : kept) props->setPropertyValue(Ascii(name), value);
            WriteFormat(props, piece.format, nullptr);
        }
        cursor->collapseToEnd();
    }
}

std::string Apply(const Reference<css::lang::XComponent>& document, std::string_view request) {
    office::Changes changes = office::ChangesFromJson(request);
    Walk walk(true);
    WalkDocument(document, walk);

    // Every change is checked before the first one is made: the document is either
    // changed as asked or not at all.
    std::vector<std::pair<const Portion*, const office::RunChange*>> runs;
    for (const auto& change : changes.runs) {
        auto it = walk.portions.find(change.origin);
        if (it == walk.portions.end()) throw ApplyError("no run " + change.origin + " in the document");
        if (ToU16(it->second.range->getString()) != change.oldText)
            throw ApplyError("the run " + change.origin + " does not hold the text it was loaded with");
        runs.emplace_back(&it->second, &change);
    }
    for (const auto& change : changes.stories)
        if (!walk.storyTexts.count(change.story)) throw ApplyError("no empty story " + change.story);

    // From the last run to the first: in some texts a change moves the runs after it.
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first->order > b.first->order; });
    std::set<std::string> touched;
    for (const auto& [portion, change] : runs) {
        WritePieces(portion->text, portion->range, change->pieces, &portion->format, portion->keepsFormat);
        touched.insert(change->origin.substr(0, change->origin.find('/')));
    }
    for (const auto& change : changes.stories) {
        const auto& text = walk.storyTexts[change.story];
        WritePieces(text, Reference<css::text::XTextRange>(text.get()), change.pieces, nullptr, false);
        touched.insert(change.story);
    }
    for (const auto& story : touched)
        if (auto it = walk.afterChange.find(story); it != walk.afterChange.end()) it->second();

    return office::json::Write(office::json::Object{{"runs", static_cast<int>(runs.size())},
                                                    {"stories", static_cast<int>(changes.stories.size())}});
}

std::string Utf8(const OUString& s) { return rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr(); }

class WalkerJob : public cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo> {
  public:
    Any SAL_CALL execute(const Sequence<css::beans::NamedValue>& arguments) override {
        OUString command, request;
        Reference<css::lang::XComponent> document;
        for (const auto& argument : arguments) {
            if (argument.Name == "Command") argument.Value >>= command;
            if (argument.Name == "Request") argument.Value >>= request;
            if (argument.Name == "Document") argument.Value >>= document;
        }
        if (!document.is()) throw css::lang::IllegalArgumentException(Ascii("no document given"), *this, 0);
        try {
            std::string result;
            if (command == "walk") {
                Walk walk(false);
                WalkDocument(document, walk);
                result = office::DocumentToJson(walk.document);
            } else if (command == "apply") {
                result = Apply(document, Utf8(request));
            } else {
                throw ApplyError("unknown command " + Utf8(command));
            }
            return Any(rtl::OStringToOUString(rtl::OString(result.data(), result.size()), RTL_TEXTENCODING_UTF8));
        } catch (const std::exception& e) {
            // A C++ exception must not leave the component: it would end the office.
            throw css::lang::IllegalArgumentException(
                rtl::OStringToOUString(rtl::OString(e.what()), RTL_TEXTENCODING_UTF8), *this, 0);
        }
    }

    OUString SAL_CALL getImplementationName() override { return Ascii(kImplementationName); }
    sal_Bool SAL_CALL supportsService(const OUString& name) override { return cppu::supportsService(this, name); }
    Sequence<OUString> SAL_CALL getSupportedServiceNames() override {
        OUString name = Ascii(kImplementationName);
        return Sequence<OUString>(&name, 1);
    }
};

Reference<css::uno::XInterface> SAL_CALL Create(const Reference<css::uno::XComponentContext>&) {
    return static_cast<cppu::OWeakObject*>(new WalkerJob);
}

OUString SAL_CALL ImplementationName() { return Ascii(kImplementationName); }

Sequence<OUString> SAL_CALL ServiceNames() {
    OUString name = Ascii(kImplementationName);
    return Sequence<OUString>(&name, 1);
}

const cppu::ImplementationEntry kEntries[] = {
    {Create, ImplementationName, ServiceNames, cppu::createSingleComponentFactory, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

}  // namespace

}  // namespace walker

extern "C" SAL_DLLPUBLIC_EXPORT void* component_getFactory(const char* name, void* serviceManager,
                                                           void* registryKey) {
    return cppu::component_getFactoryHelper(name, serviceManager, registryKey, walker::kEntries);
}

extern "C" SAL_DLLPUBLIC_EXPORT void component_getImplementationEnvironment(const char** environmentTypeName,
                                                                            uno_Environment**) {
    *environmentTypeName = CPPU_CURRENT_LANGUAGE_BINDING_NAME;
}
