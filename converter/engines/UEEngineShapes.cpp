// The Excel engine's drawing layer and printed texts: groups dissolved, text
// shapes and WordArt converted, and the six page-setup header and footer texts.
#include "conversion/VarConst.h"
#include "engines/OfficeText.h"
#include "engines/UEEngine.h"
#include "win/CodePage.h"

namespace tavilo {

namespace {

// Dispatch identifiers of the Shapes, Shape and PageSetup members.
constexpr ole::DispId kShapesCount = 0x76;
constexpr ole::DispId kShapesItem = 0xAA;
constexpr ole::DispId kShapeType = 0x6C;
constexpr ole::DispId kShapeUngroup = 0xF4;
constexpr ole::DispId kShapeSelect = 0xEB;

// LeftHeader, CenterHeader, RightHeader, LeftFooter, CenterFooter, RightFooter.
constexpr ole::DispId kPageSetupTexts[] = {0x3FA, 0x3F3, 0x402, 0x3F9, 0x3F2, 0x401};

constexpr std::u16string_view kPlaceholder = u"%s";

ole::Variant ActiveSheetShapes() {
    return ExcelApp().Get("ActiveSheet").As(IID_ExcelWorksheet).Get("Shapes");
}

}  // namespace

void ConvertSheetShapes() {
    if (ConvertOptions[optIgnoreTextBox]) return;
    UngroupSheetShapes();
    try {
        const ole::Variant shapes = ActiveSheetShapes();
        const std::int32_t count = shapes.Get(kShapesCount).ToInt32();
        for (std::int32_t i = 1; i <= count; ++i) ConvertExcelShape(shapes.Get(kShapesItem, i));
    } catch (...) {
        // The shape pass of this sheet ends; the sheet does not fail.
    }
}

void UngroupSheetShapes() {
    try {
        const ole::Variant shapes = ActiveSheetShapes();
        // Every group dissolved makes one more shape at least, so there can never be
        // more groups than shapes: a group that does not dissolve stops the loop.
        std::int32_t ungrouped = 0;
        std::int32_t i = 1;
        while (i <= shapes.Get(kShapesCount).ToInt32()) {
            const ole::Variant shape = shapes.Get(kShapesItem, i);
            if (shape.Get(kShapeType).ToInt32() != kShapeGroup) {
                ++i;
                continue;
            }
            if (ungrouped >= shapes.Get(kShapesCount).ToInt32()) return;
            shape.Call(kShapeUngroup);
            ++ungrouped;
            // Groups nested in it come to light at its place: scan from the start.
            i = 1;
        }
    } catch (...) {
        // The shapes are visited as they are.
    }
}

void ConvertExcelShape(const ole::Variant& shape) {
    try {
        const std::int32_t type = shape.Get(kShapeType).ToInt32();
        if ((type == kShapeAuto || type == kShapeCallout || type == kShapeTextBox) &&
            !ConvertOptions[optIgnoreTextBox]) {
            shape.Call(kShapeSelect, ole::Variant::Missing());
            ConvertSelectionText(ExcelApp().Get("Selection"));
        } else if (type == kShapeTextEffect && !ConvertOptions[optIgnoreWordArt]) {
            ConvertExcelWordArt(shape);
        }
    } catch (...) {
        // One shape that fails does not end the pass.
    }
}

void ConvertExcelWordArt(const ole::Variant& shape) {
    ole::Variant effect;
    std::string fontName;
    try {
        effect = shape.Get("TextEffect");
        fontName = win::WideToAnsi(effect.Get("FontName").ToString());
    } catch (...) {
        return;
    }
    CodeKind kind = kKindNone;
    if (!DetectTableFromFontName(fontName, kind)) return;
    try {
        const std::u16string text = effect.Get("Text").ToString();
        // Read wide, as Excel holds it: narrowing to 8 bits would lose the codes
        // 0x80..0x9F (held as Western letters) and every letter of Unicode text.
        effect.Put("Text", ConvertOfficeText(text, fontName, kind));
        effect.Put("FontName", win::AnsiToWide(UnicodeFontName));
    } catch (...) {
        // The WordArt stays as far as the writes got.
    }
}

void ConvertPageSetupTexts(int index) {
    ole::Variant pageSetup;
    try {
        pageSetup =
            ExcelApp().Get("Worksheets").Get("Item", index).As(IID_ExcelWorksheet).Get("PageSetup");
    } catch (...) {
        // Like the shapes: a page setup out of reach (no printer) is skipped.
        return;
    }
    try {
        for (ole::DispId id : kPageSetupTexts) {
            const std::u16string text = pageSetup.Get(id).ToString();
            if (text.empty()) continue;
            const std::u16string converted = ConvertHeaderFooterText(text);
            // Excel keeps no longer text: this one stays as it is and the file is
            // not converted in full, but the other texts still are.
            if (converted.size() > kMaxHeaderFooterText) {
                FileConverted = 0;
                continue;
            }
            try {
                pageSetup.Put(id, converted);
            } catch (...) {
                // Refused (the header's parts together grew too long): unchanged.
                FileConverted = 0;
            }
        }
    } catch (...) {
        // A text that cannot be read ends the pass; the texts after it keep theirs.
    }
}

std::u16string ConvertHeaderFooterText(const std::u16string& text) {
    std::u16string head = text;
    const std::string fontName = ExtractHeaderFontName(head);
    CodeKind kind = kKindNone;
    // A text without a font code has no font to say what its codes mean.
    if (fontName.empty() || !DetectTableFromFontName(fontName, kind)) return text;
    return FormatHeaderText(std::move(head), fontName, kind);
}

std::string ExtractHeaderFontName(std::u16string& text) {
    const std::size_t quote = text.find(u'"');
    const std::size_t comma = text.find(u',');
    if (quote == std::u16string::npos || comma == std::u16string::npos || comma < quote) return {};
    const std::size_t closing = text.find(u'"', quote + 1);
    if (closing == std::u16string::npos || closing < comma) return {};
    const std::size_t nameStart = quote + 1;
    std::string name = win::WideToAnsi(text.substr(nameStart, comma - nameStart));
    text.replace(nameStart, comma - nameStart, kPlaceholder);
    return name;
}

std::u16string SplitHeaderText(std::u16string& head) {
    const std::size_t quote = head.find(u'"');
    const std::size_t closing =
        quote == std::u16string::npos ? std::u16string::npos : head.find(u'"', quote + 1);
    if (closing == std::u16string::npos) {
        head += kPlaceholder;
        return {};
    }
    std::u16string body = head.substr(closing + 1);
    head.resize(closing + 1);
    head += kPlaceholder;
    return body;
}

namespace {

// The body with every later font code of fontName naming unicodeName instead: its
// text was read with that font's table as well. "&&" is a literal ampersand.
std::u16string RenameFontCodes(std::u16string body, const std::string& fontName,
                               const std::u16string& unicodeName) {
    const std::u16string legacy = win::AnsiToWide(fontName);
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        if (body[i] != u'&') continue;
        if (body[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (body[i + 1] != u'"') continue;
        const std::size_t nameStart = i + 2;
        const std::size_t closing = body.find(u'"', nameStart);
        if (closing == std::u16string::npos) break;
        const std::size_t comma = body.find(u',', nameStart);
        const std::size_t nameEnd = comma < closing ? comma : closing;
        if (body.compare(nameStart, nameEnd - nameStart, legacy) == 0)
            body.replace(nameStart, nameEnd - nameStart, unicodeName);
        i = body.find(u'"', nameStart);
    }
    return body;
}

}  // namespace

std::u16string FormatHeaderText(std::u16string head, const std::string& fontName, CodeKind kind) {
    const std::int32_t idx = RegisterFont(fontName, kind);
    const TMyFont& font = FontList[static_cast<std::size_t>(idx)];
    const std::u16string unicodeName = win::AnsiToWide(font.UnicodeName);
    const CodeKind fontKind = font.Kind;
    const std::u16string body = SplitHeaderText(head);
    const std::u16string converted =
        RenameFontCodes(ConvertOfficeText(body, fontName, fontKind), fontName, unicodeName);
    // The placeholders sit where they were put: the font name's right after the
    // first quotation mark, the body's at the end. A "%s" of the text itself is
    // copied like any other character.
    const std::size_t nameAt = head.find(u'"') + 1;
    std::u16string result = head.substr(0, nameAt);
    result += unicodeName;
    result += head.substr(nameAt + kPlaceholder.size(),
                          head.size() - kPlaceholder.size() - nameAt - kPlaceholder.size());
    result += converted;
    return result;
}

}  // namespace tavilo
