// PageSetup of a worksheet: the six header and footer texts, as Excel's strings with
// font codes over the header and footer stories of the sheet.
#include <array>
#include <stdexcept>

#include "office/excel/ExcelObjects.h"
#include "office/excel/HeaderText.h"
#include "win/CodePage.h"

namespace office::excel::detail {

namespace {

using ole::Call;
using ole::Variant;

// The file keeps each header and each footer (its three parts with their section
// codes) as one string of at most 255 characters.
constexpr std::size_t kHeaderFooterLimit = 255;

// The format header text has without a code: Excel's default font.
CharFormat BaseFormat(const Story* story) {
    // Text without a code is taken to be kDefaultFont, not bold or italic, at the size of the
    // story's first sized text run, or 10 points if there is none. Text in that size then needs no
    // size code.
    CharFormat base{kDefaultFont, 10, false, false};
    if (story)
        for (const Run& run : story->runs)
            if (run.kind == RunKind::Text && run.format.size > 0) {
                base.size = run.format.size;
                break;
            }
    return base;
}

// A part the sheet has no story for reads as an empty string.
std::u16string PartString(const Workbook& workbook, int sheet, StoryKind kind, HeaderPart part) {
    const Story* story = workbook.HeaderFooter(sheet, kind, part);
    return story ? HeaderString(story->runs, BaseFormat(story)) : std::u16string();
}

// Holds only the sheet number. Every read and every write goes back to the workbook, so the
// strings always reflect the stories as they are now.
class PageSetupObject : public ole::ModelObject<Workbook> {
  public:
    PageSetupObject(ProcessPtr process, WeakWorkbook workbook, int sheet)
        : ModelObject(std::move(process), std::move(workbook)), sheet_(sheet) {}
    std::string_view ClassName() const override { return "PageSetup"; }

  protected:
    const ole::MemberTable& Members() const override;

  private:
    // The limit is checked on the whole header or footer as the file would store it: each
    // non-empty part counts its length plus two for its section code. Example: left 100
    // characters, new center 150 and empty right give 102 + 152 = 254, which passes. The other
    // parts are measured after being encoded again by PartString.
    void Write(StoryKind kind, HeaderPart part, const std::u16string& text) {
        const auto workbook = Model();
        std::size_t total = 0;
        for (const HeaderPart other : {HeaderPart::Left, HeaderPart::Center, HeaderPart::Right}) {
            const std::size_t length =
                other == part ? text.size() : PartString(*workbook, sheet_, kind, other).size();
            if (length > 0) total += length + 2;  // "&L", "&C" or "&R" before it
        }
        // The length check comes before the story lookup, so an over-long text raises the length
        // error even where the sheet has no header or footer story.
        if (total > kHeaderFooterLimit) RaiseExcel(u"The header or footer text is too long.");
        const Story* story = workbook->HeaderFooter(sheet_, kind, part);
        if (!story) RaiseExcel(u"The sheet prints no header or footer here.");
        try {
            // Parser errors, such as an unsupported code or an unclosed font quote, become
            // E_NOTIMPL carrying the parser's own message.
            workbook->SetRuns(story->id, ParseHeaderString(text, BaseFormat(story)));
        } catch (const std::invalid_argument& error) {
            ole::RaiseOle(ole::E_NOTIMPL, kSource, win::Utf8ToWide(error.what()));
        }
    }

    int sheet_;
};

const ole::MemberTable& PageSetupObject::Members() const {
    // Builds one get/put pair per row of the table below. Each lambda copies its kind and part by
    // value, because the table is built once and shared by every PageSetup object.
    static const ole::MemberTable table = [] {
        struct Property {
            const char* name;
            ole::DispId id;
            StoryKind kind;
            HeaderPart part;
        };
        const Property properties[] = {
            {"LeftHeader", 0x3FA, StoryKind::Header, HeaderPart::Left},
            {"CenterHeader", 0x3F3, StoryKind::Header, HeaderPart::Center},
            {"RightHeader", 0x402, StoryKind::Header, HeaderPart::Right},
            {"LeftFooter", 0x3F9, StoryKind::Footer, HeaderPart::Left},
            {"CenterFooter", 0x3F2, StoryKind::Footer, HeaderPart::Center},
            {"RightFooter", 0x401, StoryKind::Footer, HeaderPart::Right},
        };
        ole::MembersOf<PageSetupObject> members;
        for (const Property& p : properties) {
            const StoryKind kind = p.kind;
            const HeaderPart part = p.part;
            members.GetPut(
                {p.name, p.id},
                [kind, part](PageSetupObject& self, Call&) {
                    return PartString(*self.Model(), self.sheet_, kind, part);
                },
                [kind, part](PageSetupObject& self, Call& call) {
                    self.Write(kind, part, call.Value().ToString());
                });
        }
        return ole::MemberTable(members);
    }();
    return table;
}

}  // namespace

ole::DispatchPtr MakePageSetup(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet) {
    return std::make_shared<PageSetupObject>(process, workbook, sheet);
}

}  // namespace office::excel::detail
