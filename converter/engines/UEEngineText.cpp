// The Excel engine's text runs: the text of the active cell and of a selected
// text shape, converted run by run from the end of the text to its start.
//
// Cells are reached through the application's ActiveCell, read afresh for every
// call, by dispatch identifier; a selected shape by member name. Both share the
// walk below through TextTarget.
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "conversion/VarConst.h"
#include "engines/OfficeText.h"
#include "engines/UEEngine.h"
#include "win/CodePage.h"

namespace tavilo {

namespace {

// Dispatch identifiers of the Range, Characters and Font members.
constexpr ole::DispId kCharacters = 0x25B;
constexpr ole::DispId kFont = 0x92;
constexpr ole::DispId kText = 0x8A;
constexpr ole::DispId kCount = 0x76;
constexpr ole::DispId kFormulaR1C1 = 0x108;
constexpr ole::DispId kFontName = 0x6E;
constexpr ole::DispId kFontBold = 0x60;
constexpr ole::DispId kFontItalic = 0x65;

// A run was begun and not finished: the file is not converted.
void FailFile() {
    FileConverted = 0;
}

std::string NarrowFontName(const ole::Variant& name) {
    return win::WideToAnsi(name.ToString());
}

// The object whose text is converted and how it is called.
class TextTarget {
  public:
    // The application's ActiveCell, by dispatch identifier.
    static TextTarget ActiveCell() { return TextTarget(std::nullopt); }
    // A selected shape, by member name.
    static TextTarget Object(const ole::Variant& obj) { return TextTarget(obj); }

    bool IsCell() const { return !object_; }

    ole::Variant Characters(int start, int length) const {
        if (IsCell()) return Self().Get(kCharacters, start, length);
        return Self().Get("Characters", start, length);
    }
    ole::Variant Font() const { return IsCell() ? Self().Get(kFont) : Self().Get("Font"); }
    static ole::Variant FontOf(const ole::Variant& chars, bool byId) {
        return byId ? chars.Get(kFont) : chars.Get("Font");
    }

    // Characters(1, 0): the whole text.
    int CharCount() const {
        const ole::Variant chars = Characters(1, 0);
        return (IsCell() ? chars.Get(kCount) : chars.Get("Count")).ToInt32();
    }
    // The font name of the whole text; Null when its characters differ.
    ole::Variant FontName() const {
        const ole::Variant font = Font();
        return IsCell() ? font.Get(kFontName) : font.Get("Name");
    }
    std::string CharFontName(int position) const {
        const ole::Variant font = FontOf(Characters(position, 1), IsCell());
        return NarrowFontName(IsCell() ? font.Get(kFontName) : font.Get("Name"));
    }
    std::u16string CharsText(int start, int length) const {
        const ole::Variant chars = Characters(start, length);
        return (IsCell() ? chars.Get(kText) : chars.Get("Text")).ToString();
    }
    void SetCharsText(int start, int length, std::u16string text) const {
        const ole::Variant chars = Characters(start, length);
        if (IsCell())
            chars.Put(kText, std::move(text));
        else
            chars.Put("Text", std::move(text));
    }
    void SetCharsFontName(int start, int length, const std::string& name) const {
        const ole::Variant font = FontOf(Characters(start, length), IsCell());
        if (IsCell())
            font.Put(kFontName, win::AnsiToWide(name));
        else
            font.Put("Name", win::AnsiToWide(name));
    }

    std::u16string Read(int start, int stop) const;
    bool Patch(int start) const;

  private:
    explicit TextTarget(std::optional<ole::Variant> object) : object_(std::move(object)) {}
    ole::Variant Self() const { return object_ ? *object_ : ExcelApp().Get("ActiveCell"); }

    std::optional<ole::Variant> object_;
};

std::u16string TextTarget::Read(int start, int stop) const {
    const int length = stop - start + 1;
    std::u16string text;
    text.reserve(static_cast<std::size_t>(std::max(length, 0)));
    // Whole chunks, then what is left; a length that is a multiple of the chunk
    // needs no read of length 0 (which Excel answers with the rest of the text).
    for (int done = 0; done < length; done += kExcelReadChunk) {
        const int chunk = std::min(kExcelReadChunk, length - done);
        const std::u16string piece = CharsText(start + done, chunk);
        if (piece.size() != static_cast<std::size_t>(chunk))
            throw std::runtime_error("read stopped part-way");
        text += piece;
    }
    return text;
}

// Rewrites the positions the last conversion changed, from start on; false when a
// write failed (what was written before it stays).
bool TextTarget::Patch(int start) const {
    try {
        int position = start;
        for (const TChange& change : ChangeList) {
            if (change.Len > 0) {
                SetCharsText(position, change.Kind, std::u16string(change.ReplacementText()));
                position += change.Len;
            } else {
                // An unchanged position, a pair included, keeps its units.
                position += change.Kind;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Where the backward walk over a text stands.
struct RunScan {
    int n = 0;  // characters still to scan, from 1
    int p = 0;  // end of the current run
    std::string fontName;
    CodeKind kind = kKindNone;
};

// The last character at or before n in a legacy font: the run's end.
bool FindLegacyRunEnd(const TextTarget& target, RunScan& scan) {
    scan.fontName.clear();
    for (int i = scan.n; i >= 1; --i) {
        const std::string name = target.CharFontName(i);
        CodeKind kind = kKindNone;
        if (DetectTableFromFontName(name, kind)) {
            scan.fontName = name;
            scan.kind = kind;
            scan.n = i;
            scan.p = i;
            break;
        }
    }
    return !scan.fontName.empty();
}

// Characters start..stop as one run in fontName: read in full, converted, set to
// the Unicode font, patched. The result says whether the patch succeeded; a run
// that could not be read in full, or whose font could not be set, raises with
// nothing written and the file failed.
bool ConvertRun(const TextTarget& target, int start, int stop, const std::string& fontName,
                CodeKind kind, std::u16string& text) {
    const std::int32_t idx = RegisterFont(fontName, kind);
    const std::string unicodeName = FontList[static_cast<std::size_t>(idx)].UnicodeName;
    try {
        const std::u16string raw = target.Read(start, stop);
        text = ConvertOfficeText(raw, fontName, kind);
        target.SetCharsFontName(start, stop - start + 1, unicodeName);
    } catch (...) {
        FailFile();
        throw;
    }
    return target.Patch(start);
}

// The backward walk over the runs of a text with several fonts. In a cell, a run
// whose patch fails ends the walk (and fails the file): no other font's text is
// ever converted with its table. In a shape the walk goes on below a failed run.
void ConvertMixedFontText(const TextTarget& target, int count) {
    RunScan scan;
    scan.n = count;
    if (!FindLegacyRunEnd(target, scan)) return;
    for (;;) {
        int s = scan.p;
        while (s > 1 && target.CharFontName(s - 1) == scan.fontName) --s;
        std::u16string text;
        if (target.IsCell()) {
            if (!ConvertRun(target, s, scan.p, scan.fontName, scan.kind, text)) {
                FailFile();
                return;
            }
        } else {
            // A shape run that fails is skipped; the walk goes on below it.
            try {
                if (!ConvertRun(target, s, scan.p, scan.fontName, scan.kind, text)) FailFile();
            } catch (...) {
            }
        }
        if (s == 1) return;
        scan.n = s - 1;
        if (!FindLegacyRunEnd(target, scan)) return;
    }
}

// Bold and Italic as read, written back; Null (mixed) cannot be written and
// stands for "leave as it is".
void RestoreStyle(const ole::Variant& bold, const ole::Variant& italic) {
    const TextTarget cell = TextTarget::ActiveCell();
    if (!bold.IsNull()) cell.Font().Put(kFontBold, bold);
    if (!italic.IsNull()) cell.Font().Put(kFontItalic, italic);
}

}  // namespace

std::u16string ReadCellChars(int start, int stop) {
    return TextTarget::ActiveCell().Read(start, stop);
}

std::u16string ReadObjectChars(const ole::Variant& obj, int start, int stop) {
    return TextTarget::Object(obj).Read(start, stop);
}

void ConvertActiveCell() {
    const TextTarget cell = TextTarget::ActiveCell();
    int count = 0;
    try {
        count = cell.CharCount();
    } catch (...) {
        return;  // a cell whose length cannot be read is left alone
    }
    try {
        const ole::Variant name = cell.FontName();
        if (name.IsNull()) {
            ConvertMixedFontText(cell, count);
            return;
        }
        const ole::Variant bold = cell.Font().Get(kFontBold);
        const ole::Variant italic = cell.Font().Get(kFontItalic);
        const std::string fontName = NarrowFontName(name);
        CodeKind kind = kKindNone;
        if (DetectTableFromFontName(fontName, kind)) {
            std::u16string text;
            if (!ConvertRun(cell, 1, count, fontName, kind, text)) {
                // The whole converted text in one piece: it was read in full.
                try {
                    ExcelApp().Get("ActiveCell").Put(kFormulaR1C1, text);
                } catch (...) {
                    FailFile();
                }
            }
        }
        RestoreStyle(bold, italic);
    } catch (...) {
        // The cell's conversion ends here; the walk goes on with the next cell.
    }
}

void ConvertSelectionText(const ole::Variant& sel) {
    try {
        const TextTarget shape = TextTarget::Object(sel);
        const int count = shape.CharCount();
        const ole::Variant name = shape.FontName();
        if (name.IsNull()) {
            ConvertMixedFontText(shape, count);
            return;
        }
        const std::string fontName = NarrowFontName(name);
        CodeKind kind = kKindNone;
        if (!DetectTableFromFontName(fontName, kind)) return;
        std::u16string text;
        try {
            if (!ConvertRun(shape, 1, count, fontName, kind, text)) FailFile();
        } catch (...) {
            // A shape has no one-piece fallback; the run failed the file.
        }
    } catch (...) {
    }
}

}  // namespace tavilo
