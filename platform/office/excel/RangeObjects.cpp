// Range, Areas, Characters and Font of the stand-in Excel.
#include <algorithm>
#include <optional>
#include <type_traits>

#include "office/excel/ExcelObjects.h"
#include "win/CodePage.h"

namespace office::excel::detail {

namespace {

using ole::Call;
using ole::Variant;

// --- Font -----------------------------------------------------------------------

// The formats of the characters of spans. Line breaks carry no format of their own: a
// span of line breaks only, or an empty span, has the format of the text before it (or
// of the first text, at the start).
std::vector<CharFormat> FormatsOf(const Workbook& workbook, const std::vector<TextSpan>& spans) {
    // Walks each story's runs while counting character offsets. It takes the format of every
    // non-empty text run that overlaps the span, and otherwise remembers a fallback format.
    std::vector<CharFormat> formats;
    for (const TextSpan& piece : spans) {
        const Story& story = workbook.StoryOf(piece.story);
        const CharFormat* before = nullptr;
        bool found = false;
        std::size_t runStart = 0;
        for (const Run& run : story.runs) {
            const std::size_t runEnd = runStart + run.text.size();
            if (run.kind == RunKind::Text && !run.text.empty()) {
                if (runEnd > piece.span.start && runStart < piece.span.end) {
                    formats.push_back(run.format);
                    found = true;
                } else if (runStart <= piece.span.start || !before) {
                    before = &run.format;
                }
            }
            runStart = runEnd;
        }
        // A story with no text run at all adds no format, so such a piece does not affect the
        // result.
        if (!found && before) formats.push_back(*before);
    }
    return formats;
}

// One attribute of the characters: its value when they all share it, Null otherwise.
template <class V>
Variant Common(const std::vector<CharFormat>& formats, V CharFormat::*field, Variant none) {
    // With no characters the caller's default is returned; for example, Font.Name of a range of
    // empty cells reads kDefaultFont.
    if (formats.empty()) return none;
    const V& first = formats.front().*field;
    for (const CharFormat& format : formats)
        if (format.*field != first) return Variant::Null();
    return Variant(first);
}

// Converts the written value to the type of the field being set; the fields used are bool, double
// and the font name string.
template <class V>
V ValueAs(const Variant& value) {
    if constexpr (std::is_same_v<V, bool>)
        return value.ToBool();
    else if constexpr (std::is_same_v<V, double>)
        return value.ToDouble();
    else
        return value.ToString();
}

// spans_ is called again on each read and write, so one Font object follows the text as it
// changes. wholeSheet_ is the sheet number when the font came from a range containing the whole
// sheet, and 0 otherwise.
class FontObject : public ole::ModelObject<Workbook> {
  public:
    FontObject(ProcessPtr process, WeakWorkbook workbook, SpanSource spans, int wholeSheet)
        : ModelObject(std::move(process), std::move(workbook)),
          spans_(std::move(spans)),
          wholeSheet_(wholeSheet) {}
    std::string_view ClassName() const override { return "Font"; }

  protected:
    const ole::MemberTable& Members() const override;

  private:
    // A read of field: what the characters share, Null when they differ, none when
    // there are no characters.
    template <class V>
    static auto Get(V CharFormat::*field, Variant none) {
        return [field, none](FontObject& self, Call&) {
            const auto workbook = self.Model();
            return Common(FormatsOf(*workbook, self.spans_(*workbook)), field, none);
        };
    }
    // A write of field; Null (what a mixed read gives) cannot be written.
    template <class V>
    static auto Put(V CharFormat::*field, const char* property) {
        return [field, property](FontObject& self, Call& call) {
            if (call.Value().IsNull())
                RaiseExcel(u"Unable to set the " + win::AnsiToWide(property) +
                           u" property of the Font class");
            const V value = ValueAs<V>(call.Value());
            const auto workbook = self.Model();
            if constexpr (std::is_same_v<V, std::u16string>) {
                // A font name written through a whole-sheet Font goes to SetCellFont for the sheet
                // instead of span by span. Other attributes, and names on any other range, change
                // only the text spans.
                if (self.wholeSheet_ != 0) {
                    workbook->SetCellFont(self.wholeSheet_, value);
                    return;
                }
            }
            // The member pointer picks the attribute that ChangeFormat sets on each span, so all
            // four properties share this code.
            for (const TextSpan& piece : self.spans_(*workbook))
                workbook->ChangeFormat(piece.story, piece.span,
                                       [&](CharFormat& format) { format.*field = value; });
        };
    }

    SpanSource spans_;
    int wholeSheet_;
};

const ole::MemberTable& FontObject::Members() const {
    // The second argument of each Get is what the property reads when there are no characters:
    // kDefaultFont, not bold, not italic, and 10 points.
    static const ole::MemberTable table =
        ole::MembersOf<FontObject>()
            .GetPut({"Name", 0x6E}, Get(&CharFormat::font, Variant(kDefaultFont)),
                    Put(&CharFormat::font, "Name"))
            .GetPut({"Bold", 0x60}, Get(&CharFormat::bold, Variant(false)),
                    Put(&CharFormat::bold, "Bold"))
            .GetPut({"Italic", 0x65}, Get(&CharFormat::italic, Variant(false)),
                    Put(&CharFormat::italic, "Italic"))
            .GetPut({"Size", 0x68}, Get(&CharFormat::size, Variant(10.0)),
                    Put(&CharFormat::size, "Size"));
    return table;
}

// --- Characters -----------------------------------------------------------------

class CharactersObject : public ole::ModelObject<Workbook> {
  public:
    // story_ is empty when the source holds no text, and every member then reads nothing. start_
    // counts from 1, a length_ of 0 reaches to the end, and objectText_ limits reads and writes to
    // kObjectTextLimit characters.
    CharactersObject(ProcessPtr process, WeakWorkbook workbook, std::string story, int start,
                     int length, bool objectText)
        : ModelObject(std::move(process), std::move(workbook)),
          story_(std::move(story)),
          start_(start),
          length_(length),
          objectText_(objectText) {}
    std::string_view ClassName() const override { return "Characters"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<CharactersObject>()
                .GetPut(
                    {"Text", 0x8A}, [](CharactersObject& self, Call&) { return self.Text(); },
                    [](CharactersObject& self, Call& call) { self.Write(call.Value().ToString()); })
                .Get({"Count", 0x76},
                     [](CharactersObject& self, Call&) {
                         return static_cast<int>(self.SpanNow().Length());
                     })
                .Get({"Font", 0x92},
                     [](CharactersObject& self, Call&) {
                         // The span callback holds this Characters object, so the Font follows the
                         // same span computed afresh each time.
                         const auto self_ =
                             std::static_pointer_cast<CharactersObject>(self.shared_from_this());
                         return MakeFont(self.Process(), self.WeakModel(),
                                         [self_](const Workbook&) { return self_->Pieces(); });
                     })
                .Alias({"Caption", 0x8B}, "Text");
        return table;
    }

  private:
    // The characters now: from start (1-based) for length characters, or to the end for
    // a length of 0; a start past the end gives none.
    Span SpanNow() const {
        // Example: a story of 10 characters with start 3 and length 4 gives [2,6), and with length
        // 0 it gives [2,10). Start 12 is clamped to 10, which gives the empty span [10,10).
        const auto workbook = Model();
        if (story_.empty()) return {};
        const std::size_t length = word::StoryLength(workbook->StoryOf(story_));
        const std::size_t start =
            std::min<std::size_t>(static_cast<std::size_t>(start_ - 1), length);
        const std::size_t end =
            length_ == 0 ? length
                         : std::min<std::size_t>(length, start + static_cast<std::size_t>(length_));
        return {start, end};
    }
    std::vector<TextSpan> Pieces() const {
        if (story_.empty()) return {};
        return {TextSpan{story_, SpanNow()}};
    }
    std::u16string Text() const {
        if (story_.empty()) return {};
        std::u16string text = word::TextOf(Model()->StoryOf(story_), SpanNow());
        if (objectText_ && text.size() > kObjectTextLimit) text.resize(kObjectTextLimit);
        return text;
    }
    void Write(std::u16string text) {
        // Truncation comes first, so a long text still raises the no-text error if there is no
        // story. When the model's Replace rejects a text, the Excel error for Characters.Text is
        // raised.
        if (objectText_ && text.size() > kObjectTextLimit) text.resize(kObjectTextLimit);
        if (story_.empty()) RaiseExcel(u"Only text can be written through Characters.");
        const auto workbook = Model();
        try {
            workbook->Replace(story_, SpanNow(), text);
        } catch (const std::invalid_argument&) {
            RaiseExcel(u"Unable to set the Text property of the Characters class");
        }
    }

    std::string story_;
    int start_;
    int length_;
    bool objectText_;
};

// --- Range ----------------------------------------------------------------------

class RangeObject : public ole::ModelObject<Workbook> {
  public:
    // First, Item and the default member read areas_.front(), so they need at least one area.
    RangeObject(ProcessPtr process, WeakWorkbook workbook, int sheet, std::vector<Area> areas)
        : ModelObject(std::move(process), std::move(workbook)),
          sheet_(sheet),
          areas_(std::move(areas)) {}
    std::string_view ClassName() const override { return "Range"; }
    const std::vector<Area>& Areas() const { return areas_; }
    int SheetNumber() const { return sheet_; }

  protected:
    const ole::MemberTable& Members() const override;
    bool Supports(const ole::Guid& iid) const override { return iid == IID_Range; }

  private:
    ole::DispatchPtr Range(std::vector<Area> areas) const {
        return MakeRange(Process(), WeakModel(), sheet_, std::move(areas));
    }
    bool SingleCell() const { return areas_.size() == 1 && areas_.front().Count() == 1; }
    CellAddress First() const { return areas_.front().TopLeft(); }
    // The story of the first cell, empty when it holds no text.
    std::string FirstStory() const {
        // An empty result makes Characters on this range read nothing and refuse writes.
        const Story* story = Model()->Cell(sheet_, First());
        return story ? story->id : std::string();
    }
    // The whole text of every cell of the range that holds text: a small range looks its
    // cells up, a large one picks its cells from the sheet's text cells.
    std::vector<TextSpan> CellSpans(const Workbook& workbook) const {
        std::vector<TextSpan> spans;
        auto add = [&](const Story& story) {
            spans.push_back({story.id, {0, word::StoryLength(story)}});
        };
        // A single area of up to 64 cells, such as A1:H8, is looked up cell by cell. A larger or
        // multi-area range, such as the whole sheet, filters the sheet's text cells instead, so
        // its cost follows the text cells rather than the area.
        long long cells = 0;
        for (const Area& area : areas_) cells += area.Count();
        if (areas_.size() == 1 && cells <= 64) {
            const Area& area = areas_.front();
            for (int row = area.top; row <= area.bottom; ++row)
                for (int column = area.left; column <= area.right; ++column)
                    if (const Story* story = workbook.Cell(sheet_, {row, column})) add(*story);
            return spans;
        }
        for (const CellAddress& cell : workbook.TextCells(sheet_))
            if (std::any_of(areas_.begin(), areas_.end(),
                            [&](const Area& a) { return a.Contains(cell); }))
                add(*workbook.Cell(sheet_, cell));
        return spans;
    }

    // Select and Activate work only on the sheet that is active in the workbook; each sheet keeps
    // its own selection through Selection(sheet_).
    void NeedActiveSheet(const Workbook& workbook, std::u16string_view method) const {
        if (workbook.activeSheet != sheet_)
            RaiseExcel(std::u16string(method) + u" method of Range class failed");
    }
    void Select() {
        const auto workbook = Model();
        NeedActiveSheet(*workbook, u"Select");
        workbook->Selection(sheet_) = {areas_, First(), {}};
    }
    void Activate() {
        const auto workbook = Model();
        NeedActiveSheet(*workbook, u"Activate");
        SheetSelection& selection = workbook->Selection(sheet_);
        // If no shape is selected and the top-left cell lies in the current selection, only the
        // active cell moves. Example: with A1:C3 selected, Range("B2").Activate keeps A1:C3 and
        // makes B2 active. Otherwise it selects this range, as Select does.
        const bool inside = selection.shape.empty() &&
                            std::any_of(selection.areas.begin(), selection.areas.end(),
                                        [&](const Area& a) { return a.Contains(First()); });
        if (inside)
            selection.active = First();
        else
            selection = {areas_, First(), {}};
    }
    Variant SpecialCells(const Call& call) const;
    Variant Item(const Call& call) const;
    Variant Value() const {
        // Only a single cell can be read; a cell without text reads as Empty.
        if (!SingleCell())
            ole::RaiseOle(ole::E_NOTIMPL, kSource, u"Only one cell's value can be read.");
        const Story* story = Model()->Cell(sheet_, First());
        return story ? Variant(story->Text()) : Variant();
    }
    void WriteText(std::u16string text) {
        const auto workbook = Model();
        // Only a single cell that already holds text can be written. The text is written line by
        // line, so the model refuses a text whose line breaks differ, which becomes the line-break
        // error.
        const Story* story = SingleCell() ? workbook->Cell(sheet_, First()) : nullptr;
        if (!story)
            ole::RaiseOle(ole::E_NOTIMPL, kSource, u"Only a cell holding text can be written.");
        try {
            workbook->SetTextByLines(story->id, text);
        } catch (const std::invalid_argument&) {
            ole::RaiseOle(ole::E_NOTIMPL, kSource,
                          u"A cell's line breaks can only be kept, not added or removed.");
        }
    }
    // Typed input: a leading apostrophe marks text; a formula cannot be kept here.
    void WriteFormula(const std::u16string& input) {
        // A leading apostrophe is dropped and the rest is written as text, so "'=1" stores "=1".
        // Input starting with "=" is refused.
        if (!input.empty() && input.front() == u'=')
            ole::RaiseOle(ole::E_NOTIMPL, kSource, u"Formulas cannot be entered.");
        WriteText(!input.empty() && input.front() == u'\'' ? input.substr(1) : input);
    }

    int sheet_;
    std::vector<Area> areas_;
};

Variant RangeObject::SpecialCells(const Call& call) const {
    const int type = call.Arg(0).ToInt32();
    const int values = call.Given(1) ? call.Arg(1).ToInt32() : 23;  // every kind of constant
    // Only type 2 is accepted, and of the value bits only 2 is looked at. Text cells are the only
    // constants found, so a value argument without bit 2 finds nothing and raises.
    constexpr int kConstants = 2, kTextValues = 2;
    if (type != kConstants)
        ole::RaiseOle(ole::E_NOTIMPL, kSource, u"Only constants can be looked for.");
    const auto workbook = Model();
    // From one cell Excel searches the whole sheet (its used range).
    const std::vector<Area> scope = SingleCell() ? std::vector<Area>{kWholeSheet} : areas_;
    std::vector<CellAddress> found;
    if (values & kTextValues) {
        for (const CellAddress& cell : workbook->TextCells(sheet_))
            if (std::any_of(scope.begin(), scope.end(),
                            [&](const Area& a) { return a.Contains(cell); }))
                found.push_back(cell);
    }
    if (found.empty()) RaiseExcel(u"No cells were found.");
    // AreasOf gathers the found cells into the areas of the returned range.
    return Range(AreasOf(found));
}

// Item(row, column) from the top left of the first area; Item(index) counts across the
// first area's width and on down.
Variant RangeObject::Item(const Call& call) const {
    const Area& first = areas_.front();
    CellAddress cell;
    if (call.Given(1)) {
        // Example: on a range whose first area starts at B2, Item(2,3) gives row 2+2-1 = 3 and
        // column 2+3-1 = 4, that is D3. The cell may lie outside the range; it is only checked
        // against the sheet's bounds.
        cell = {first.top + call.Arg(0).ToInt32() - 1, first.left + call.Arg(1).ToInt32() - 1};
    } else {
        const int index = call.Arg(0).ToInt32();
        if (index < 1) RaiseExcel(u"Unable to get the Item property of the Range class");
        cell = first.CellAt(index);
    }
    if (!kWholeSheet.Contains(cell))
        RaiseExcel(u"Unable to get the Item property of the Range class");
    return Range({Area{cell.row, cell.column, cell.row, cell.column}});
}

const ole::MemberTable& RangeObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<RangeObject>()
            .Method({"Select", 0xEB}, [](RangeObject& self, Call&) { self.Select(); })
            .Method("Activate", [](RangeObject& self, Call&) { self.Activate(); })
            .Method({"SpecialCells", 0x19A},
                    [](RangeObject& self, Call& call) { return self.SpecialCells(call); }, {1, 2})
            .Get({"Areas", 0x238},
                 [](RangeObject& self, Call&) {
                     const auto range =
                         std::static_pointer_cast<RangeObject>(self.shared_from_this());
                     return std::make_shared<ole::ListCollection>(
                         self.Process(), "Areas",
                         ole::CollectionView{
                             [range] {
                                 range->Model();
                                 return static_cast<int>(range->areas_.size());
                             },
                             [range](int index) -> Variant {
                                 // The collection passes a 1-based index, which maps to
                                 // areas_[index - 1].
                                 return range->Range({range->areas_[index - 1]});
                             },
                             {},
                         },
                         ole::kExcelCollectionIds);
                 })
            .Get({"Count", 0x76},
                 [](RangeObject& self, Call&) {
                     self.Model();
                     int count = 0;
                     // Cells are summed area by area, so a cell in two overlapping areas counts
                     // twice.
                     for (const Area& area : self.areas_) count += area.Count();
                     return count;
                 })
            .GetOrCall({"Characters", 0x25B},
                       [](RangeObject& self, Call& call) {
                           // Characters reads the first cell only, without the object-text limit;
                           // Start and Length both default (see MakeCharacters).
                           return MakeCharacters(self.Process(), self.WeakModel(),
                                                 self.FirstStory(), call, false);
                       },
                       {0, 2})
            .Get({"Font", 0x92},
                 [](RangeObject& self, Call&) {
                     const auto range =
                         std::static_pointer_cast<RangeObject>(self.shared_from_this());
                     // The whole-sheet font path is taken when any area equals kWholeSheet, as for
                     // Cells.Select followed by Selection.Font.
                     const bool whole = std::find(self.areas_.begin(), self.areas_.end(),
                                                  kWholeSheet) != self.areas_.end();
                     return MakeFont(
                         self.Process(), self.WeakModel(),
                         [range](const Workbook& workbook) { return range->CellSpans(workbook); },
                         whole ? self.sheet_ : 0);
                 })
            .GetPut(
                {"FormulaR1C1", 0x108}, [](RangeObject& self, Call&) { return self.Value(); },
                [](RangeObject& self, Call& call) { self.WriteFormula(call.Value().ToString()); })
            .GetOrCall({"Item", 0xAA},
                       [](RangeObject& self, Call& call) { return self.Item(call); }, {1, 2})
            .GetOrCall({"_Default", ole::DISPID_VALUE},
                       [](RangeObject& self, Call& call) {
                           // With an argument the default member acts as Item, and without one as
                           // Value.
                           return call.Given(0) ? self.Item(call) : self.Value();
                       },
                       {0, 2})
            .GetPut(
                "Value", [](RangeObject& self, Call&) { return self.Value(); },
                [](RangeObject& self, Call& call) { self.WriteText(call.Value().ToString()); })
            .Get("Text",
                 [](RangeObject& self, Call&) {
                     const Variant value = self.Value();
                     // An empty cell reads as the empty string here, where Value gives Empty.
                     return value.IsEmpty() ? Variant(u"") : value;
                 })
            .Get("Row", [](RangeObject& self, Call&) { return self.First().row; })
            .Get("Column", [](RangeObject& self, Call&) { return self.First().column; })
            .Get("Cells", [](RangeObject& self, Call&) { return self.Range(self.areas_); });
    return table;
}

}  // namespace

// Every Excel-specific failure raises the same kExcelError code with its own description.
void RaiseExcel(std::u16string_view description) {
    ole::RaiseOle(kExcelError, kSource, std::u16string(description));
}

ole::DispatchPtr MakeFont(const ProcessPtr& process, const WeakWorkbook& workbook, SpanSource spans,
                          int wholeSheet) {
    return std::make_shared<FontObject>(process, workbook, std::move(spans), wholeSheet);
}

ole::DispatchPtr MakeCharacters(const ProcessPtr& process, const WeakWorkbook& workbook,
                                std::string story, const ole::Call& call, bool objectText) {
    // Start defaults to 1 and Length to 0, which together mean the whole text. A Start below 1 or
    // a negative Length raises.
    const int start = call.Given(0) ? call.Arg(0).ToInt32() : 1;
    const int length = call.Given(1) ? call.Arg(1).ToInt32() : 0;
    if (start < 1 || length < 0) RaiseExcel(u"Unable to get the Characters property");
    return std::make_shared<CharactersObject>(process, workbook, std::move(story), start, length,
                                              objectText);
}

ole::DispatchPtr MakeRange(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet,
                           std::vector<Area> areas) {
    return std::make_shared<RangeObject>(process, workbook, sheet, std::move(areas));
}

ole::DispatchPtr SheetRange(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet,
                            const ole::Call& call) {
    // A Range object from the same sheet gives its first area; any other value is read as an A1
    // address. Anything else, including a Range from another sheet, raises.
    auto areaOf = [&](const Variant& cell) -> Area {
        if (cell.IsObject()) {
            const auto range = std::dynamic_pointer_cast<RangeObject>(cell.ToDispatch());
            if (range && range->SheetNumber() == sheet && !range->Areas().empty())
                return range->Areas().front();
        } else if (const auto area = ParseA1(cell.ToString())) {
            return *area;
        }
        RaiseExcel(u"Method 'Range' of object '_Global' failed");
    };
    Area area = areaOf(call.Arg(0));
    if (call.Given(1)) {
        // Two corners give their bounding rectangle: Range("B3","D1") covers rows 1 to 3 and
        // columns 2 to 4, that is B1:D3.
        const Area other = areaOf(call.Arg(1));
        area = {std::min(area.top, other.top), std::min(area.left, other.left),
                std::max(area.bottom, other.bottom), std::max(area.right, other.right)};
    }
    ole::LiveModel(workbook);
    return MakeRange(process, workbook, sheet, {area});
}

ole::Variant SelectionOf(const ProcessPtr& process, const std::shared_ptr<Workbook>& workbook) {
    // Selection follows the active sheet: a selected shape gives a DrawingObject, and otherwise
    // the sheet's selected areas give a Range.
    const int sheet = workbook->activeSheet;
    const SheetSelection& selection = workbook->Selection(sheet);
    if (!selection.shape.empty()) return MakeDrawingObject(process, workbook, selection.shape);
    return MakeRange(process, workbook, sheet, selection.areas);
}

}  // namespace office::excel::detail
