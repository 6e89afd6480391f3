/*
 * Serves a PowerPoint automation server over a document model. RegisterPowerPointServer registers
 * a class whose factory builds one PowerPointState per server process and returns an
 * ApplicationObject over it. Presentations.Open loads a PresentationFile, either through
 * settings.open or through the document service, and appends it with its PresentationObject to
 * state->presentations, whose entries are the only owning pointers to each file. Slides, shapes,
 * text frames, ranges and fonts hold a weak pointer to the file plus a story id or slide index,
 * and look the story up again on every call. Text edits write straight into the model's stories,
 * and SaveAs swaps in the model that the saver returns.
 */
#include "office/powerpoint/PowerPointServer.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "office/FontNameObject.h"
#include "office/powerpoint/PresentationText.h"
#include "office/service/DocumentService.h"
#include "office/state/InstanceState.h"
#include "ole/automation/Automation.h"
#include "win/CodePage.h"
#include "win/Paths.h"

namespace office::powerpoint {

namespace {

using ole::Call;
using ole::Variant;
using word::Span;

constexpr ole::Guid kPowerPointClassId = ole::Guid::Of("{91493441-5A91-11CF-8700-00AA0060263B}");

// The source name carried by every error that RaisePowerPoint raises.
constexpr char16_t kSource[] = u"Microsoft PowerPoint";

// Office's true in the tri-states PowerPoint answers with.
constexpr int kMsoTrue = -1;
// Getters answer with kMsoTrue or kMsoFalse; the Visible put treats any value other than kMsoFalse
// as true.
constexpr int kMsoFalse = 0;

// Raises a DISP_E_EXCEPTION automation error with kSource as its source and the given text as its
// description, so the function never returns.
[[noreturn]] void RaisePowerPoint(std::u16string_view description) {
    ole::RaiseOle(ole::DISP_E_EXCEPTION, kSource, std::u16string(description));
}

// Runs f; what it throws besides an automation error fails the call with its text.
template <class F>
auto AsPowerPointError(F&& f) {
    // The result type follows f, so Open can get its OpenedPresentation back, while SaveAs wraps
    // its void work in a lambda that returns 0.
    try {
        return f();
    } catch (const ole::OleException&) {
        // Automation errors already carry their own code and source, so they pass through
        // unchanged instead of being rewrapped as DISP_E_EXCEPTION.
        throw;
    } catch (const std::exception& error) {
        // The text of error.what() is read as UTF-8 and widened. For example, the runtime_error
        // from HostPathOf reaches the client as a PowerPoint error with that same message.
        RaisePowerPoint(win::Utf8ToWide(error.what()));
    }
}

// One open presentation: the model, its file name and how it is stored.
struct PresentationFile {
    using Saver = std::function<Document(const Document& edited, const std::u16string& path)>;

    // The opened model goes through GiveParagraphEndsTheirFont here, and each saved model goes
    // through it in SaveAs, so objects only ever read models that have had that pass.
    PresentationFile(Document document, std::u16string name, Saver saver)
        : model(std::move(document)), fullName(std::move(name)), save(std::move(saver)) {
        GiveParagraphEndsTheirFont(model);
    }

    // An unknown id throws std::out_of_range rather than giving null, so callers use the reference
    // directly.
    Story& StoryOf(std::string_view id) {
        Story* story = model.Find(id);
        if (!story) throw std::out_of_range("no story " + std::string(id));
        return *story;
    }

    std::u16string Name() const {
        // Splits at the last backslash or slash. For example, u"C:\\deck\\a.ppt" gives u"a.ppt",
        // and a name containing neither is returned whole.
        const std::size_t slash = fullName.find_last_of(u"\\/");
        return slash == std::u16string::npos ? fullName : fullName.substr(slash + 1);
    }

    void SaveAs(const std::u16string& path) {
        // A file opened without a saver cannot be saved. PresentationObject::SaveAs runs this
        // inside AsPowerPointError, so the client sees this text as a PowerPoint error.
        if (!save) throw std::runtime_error("Saving needs the document service.");
        // The saver's result replaces the whole model. Objects hold ids, not references, so they
        // find the new stories by id. If save throws, neither the model nor fullName changes.
        model = save(model, path);
        GiveParagraphEndsTheirFont(model);
        fullName = path;
    }

    Document model;
    std::u16string fullName;
    Saver save;
};

using FilePtr = std::shared_ptr<PresentationFile>;
using WeakFile = std::weak_ptr<PresentationFile>;

class PresentationObject;

// Per-process state shared by the application, its Presentations collection and every object that
// reaches a presentation.
struct PowerPointState {
    PowerPointServerSettings settings;
    bool visible = false;

    struct Open {
        FilePtr file;  // the only owner: closing ends it
        std::shared_ptr<PresentationObject> object;
    };
    // The order of this list is the order of the collection: Presentations(1) is the earliest
    // opened presentation that is still open.
    std::vector<Open> presentations;
    std::shared_ptr<office::state::InstanceState> installer;  // the add-in list
};

using StatePtr = std::shared_ptr<PowerPointState>;

// A collection that answers PowerPoint's Collection interface.
class PowerPointCollection : public ole::ListCollection {
  public:
    using ListCollection::ListCollection;

  protected:
    bool Supports(const ole::Guid& iid) const override { return iid == kCollectionIid; }
};

// --- Text ----------------------------------------------------------------------

using FontObject = office::FontNameObject<PresentationFile>;

// A TextRange: the whole text of a shape (following its edits), or characters of it
// taken with Characters, which keep their offsets.
class TextRangeObject : public ole::ModelObject<PresentationFile> {
  public:
    // A null fixed span makes the range the whole story. The clusters flag comes from the
    // clusterCharacters setting and is passed on to CharacterSpans and CharactersOf.
    TextRangeObject(std::shared_ptr<ole::ServerProcess> process, WeakFile file, std::string story,
                    std::optional<Span> fixed, bool clusters)
        : ModelObject(std::move(process), std::move(file)),
          story_(std::move(story)),
          fixed_(fixed),
          clusters_(clusters) {}
    std::string_view ClassName() const override { return "TextRange"; }

  protected:
    const ole::MemberTable& Members() const override;
    bool Supports(const ole::Guid& iid) const override { return iid == kTextRangeIid; }

  private:
    // A whole-story range takes the story's current length on each call. A fixed span is passed
    // through word::ClampSpan against the story as it is now, so a range taken before the text
    // shrank is held to the current text.
    Span SpanNow() const {
        const Story& story = Model()->StoryOf(story_);
        if (!fixed_) return {0, word::StoryLength(story)};
        return word::ClampSpan(story, static_cast<long long>(fixed_->start),
                               static_cast<long long>(fixed_->end));
    }
    void PutText(const std::u16string& text) {
        const Span span = SpanNow();
        word::ReplaceText(Model()->StoryOf(story_), span, text);
        // After a put, a fixed range covers exactly the new text: span {2,5} replaced by u"abcdef"
        // becomes {2,8}. A whole-story range is recomputed anyway, so it needs no update.
        if (fixed_) fixed_ = Span{span.start, span.start + text.size()};
    }
    // An omitted Start defaults to 1 and an omitted Length to -1. Both are taken relative to this
    // range's current span, and the result is a fixed range, so it keeps its offsets as the story
    // changes.
    Variant Characters(const Call& call) {
        const Span span = CharactersOf(Model()->StoryOf(story_), SpanNow(),
                                       call.Given(0) ? call.Arg(0).ToInt32() : 1,
                                       call.Given(1) ? call.Arg(1).ToInt32() : -1, clusters_);
        return std::make_shared<TextRangeObject>(Process(), WeakModel(), story_, span, clusters_);
    }
    Variant Font() {
        // The font object captures this range by shared pointer, so its getter and setter evaluate
        // SpanNow at the time of each access, not when Font was read.
        auto self = std::static_pointer_cast<TextRangeObject>(shared_from_this());
        return std::make_shared<FontObject>(
            Process(), WeakModel(),
            [self] {
                return word::CommonFontName(self->Model()->StoryOf(self->story_), self->SpanNow());
            },
            [self](std::u16string name) {
                word::SetFontName(self->Model()->StoryOf(self->story_), self->SpanNow(), name);
            });
    }

    std::string story_;
    std::optional<Span> fixed_;
    bool clusters_;
};

// The table is static and built once for all ranges. Each lambda reaches its range through the
// self parameter.
const ole::MemberTable& TextRangeObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<TextRangeObject>()
            .Get("Length",
                 [](TextRangeObject& self, Call&) {
                     // Length counts the spans that CharacterSpans yields with this range's
                     // clusters flag, not the raw width end minus start.
                     return static_cast<int>(CharacterSpans(self.Model()->StoryOf(self.story_),
                                                            self.SpanNow(), self.clusters_)
                                                 .size());
                 })
            .GetPut(
                "Text",
                [](TextRangeObject& self, Call&) {
                    return word::TextOf(self.Model()->StoryOf(self.story_), self.SpanNow());
                },
                [](TextRangeObject& self, Call& call) { self.PutText(call.Value().ToString()); })
            .Get("Font", [](TextRangeObject& self, Call&) { return self.Font(); })
            .GetOrCall("Characters",
                       [](TextRangeObject& self, Call& call) { return self.Characters(call); },
                       {0, 2});
    return table;
}

// The TextFrame of a shape that has text. It offers HasText and a TextRange that follows the whole
// story.
class TextFrameObject : public ole::ModelObject<PresentationFile> {
  public:
    TextFrameObject(std::shared_ptr<ole::ServerProcess> process, WeakFile file, std::string story,
                    bool clusters)
        : ModelObject(std::move(process), std::move(file)),
          story_(std::move(story)),
          clusters_(clusters) {}
    std::string_view ClassName() const override { return "TextFrame"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<TextFrameObject>()
                .Get("HasText",
                     [](TextFrameObject& self, Call&) {
                         // Any nonzero story length counts as having text.
                         return word::StoryLength(self.Model()->StoryOf(self.story_)) > 0
                                    ? kMsoTrue
                                    : kMsoFalse;
                     })
                .Get("TextRange", [](TextFrameObject& self, Call&) {
                    // std::nullopt makes this a whole-story range, so it follows later edits of
                    // the shape's text.
                    return std::make_shared<TextRangeObject>(self.Process(), self.WeakModel(),
                                                             self.story_, std::nullopt,
                                                             self.clusters_);
                });
        return table;
    }
    bool Supports(const ole::Guid& iid) const override { return iid == kTextFrameIid; }

  private:
    std::string story_;
    bool clusters_;
};

// TextEffectFormat of a WordArt: its whole text, and the font of its first character.
class TextEffectObject : public ole::ModelObject<PresentationFile> {
  public:
    TextEffectObject(std::shared_ptr<ole::ServerProcess> process, WeakFile file, std::string story)
        : ModelObject(std::move(process), std::move(file)), story_(std::move(story)) {}
    std::string_view ClassName() const override { return "TextEffectFormat"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<TextEffectObject>()
                .GetPut(
                    "Text",
                    [](TextEffectObject& self, Call&) {
                        // Text reads the whole story from offset 0 to its current length.
                        const Story& story = self.Model()->StoryOf(self.story_);
                        return word::TextOf(story, {0, word::StoryLength(story)});
                    },
                    [](TextEffectObject& self, Call& call) {
                        // The new text goes to ReplaceParagraphs with u'\r' as the separator
                        // between paragraphs.
                        word::ReplaceParagraphs(self.Model()->StoryOf(self.story_),
                                                call.Value().ToString(), u'\r');
                    })
                .GetPut(
                    "FontName",
                    [](TextEffectObject& self, Call&) {
                        // FontName reads only the format at offset 0, yet the put below sets the
                        // font over the whole story.
                        return word::FormatAt(self.Model()->StoryOf(self.story_), 0).font;
                    },
                    [](TextEffectObject& self, Call& call) {
                        Story& story = self.Model()->StoryOf(self.story_);
                        word::SetFontName(story, {0, word::StoryLength(story)},
                                          call.Value().ToString());
                    });
        return table;
    }

  private:
    std::string story_;
};

// --- Shapes ----------------------------------------------------------------------

constexpr int kGroup = 6;
// Shape types for which GroupItems answers; any other type raises.
constexpr int kDiagram = 21;

// Only Shape and WordArt stories count as shapes. Stories of other kinds never appear in a Shapes
// or GroupShapes collection.
bool IsShapeStory(const Story& story) {
    return story.kind == StoryKind::Shape || story.kind == StoryKind::WordArt;
}

// Declared ahead because ShapeObject's GroupItems builds a collection with ShapesOf, and ShapesOf
// builds ShapeObjects.
ole::DispatchPtr ShapesOf(const std::shared_ptr<ole::ServerProcess>& process, const FilePtr& file,
                          StatePtr state, std::string className,
                          std::function<bool(const Story&)> keep);

class ShapeObject : public ole::ModelObject<PresentationFile> {
  public:
    ShapeObject(std::shared_ptr<ole::ServerProcess> process, WeakFile file, std::string story,
                StatePtr state)
        : ModelObject(std::move(process), std::move(file)),
          story_(std::move(story)),
          state_(std::move(state)) {}
    std::string_view ClassName() const override { return "Shape"; }

  protected:
    const ole::MemberTable& Members() const override;

  private:
    // Looked up by id on each call, so a shape sees the story as it is after edits and saves.
    const Story& StoryNow() const { return Model()->StoryOf(story_); }
    bool HasTextFrame() const {
        const Story& story = StoryNow();
        // Only plain Shape stories with hasText get a text frame. WordArt text is reached through
        // TextEffect instead.
        return story.kind == StoryKind::Shape && story.hasText;
    }

    std::string story_;
    StatePtr state_;
};

const ole::MemberTable& ShapeObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<ShapeObject>()
            .Get("Type", [](ShapeObject& self, Call&) { return self.StoryNow().shapeType; })
            .Get("Name", [](ShapeObject& self, Call&) { return self.StoryNow().name; })
            .Get("HasTextFrame", [](ShapeObject& self,
                                    Call&) { return self.HasTextFrame() ? kMsoTrue : kMsoFalse; })
            .Get("TextFrame",
                 [](ShapeObject& self, Call&) {
                     if (!self.HasTextFrame()) RaisePowerPoint(u"This shape has no text frame.");
                     return std::make_shared<TextFrameObject>(
                         self.Process(), self.WeakModel(), self.story_,
                         self.state_->settings.clusterCharacters);
                 })
            .Get("TextEffect",
                 [](ShapeObject& self, Call&) {
                     if (self.StoryNow().kind != StoryKind::WordArt)
                         RaisePowerPoint(u"This shape is not WordArt.");
                     return std::make_shared<TextEffectObject>(self.Process(), self.WeakModel(),
                                                               self.story_);
                 })
            .Get("GroupItems", [](ShapeObject& self, Call&) {
                // Tables hold cells, not shapes: their text is out of reach here.
                const int type = self.StoryNow().shapeType;
                if (type != kGroup && type != kDiagram)
                    RaisePowerPoint(u"This member can only be accessed for a group.");
                const std::string parent = self.story_;
                // The filter keeps stories whose parent is this group's id, so only direct members
                // are listed. Members of nested groups are reached through their own group.
                return ShapesOf(self.Process(), self.Model(), self.state_, "GroupShapes",
                                [parent](const Story& s) { return s.parent == parent; });
            });
    return table;
}

ole::DispatchPtr ShapesOf(const std::shared_ptr<ole::ServerProcess>& process, const FilePtr& file,
                          StatePtr state, std::string className,
                          std::function<bool(const Story&)> keep) {
    const WeakFile weak = file;
    // ids is recomputed on each Count and Item, in the order of the model's stories, so the
    // collection reflects the current model. Item is 1-based: Item(1) is ids()[0].
    auto ids = [weak, keep] {
        std::vector<std::string> found;
        for (const Story& story : ole::LiveModel(weak)->model.stories)
            if (IsShapeStory(story) && keep(story)) found.push_back(story.id);
        return found;
    };
    return std::make_shared<PowerPointCollection>(
        process, std::move(className),
        ole::CollectionView{
            [ids] { return static_cast<int>(ids().size()); },
            [process, weak, state, ids](int index) -> Variant {
                // Each Item call builds a new ShapeObject. The state is passed along so its text
                // frames can read clusterCharacters.
                return std::make_shared<ShapeObject>(process, weak, ids()[index - 1], state);
            },
            {},
        });
}

class SlideObject : public ole::ModelObject<PresentationFile> {
  public:
    SlideObject(std::shared_ptr<ole::ServerProcess> process, WeakFile file, int index,
                StatePtr state)
        : ModelObject(std::move(process), std::move(file)),
          index_(index),
          state_(std::move(state)) {}
    std::string_view ClassName() const override { return "Slide"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<SlideObject>()
                .Get("SlideIndex",
                     [](SlideObject& self, Call&) {
                         // Model() is called and its result dropped, so SlideIndex goes through
                         // the same model access as the other members before it answers from the
                         // stored index.
                         self.Model();
                         return self.index_;
                     })
                .Get("Name",
                     [](SlideObject& self, Call&) {
                         // Slide indexes are 1-based and containers are 0-based. at() throws
                         // std::out_of_range when the index is past the current containers.
                         return self.Model()->model.containers.at(self.index_ - 1).name;
                     })
                .Get("Shapes", [](SlideObject& self, Call&) {
                    const int slide = self.index_;
                    return ShapesOf(self.Process(), self.Model(), self.state_, "Shapes",
                                    [slide](const Story& s) {
                                        // A slide lists only the top-level shapes of its
                                        // container. Grouped shapes are reached through
                                        // GroupItems.
                                        return s.container == slide && s.parent.empty();
                                    });
                });
        return table;
    }

  private:
    int index_;
    StatePtr state_;
};

// --- Presentations -----------------------------------------------------------------

class PresentationObject : public ole::ModelObject<PresentationFile> {
  public:
    PresentationObject(std::shared_ptr<ole::ServerProcess> process, WeakFile file,
                       std::weak_ptr<PowerPointState> state)
        : ModelObject(std::move(process), std::move(file)), state_(std::move(state)) {}
    std::string_view ClassName() const override { return "Presentation"; }

  protected:
    const ole::MemberTable& Members() const override;
    bool Supports(const ole::Guid& iid) const override { return iid == kPresentationIid; }

  private:
    // The state is held weakly because the state's Open entry already holds this object, and a
    // strong pointer back would form a cycle. Once the state is gone, E_OBJECT_DELETED is raised.
    StatePtr State() const {
        auto state = state_.lock();
        if (!state) ole::RaiseOle(ole::E_OBJECT_DELETED);
        return state;
    }
    // The view answers Count, Item and item names from the live model on each call, with slide
    // names as the item names.
    ole::DispatchPtr Slides() {
        const auto process = Process();
        const WeakFile weak = WeakModel();
        const StatePtr state = State();
        return std::make_shared<PowerPointCollection>(
            process, "Slides",
            ole::CollectionView{
                [weak] { return static_cast<int>(ole::LiveModel(weak)->model.containers.size()); },
                [process, weak, state](int index) -> Variant {
                    return std::make_shared<SlideObject>(process, weak, index, state);
                },
                [weak](int index) {
                    return ole::LiveModel(weak)->model.containers[index - 1].name;
                },
            });
    }
    void SaveAs(const Call& call) {
        const auto file = Model();
        // The optional second argument is the file format. Only kSaveAsPresentation is accepted,
        // and omitting it is allowed.
        if (call.Given(1) && call.Arg(1).ToInt32() != kSaveAsPresentation)
            RaisePowerPoint(u"This presentation can only be saved as a presentation (format 1).");
        const std::u16string path = call.Arg(0).ToString();
        // Errors from a missing saver, from HostPathOf or from the saver reach the client as
        // PowerPoint errors.
        AsPowerPointError([&] {
            file->SaveAs(path);
            return 0;
        });
    }
    // Changes are dropped without a question, whatever they were.
    void Close() {
        const auto state = State();
        const auto file = Model();
        // Removing the entry drops the list's owning pointer. The local file copy keeps the file
        // alive until Close returns.
        std::erase_if(state->presentations,
                      [&](const PowerPointState::Open& open) { return open.file == file; });
    }

    std::weak_ptr<PowerPointState> state_;
};

// SaveAs takes one to three arguments. Only the path and the format are read.
const ole::MemberTable& PresentationObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<PresentationObject>()
            .Get("Name", [](PresentationObject& self, Call&) { return self.Model()->Name(); })
            .Get("FullName", [](PresentationObject& self, Call&) { return self.Model()->fullName; })
            .Get("Slides", [](PresentationObject& self, Call&) { return self.Slides(); })
            .Method("SaveAs", [](PresentationObject& self, Call& call) { self.SaveAs(call); },
                    {1, 3})
            .Method("Close", [](PresentationObject& self, Call&) { self.Close(); });
    return table;
}

// Counts, items and names are read directly from the state's list of open presentations, with
// 1-based indexes.
class PresentationsObject : public ole::Collection {
  public:
    PresentationsObject(std::shared_ptr<ole::ServerProcess> process, StatePtr state)
        : Collection(std::move(process)), state_(std::move(state)) {}
    std::string_view ClassName() const override { return "Presentations"; }
    int ItemCount() const override { return static_cast<int>(state_->presentations.size()); }
    Variant ItemAt(int index) override { return state_->presentations[index - 1].object; }
    std::u16string ItemName(int index) const override {
        return state_->presentations[index - 1].file->Name();
    }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table = ole::CollectionMembers<PresentationsObject>().Method(
            "Open", [](PresentationsObject& self, Call& call) { return self.Open(call); }, {1, 4});
        return table;
    }
    bool Supports(const ole::Guid& iid) const override { return iid == kCollectionIid; }

  private:
    // ReadOnly, Untitled and WithWindow change nothing here: the file is never written
    // in place, and there are no windows.
    Variant Open(const Call& call) {
        const std::u16string path = call.Arg(0).ToString();
        const auto& open = state_->settings.open;
        // A settings.open function, when set, takes the place of the document service. Its errors
        // come back as PowerPoint errors.
        OpenedPresentation opened =
            AsPowerPointError([&] { return open ? open(path) : OpenWithDocumentService(path); });
        // The path as the caller gave it becomes fullName, and so Name as well.
        auto file = std::make_shared<PresentationFile>(std::move(opened.model), path,
                                                       std::move(opened.save));
        auto object = std::make_shared<PresentationObject>(Process(), file, state_);
        // The presentation is appended at the end, so it becomes the last item of the collection.
        state_->presentations.push_back({file, object});
        return object;
    }

    StatePtr state_;
};

// --- Application ---------------------------------------------------------------------

class ApplicationObject : public ole::DispatchObject {
  public:
    // presentations_ is built once, so every read of Presentations returns the same collection
    // object over the shared state.
    ApplicationObject(std::shared_ptr<ole::ServerProcess> process, StatePtr state)
        : DispatchObject(process),
          state_(std::move(state)),
          presentations_(std::make_shared<PresentationsObject>(process, state_)) {}
    std::string_view ClassName() const override { return "Application"; }

  protected:
    const ole::MemberTable& Members() const override;
    bool Supports(const ole::Guid& iid) const override { return iid == kApplicationIid; }

  private:
    StatePtr state_;
    std::shared_ptr<PresentationsObject> presentations_;
};

const ole::MemberTable& ApplicationObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<ApplicationObject>()
            .Get("Version",
                 [](ApplicationObject& self, Call&) { return self.state_->settings.version; })
            .GetPut(
                "Visible",
                [](ApplicationObject& self, Call&) {
                    return self.state_->visible ? kMsoTrue : kMsoFalse;
                },
                [](ApplicationObject& self, Call& call) {
                    // Zero hides and any other value shows. Hiding while visible raises an error.
                    // Setting false while already hidden passes and leaves it hidden.
                    const bool visible = call.Value().ToInt32() != kMsoFalse;
                    if (!visible && self.state_->visible)
                        RaisePowerPoint(u"Hiding the application window is not allowed.");
                    self.state_->visible = visible;
                })
            .Get("Presentations",
                 [](ApplicationObject& self, Call&) { return self.presentations_; })
            .Get("Addins",
                 [](ApplicationObject& self, Call&) { return self.state_->installer->AddIns(); })
            .Method("Quit", [](ApplicationObject& self, Call&) { self.state_->installer->Quit(); });
    return table;
}

// When the path has no host counterpart, this throws std::runtime_error. Open and SaveAs turn that
// into a PowerPoint error.
std::string HostPathOf(const std::u16string& path) {
    const auto host = win::ToHostPath(win::WideToPath(path));
    if (!host)
        throw std::runtime_error("PowerPoint cannot find the folder of " + win::WideToUtf8(path) +
                                 ".");
    return host->string();
}

}  // namespace

// The OfficeDocument is shared with the saver lambda. Each save stores only the Diff between
// document->Loaded() and the edited model, in PowerPoint 97 format, then answers with
// document->Loaded() as the new model.
OpenedPresentation OpenWithDocumentService(const std::u16string& path) {
    auto document = std::make_shared<OfficeDocument>(
        DocumentService::Instance().Load(HostPathOf(path), Family::Presentation));
    OpenedPresentation opened{document->Loaded(), {}};
    opened.save = [document](const Document& edited, const std::u16string& to) {
        document->Save(Diff(document->Loaded(), edited), HostPathOf(to), FileFormat::PowerPoint97);
        return document->Loaded();
    };
    return opened;
}

// The settings are moved into the factory. Each new server process gets its own state and an
// InstanceState started for PowerPoint at the configured version.
void RegisterPowerPointServer(PowerPointServerSettings settings) {
    ole::ServerClass serverClass{
        kPowerPointProgId, kPowerPointClassId, kPowerPointExeName,
        [settings = std::move(settings)](const std::shared_ptr<ole::ServerProcess>& process) {
            auto state = std::make_shared<PowerPointState>();
            state->settings = settings;
            state->installer = office::state::InstanceState::Start(
                office::state::OfficeApp::PowerPoint, settings.version, process);
            // An ended instance lets go of its presentations (and of the office's copies).
            process->AtEnd([weak = std::weak_ptr<PowerPointState>(state)] {
                // The hook holds the state weakly so it does not keep the state alive. Clearing
                // the list drops every owning pointer to an open file.
                if (auto ended = weak.lock()) ended->presentations.clear();
            });
            return std::make_shared<ApplicationObject>(process, state);
        }};
    serverClass.singleInstance = true;
    ole::RegisterServer(std::move(serverClass));
}

}  // namespace office::powerpoint
