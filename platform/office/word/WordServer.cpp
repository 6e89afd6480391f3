/*
 * Serves a Word application over OLE automation. RegisterWordServer gives each server process its
 * own WordState and an Application object, from which Documents, Selection, Options and
 * AutoCorrect hang. Documents opens files through settings.open or OpenWordFile, or adds empty
 * ones, and WordState keeps the document list and the active document. Every object below a
 * document (Range, Find, Shape, Section, FormField and the rest) holds the WordDocument weakly
 * together with a story id and reads the story anew on each call, so an edit made through one
 * object shows through all the others. Ranges and the selection are Anchors made by
 * WordDocument::NewAnchor, and Find's Execute searches a story's text and edits it through
 * ReplaceAll.
 */
#include "office/word/WordServer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "office/FontNameObject.h"
#include "office/state/InstanceState.h"
#include "office/word/WordDocument.h"
#include "office/word/WordFiles.h"
#include "ole/automation/Automation.h"
#include "win/CodePage.h"

namespace office::word {

namespace {

using ole::Call;
using ole::Variant;

// The class id registered for the server in RegisterWordServer, together with kWordProgId and
// kWordExeName.
constexpr ole::Guid kWordClassId = ole::Guid::Of("{000209FF-0000-0000-C000-000000000046}");

// Word's own texts for the failures its clients may meet.
constexpr char16_t kSource[] = u"Microsoft Word";

// Every Word-level failure goes out as DISP_E_EXCEPTION with kSource as its source and the given
// description. Being noreturn lets callers such as ActiveDocument and the ActiveDocument getter
// end a path with it and no return value.
[[noreturn]] void RaiseWord(std::u16string_view description) {
    ole::RaiseOle(ole::DISP_E_EXCEPTION, kSource, std::u16string(description));
}

// Only a to z are folded to upper case; every other unit, accented letters included, compares as
// it is, so u'é' and u'É' stay different.
char16_t FoldAscii(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

// Compares sizes first, then unit by unit through FoldAscii. Documents.Open uses it to match a
// path against the FullName of each open document, so "C:\\A.DOC" and "c:\\a.doc" name the same
// document while "C:\\A.DOC " does not.
bool SameWideText(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// Declared ahead because WordState::Open holds a pointer to it before its definition further down.
class DocumentObject;

// The saver behind WordDocument::Save may throw plain std::exception, such as the
// std::runtime_error from OpenWordFile; those become Word's own exception with the UTF-8 message
// widened. An OleException is caught first and rethrown unchanged, so its code reaches the client
// as raised.
void Save(WordDocument& document, const std::u16string& path, int format) {
    try {
        document.Save(path, format);
    } catch (const ole::OleException&) {
        throw;
    } catch (const std::exception& error) {
        RaiseWord(win::Utf8ToWide(error.what()));
    }
}

// The state of one Word instance, shared by its application-level objects.
struct WordState {
    // The hooks and the version given to RegisterWordServer; show and open, when set, replace the
    // desktop viewer and OpenWordFile.
    WordServerSettings settings;
    // Starts hidden: files opened before Visible is set true are shown only when SetVisible sees
    // it become true.
    bool visible = false;
    bool screenUpdating = true;
    // Close raises on an unsaved document it would prompt for unless this is 0.
    int displayAlerts = -1;                   // wdAlertsAll
    // Keyed by the SwitchesObject class name, a dot and the member name, such as
    // "Options.IgnoreUppercase"; a key never written reads as true.
    std::map<std::string, Variant> switches;  // Options and AutoCorrect settings, as written
    // Made in RegisterWordServer before the Application object; StartupPath, Run, CommandBars and
    // Quit go straight to it.
    std::shared_ptr<office::state::InstanceState> installer;  // startup templates, command bars

    // One entry of the document list: the document, the one Document object clients get for it,
    // and whether it came from a file.
    struct Open {
        // Close erases the entry and with it this pointer; every other object reaches the document
        // through weak pointers, so they fail once it is gone.
        std::shared_ptr<WordDocument> model;  // the only owner: closing ends it
        // Stored so that Documents.Item, Documents.Open of an already open path and ActiveDocument
        // all give back the same object.
        std::shared_ptr<DocumentObject> object;
        // Only documents from files are handed to the viewer, since an added document has no file
        // to show.
        bool fromFile = false;  // opened, not added
    };
    // In the order they were opened or added; Close makes the last remaining one active.
    std::vector<Open> documents;
    // Weak, so a closed document leaves no active one behind; ActiveDocument raises then.
    std::weak_ptr<WordDocument> active;
    // Only grows, so a closed Document2 is not reused: the next Add gives Document3.
    int untitled = 0;

    // The selection: a live range in the active document.
    std::weak_ptr<WordDocument> selectionDocument;
    // Reset together with selectionDocument; SelectionObject::Document makes a new one at the
    // start of the active document's main story when either is missing.
    std::shared_ptr<Anchor> selection;

    // Hands the document's file to the user's viewer.
    void Show(const WordDocument& document) const {
        if (settings.show)
            settings.show(document.FullName());
        else
            ShowOnDesktop(document.FullName());
    }

    // Shows files only when Visible goes from false to true; setting it true twice shows each file
    // once, and setting it false shows nothing.
    void SetVisible(bool shown) {
        if (shown && !visible)
            for (const Open& open : documents)
                if (open.fromFile) Show(*open.model);
        visible = shown;
    }

    // Locks the weak pointer so the document stays alive for the caller's use; raises Word's
    // message when nothing is active.
    std::shared_ptr<WordDocument> ActiveDocument() const {
        auto document = active.lock();
        if (!document) RaiseWord(u"This command is not available because no document is open.");
        return document;
    }
};

using StatePtr = std::shared_ptr<WordState>;

// --- Font ---------------------------------------------------------------------

using FontObject = office::FontNameObject<WordDocument>;

// --- Find -----------------------------------------------------------------------

struct FindSettings {
    // The text searched for; Execute finds nothing when it is empty.
    std::u16string text;
    std::u16string replacementText;
    // Applies only when format is true as well; Execute builds the per-unit font flags only then.
    std::u16string font;             // the search condition; empty: none
    // Passed to ReplaceAll only when format is true; otherwise an empty view goes, keeping the
    // found text's font.
    std::u16string replacementFont;  // empty: keep the found text's font
    bool forward = true;
    // 1 makes Execute search the whole story; any other value keeps the search inside the range.
    int wrap = 0;  // wdFindStop
    // Turns the font condition and the replacement font on; without it both are ignored.
    bool format = false;
    bool matchCase = false;
    bool matchWholeWord = false;
    // This switch and the three next to it, like a backward search, are refused by SearchOf with
    // E_NOTIMPL.
    bool matchWildcards = false;
    bool matchSoundsLike = false;
    bool matchAllWordForms = false;
};

// A search of one Execute: the settings with the arguments given to it.
struct Search {
    // A copy, so the arguments of one Execute never change what the Find object keeps for the
    // next.
    FindSettings settings;
    // Checked by SearchOf to be 0, 1 or 2; Execute treats 1 like 2 for replacing but stops at the
    // first match.
    int replace = 0;  // wdReplaceNone, wdReplaceOne, wdReplaceAll
};

// Each argument given overrides its setting in the copy only. Example: Execute("a", True) with
// MatchCase False on the Find object searches case-sensitively once, and the next Execute() is
// case-insensitive again. Argument 10 is Replace; arguments past it are accepted by the member
// table but not read.
Search SearchOf(const FindSettings& settings, const Call& call) {
    Search search{settings, 0};
    FindSettings& s = search.settings;
    if (call.Given(0)) s.text = call.Arg(0).ToString();
    if (call.Given(1)) s.matchCase = call.Arg(1).ToBool();
    if (call.Given(2)) s.matchWholeWord = call.Arg(2).ToBool();
    if (call.Given(3)) s.matchWildcards = call.Arg(3).ToBool();
    if (call.Given(4)) s.matchSoundsLike = call.Arg(4).ToBool();
    if (call.Given(5)) s.matchAllWordForms = call.Arg(5).ToBool();
    if (call.Given(6)) s.forward = call.Arg(6).ToBool();
    if (call.Given(7)) s.wrap = call.Arg(7).ToInt32();
    if (call.Given(8)) s.format = call.Arg(8).ToBool();
    if (call.Given(9)) s.replacementText = call.Arg(9).ToString();
    if (call.Given(10)) search.replace = call.Arg(10).ToInt32();
    // Checked after all arguments are applied, so a switch turned on in the Find object fails here
    // even when Execute does not name it.
    if (s.matchWholeWord || s.matchWildcards || s.matchSoundsLike || s.matchAllWordForms ||
        !s.forward)
        ole::RaiseOle(ole::E_NOTIMPL, kSource,
                      u"Only forward searches for literal text are supported.");
    // Raised without a description, unlike the other refusals here.
    if (search.replace < 0 || search.replace > 2) ole::RaiseOle(ole::E_INVALIDARG);
    return search;
}

// Whether text matches story text at pos (the story text given as units).
bool MatchesAt(std::u16string_view storyText, std::size_t pos, std::u16string_view text,
               bool matchCase) {
    // Keeps the loop below inside the story: a match cannot run past its end.
    if (pos + text.size() > storyText.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t a = storyText[pos + i], b = text[i];
        if (matchCase ? a != b : FoldAscii(a) != FoldAscii(b)) return false;
    }
    return true;
}

// The first place from pos on where text matches the story text; npos when none. A
// search that matches case jumps from candidate to candidate (most searches of a
// conversion find nothing in most stories).
std::size_t NextMatch(std::u16string_view storyText, std::size_t pos, std::u16string_view text,
                      bool matchCase) {
    // A case-sensitive search uses the string view's own find, which jumps straight to candidates.
    if (matchCase) return storyText.find(text, pos);
    // A case-insensitive search tries every position in turn with ASCII folding; for an empty
    // story shorter than the text the loop does not run and npos comes back.
    for (; pos + text.size() <= storyText.size(); ++pos)
        if (MatchesAt(storyText, pos, text, false)) return pos;
    return std::u16string_view::npos;
}

// Per unit of the story: whether it is in the font the search asks for.
std::vector<bool> UnitsInFont(const Story& story, std::u16string_view font) {
    // One flag per unit, run after run. Example: runs "ab" in Arial and "c" in Times with font
    // Arial give true, true, false.
    std::vector<bool> inFont;
    inFont.reserve(StoryLength(story));
    for (const Run& run : story.runs)
        inFont.resize(inFont.size() + run.text.size(), run.format.font == font);
    return inFont;
}

// Runs one Execute on the story of anchor; gives whether anything was found. A
// successful search redefines anchor to the found text, a replacement to the last
// replacement made.
bool Execute(WordDocument& document, Anchor& anchor, const Search& search) {
    // Returns false without touching the anchor when nothing is found, so the range keeps its
    // span.
    const FindSettings& s = search.settings;
    // An empty search text finds nothing instead of matching at every position.
    if (s.text.empty()) return false;
    const std::string story = anchor.story;
    // A case-sensitive search first asks the document whether the story holds those units at all,
    // before reading its text.
    if (s.matchCase && !document.StoryHasUnits(story, s.text)) return false;
    const std::u16string& text = document.TextOfStory(story);
    // The font condition needs both the Format switch and a font name.
    const bool fontCondition = s.format && !s.font.empty();
    std::vector<bool> inFont;  // made at the first match, if there is one
    // Wrap "continue" searches the whole story; "stop" and "ask" the range only.
    const Span scope = s.wrap == 1 ? Span{0, text.size()} : anchor.span;

    // Positions in the text before any replacement; ReplaceAll gets them all at once and shifts
    // them itself.
    std::vector<std::size_t> found;  // match positions in the text as it was
    // pos moves past each replacement or by one after a font miss, so the loop always ends.
    for (std::size_t pos = scope.start; pos + s.text.size() <= scope.end;) {
        pos = NextMatch(text, pos, s.text, s.matchCase);
        // A match that runs past the scope's end counts as none, and the search stops there.
        if (pos == std::u16string::npos || pos + s.text.size() > scope.end) break;
        // Built only once a text match is found, so stories without a match never pay for the font
        // flags.
        if (fontCondition && inFont.empty()) inFont = UnitsInFont(document.StoryOf(story), s.font);
        bool match = true;
        // Every unit of the match must be in the font; one unit in another font rejects the whole
        // match.
        for (std::size_t i = 0; match && fontCondition && i < s.text.size(); ++i)
            match = inFont[pos + i];
        // A rejected match moves on by one unit, so overlapping candidates are still tried.
        if (!match) {
            ++pos;
            continue;
        }
        found.push_back(pos);
        // A plain find and a replace-one stop at the first match; only replace-all collects every
        // match.
        if (search.replace != 2) break;
        // Skipping the matched text means "aa" in "aaaa" is found at 0 and 2, never at 1 or 3.
        pos += s.text.size();  // replacements are never searched again
    }
    if (found.empty()) return false;
    // A find without replacing moves the anchor to the first match and leaves the text as it was.
    if (search.replace == 0) {
        anchor.span = {found.front(), found.front() + s.text.size()};
        return true;
    }
    // All replacements in one pass; each one moves the matches after it by what it
    // added or removed, so the last one lands where the others' growth puts it.
    document.ReplaceAll(story, found, s.text.size(), s.replacementText,
                        s.format ? std::u16string_view(s.replacementFont) : std::u16string_view());
    // Signed, since a replacement may be shorter than the text it replaces.
    const long long growth =
        static_cast<long long>(s.replacementText.size()) - static_cast<long long>(s.text.size());
    // Each earlier replacement shifts the last match by growth. Example: matches at 2, 10 and 20
    // of a 3-unit text replaced by 5 units give growth 2, so the last replacement starts at 20 + 2
    // × 2 = 24 and the anchor becomes {24, 29}.
    const std::size_t lastStart = static_cast<std::size_t>(
        static_cast<long long>(found.back()) + growth * static_cast<long long>(found.size() - 1));
    const Span last{lastStart, lastStart + s.replacementText.size()};
    anchor.span = last;
    return true;
}

// Find.Replacement: shares its FindSettings with the Find object that made it, so Text and Font
// written here are what Execute later reads unless its ReplaceWith argument is given.
class ReplacementObject : public ole::ModelObject<WordDocument> {
  public:
    ReplacementObject(std::shared_ptr<ole::ServerProcess> process,
                      std::weak_ptr<WordDocument> document, std::shared_ptr<FindSettings> settings)
        : ModelObject(std::move(process), std::move(document)), settings_(std::move(settings)) {}
    std::string_view ClassName() const override { return "Replacement"; }

  protected:
    // Built once for all Replacement objects; each lambda reaches its own object's settings
    // through self.
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<ReplacementObject>()
                .Method("ClearFormatting", [](ReplacementObject& self,
                                              Call&) { self.settings_->replacementFont.clear(); })
                .GetPut(
                    "Text",
                    [](ReplacementObject& self, Call&) { return self.settings_->replacementText; },
                    [](ReplacementObject& self, Call& call) {
                        self.settings_->replacementText = call.Value().ToString();
                    })
                .Get("Font", [](ReplacementObject& self, Call&) {
                    // The Font object keeps the settings alive by this shared pointer, so it still
                    // works after the Replacement object is released.
                    auto settings = self.settings_;
                    return std::make_shared<FontObject>(
                        self.Process(), self.WeakModel(),
                        [settings] { return settings->replacementFont; },
                        [settings](std::u16string name) {
                            settings->replacementFont = std::move(name);
                        });
                });
        return table;
    }

  private:
    // Shared with the Find object and through it with the range's find_.
    std::shared_ptr<FindSettings> settings_;
};

// Makes the getter and putter of one boolean switch from a pointer to a FindSettings member. The
// lambdas reach settings_ from outside the class, which is why FindObject declares settings_
// public.
template <class T, class Field>
auto BoolSetting(Field FindSettings::*field) {
    return std::pair{
        [field](T& self, Call&) { return (*self.settings_).*field; },
        [field](T& self, Call& call) { (*self.settings_).*field = call.Value().ToBool(); }};
}

// Range.Find: its settings belong to the range and its anchor is the range's own, so a successful
// Execute moves that very range to what it found or replaced.
class FindObject : public ole::ModelObject<WordDocument> {
  public:
    FindObject(std::shared_ptr<ole::ServerProcess> process, std::weak_ptr<WordDocument> document,
               std::shared_ptr<FindSettings> settings, std::shared_ptr<Anchor> anchor)
        : ModelObject(std::move(process), std::move(document)),
          settings_(std::move(settings)),
          anchor_(std::move(anchor)) {}
    // Public so that BoolSetting's lambdas can reach it.
    std::string_view ClassName() const override { return "Find"; }
    // Public so that BoolSetting's lambdas can reach it.
    std::shared_ptr<FindSettings> settings_;

  protected:
    const ole::MemberTable& Members() const override {
        // Built in a lambda because the seven switch members are added in a loop after the fixed
        // members.
        static const ole::MemberTable table = [] {
            ole::MembersOf<FindObject> members;
            members
                .Method("ClearFormatting",
                        [](FindObject& self, Call&) { self.settings_->font.clear(); })
                .Get("Replacement",
                     [](FindObject& self, Call&) {
                         return std::make_shared<ReplacementObject>(
                             self.Process(), self.WeakModel(), self.settings_);
                     })
                .GetPut(
                    "Text", [](FindObject& self, Call&) { return self.settings_->text; },
                    [](FindObject& self, Call& call) {
                        self.settings_->text = call.Value().ToString();
                    })
                .GetPut(
                    "Wrap", [](FindObject& self, Call&) { return self.settings_->wrap; },
                    [](FindObject& self, Call& call) {
                        self.settings_->wrap = call.Value().ToInt32();
                    })
                .Get("Font",
                     [](FindObject& self, Call&) {
                         auto settings = self.settings_;
                         return std::make_shared<FontObject>(
                             self.Process(), self.WeakModel(),
                             [settings] { return settings->font; },
                             [settings](std::u16string name) { settings->font = std::move(name); });
                     })
                .Method("Execute",
                        [](FindObject& self, Call& call) {
                            // The settings as they stand now, with this call's arguments on a
                            // copy.
                            const Search search = SearchOf(*self.settings_, call);
                            // Gives back whether anything was found; Model() fails once the
                            // document is gone.
                            return Execute(*self.Model(), *self.anchor_, search);
                        },
                        {0, 15});
            // Each entry becomes a boolean GetPut member through BoolSetting, all on the same
            // FindSettings.
            const std::pair<const char*, bool FindSettings::*> switches[] = {
                {"Forward", &FindSettings::forward},
                {"Format", &FindSettings::format},
                {"MatchCase", &FindSettings::matchCase},
                {"MatchWholeWord", &FindSettings::matchWholeWord},
                {"MatchWildcards", &FindSettings::matchWildcards},
                {"MatchSoundsLike", &FindSettings::matchSoundsLike},
                {"MatchAllWordForms", &FindSettings::matchAllWordForms},
            };
            for (const auto& [name, field] : switches) {
                auto [get, put] = BoolSetting<FindObject>(field);
                members.GetPut(name, get, put);
            }
            // The members built up so far are turned into the one static table.
            return ole::MemberTable(members);
        }();
        return table;
    }

  private:
    // The same anchor as the range that made this object.
    std::shared_ptr<Anchor> anchor_;
};

// --- Range ----------------------------------------------------------------------

class RangeObject : public ole::ModelObject<WordDocument> {
  public:
    // Holds the anchor the document made for it and the instance state, which Select and child
    // ranges need.
    RangeObject(std::shared_ptr<ole::ServerProcess> process, std::weak_ptr<WordDocument> document,
                std::shared_ptr<Anchor> anchor, StatePtr state)
        : ModelObject(std::move(process), std::move(document)),
          anchor_(std::move(anchor)),
          state_(std::move(state)) {}
    std::string_view ClassName() const override { return "Range"; }

    // Every range gets its own new anchor, so Duplicate, Characters items and text-frame ranges
    // can be moved apart from the range they came from.
    static std::shared_ptr<RangeObject> Make(const std::shared_ptr<ole::ServerProcess>& process,
                                             const std::shared_ptr<WordDocument>& document,
                                             std::string story, Span span, StatePtr state) {
        return std::make_shared<RangeObject>(
            process, document, document->NewAnchor(std::move(story), span), std::move(state));
    }

  protected:
    const ole::MemberTable& Members() const override;

  private:
    // Looks the story up anew each time; Model() fails once the document is closed.
    const Story& StoryNow() const { return Model()->StoryOf(anchor_->story); }
    Variant Characters();
    Variant Delete(const Call& call);
    void Select();

    std::shared_ptr<Anchor> anchor_;
    StatePtr state_;
    // Made by the first Find and reused, so settings written through one Find object are seen by
    // the next Find of the same range.
    std::shared_ptr<FindSettings> find_;  // made on first use, kept with the range
};

// The character list is worked out anew on each Count or Item call, so it follows edits to the
// story and moves of this range.
Variant RangeObject::Characters() {
    // The lambdas hold the range itself, keeping its anchor and state alive while the collection
    // lives.
    auto self = std::static_pointer_cast<RangeObject>(shared_from_this());
    auto items = [self] {
        // LiveModel is used because the collection may be read after the document is closed.
        const auto document = ole::LiveModel(self->WeakModel());
        return word::Characters(document->StoryOf(self->anchor_->story), self->anchor_->span);
    };
    return std::make_shared<ole::ListCollection>(
        Process(), "Characters",
        ole::CollectionView{
            [items] { return static_cast<int>(items().size()); },
            [self, items](int index) -> Variant {
                // Items are numbered from 1; each is a new one-character range on the same story.
                return Make(self->Process(), self->Model(), self->anchor_->story,
                            items()[index - 1], self->state_);
            },
            {},
        });
}

// Delete(Unit, Count): a range with text loses its text; an empty range the Count
// characters after it. Gives the number of characters deleted.
Variant RangeObject::Delete(const Call& call) {
    // Unit 1 is characters; any other unit given is refused.
    if (call.Given(0) && call.Arg(0).ToInt32() != 1)
        ole::RaiseOle(ole::E_NOTIMPL, kSource, u"Only characters can be deleted.");
    // Count defaults to one character.
    const int count = call.Given(1) ? call.Arg(1).ToInt32() : 1;
    const auto document = Model();
    Span span = anchor_->span;
    // A range with text is deleted whole, and the result stays 1 whatever its length.
    int deleted = 1;
    // An empty range deletes forward from its position instead.
    if (span.start == span.end) {
        const auto after =
            word::Characters(document->StoryOf(anchor_->story),
                             {span.start, StoryLength(document->StoryOf(anchor_->story))});
        // Clamped between 0 and the characters left. Example: Count 5 with 3 characters after the
        // range deletes 3; Count 0 or a negative Count deletes nothing and returns 0.
        deleted = std::min<int>(std::max(count, 0), static_cast<int>(after.size()));
        if (deleted == 0) return 0;
        // The end of the last character taken, which may lie more than one unit past its start.
        span.end = after[deleted - 1].end;
    }
    // The anchor's own span is not set here; a range with text is replaced by nothing.
    document->Replace(anchor_->story, span, u"");
    return deleted;
}

// The selection gets a fresh anchor with this range's span, so moving the selection later leaves
// this range where it is.
void RangeObject::Select() {
    const auto document = Model();
    state_->selectionDocument = document;
    state_->selection = document->NewAnchor(anchor_->story, anchor_->span);
}

// Declared here because Range.InlineShapes needs it before the inline shape classes are defined.
ole::DispatchPtr InlineShapesOf(const std::shared_ptr<ole::ServerProcess>& process,
                                const std::shared_ptr<WordDocument>& document,
                                const std::string& story);

const ole::MemberTable& RangeObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<RangeObject>()
            .Get("Start",
                 [](RangeObject& self, Call&) {
                     // Model() is called for its effect alone; the value returned is read from the
                     // anchor.
                     self.Model();
                     return static_cast<int>(self.anchor_->span.start);
                 })
            .Get("End",
                 [](RangeObject& self, Call&) {
                     self.Model();
                     return static_cast<int>(self.anchor_->span.end);
                 })
            .Method("SetRange",
                    [](RangeObject& self, Call& call) {
                        // Both arguments are required and are clamped to the story as it is now.
                        self.anchor_->span = ClampSpan(self.StoryNow(), call.Arg(0).ToInt32(),
                                                       call.Arg(1).ToInt32());
                    },
                    {2, 2})
            .GetPut(
                "Text",
                [](RangeObject& self, Call&) {
                    // Text is read from the current story, so it reflects edits made through other
                    // objects.
                    return TextOf(self.StoryNow(), self.anchor_->span);
                },
                [](RangeObject& self, Call& call) {
                    // Replaces the range's span with the new text in its story.
                    self.Model()->Replace(self.anchor_->story, self.anchor_->span,
                                          call.Value().ToString());
                })
            .Get("Characters", [](RangeObject& self, Call&) { return self.Characters(); })
            .Get("Font",
                 [](RangeObject& self, Call&) {
                     // The font getter and setter capture the weak document and the anchor, so the
                     // Font object keeps following this range as it moves.
                     const auto weak = self.WeakModel();
                     const auto anchor = self.anchor_;
                     return std::make_shared<FontObject>(
                         self.Process(), weak,
                         [weak, anchor] {
                             // The name common to the range's span, as CommonFontName works it
                             // out.
                             return CommonFontName(ole::LiveModel(weak)->StoryOf(anchor->story),
                                                   anchor->span);
                         },
                         [weak, anchor](std::u16string name) {
                             ole::LiveModel(weak)->SetFontName(anchor->story, anchor->span, name);
                         });
                 })
            .Get("Find",
                 [](RangeObject& self, Call&) {
                     // The settings are made only on first Find and stay with the range.
                     if (!self.find_) self.find_ = std::make_shared<FindSettings>();
                     return std::make_shared<FindObject>(self.Process(), self.WeakModel(),
                                                         self.find_, self.anchor_);
                 })
            .Get("Duplicate",
                 [](RangeObject& self, Call&) {
                     // A new range with a new anchor on the same span, independent of this one
                     // from now on.
                     return Make(self.Process(), self.Model(), self.anchor_->story,
                                 self.anchor_->span, self.state_);
                 })
            .Get("InlineShapes",
                 [](RangeObject& self, Call&) {
                     // The inline shapes of the range's whole story, since those shapes have no
                     // character of their own in the text.
                     return InlineShapesOf(self.Process(), self.Model(), self.anchor_->story);
                 })
            .Method("Select", [](RangeObject& self, Call&) { self.Select(); })
            .Method("Delete", [](RangeObject& self, Call& call) { return self.Delete(call); },
                    {0, 2});
    return table;
}

// --- Selection ------------------------------------------------------------------

class SelectionObject : public ole::DispatchObject {
  public:
    // One Selection object serves the Application for its whole life; it keeps no span itself but
    // works on the instance's shared selection anchor.
    SelectionObject(std::shared_ptr<ole::ServerProcess> process, StatePtr state)
        : DispatchObject(std::move(process)), state_(std::move(state)) {}
    std::string_view ClassName() const override { return "Selection"; }

  protected:
    const ole::MemberTable& Members() const override;

  private:
    // The selection's document, placing the selection at its start when it has none.
    std::shared_ptr<WordDocument> Document() const {
        // A selection whose document was closed, or that was never placed, is placed anew in the
        // active document.
        auto document = state_->selectionDocument.lock();
        if (!document || !state_->selection) {
            document = state_->ActiveDocument();
            state_->selectionDocument = document;
            // A new selection starts empty at the start of the main story.
            state_->selection = document->NewAnchor(document->MainStory(), {0, 0});
        }
        return document;
    }
    // Calls Document() first, so reading the story also places a missing selection.
    const Story& StoryNow() const { return Document()->StoryOf(state_->selection->story); }

    StatePtr state_;
};

const ole::MemberTable& SelectionObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<SelectionObject>()
            .Get("Start",
                 [](SelectionObject& self, Call&) {
                     // Called only to place the selection if there is none, before its span is
                     // read.
                     self.Document();
                     return static_cast<int>(self.state_->selection->span.start);
                 })
            .Get("End",
                 [](SelectionObject& self, Call&) {
                     self.Document();
                     return static_cast<int>(self.state_->selection->span.end);
                 })
            .Get("Text",
                 [](SelectionObject& self, Call&) {
                     return TextOf(self.StoryNow(), self.state_->selection->span);
                 })
            .Method("SetRange",
                    [](SelectionObject& self, Call& call) {
                        // C++17 evaluates the right side of an assignment first, so StoryNow
                        // places a missing selection before its span is written.
                        self.state_->selection->span = ClampSpan(
                            self.StoryNow(), call.Arg(0).ToInt32(), call.Arg(1).ToInt32());
                    },
                    {2, 2})
            .Method("SelectCurrentFont",
                    [](SelectionObject& self, Call&) {
                        // The end only ever grows. Example: a selection {4, 6} in a run in one
                        // font that ends at 12 becomes {4, 12}; if SameFontEnd gives 5 it stays
                        // {4, 6}.
                        Span& span = self.state_->selection->span;
                        span.end = std::max(span.end, SameFontEnd(self.StoryNow(), span.start));
                    })
            .Get("Font", [](SelectionObject& self, Call&) {
                // The Font object reads and writes through the shared state at call time, so it
                // follows the selection wherever it is moved later.
                const auto state = self.state_;
                const auto document = self.Document();
                return std::make_shared<FontObject>(
                    self.Process(), document,
                    [state] {
                        // Looks up the selection's document anew each time; LiveModel fails if it
                        // has been closed.
                        const auto doc = ole::LiveModel(state->selectionDocument);
                        return CommonFontName(doc->StoryOf(state->selection->story),
                                              state->selection->span);
                    },
                    [state](std::u16string name) {
                        ole::LiveModel(state->selectionDocument)
                            ->SetFontName(state->selection->story, state->selection->span, name);
                    });
            });
    return table;
}

// --- Shapes, sections, headers and footers ------------------------------------

bool IsShapeStory(const Story& story) {
    // Shapes, WordArt and text frames count as shapes; any other story kind is left out of every
    // Shapes collection.
    return story.kind == StoryKind::Shape || story.kind == StoryKind::WordArt ||
           story.kind == StoryKind::TextFrame;
}

// The ids of the shape stories that pass keep, in document order, read anew each call.
using StoryFilter = std::function<bool(const Story&)>;

// Declared here because Shape.GroupItems needs it before its definition.
ole::DispatchPtr ShapesOf(const std::shared_ptr<ole::ServerProcess>& process,
                          const std::shared_ptr<WordDocument>& document, StatePtr state,
                          std::string className, StoryFilter keep);

// One shape, known by its story id; every member reads the story anew.
class ShapeObject : public ole::ModelObject<WordDocument> {
  public:
    ShapeObject(std::shared_ptr<ole::ServerProcess> process, std::weak_ptr<WordDocument> document,
                std::string story, StatePtr state)
        : ModelObject(std::move(process), std::move(document)),
          story_(std::move(story)),
          state_(std::move(state)) {}
    std::string_view ClassName() const override { return "Shape"; }

  protected:
    const ole::MemberTable& Members() const override;

  private:
    // The shape's story as the document holds it now.
    const Story& StoryNow() const { return Model()->StoryOf(story_); }
    Variant TextFrame();
    Variant TextEffect();

    // The story id; the shape itself is that story.
    std::string story_;
    StatePtr state_;
};

// TextFrame: the frame of a shape with text; TextRange is its whole story.
class TextFrameObject : public ole::ModelObject<WordDocument> {
  public:
    // Created only by Shape.TextFrame, after it checked the shape has a frame.
    TextFrameObject(std::shared_ptr<ole::ServerProcess> process,
                    std::weak_ptr<WordDocument> document, std::string story, StatePtr state)
        : ModelObject(std::move(process), std::move(document)),
          story_(std::move(story)),
          state_(std::move(state)) {}
    std::string_view ClassName() const override { return "TextFrame"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<TextFrameObject>().Get("TextRange", [](TextFrameObject& self, Call&) {
                // The range covers the whole story as it is at this call; later edits move its
                // anchor, not this span.
                const auto document = self.Model();
                const Span whole{0, StoryLength(document->StoryOf(self.story_))};
                return RangeObject::Make(self.Process(), document, self.story_, whole, self.state_);
            });
        return table;
    }

  private:
    std::string story_;
    StatePtr state_;
};

// TextEffectFormat of a WordArt: its whole text and the font of its first character.
class TextEffectObject : public ole::ModelObject<WordDocument> {
  public:
    // Reached from both Shape.TextEffect and InlineShape.TextEffect, each of which checks for a
    // WordArt story first.
    TextEffectObject(std::shared_ptr<ole::ServerProcess> process,
                     std::weak_ptr<WordDocument> document, std::string story)
        : ModelObject(std::move(process), std::move(document)), story_(std::move(story)) {}
    std::string_view ClassName() const override { return "TextEffectFormat"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<TextEffectObject>()
                .GetPut(
                    "Text", [](TextEffectObject& self, Call&) { return self.Text(); },
                    [](TextEffectObject& self, Call& call) {
                        // Writes over the shown text only, so the final paragraph end of the story
                        // stays in place.
                        self.Model()->Replace(self.story_, self.TextSpan(),
                                              call.Value().ToString());
                    })
                .GetPut(
                    "FontName",
                    [](TextEffectObject& self, Call&) {
                        // The font at the story's first unit, whatever fonts the rest of the text
                        // uses.
                        return FormatAt(self.Model()->StoryOf(self.story_), 0).font;
                    },
                    [](TextEffectObject& self, Call& call) {
                        // Setting the font covers the whole story, final paragraph end included.
                        const auto document = self.Model();
                        document->SetFontName(self.story_,
                                              {0, StoryLength(document->StoryOf(self.story_))},
                                              call.Value().ToString());
                    });
        return table;
    }

  private:
    // The text without the final paragraph end, which a WordArt text does not show.
    Span TextSpan() const {
        // Worked out on each call from the story as it is now.
        const Story& story = Model()->StoryOf(story_);
        std::size_t end = StoryLength(story);
        // Example: runs "Hello" and a final non-text run of one unit give the span {0, 5}; a story
        // whose last run is text keeps its full length.
        if (!story.runs.empty() && story.runs.back().kind != RunKind::Text)
            end -= story.runs.back().text.size();
        return {0, end};
    }
    std::u16string Text() const { return TextOf(Model()->StoryOf(story_), TextSpan()); }

    std::string story_;
};

// Raises Word's message for shapes without a frame instead of giving an object that would fail
// later.
Variant ShapeObject::TextFrame() {
    const Story& story = StoryNow();
    // A text frame always has one; a plain shape only when its story has text.
    const bool hasFrame =
        story.kind == StoryKind::TextFrame || (story.kind == StoryKind::Shape && story.hasText);
    if (!hasFrame) RaiseWord(u"This shape has no text frame.");
    return std::make_shared<TextFrameObject>(Process(), WeakModel(), story_, state_);
}

// Only WordArt stories have a TextEffect; every other shape raises.
Variant ShapeObject::TextEffect() {
    if (StoryNow().kind != StoryKind::WordArt) RaiseWord(u"This shape is not WordArt.");
    return std::make_shared<TextEffectObject>(Process(), WeakModel(), story_);
}

const ole::MemberTable& ShapeObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<ShapeObject>()
            .Get("Type",
                 [](ShapeObject& self, Call&) {
                     // A text frame of the loaded document is Word's text box.
                     const Story& story = self.StoryNow();
                     // A text frame with shape type 0 is reported as 17; every other story gives
                     // its own shape type.
                     return story.kind == StoryKind::TextFrame && story.shapeType == 0
                                ? 17
                                : story.shapeType;
                 })
            .Get("Name", [](ShapeObject& self, Call&) { return self.StoryNow().name; })
            .Get("TextFrame", [](ShapeObject& self, Call&) { return self.TextFrame(); })
            .Get("TextEffect", [](ShapeObject& self, Call&) { return self.TextEffect(); })
            .Get("GroupItems", [](ShapeObject& self, Call&) {
                // Only types 6 and 20 have group items; any other shape raises Word's message.
                const int type = self.StoryNow().shapeType;
                // Groups (6) and drawing canvases (20) hold shapes of their own.
                if (type != 6 && type != 20) RaiseWord(u"This shape is not a group.");
                // Copied so the filter does not depend on this Shape object staying alive.
                const std::string parent = self.story_;
                return ShapesOf(self.Process(), self.Model(), self.state_, "GroupShapes",
                                [parent](const Story& s) { return s.parent == parent; });
            });
    return table;
}

// A collection of the stories that pass keep, in document order, read anew on every
// call; make gives the object of the story of an id, and items are found by the
// stories' names.
ole::DispatchPtr StoriesOf(const std::shared_ptr<ole::ServerProcess>& process,
                           const std::weak_ptr<WordDocument>& weak, std::string className,
                           StoryFilter keep, std::function<Variant(const std::string& id)> make) {
    // Scans every story of the document in order each time it is called, so Count, Item and names
    // follow stories added or removed since the collection was made.
    auto ids = [weak, keep] {
        std::vector<std::string> found;
        for (const Story& story : ole::LiveModel(weak)->Model().stories)
            if (keep(story)) found.push_back(story.id);
        return found;
    };
    // Items and names are numbered from 1; the name of an item is its story's name.
    return std::make_shared<ole::ListCollection>(
        process, std::move(className),
        ole::CollectionView{
            [ids] { return static_cast<int>(ids().size()); },
            [ids, make](int index) { return make(ids()[index - 1]); },
            [weak, ids](int index) { return ole::LiveModel(weak)->StoryOf(ids()[index - 1]).name; },
        });
}

// Adds the shape-story test to the caller's filter, so no Shapes collection can hold a story of
// another kind.
ole::DispatchPtr ShapesOf(const std::shared_ptr<ole::ServerProcess>& process,
                          const std::shared_ptr<WordDocument>& document, StatePtr state,
                          std::string className, StoryFilter keep) {
    // Held weakly so the collection does not keep a closed document alive.
    const std::weak_ptr<WordDocument> weak = document;
    return StoriesOf(
        process, weak, std::move(className),
        [keep](const Story& story) { return IsShapeStory(story) && keep(story); },
        [process, weak, state](const std::string& id) -> Variant {
            // Each item is a new Shape object for that story id, sharing the instance state.
            return std::make_shared<ShapeObject>(process, weak, id, state);
        });
}

// An inline shape: a picture or WordArt standing in the text as a character. Word calls
// both pictures (3); only WordArt has a TextEffect.
class InlineShapeObject : public ole::ModelObject<WordDocument> {
  public:
    // One inline shape, known by its story id.
    InlineShapeObject(std::shared_ptr<ole::ServerProcess> process,
                      std::weak_ptr<WordDocument> document, std::string story)
        : ModelObject(std::move(process), std::move(document)), story_(std::move(story)) {}
    std::string_view ClassName() const override { return "InlineShape"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<InlineShapeObject>()
                .Get("Type",
                     [](InlineShapeObject& self, Call&) {
                         // wdInlineShapeEmbeddedOLEObject for objects, else a picture.
                         return self.Model()->StoryOf(self.story_).shapeType == 7 ? 1 : 3;
                     })
                .Get("TextEffect", [](InlineShapeObject& self, Call&) -> Variant {
                    // Only a WordArt story has a TextEffect; pictures and objects raise Word's
                    // message.
                    if (self.Model()->StoryOf(self.story_).kind != StoryKind::WordArt)
                        RaiseWord(u"This shape is not WordArt.");
                    return std::make_shared<TextEffectObject>(self.Process(), self.WeakModel(),
                                                              self.story_);
                });
        return table;
    }

  private:
    std::string story_;
};

// The inline shapes of a story. The stand-in keeps no character for them in the text,
// so a range gives those of its whole story.
ole::DispatchPtr InlineShapesOf(const std::shared_ptr<ole::ServerProcess>& process,
                                const std::shared_ptr<WordDocument>& document,
                                const std::string& story) {
    // Held weakly so the collection does not keep a closed document alive.
    const std::weak_ptr<WordDocument> weak = document;
    return StoriesOf(
        process, weak, "InlineShapes",
        [story](const Story& s) { return s.inlineShape && s.anchor == story; },
        [process, weak](const std::string& id) -> Variant {
            return std::make_shared<InlineShapeObject>(process, weak, id);
        });
}

// --- Form fields ------------------------------------------------------------------

// The Word field types of form fields.
constexpr int kDropDownField = 83;  // wdFieldFormDropDown

// One entry of a drop-down: a paragraph of the form field's story.
class ListEntryObject : public ole::ModelObject<WordDocument> {
  public:
    // Keeps its story and 1-based index rather than a span, so it always names the index-th
    // paragraph of the story as it is now.
    ListEntryObject(std::shared_ptr<ole::ServerProcess> process,
                    std::weak_ptr<WordDocument> document, std::string story, int index)
        : ModelObject(std::move(process), std::move(document)),
          story_(std::move(story)),
          index_(index) {}
    std::string_view ClassName() const override { return "ListEntry"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<ListEntryObject>()
                .GetPut(
                    "Name",
                    [](ListEntryObject& self, Call&) {
                        // The entry's text is its paragraph's span in the form field's story.
                        return TextOf(self.Model()->StoryOf(self.story_), self.Entry());
                    },
                    [](ListEntryObject& self, Call& call) {
                        // Renaming replaces the paragraph's span in the story, which may shift the
                        // entries after it.
                        self.Model()->Replace(self.story_, self.Entry(), call.Value().ToString());
                    })
                .Get("Index", [](ListEntryObject& self, Call&) { return self.index_; });
        return table;
    }

  private:
    // Recomputes the paragraphs on every call; an index past the last one raises Word's
    // missing-member message.
    Span Entry() const {
        const std::vector<Span> entries = Paragraphs(Model()->StoryOf(story_));
        if (index_ > static_cast<int>(entries.size()))
            RaiseWord(u"The requested member of the collection does not exist.");
        return entries[index_ - 1];
    }

    std::string story_;
    int index_;
};

// The drop-down of one form field, known by the field's story id.
class DropDownObject : public ole::ModelObject<WordDocument> {
  public:
    DropDownObject(std::shared_ptr<ole::ServerProcess> process,
                   std::weak_ptr<WordDocument> document, std::string story)
        : ModelObject(std::move(process), std::move(document)), story_(std::move(story)) {}
    std::string_view ClassName() const override { return "DropDown"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<DropDownObject>().Get("ListEntries", [](DropDownObject& self, Call&) {
                // Copied out so the collection's lambdas do not need this object to stay alive.
                const auto process = self.Process();
                const auto weak = self.WeakModel();
                const std::string story = self.story_;
                return std::make_shared<ole::ListCollection>(
                    process, "ListEntries",
                    ole::CollectionView{
                        [weak, story] {
                            // Counts the story's paragraphs anew each time, one entry per
                            // paragraph.
                            return static_cast<int>(
                                Paragraphs(ole::LiveModel(weak)->StoryOf(story)).size());
                        },
                        [process, weak, story](int index) -> Variant {
                            // Each item is a new ListEntry for that 1-based index.
                            return std::make_shared<ListEntryObject>(process, weak, story, index);
                        },
                        {},
                    });
            });
        return table;
    }

  private:
    std::string story_;
};

// A form field of the main text. Its Range is its story: the entries of a drop-down,
// whose font is the field's in the text.
class FormFieldObject : public ole::ModelObject<WordDocument> {
  public:
    // One form field of the document, known by its story id.
    FormFieldObject(std::shared_ptr<ole::ServerProcess> process,
                    std::weak_ptr<WordDocument> document, std::string story, StatePtr state)
        : ModelObject(std::move(process), std::move(document)),
          story_(std::move(story)),
          state_(std::move(state)) {}
    std::string_view ClassName() const override { return "FormField"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<FormFieldObject>()
                .Get("Type", [](FormFieldObject& self, Call&) { return self.StoryNow().fieldType; })
                .Get("Name", [](FormFieldObject& self, Call&) { return self.StoryNow().name; })
                .Get("DropDown",
                     [](FormFieldObject& self, Call&) -> Variant {
                         // Only a field of the drop-down type has a DropDown; any other field
                         // raises Word's message.
                         if (self.StoryNow().fieldType != kDropDownField)
                             RaiseWord(u"This form field is not a drop-down form field.");
                         return std::make_shared<DropDownObject>(self.Process(), self.WeakModel(),
                                                                 self.story_);
                     })
                .Get("Range", [](FormFieldObject& self, Call&) {
                    // The range spans the whole form field story as it is at this call.
                    const auto document = self.Model();
                    const Span whole{0, StoryLength(document->StoryOf(self.story_))};
                    return RangeObject::Make(self.Process(), document, self.story_, whole,
                                             self.state_);
                });
        return table;
    }

  private:
    const Story& StoryNow() const { return Model()->StoryOf(story_); }

    std::string story_;
    StatePtr state_;
};

// The document's form field stories, in document order, each made into a FormField object sharing
// the instance state.
ole::DispatchPtr FormFieldsOf(const std::shared_ptr<ole::ServerProcess>& process,
                              const std::weak_ptr<WordDocument>& weak, StatePtr state) {
    return StoriesOf(
        process, weak, "FormFields",
        [](const Story& story) { return story.kind == StoryKind::FormField; },
        [process, weak, state](const std::string& id) -> Variant {
            return std::make_shared<FormFieldObject>(process, weak, id, state);
        });
}

// One header or footer of a section (index 1 primary, 2 first page, 3 even pages).
class HeaderFooterObject : public ole::ModelObject<WordDocument> {
  public:
    // Keeps the section number, the kind (header or footer) and the index, not a story, so the
    // story is looked up, or made, when Range is asked for.
    HeaderFooterObject(std::shared_ptr<ole::ServerProcess> process,
                       std::weak_ptr<WordDocument> document, StatePtr state, StoryKind kind,
                       int section, int index)
        : ModelObject(std::move(process), std::move(document)),
          state_(std::move(state)),
          kind_(kind),
          section_(section),
          index_(index) {}
    std::string_view ClassName() const override { return "HeaderFooter"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<HeaderFooterObject>()
                .Get("Exists", [](HeaderFooterObject& self, Call&) { return self.Exists(); })
                .Get("Index", [](HeaderFooterObject& self, Call&) { return self.index_; })
                .Get("Range",
                     [](HeaderFooterObject& self, Call&) {
                         const auto document = self.Model();
                         const std::string story = self.StoryId(*document);
                         const Span whole{0, StoryLength(document->StoryOf(story))};
                         return RangeObject::Make(self.Process(), document, story, whole,
                                                  self.state_);
                     })
                .Get("Shapes", [](HeaderFooterObject& self, Call&) {
                    // Word gives the shapes of every header and footer of the document here.
                    return ShapesOf(
                        self.Process(), self.Model(), self.state_, "Shapes", [](const Story& s) {
                            return s.inHeaderFooter && s.parent.empty() && !s.inlineShape;
                        });
                });
        return table;
    }

  private:
    // Index 1 always exists; 2 and 3 follow the section's first-page and even-page flags. A
    // section number past the document's containers gives false, as Sections reports one section
    // even when there are none.
    bool Exists() const {
        if (index_ == 1) return true;
        const auto document = Model();
        const auto& sections = document->Model().containers;
        if (section_ > static_cast<int>(sections.size())) return false;
        const Container& section = sections[section_ - 1];
        return index_ == 2 ? section.differentFirstPage : section.differentEvenPages;
    }

    // The story of this header or footer: the section's own, else the one it is linked to
    // in an earlier section, else a new empty one.
    std::string StoryId(WordDocument& document) const {
        // Walks back from this section to the first. Example: section 3 has no primary header of
        // its own and section 1 has one, so section 3's primary header range is section 1's story.
        for (int section = section_; section >= 1; --section)
            for (const Story& story : document.Model().stories)
                if (story.kind == kind_ && story.container == section &&
                    static_cast<int>(story.headerFooter) == index_)
                    return story.id;
        // With no story found, one is added for this section. Its container and index match the
        // search above, so the next call finds it instead of adding another.
        Story empty;
        empty.kind = kind_;
        // The id names the kind, the section and the index, such as "header-2-3".
        empty.id = (kind_ == StoryKind::Header ? "header-" : "footer-") + std::to_string(section_) +
                   "-" + std::to_string(index_);
        empty.container = section_;
        empty.headerFooter = static_cast<HeaderFooterIndex>(index_);
        // The id of the story as AddStory stored it.
        return document.AddStory(std::move(empty)).id;
    }

    StatePtr state_;
    StoryKind kind_;
    // Section and index are both counted from 1.
    int section_, index_;
};

// One section by its 1-based number; it gives the three headers and the three footers of that
// section.
class SectionObject : public ole::ModelObject<WordDocument> {
  public:
    SectionObject(std::shared_ptr<ole::ServerProcess> process, std::weak_ptr<WordDocument> document,
                  StatePtr state, int section)
        : ModelObject(std::move(process), std::move(document)),
          state_(std::move(state)),
          section_(section) {}
    std::string_view ClassName() const override { return "Section"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<SectionObject>()
                .Get("Headers",
                     [](SectionObject& self, Call&) { return self.Parts(StoryKind::Header); })
                .Get("Footers",
                     [](SectionObject& self, Call&) { return self.Parts(StoryKind::Footer); });
        return table;
    }

  private:
    // HeadersFooters: always the three, whether they exist or not.
    ole::DispatchPtr Parts(StoryKind kind) {
        // Copied out so the collection's lambdas do not need this Section object to stay alive.
        const auto process = Process();
        const auto weak = WeakModel();
        const auto state = state_;
        const int section = section_;
        return std::make_shared<ole::ListCollection>(
            process, "HeadersFooters",
            ole::CollectionView{
                [] { return 3; },
                [=](int index) -> Variant {
                    // Each item is a new HeaderFooter for that index, whether the part exists or
                    // not.
                    return std::make_shared<HeaderFooterObject>(process, weak, state, kind, section,
                                                                index);
                },
                {},
            });
    }

    StatePtr state_;
    int section_;
};

// The sections of the document, one per container, counted anew on each call.
ole::DispatchPtr SectionsOf(const std::shared_ptr<ole::ServerProcess>& process,
                            const std::weak_ptr<WordDocument>& weak, StatePtr state) {
    return std::make_shared<ole::ListCollection>(
        process, "Sections",
        ole::CollectionView{
            [weak] {
                // At least one, so a document with no containers still has a section 1.
                return std::max(1,
                                static_cast<int>(ole::LiveModel(weak)->Model().containers.size()));
            },
            [process, weak, state](int index) -> Variant {
                // Each item is a new Section object for that 1-based number.
                return std::make_shared<SectionObject>(process, weak, state, index);
            },
            {},
        });
}

// --- Document -------------------------------------------------------------------

class DocumentObject : public ole::ModelObject<WordDocument> {
  public:
    // The state is held weakly because WordState::Open holds this object strongly; a shared
    // pointer here would make a cycle.
    DocumentObject(std::shared_ptr<ole::ServerProcess> process,
                   std::weak_ptr<WordDocument> document, std::weak_ptr<WordState> state)
        : ModelObject(std::move(process), std::move(document)), state_(std::move(state)) {}
    std::string_view ClassName() const override { return "Document"; }

  protected:
    const ole::MemberTable& Members() const override;

  private:
    // Fails with E_OBJECT_DELETED once the instance's state is gone.
    StatePtr State() const {
        auto state = state_.lock();
        if (!state) ole::RaiseOle(ole::E_OBJECT_DELETED);
        return state;
    }
    // Range(Start, End) with both optional; the whole main story when neither is given.
    Variant Range(const Call& call) {
        const auto document = Model();
        const Story& main = document->StoryOf(document->MainStory());
        const long long length = static_cast<long long>(StoryLength(main));
        // Example: Range(5) on a main story of 40 units gives {5, 40}; ClampSpan brings
        // out-of-range numbers back into the story.
        const Span span = ClampSpan(main, call.Given(0) ? call.Arg(0).ToInt32() : 0,
                                    call.Given(1) ? call.Arg(1).ToInt32() : length);
        return RangeObject::Make(Process(), document, document->MainStory(), span, State());
    }
    void Close(const Call& call);
    void SaveAs(const Call& call);

    // Locked through State() on each use.
    std::weak_ptr<WordState> state_;
};

// Close(SaveChanges): the document leaves the list even if it was not saved, unless Save or the
// prompt check raises first.
void DocumentObject::Close(const Call& call) {
    const auto state = State();
    const auto document = Model();
    // Without an argument the close would prompt.
    const int saveChanges = call.Given(0) ? call.Arg(0).ToInt32() : -2;  // wdPromptToSaveChanges
    if (document->Changed()) {
        // -1 saves to the document's own path and keeps its format.
        if (saveChanges == -1) {
            Save(*document, document->FullName(), -1);
        } else if (saveChanges == -2 && state->displayAlerts != 0) {
            RaiseWord(u"Closing this changed document would ask whether to save it.");
        }
    }
    // Erasing the entry drops the list's owning pointer to the document and its Document object.
    std::erase_if(state->documents,
                  [&](const WordState::Open& open) { return open.model == document; });
    // If this document was active, the last one in the list becomes active, or none.
    if (state->active.lock() == document)
        state->active = state->documents.empty() ? std::weak_ptr<WordDocument>()
                                                 : state->documents.back().model;
    // A selection in the closed document is cleared, so the next Selection use places a new one in
    // the new active document.
    if (state->selectionDocument.lock() == document) {
        state->selectionDocument.reset();
        state->selection.reset();
    }
}

// SaveAs(FileName, FileFormat): without a name the document is saved to its own path; without a
// format, -1 keeps the current one.
void DocumentObject::SaveAs(const Call& call) {
    const auto document = Model();
    const std::u16string path = call.Given(0) ? call.Arg(0).ToString() : document->FullName();
    Save(*document, path, call.Given(1) ? call.Arg(1).ToInt32() : -1);
}

// Range takes either form, property or call with up to two arguments; Content is always the whole
// main story.
const ole::MemberTable& DocumentObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<DocumentObject>()
            .Get("Name", [](DocumentObject& self, Call&) { return self.Model()->Name(); })
            .Get("FullName", [](DocumentObject& self, Call&) { return self.Model()->FullName(); })
            .GetOrCall("Range", [](DocumentObject& self, Call& call) { return self.Range(call); },
                       {0, 2})
            .Get("Content", [](DocumentObject& self, Call& call) { return self.Range(call); })
            .Method("Close", [](DocumentObject& self, Call& call) { self.Close(call); }, {0, 3})
            .Method("SaveAs", [](DocumentObject& self, Call& call) { self.SaveAs(call); }, {0, 16})
            .Get("Shapes",
                 [](DocumentObject& self, Call&) {
                     // The document's shapes outside headers and footers and outside any group,
                     // excluding inline shapes.
                     return ShapesOf(
                         self.Process(), self.Model(), self.State(), "Shapes", [](const Story& s) {
                             return !s.inHeaderFooter && s.parent.empty() && !s.inlineShape;
                         });
                 })
            .Get("Sections",
                 [](DocumentObject& self, Call&) {
                     // Sections and FormFields hold the document weakly and pass the state on to
                     // the objects they make.
                     return SectionsOf(self.Process(), self.WeakModel(), self.State());
                 })
            .Get("FormFields",
                 [](DocumentObject& self, Call&) {
                     return FormFieldsOf(self.Process(), self.WeakModel(), self.State());
                 })
            .Method("UndoClear", [](DocumentObject& self, Call&) { self.Model(); })
            .Method("Activate",
                    [](DocumentObject& self, Call&) { self.State()->active = self.Model(); });
    // UndoClear does nothing but require the document still to be there; Activate makes it the
    // active one.
    return table;
}

// --- Documents ------------------------------------------------------------------

class DocumentsObject : public ole::Collection {
  public:
    // The list of open documents, read from the shared state on every call.
    DocumentsObject(std::shared_ptr<ole::ServerProcess> process, StatePtr state)
        : Collection(std::move(process)), state_(std::move(state)) {}
    std::string_view ClassName() const override { return "Documents"; }
    // Count follows the shared list, so it changes as documents are opened, added or closed.
    int ItemCount() const override { return static_cast<int>(state_->documents.size()); }
    // Items are numbered from 1 and are the stored Document objects, the same each time.
    Variant ItemAt(int index) override { return state_->documents[index - 1].object; }
    std::u16string ItemName(int index) const override {
        return state_->documents[index - 1].model->Name();
    }

    // The new document becomes active; a file is shown at once if the application is already
    // visible.
    Variant Add(std::shared_ptr<WordDocument> document, bool fromFile) {
        auto object = std::make_shared<DocumentObject>(Process(), document, state_);
        state_->documents.push_back({document, object, fromFile});
        state_->active = document;
        if (fromFile && state_->visible) state_->Show(*document);
        return object;
    }

  protected:
    const ole::MemberTable& Members() const override;

  private:
    Variant Open(const Call& call);

    StatePtr state_;
};

// Open(FileName, ...): the path is compared case-insensitively with every open document first.
Variant DocumentsObject::Open(const Call& call) {
    const std::u16string path = call.Arg(0).ToString();
    for (const WordState::Open& open : state_->documents) {
        // An already open document is made active, shown again when visible, and its existing
        // object returned; no second copy is loaded.
        if (SameWideText(open.model->FullName(), path)) {
            state_->active = open.model;
            if (open.fromFile && state_->visible) state_->Show(*open.model);
            return open.object;
        }
    }
    // The settings.open hook, when given, replaces OpenWordFile; either may throw, and the error
    // reaches the client as it is.
    OpenedDocument opened =
        state_->settings.open ? state_->settings.open(path) : OpenWordFile(path);
    // The document keeps the path as given, with the model and the save and saved functions the
    // opener returned.
    return Add(std::make_shared<WordDocument>(std::move(opened.model), path, std::move(opened.save),
                                              std::move(opened.saved)),
               true);
}

// Open takes one to sixteen arguments; Add takes up to four and reads none of them.
const ole::MemberTable& DocumentsObject::Members() const {
    static const ole::MemberTable table =
        ole::CollectionMembers<DocumentsObject>()
            .Method("Open", [](DocumentsObject& self, Call& call) { return self.Open(call); },
                    {1, 16})
            .Method("Add",
                    [](DocumentsObject& self, Call&) {
                        // The counter is raised before use. Example: the first Add gives
                        // "Document1", the second "Document2", even after the first is closed.
                        std::u16string name = u"Document";
                        for (const char digit : std::to_string(++self.state_->untitled))
                            name += static_cast<char16_t>(digit);
                        return self.Add(std::make_shared<WordDocument>(Document{}, name), false);
                    },
                    {0, 4});
    return table;
}

// --- Application ----------------------------------------------------------------

// Options and AutoCorrect: settings the engine writes; Word's own behaviour here does
// not depend on them, so they are kept and can be read back.
class SwitchesObject : public ole::DispatchObject {
  public:
    // One class serves both Options and AutoCorrect; className picks the member table and prefixes
    // every key.
    SwitchesObject(std::shared_ptr<ole::ServerProcess> process, StatePtr state,
                   std::string className)
        : DispatchObject(std::move(process)),
          state_(std::move(state)),
          className_(std::move(className)) {}
    std::string_view ClassName() const override { return className_; }

  protected:
    const ole::MemberTable& Members() const override {
        // Both tables are built once; each object picks one by its class name.
        static const ole::MemberTable options =
            Table({"CheckSpellingAsYouType", "CheckGrammarAsYouType", "SuggestSpellingCorrections",
                   "SuggestFromMainDictionaryOnly", "CheckGrammarWithSpelling",
                   "ShowReadabilityStatistics", "IgnoreUppercase", "IgnoreMixedDigits"});
        static const ole::MemberTable autoCorrect = Table({"ReplaceText"});
        // Any class name other than "Options" gets the AutoCorrect table.
        return className_ == "Options" ? options : autoCorrect;
    }

  private:
    // Each name becomes a GetPut member storing a boolean in the shared switches map.
    static ole::MemberTable Table(std::initializer_list<const char*> names) {
        ole::MembersOf<SwitchesObject> members;
        for (const char* name : names) {
            const std::string key = name;
            members.GetPut(
                name,
                [key](SwitchesObject& self, Call&) {
                    // A switch never written reads as true.
                    const auto found = self.state_->switches.find(self.className_ + "." + key);
                    return found == self.state_->switches.end() ? Variant(true) : found->second;
                },
                [key](SwitchesObject& self, Call& call) {
                    // Any value written is stored as a boolean, so reading back gives true or
                    // false whatever was written.
                    self.state_->switches[self.className_ + "." + key] =
                        Variant(call.Value().ToBool());
                });
        }
        return members;
    }

    StatePtr state_;
    std::string className_;
};

class ApplicationObject : public ole::DispatchObject {
  public:
    // documents_ and selection_ are built from state_, which works because state_ is declared, and
    // so initialised, before them.
    ApplicationObject(std::shared_ptr<ole::ServerProcess> process, StatePtr state)
        : DispatchObject(process),
          state_(std::move(state)),
          documents_(std::make_shared<DocumentsObject>(process, state_)),
          selection_(std::make_shared<SelectionObject>(process, state_)) {}
    std::string_view ClassName() const override { return "Application"; }

  protected:
    const ole::MemberTable& Members() const override;

  private:
    StatePtr state_;
    // Made once, so every Documents and Selection request gives back the same object.
    std::shared_ptr<DocumentsObject> documents_;
    std::shared_ptr<SelectionObject> selection_;
};

// Version, Visible, ScreenUpdating and DisplayAlerts read and write the shared state; only Visible
// has an effect of its own, through SetVisible.
const ole::MemberTable& ApplicationObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<ApplicationObject>()
            .Get("Version",
                 [](ApplicationObject& self, Call&) { return self.state_->settings.version; })
            .GetPut(
                "Visible", [](ApplicationObject& self, Call&) { return self.state_->visible; },
                [](ApplicationObject& self, Call& call) {
                    self.state_->SetVisible(call.Value().ToBool());
                })
            .GetPut(
                "ScreenUpdating",
                [](ApplicationObject& self, Call&) { return self.state_->screenUpdating; },
                [](ApplicationObject& self, Call& call) {
                    self.state_->screenUpdating = call.Value().ToBool();
                })
            .GetPut(
                "DisplayAlerts",
                [](ApplicationObject& self, Call&) { return self.state_->displayAlerts; },
                [](ApplicationObject& self, Call& call) {
                    self.state_->displayAlerts = call.Value().ToInt32();
                })
            .Get("Options",
                 [](ApplicationObject& self, Call&) {
                     return std::make_shared<SwitchesObject>(self.Process(), self.state_,
                                                             "Options");
                 })
            .Get("AutoCorrect",
                 [](ApplicationObject& self, Call&) {
                     return std::make_shared<SwitchesObject>(self.Process(), self.state_,
                                                             "AutoCorrect");
                 })
            .Get("Documents", [](ApplicationObject& self, Call&) { return self.documents_; })
            .Get("ActiveDocument",
                 [](ApplicationObject& self, Call&) -> Variant {
                     // Raises when no document is active, before the list is searched for that
                     // document's object.
                     const auto active = self.state_->ActiveDocument();
                     for (const WordState::Open& open : self.state_->documents)
                         if (open.model == active) return open.object;
                     RaiseWord(u"This command is not available because no document is open.");
                 })
            .Get("Selection",
                 [](ApplicationObject& self, Call&) {
                     // Called only so that Selection raises when no document is open.
                     self.state_->ActiveDocument();
                     return self.selection_;
                 })
            .Get("StartupPath", [](ApplicationObject& self,
                                   Call&) { return self.state_->installer->StartupPath(); })
            .Method("Run",
                    [](ApplicationObject& self, Call& call) {
                        // Run takes its macro name first and up to thirty more arguments, none of
                        // which are read here.
                        self.state_->installer->Run(call.Arg(0).ToString());
                    },
                    {1, 31})
            .Get("CommandBars", [](ApplicationObject& self,
                                   Call&) { return self.state_->installer->CommandBars(); })
            .Method("Quit",
                    [](ApplicationObject& self, Call&) {
                        // Quit goes only to the installer state; the documents are let go of when
                        // the process ends.
                        self.state_->installer->Quit();  // a killed Word keeps nothing
                    },
                    {0, 3});
    return table;
}

}  // namespace

// Each server process started under this registration gets its own state, so two instances share
// no documents or selection.
void RegisterWordServer(WordServerSettings settings) {
    ole::RegisterServer(
        {kWordProgId, kWordClassId, kWordExeName,
         [settings = std::move(settings)](const std::shared_ptr<ole::ServerProcess>& process) {
             // Settings are copied into each new instance's state.
             auto state = std::make_shared<WordState>();
             state->settings = settings;
             // The installer state is started before the Application object exists, so its members
             // can use it at once.
             state->installer = office::state::InstanceState::Start(office::state::OfficeApp::Word,
                                                                    settings.version, process);
             // An ended instance lets go of its documents (and, with them, their files).
             process->AtEnd([weak = std::weak_ptr<WordState>(state)] {
                 // The state is held weakly here so the end handler alone does not keep it alive.
                 if (auto ended = weak.lock()) {
                     // Clearing the list drops the owning pointers to the documents, which lets go
                     // of their files as well.
                     ended->documents.clear();
                     ended->selection.reset();
                 }
             });
             // The Application object is the one the client gets; it keeps the state alive for as
             // long as it is held.
             return std::make_shared<ApplicationObject>(process, state);
         }});
}

}  // namespace office::word
