// The job the document service runs inside the office, once per document and step:
//   execute({Command "load", URL, Arguments})      -> {Document (null if unreadable),
//                                                      PasswordAsked}
//   execute({Command "walk", Document})            -> the stories as JSON
//   execute({Command "apply", Document, Request})  -> applies the changes (JSON), gives a summary;
//                                                      IllegalArgumentException: refused, nothing
//                                                      changed; RuntimeException: changed in part
//   execute({Command "store", Document, URL, Arguments}) -> stores it (storeToURL; see
//                                                      StoreArguments)
//   execute({Command "close", Document})           -> closes it
// Every step runs on the office's main thread (see OnMainThread).
// Only text crosses the pipe, and it is JSON whose strings escape unpaired surrogates,
// so any text of the document crosses exactly and never breaks the connection.
#include <uno/lbnames.h>

#include <algorithm>
#include <atomic>
#include <com/sun/star/awt/AsyncCallback.hpp>
#include <com/sun/star/awt/XCallback.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/registry/XRegistryKey.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/text/XRedline.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <condition_variable>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <rtl/character.hxx>
#include <rtl/ref.hxx>
#include <set>

#include "office/Json.h"
#include "office/service/walker/StoreArguments.h"
#include "office/service/walker/Walk.h"

namespace walker {

using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

constexpr char kImplementationName[] = "org.tavilo.office.DocumentWalker";

struct ApplyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A failure after the apply made its first change: the document holds some of the
// changes. The service is told so by the kind of exception (a refusal is an
// IllegalArgumentException, this a RuntimeException).
struct ChangedInPart : std::runtime_error {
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
void Move(const Reference<css::text::XTextCursor>& cursor, std::size_t count, bool right,
          bool expand) {
    while (count > 0) {
        auto step = static_cast<sal_Int16>(std::min<std::size_t>(count, 0x7FFF));
        if (right)
            cursor->goRight(step, expand);
        else
            cursor->goLeft(step, expand);
        count -= step;
    }
}

// Whether cursor is one of the word processor's own, whose ends follow the edits around
// them; the cursors of shape and cell texts keep their offsets.
bool FollowsEdits(const Reference<css::text::XTextCursor>& cursor) {
    Reference<css::lang::XServiceInfo> info(cursor, UNO_QUERY);
    return info.is() && info->getImplementationName() == "SwXTextCursor";
}

// The settings of a link, which a run may carry besides its format. A link does not
// grow at its end the way the other settings of a run do, so text typed there is
// outside it.
constexpr const char* kLinkProperties[] = {"HyperLinkURL", "HyperLinkTarget", "HyperLinkName",
                                           "UnvisitedCharStyleName", "VisitedCharStyleName"};

// The link settings of the run at range, in the order of kLinkProperties; none when
// it is in no link.
std::vector<Any> LinkOf(const Reference<css::text::XTextRange>& range) {
    Reference<css::beans::XPropertySet> props(range, UNO_QUERY);
    OUString url;
    if (!props.is() || !(props->getPropertyValue(Ascii("HyperLinkURL")) >>= url) || url.isEmpty())
        return {};
    std::vector<Any> values;
    for (const char* name : kLinkProperties) values.push_back(props->getPropertyValue(Ascii(name)));
    return values;
}

void SetLink(const Reference<css::text::XTextRange>& range, const std::vector<Any>& link) {
    Reference<css::beans::XPropertySet> props(range, UNO_QUERY);
    for (std::size_t i = 0; i < link.size(); ++i)
        props->setPropertyValue(Ascii(kLinkProperties[i]), link[i]);
}

// Replaces the text of range by the pieces, each in its format. The new text goes in
// after the run's first character, inside the run, so it takes on every setting of the
// run and lies inside every mark around it (a link, a bookmark); the old characters
// then go on both sides of it. (Writing over the whole run would give it the settings
// of the text after it, and a bookmark whose text is all removed goes with it.) A run of
// one character gets the new text after it, the way a word processor extends a run
// typed at its end; a link, which does not grow at its end, is then set again. Only
// the settings that differ from before are set. Where cursors follow the edits, they
// jump to the places they select: moving a cursor goes character by character. Gives
// the range of the new text where cursors follow the edits, else nothing.
Reference<css::text::XTextRange> WritePieces(const Reference<css::text::XText>& text,
                                             const Reference<css::text::XTextRange>& range,
                                             std::size_t oldLength,
                                             const std::vector<office::Run>& pieces,
                                             const office::CharFormat* before) {
    std::u16string all;
    for (const auto& piece : pieces) all += piece.text;
    Reference<css::text::XTextCursor> cursor = text->createTextCursorByRange(range);
    Reference<css::text::XTextRange> written;
    // Outside the word processor a text written anew reads "\n" as a paragraph end:
    // a run whose text stays (a line break re-fonted with its neighbours) only takes
    // its new format.
    const bool sameText = !FollowsEdits(cursor) && DocumentText(range->getString()) == all;
    if (sameText && pieces.size() == 1) {
        WriteFormat(Reference<css::beans::XPropertySet>(cursor, UNO_QUERY), pieces[0].format,
                    before);
        return written;
    }
    if (sameText) {
        // The pieces' formats are set over the text as it stands.
    } else if (oldLength == 0 || all.empty()) {
        cursor->setString(ToOU(all));
        before = nullptr;  // the new text has the settings of its neighbours
    } else if (FollowsEdits(cursor)) {
        const OUString oldText = range->getString();
        const bool inside = oldText.getLength() > 1 && !rtl::isSurrogate(oldText[0]);
        const std::vector<Any> link = inside ? std::vector<Any>() : LinkOf(range);
        const Reference<css::text::XTextRange> oldStart = cursor->getStart();
        const Reference<css::text::XTextRange> oldEnd = cursor->getEnd();
        const Reference<css::text::XTextCursor> at = text->createTextCursorByRange(oldStart);
        if (inside)
            at->goRight(1, false);
        else
            at->gotoRange(oldEnd, false);
        // A range taken where text is inserted stays before it, while the cursor moves
        // behind it: between them lies the new text.
        const Reference<css::text::XTextRange> from = at->getStart();
        text->insertString(Reference<css::text::XTextRange>(at, UNO_QUERY), ToOU(all), false);
        const Reference<css::text::XTextCursor> added = text->createTextCursorByRange(from);
        added->gotoRange(at->getEnd(), true);
        if (inside) {
            cursor->gotoRange(at->getEnd(), false);
            cursor->gotoRange(oldEnd, true);
            cursor->setString(OUString());
        } else if (!link.empty()) {
            // Over the old text and the new at once, so that they stay one link.
            const Reference<css::text::XTextCursor> both = text->createTextCursorByRange(oldStart);
            both->gotoRange(at->getEnd(), true);
            SetLink(Reference<css::text::XTextRange>(both, UNO_QUERY), link);
        }
        cursor->gotoRange(oldStart, false);
        cursor->gotoRange(from, true);
        cursor->setString(OUString());
        written.set(added, UNO_QUERY);
        if (pieces.size() == 1) {
            WriteFormat(Reference<css::beans::XPropertySet>(added, UNO_QUERY), pieces[0].format,
                        before);
            return written;
        }
    } else {
        cursor->collapseToEnd();
        cursor->setString(ToOU(all));
        cursor->collapseToStart();
        Move(cursor, oldLength, false, true);
        cursor->setString(OUString());
    }
    cursor->collapseToStart();
    for (const auto& piece : pieces) {
        Move(cursor, piece.text.size(), true, true);
        WriteFormat(Reference<css::beans::XPropertySet>(cursor, UNO_QUERY), piece.format, before);
        cursor->collapseToEnd();
    }
    return written;
}

// The range of length characters from offset in the text of a paragraph's text
// portions; null when the portions hold no such place.
Reference<css::text::XTextRange> RangeAt(
    const Reference<css::text::XText>& text,
    const std::vector<Reference<css::text::XTextRange>>& portions, int offset, std::size_t length) {
    int at = 0;
    for (const auto& portion : portions) {
        const int size = portion->getString().getLength();
        if (offset < at + size) {
            Reference<css::text::XTextCursor> cursor =
                text->createTextCursorByRange(portion->getStart());
            Move(cursor, static_cast<std::size_t>(offset - at), true, false);
            Move(cursor, length, true, true);
            return Reference<css::text::XTextRange>(cursor, UNO_QUERY);
        }
        at += size;
    }
    return {};
}

// The tracked insertions and deletions of a text document that are not yet accepted.
// Changing the text of one ends the tracked change over that text: the deleted text
// would read as kept, the inserted text as accepted. The change is made again over the
// new text of a run that lay in it.
class TrackedChanges {
  public:
    struct Change {
        OUString type;  // "Insert" or "Delete"
        Reference<css::text::XTextRange> start, end;
        std::vector<css::beans::PropertyValue> settings;  // author, date and comment
    };

    explicit TrackedChanges(const Reference<css::lang::XComponent>& document) {
        Reference<css::document::XRedlinesSupplier> supplier(document, UNO_QUERY);
        if (!supplier.is()) return;
        Reference<css::container::XEnumeration> all = supplier->getRedlines()->createEnumeration();
        while (all->hasMoreElements()) {
            Reference<css::beans::XPropertySet> redline(all->nextElement(), UNO_QUERY);
            if (!redline.is()) continue;
            Change change;
            redline->getPropertyValue(Ascii("RedlineType")) >>= change.type;
            if (change.type != "Insert" && change.type != "Delete") continue;
            redline->getPropertyValue(Ascii("RedlineStart")) >>= change.start;
            redline->getPropertyValue(Ascii("RedlineEnd")) >>= change.end;
            if (!change.start.is() || !change.end.is()) continue;
            for (const char* name : {"RedlineAuthor", "RedlineDateTime", "RedlineComment"})
                change.settings.push_back(css::beans::PropertyValue(
                    Ascii(name), 0, redline->getPropertyValue(Ascii(name)),
                    css::beans::PropertyState_DIRECT_VALUE));
            changes_.push_back(std::move(change));
        }
    }

    // The change that the run at range (in text) lies in; none when it lies in none.
    const Change* Around(const Reference<css::text::XText>& text,
                         const Reference<css::text::XTextRange>& range) const {
        Reference<css::text::XTextRangeCompare> compare(text, UNO_QUERY);
        if (!compare.is()) return nullptr;
        for (const Change& change : changes_) {
            try {
                // The office may give a change's ends either way round.
                Reference<css::text::XTextRange> first = change.start, last = change.end;
                if (compare->compareRegionStarts(first, last) < 0) std::swap(first, last);
                if (compare->compareRegionStarts(first, range) >= 0 &&
                    compare->compareRegionEnds(range, last) >= 0)
                    return &change;
            } catch (const css::lang::IllegalArgumentException&) {
                // A change in another text.
            }
        }
        return nullptr;
    }

    // Makes the change again over written, the new text of a run that lay in it.
    static void MakeAgain(const Change& change, const Reference<css::text::XTextRange>& written) {
        Reference<css::text::XRedline>(written, UNO_QUERY_THROW)
            ->makeRedline(change.type, Sequence<css::beans::PropertyValue>(
                                           change.settings.data(),
                                           static_cast<sal_Int32>(change.settings.size())));
    }

  private:
    std::vector<Change> changes_;
};

// Takes the changes of value runs (Walk::values) out of changes, each checked against
// what the document holds now; gives the writes to make once the text has changed.
std::vector<std::function<void()>> TakeValueChanges(Walk& walk, office::Changes& changes) {
    std::vector<std::function<void()>> writes;
    std::erase_if(changes.runs, [&](office::RunChange& change) {
        auto value = walk.values.find(change.origin);
        if (value == walk.values.end()) return false;
        if (value->second.read() != change.oldText)
            throw ApplyError("the value " + change.origin +
                             " does not hold the text it was loaded with");
        writes.push_back(
            [write = value->second.write, pieces = std::move(change.pieces)] { write(pieces); });
        return true;
    });
    return writes;
}

// The text portions of one paragraph at a time, for the changes of its runs. A change
// after a run leaves the run where it is, so the portions listed before the last run
// of a paragraph changed still stand for the runs before it.
class ParagraphPortions {
  public:
    Reference<css::text::XTextRange> Find(const Portion& portion) {
        if (portion.paragraphNumber != number_) {
            portions_ = TextPortionsOf(portion.paragraph);
            number_ = portion.paragraphNumber;
        }
        if (portion.index >= static_cast<int>(portions_.size()) ||
            DocumentText(portions_[portion.index]->getString()) != portion.oldText)
            throw ApplyError("the runs of a paragraph moved while the document was changed");
        return portions_[portion.index];
    }

  private:
    int number_ = 0;
    std::vector<Reference<css::text::XTextRange>> portions_;
};

// The text of pieces that all have one format, which a cell of plain text can hold as
// its own text and format; nothing for pieces it cannot (several formats, a line
// break or another control character, or no text: those keep to the run's text).
std::optional<std::u16string> PlainText(const std::vector<office::Run>& pieces) {
    std::u16string text;
    for (const auto& piece : pieces) {
        if (piece.format != pieces.front().format) return std::nullopt;
        text += piece.text;
    }
    if (text.empty() || std::any_of(text.begin(), text.end(), [](char16_t c) { return c < u' '; }))
        return std::nullopt;
    return text;
}

// Writes a change of the run that is the whole of a cell of plain text through the cell
// itself: its text, then the settings of its format that differ. False (and nothing
// written) where the pieces need the cell's text walked.
bool WritePlainCell(const Portion& kept, const office::RunChange& change) {
    const std::optional<std::u16string> text = PlainText(change.pieces);
    if (!text) return false;
    const Reference<css::text::XText> cell = kept.findText();
    if (PlainCellText(Reference<css::table::XCell>(cell, UNO_QUERY_THROW)) != change.oldText)
        throw ApplyError("the run " + change.origin + " moved while the document was changed");
    const Reference<css::beans::XPropertySet> props(cell, UNO_QUERY_THROW);
    const office::CharFormat before = ReadFormat(props);
    // A cell's text set as a string stays text (never a number or a formula).
    cell->setString(ToOU(*text));
    WriteFormat(props, change.pieces.front().format, &before);
    return true;
}

// Applies the changes of request; changing is set once the first change is made.
std::string Apply(const Reference<css::lang::XComponent>& document, std::string_view request,
                  bool& changing) {
    office::Changes changes = office::ChangesFromJson(request);
    Walk walk(true);
    WalkDocument(document, walk);
    const std::vector<std::function<void()>> valueWrites = TakeValueChanges(walk, changes);

    // Every change is checked before the first one is made: the document is either
    // changed as asked or not at all.
    std::vector<std::pair<const Portion*, const office::RunChange*>> runs;
    for (const auto& change : changes.runs) {
        auto it = walk.portions.find(change.origin);
        if (it == walk.portions.end())
            throw ApplyError("no run " + change.origin + " in the document");
        if (it->second.oldText != change.oldText)
            throw ApplyError("the run " + change.origin +
                             " does not hold the text it was loaded with");
        runs.emplace_back(&it->second, &change);
    }
    for (const auto& change : changes.stories)
        if (!walk.storyTexts.count(change.story))
            throw ApplyError("no empty story " + change.story);

    // Nothing of this is to be undone, and no view is to follow it: both cost more than
    // the changes themselves (a layout after every change). The controllers stay locked:
    // unlocking would lay the whole document out at once, which storing does anyway.
    Reference<css::document::XUndoManagerSupplier> undo(document, UNO_QUERY);
    if (undo.is()) undo->getUndoManager()->lock();
    Reference<css::frame::XModel> model(document, UNO_QUERY);
    if (model.is()) model->lockControllers();
    struct UnlockUndo {
        Reference<css::document::XUndoManagerSupplier> undo;
        ~UnlockUndo() {
            try {
                if (undo.is()) undo->getUndoManager()->unlock();
            } catch (const css::uno::Exception&) {
            }
        }
    } unlock{undo};
    // A spreadsheet copies what each change replaces for its undo before it asks the
    // locked undo manager, which then throws the copy away: it is told not to.
    struct NoSheetUndo {
        Reference<css::beans::XPropertySet> sheets;
        bool was = false;
        explicit NoSheetUndo(const Reference<css::lang::XComponent>& document)
            : sheets(Reference<css::sheet::XSpreadsheetDocument>(document, UNO_QUERY), UNO_QUERY) {
            if (sheets.is() && (sheets->getPropertyValue(Ascii("IsUndoEnabled")) >>= was) && was)
                sheets->setPropertyValue(Ascii("IsUndoEnabled"), Any(false));
        }
        ~NoSheetUndo() {
            try {
                if (was) sheets->setPropertyValue(Ascii("IsUndoEnabled"), Any(true));
            } catch (const css::uno::Exception&) {
            }
        }
    } noSheetUndo(document);

    changing = true;
    ApplySheetFonts(document, changes.sheetFonts);
    // From the last run to the first: in some texts a change moves the runs after it.
    std::sort(runs.begin(), runs.end(),
              [](const auto& a, const auto& b) { return a.first->order > b.first->order; });
    std::set<std::string> touched;
    ParagraphPortions paragraph;
    StoryWalkedAgain again;
    const TrackedChanges trackedChanges(document);
    for (const auto& [kept, change] : runs) {
        if (kept->plainCell && WritePlainCell(*kept, *change)) {
            touched.insert(change->origin.substr(0, change->origin.find('/')));
            continue;
        }
        const Portion* portion = kept;
        Reference<css::text::XTextRange> range;
        if (kept->paragraph.is()) {
            range = paragraph.Find(*kept);
        } else {
            portion = again.Find(change->origin, *kept);
            if (portion) {
                const auto ranges = TextPortionsOf(portion->paragraph);
                if (portion->index < static_cast<int>(ranges.size()))
                    range = ranges[portion->index];
                // A change of another line of a cell may make the office cut this
                // line's runs anew: the run is then found by where its text starts.
                if (!range.is() || DocumentText(range->getString()) != change->oldText)
                    range = RangeAt(portion->text, ranges, portion->offset, change->oldText.size());
            }
            if (!range.is() || DocumentText(range->getString()) != change->oldText)
                throw ApplyError("the run " + change->origin +
                                 " moved while the document was changed");
        }
        // The format is read only now, for the runs that change.
        office::CharFormat format =
            ReadFormat(Reference<css::beans::XPropertySet>(range, UNO_QUERY));
        const TrackedChanges::Change* tracked = trackedChanges.Around(portion->text, range);
        const Reference<css::text::XTextRange> written =
            WritePieces(portion->text, range, change->oldText.size(), change->pieces, &format);
        if (tracked && written.is()) TrackedChanges::MakeAgain(*tracked, written);
        touched.insert(change->origin.substr(0, change->origin.find('/')));
    }
    for (const auto& change : changes.stories) {
        const auto& text = walk.storyTexts[change.story];
        WritePieces(text, Reference<css::text::XTextRange>(text.get()),
                    text->getString().getLength(), change.pieces, nullptr);
        touched.insert(change.story);
    }
    for (const auto& story : touched)
        if (auto it = walk.afterChange.find(story); it != walk.afterChange.end()) it->second();
    for (const auto& write : valueWrites) write();
    // Last: the steps above still reach the shapes of the groups as the walk found them.
    ApplyUngroups(document, changes.ungrouped);

    return office::json::Write(
        office::json::Object{{"runs", static_cast<int>(runs.size() + valueWrites.size())},
                             {"stories", static_cast<int>(changes.stories.size())}});
}

// Work handed to the office's main thread, and its outcome.
class MainThreadWork : public cppu::WeakImplHelper1<css::awt::XCallback> {
  public:
    explicit MainThreadWork(std::function<Any()> work) : work_(std::move(work)) {}

    void SAL_CALL notify(const Any&) override {
        Any result;
        std::exception_ptr error;
        try {
            result = work_();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
        error_ = error;
        done_ = true;
        finished_.notify_all();
    }

    Any Wait() {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return done_; });
        if (error_) std::rethrow_exception(error_);
        return result_;
    }

  private:
    std::function<Any()> work_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    Any result_;
    std::exception_ptr error_;
};

// Runs work on the office's main thread and waits for it. Called from the pipe's thread,
// every call into a document would hand the office's global lock over from the main
// thread and back (a thread switch each), and between two calls the main thread runs
// its idle jobs (laying out, spell checking and counting the words of the document),
// which hold the lock for long stretches. On the main thread the calls are plain calls
// and the idle jobs wait until the work is done.
Any OnMainThread(const Reference<css::uno::XComponentContext>& context, std::function<Any()> work) {
    rtl::Reference<MainThreadWork> task(new MainThreadWork(std::move(work)));
    css::awt::AsyncCallback::create(context)->addCallback(task.get(), Any());
    return task->Wait();
}

// Answers the office's questions while loading: a password is never given, and
// anything asked is refused, so a hidden load never waits for a user.
class RefusingHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
  public:
    void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override {
        Any asked = request->getRequest();
        if (cppu::UnoType<css::task::PasswordRequest>::get().isAssignableFrom(asked.getValueType()))
            passwordAsked = true;
        for (const auto& continuation : request->getContinuations()) {
            Reference<css::task::XInteractionAbort> abort(continuation, UNO_QUERY);
            if (abort.is()) abort->select();
        }
    }
    std::atomic<bool> passwordAsked = false;
};

// Loads a document hidden and locks its controllers at once, on the main thread, so no
// idle job of the office starts on it: nothing the service does needs the spelling or
// the word counts, and storing lays out what it needs itself.
Any LoadLocked(const Reference<css::uno::XComponentContext>& context, const OUString& url,
               Sequence<css::beans::PropertyValue> arguments) {
    rtl::Reference<RefusingHandler> handler(new RefusingHandler);
    css::beans::PropertyValue handlerArgument;
    handlerArgument.Name = Ascii("InteractionHandler");
    handlerArgument.Value <<= Reference<css::task::XInteractionHandler>(handler.get());
    arguments.realloc(arguments.getLength() + 1);
    arguments[arguments.getLength() - 1] = handlerArgument;
    Reference<css::frame::XComponentLoader> loader(css::frame::Desktop::create(context),
                                                   UNO_QUERY_THROW);
    Reference<css::lang::XComponent> document =
        loader->loadComponentFromURL(url, Ascii("_blank"), 0, arguments);
    Reference<css::frame::XModel> model(document, UNO_QUERY);
    if (model.is()) model->lockControllers();
    Sequence<css::beans::NamedValue> result(2);
    result[0] = css::beans::NamedValue(Ascii("Document"), Any(document));
    result[1] = css::beans::NamedValue(Ascii("PasswordAsked"), Any(bool(handler->passwordAsked)));
    return Any(result);
}

std::string Utf8(const OUString& s) {
    return rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr();
}

class WalkerJob : public cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo> {
  public:
    explicit WalkerJob(const Reference<css::uno::XComponentContext>& context) : context_(context) {}

    Any SAL_CALL execute(const Sequence<css::beans::NamedValue>& arguments) override {
        OUString command, request, url;
        Reference<css::lang::XComponent> document;
        Sequence<css::beans::PropertyValue> loadArguments;
        for (const auto& argument : arguments) {
            if (argument.Name == "Command") argument.Value >>= command;
            if (argument.Name == "Request") argument.Value >>= request;
            if (argument.Name == "Document") argument.Value >>= document;
            if (argument.Name == "URL") argument.Value >>= url;
            if (argument.Name == "Arguments") argument.Value >>= loadArguments;
        }
        if (command == "load")
            return OnMainThread(context_, [&] { return LoadLocked(context_, url, loadArguments); });
        if (!document.is())
            throw css::lang::IllegalArgumentException(Ascii("no document given"), *this, 0);
        if (command == "close")
            return OnMainThread(context_, [&] {
                Reference<css::util::XCloseable> closeable(document, UNO_QUERY);
                if (closeable.is())
                    closeable->close(true);
                else
                    document->dispose();
                return Any();
            });
        if (command == "store")
            return OnMainThread(context_, [&] {
                Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
                    ->storeToURL(url, StoreArguments(document, loadArguments));
                return Any();
            });
        try {
            std::string result;
            if (command == "walk") {
                OnMainThread(context_, [&] {
                    Walk walk(false);
                    WalkDocument(document, walk);
                    result = office::DocumentToJson(walk.document);
                    return Any();
                });
            } else if (command == "apply") {
                bool changing = false;
                try {
                    OnMainThread(context_, [&] {
                        result = Apply(document, Utf8(request), changing);
                        return Any();
                    });
                } catch (const css::uno::Exception& e) {
                    if (changing) throw ChangedInPart(Utf8(e.Message));
                    throw;
                } catch (const std::exception& e) {
                    if (changing) throw ChangedInPart(e.what());
                    throw;
                }
            } else {
                throw ApplyError("unknown command " + Utf8(command));
            }
            return Any(rtl::OStringToOUString(rtl::OString(result.data(), result.size()),
                                              RTL_TEXTENCODING_UTF8));
        } catch (const ChangedInPart& e) {
            throw css::uno::RuntimeException(
                "the document was changed in part: " +
                    rtl::OStringToOUString(rtl::OString(e.what()), RTL_TEXTENCODING_UTF8),
                *this);
        } catch (const std::exception& e) {
            // A C++ exception must not leave the component: it would end the office.
            throw css::lang::IllegalArgumentException(
                rtl::OStringToOUString(rtl::OString(e.what()), RTL_TEXTENCODING_UTF8), *this, 0);
        }
    }

    OUString SAL_CALL getImplementationName() override { return Ascii(kImplementationName); }
    sal_Bool SAL_CALL supportsService(const OUString& name) override {
        return cppu::supportsService(this, name);
    }
    Sequence<OUString> SAL_CALL getSupportedServiceNames() override {
        OUString name = Ascii(kImplementationName);
        return Sequence<OUString>(&name, 1);
    }

  private:
    Reference<css::uno::XComponentContext> context_;
};

Reference<css::uno::XInterface> SAL_CALL
Create(const Reference<css::uno::XComponentContext>& context) {
    return static_cast<cppu::OWeakObject*>(new WalkerJob(context));
}

OUString SAL_CALL ImplementationName() {
    return Ascii(kImplementationName);
}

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

extern "C" SAL_DLLPUBLIC_EXPORT void component_getImplementationEnvironment(
    const char** environmentTypeName, uno_Environment**) {
    *environmentTypeName = CPPU_CURRENT_LANGUAGE_BINDING_NAME;
}
