// Shapes of a worksheet, their text effects, and a selected shape as Excel's Selection
// gives it (a drawing object).
#include <algorithm>
#include <stdexcept>

#include "office/excel/ExcelObjects.h"

namespace office::excel::detail {

namespace {

using ole::Call;
using ole::Variant;

// Office shape types.
constexpr int kGroup = 6;

// The span runs from 0 to the story's current length, so a format or text change covers every
// character.
Span WholeStory(const Workbook& workbook, const std::string& story) {
    return {0, word::StoryLength(workbook.StoryOf(story))};
}

ole::DispatchPtr WholeStoryFont(const ProcessPtr& process, const WeakWorkbook& workbook,
                                const std::string& story) {
    // The span is worked out from the book passed to the callback, not taken here, so it follows
    // the length the story has at that point.
    return MakeFont(process, workbook, [story](const Workbook& book) {
        return std::vector<TextSpan>{{story, WholeStory(book, story)}};
    });
}

// TextEffectFormat of a WordArt: its whole text, and the font of its first character.
class TextEffectObject : public ole::ModelObject<Workbook> {
  public:
    TextEffectObject(ProcessPtr process, WeakWorkbook workbook, std::string story)
        : ModelObject(std::move(process), std::move(workbook)), story_(std::move(story)) {}
    std::string_view ClassName() const override { return "TextEffectFormat"; }

  protected:
    // One static table serves every instance. Each lambda reaches its object's story through self.
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<TextEffectObject>()
                .GetPut(
                    "Text",
                    [](TextEffectObject& self, Call&) {
                        // This returns the text of the whole story, not of one line or one run.
                        return self.Model()->StoryOf(self.story_).Text();
                    },
                    [](TextEffectObject& self, Call& call) {
                        // Only invalid_argument from the line-by-line replace is turned into an
                        // Excel error. Any other exception passes through unchanged.
                        try {
                            self.Model()->SetTextByLines(self.story_, call.Value().ToString());
                        } catch (const std::invalid_argument&) {
                            RaiseExcel(u"A WordArt's line breaks can only be kept here.");
                        }
                    })
                .GetPut(
                    "FontName",
                    [](TextEffectObject& self, Call&) {
                        // Only the format at offset 0 is read, so a WordArt with mixed fonts
                        // reports just its first character's font.
                        return word::FormatAt(self.Model()->StoryOf(self.story_), 0).font;
                    },
                    [](TextEffectObject& self, Call& call) {
                        const auto workbook = self.Model();
                        const std::u16string font = call.Value().ToString();
                        // The font goes on every character. Workbook::ChangeFormat returns early
                        // for an empty span, so an empty story is left unchanged.
                        workbook->ChangeFormat(self.story_, WholeStory(*workbook, self.story_),
                                               [&](CharFormat& format) { format.font = font; });
                    });
        return table;
    }

  private:
    std::string story_;
};

// This is declared early because GroupItems needs it, while its own definition creates
// ShapeObject.
ole::DispatchPtr MakeShapeList(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet,
                               std::string parent, std::string className);

// A shape on one sheet, known by its story id. Each member looks the story up again through
// StoryNow instead of keeping a copy.
class ShapeObject : public ole::ModelObject<Workbook> {
  public:
    ShapeObject(ProcessPtr process, WeakWorkbook workbook, int sheet, std::string story)
        : ModelObject(std::move(process), std::move(workbook)),
          sheet_(sheet),
          story_(std::move(story)) {}
    std::string_view ClassName() const override { return "Shape"; }

  protected:
    const ole::MemberTable& Members() const override;
    // A shape of a group dissolved since is gone like the shapes of a closed workbook.
    bool IsDeleted() const override {
        const auto workbook = WeakModel().lock();
        // This is true once the workbook is released or the story id has left the model. Ungroup,
        // for example, erases the group's own story.
        return !workbook || !workbook->HasStory(story_);
    }

  private:
    const Story& StoryNow() const { return Model()->StoryOf(story_); }
    void NeedGroup() const {
        if (StoryNow().shapeType != kGroup) RaiseExcel(u"This shape is not a group.");
    }
    Variant Ungroup() {
        NeedGroup();
        const auto workbook = Model();
        // The members, found before the group goes (they are then at its level).
        std::vector<std::string> members = workbook->Shapes(sheet_, story_);
        // The members are moved up to the group's parent and the group story is erased. From then
        // on this object reports itself deleted.
        workbook->Ungroup(story_);
        const auto process = Process();
        const WeakWorkbook weak = workbook;
        const int sheet = sheet_;
        // Unlike MakeShapeList, this ShapeRange holds a fixed copy of the member ids and does not
        // query the workbook again.
        return std::make_shared<ole::ListCollection>(
            process, "ShapeRange",
            ole::CollectionView{
                [members] { return static_cast<int>(members.size()); },
                [process, weak, sheet, members](int index) -> Variant {
                    // Items count from 1: index 1 gives members[0].
                    return std::make_shared<ShapeObject>(process, weak, sheet, members[index - 1]);
                },
                {},
            },
            ole::kExcelCollectionIds);
    }
    void Select() {
        const auto workbook = Model();
        // A shape can only be selected on the active sheet. Any other sheet raises Excel's error.
        if (workbook->activeSheet != sheet_) RaiseExcel(u"Select method of Shape class failed");
        // The selection stores the story id, which MakeDrawingObject can later be built from.
        workbook->Selection(sheet_).shape = story_;
    }

    int sheet_;
    std::string story_;
};

const ole::MemberTable& ShapeObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<ShapeObject>()
            .Get({"Type", 0x6C}, [](ShapeObject& self, Call&) { return self.StoryNow().shapeType; })
            .Get("Name", [](ShapeObject& self, Call&) { return self.StoryNow().name; })
            .Method({"Ungroup", 0xF4}, [](ShapeObject& self, Call&) { return self.Ungroup(); })
            .Method({"Select", 0xEB}, [](ShapeObject& self, Call&) { self.Select(); }, {0, 1})
            .Get("TextEffect",
                 [](ShapeObject& self, Call&) {
                     // Only WordArt stories have a TextEffect. Other shapes raise an Excel error.
                     if (self.StoryNow().kind != StoryKind::WordArt)
                         RaiseExcel(u"This shape is not WordArt.");
                     return std::make_shared<TextEffectObject>(self.Process(), self.WeakModel(),
                                                               self.story_);
                 })
            .Get("GroupItems", [](ShapeObject& self, Call&) {
                self.NeedGroup();
                // The list is live, filtered to stories whose parent is this group's id.
                return MakeShapeList(self.Process(), self.WeakModel(), self.sheet_, self.story_,
                                     "GroupShapes");
            });
    return table;
}

ole::DispatchPtr MakeShapeList(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet,
                               std::string parent, std::string className) {
    // The ids are fetched again on every count, item or name call, so the collection follows
    // shapes that are added, removed or ungrouped between calls.
    auto ids = [workbook, sheet, parent] {
        return ole::LiveModel(workbook)->Shapes(sheet, parent);
    };
    return std::make_shared<ole::ListCollection>(
        process, std::move(className),
        ole::CollectionView{
            [ids] { return static_cast<int>(ids().size()); },
            [process, workbook, sheet, ids](int index) -> Variant {
                // Indexes are 1-based, so index 1 maps to ids()[0].
                return std::make_shared<ShapeObject>(process, workbook, sheet, ids()[index - 1]);
            },
            [workbook, ids](int index) {
                // The third view entry gives the name of the item at an index.
                return ole::LiveModel(workbook)->StoryOf(ids()[index - 1]).name;
            },
        },
        ole::kExcelCollectionIds);
}

// The selected shape as Selection gives it: its text through Characters and Font, by
// name; it is no Range.
class DrawingObject : public ole::ModelObject<Workbook> {
  public:
    DrawingObject(ProcessPtr process, WeakWorkbook workbook, std::string story)
        : ModelObject(std::move(process), std::move(workbook)), story_(std::move(story)) {}
    std::string_view ClassName() const override { return "DrawingObject"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<DrawingObject>()
                .Get("Name", [](DrawingObject& self, Call&) { return self.StoryNow().name; })
                .GetOrCall("Characters",
                           [](DrawingObject& self, Call& call) {
                               // The call's arguments are handed on unchanged. TextStory raises
                               // first if the shape has no text.
                               return MakeCharacters(self.Process(), self.WeakModel(),
                                                     self.TextStory(), call, true);
                           },
                           {0, 2})
                .Get("Font",
                     [](DrawingObject& self, Call&) {
                         return WholeStoryFont(self.Process(), self.WeakModel(), self.TextStory());
                     })
                .GetPut(
                    "Text",
                    [](DrawingObject& self, Call&) {
                        std::u16string text = self.Model()->StoryOf(self.TextStory()).Text();
                        // Text longer than kObjectTextLimit is cut to that length when read.
                        if (text.size() > kObjectTextLimit) text.resize(kObjectTextLimit);
                        return text;
                    },
                    [](DrawingObject& self, Call& call) {
                        const auto workbook = self.Model();
                        const std::string story = self.TextStory();
                        std::u16string text = call.Value().ToString();
                        // Text being written is cut to the same limit, then it replaces the
                        // story's entire text.
                        if (text.size() > kObjectTextLimit) text.resize(kObjectTextLimit);
                        workbook->Replace(story, WholeStory(*workbook, story), text);
                    });
        return table;
    }

  private:
    const Story& StoryNow() const { return Model()->StoryOf(story_); }
    // Each text member goes through this check, so Characters, Font and Text all raise the same
    // error for a shape without text.
    const std::string& TextStory() const {
        if (!StoryNow().hasText) RaiseExcel(u"The selected object has no text.");
        return story_;
    }

    std::string story_;
};

}  // namespace

ole::DispatchPtr MakeShapes(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet) {
    // The empty parent lists only stories whose parent field is empty.
    return MakeShapeList(process, workbook, sheet, {}, "Shapes");
}

ole::DispatchPtr MakeDrawingObject(const ProcessPtr& process, const WeakWorkbook& workbook,
                                   std::string story) {
    // Nothing about the story is checked here. Each member looks it up when called.
    return std::make_shared<DrawingObject>(process, workbook, std::move(story));
}

}  // namespace office::excel::detail
