// The Word engine's walks over the parts of a document that the main text does not
// reach: drop-down form fields, headers and footers, shapes, and WordArt.
#include "conversion/VarConst.h"
#include "engines/OfficeText.h"
#include "engines/UWEngine.h"
#include "engines/UWEngineSupport.h"

namespace tavilo {

using namespace wordengine;

namespace {

constexpr int kDropDownField = 83;  // FormField.Type of a drop-down list
constexpr int kInlineWordArt = 3;   // InlineShape.Type that may hold a text effect

bool Option(ConversionOption option) {
    return ConvertOptions[option] != 0;
}

void ConvertDropDown(const ole::Variant& field) {
    if (field.Get("Type").ToInt32() != kDropDownField) return;
    CodeKind kind = kKindNone;
    const std::string font = FontNameOf(field.Get("Range").Get("Font").Get("Name"));
    if (!FontToConvert(font, kind)) return;
    const ole::Variant entries = field.Get("DropDown").Get("ListEntries");
    const int count = entries.Get("Count").ToInt32();
    for (int j = 1; j <= count; ++j) {
        const ole::Variant entry = entries.Item(j);
        entry.Put("Name", ConvertOfficeText(entry.Get("Name").ToString(), font, kind));
    }
}

// Text with the characters up to the blank (paragraph marks, controls) cut off both
// ends is not empty.
bool HasVisibleText(const std::u16string& text) {
    for (const char16_t unit : text)
        if (unit > u' ') return true;
    return false;
}

// One header or footer that exists. The shapes of all headers and footers come with
// each of them, so they are walked with the first one only.
void ConvertHeaderFooter(const ole::Variant& part, bool& shapesWalked) {
    const ole::Variant range = part.Get("Range");
    if (HasVisibleText(range.Get("Text").ToString())) ConvertWordRange(range, false);
    if (!shapesWalked) {
        const ole::Variant shapes = part.Get("Shapes");
        if (shapes.Get("Count").ToInt32() > 0) {
            shapesWalked = true;
            ConvertWordShapes(shapes);
        }
    }
    const ole::Variant inlineShapes = range.Get("InlineShapes");
    if (inlineShapes.Get("Count").ToInt32() > 0) ConvertInlineWordArt(inlineShapes);
}

}  // namespace

void ConvertFormFields(const ole::Variant& formFields) {
    const int count = formFields.Get("Count").ToInt32();
    for (int i = 1; i <= count; ++i)
        if (!Guarded([&] { ConvertDropDown(formFields.Item(i)); })) FileConverted = 0;
}

void ConvertHeadersFooters(const ole::Variant& sections) {
    SendProgress(1);
    bool shapesWalked = false;
    const int count = sections.Get("Count").ToInt32();
    for (int s = 1; s <= count; ++s) {
        for (int k = 1; k <= 3; ++k) {
            const std::pair<const char*, ConversionOption> parts[] = {{"Headers", optIgnoreHeader},
                                                                      {"Footers", optIgnoreFooter}};
            for (const auto& [collection, skip] : parts) {
                if (Option(skip)) continue;
                const ole::Variant part = sections.Item(s).Get(collection).Item(k);
                if (part.Get("Exists").ToBool())
                    Guarded([&] { ConvertHeaderFooter(part, shapesWalked); });
            }
        }
    }
}

void ConvertWordShapes(const ole::Variant& shapes) {
    const int count = shapes.Get("Count").ToInt32();
    for (int i = 1; i <= count; ++i) {
        Guarded([&] {
            SendProgress(2, i);
            ConvertWordShape(shapes.Item(i));
        });
    }
}

void ConvertWordShape(const ole::Variant& shape) {
    const int type = shape.Get("Type").ToInt32();
    switch (type) {
        case 1:   // auto shape
        case 2:   // callout
        case 17:  // text box
            if (!Option(optIgnoreTextBox))
                ConvertWordRange(shape.Get("TextFrame").Get("TextRange"), true);
            break;
        case 15:  // WordArt
            if (!Option(optIgnoreWordArt)) ConvertWordArtShape(shape);
            break;
        case 6:     // group
        case 20: {  // drawing canvas
            const ole::Variant members = shape.Get("GroupItems");
            const int count = members.Get("Count").ToInt32();
            for (int j = 1; j <= count; ++j) ConvertWordShape(members.Item(j));
            break;
        }
        default:
            break;
    }
}

void ConvertWordArtShape(const ole::Variant& shape) {
    std::string font;
    ole::Variant effect;
    if (!Guarded([&] {
            effect = shape.Get("TextEffect");
            font = FontNameOf(effect.Get("FontName"));
        }))
        return;
    CodeKind kind = kKindNone;
    if (!FontToConvert(font, kind)) return;
    Guarded([&] {
        effect.Put("Text", ConvertOfficeText(effect.Get("Text").ToString(), font, kind));
        effect.Put("FontName", UnicodeFont());
    });
}

void ConvertInlineWordArt(const ole::Variant& inlineShapes) {
    SendProgress(2);
    if (Option(optIgnoreWordArt)) return;
    Guarded([&] {
        const int count = inlineShapes.Get("Count").ToInt32();
        for (int i = 1; i <= count; ++i) {
            const ole::Variant shape = inlineShapes.Item(i);
            if (shape.Get("Type").ToInt32() == kInlineWordArt) ConvertWordArtShape(shape);
        }
    });
}

}  // namespace tavilo
