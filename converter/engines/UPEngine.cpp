#include "engines/UPEngine.h"

#include <cstdlib>

#include "conversion/Conversion.h"
#include "conversion/ConversionOptions.h"
#include "conversion/FileRoutines.h"
#include "conversion/FontList.h"
#include "conversion/OfficeCheck.h"
#include "conversion/State.h"
#include "engines/OfficeText.h"
#include "ole/automation/Automation.h"
#include "win/CodePage.h"
#include "win/Dialogs.h"
#include "win/Files.h"

namespace tavilo {

std::unique_ptr<TPowerPointApplication> PowerPointApplication;
std::unique_ptr<TPowerPointPresentation> PowerPointPresentation;

namespace {

using ole::Variant;

constexpr char kProgId[] = "PowerPoint.Application";

// Interfaces of PowerPoint's type library that the engine asks for.
constexpr ole::Guid kApplicationIid = ole::Guid::Of("{91493442-5A91-11CF-8700-00AA0060263B}");
constexpr ole::Guid kPresentationIid = ole::Guid::Of("{9149349D-5A91-11CF-8700-00AA0060263B}");
constexpr ole::Guid kTextFrameIid = ole::Guid::Of("{91493484-5A91-11CF-8700-00AA0060263B}");
constexpr ole::Guid kTextRangeIid = ole::Guid::Of("{9149348F-5A91-11CF-8700-00AA0060263B}");
constexpr ole::Guid kCollectionIid = ole::Guid::Of("{91493450-5A91-11CF-8700-00AA0060263B}");

// Tri-states passed to PowerPoint.
constexpr int kMsoTrue = -1;
constexpr int kMsoFalse = 0;
constexpr int kMsoMixed = -2;

// SaveAs formats.
constexpr int kSaveAsPresentation = 1;
constexpr int kSaveAsRtf = 6;
constexpr int kSaveAsHtml = 12;

// The restart rule shared with the other Office engines.
constexpr int kFilesBeforeRestart = 50;

// Shape types (MsoShapeType) the walk acts on.
enum : int {
    kAutoShape = 1,
    kCallout = 2,
    kGroup = 6,
    kPlaceholder = 14,
    kTextEffect = 15,
    kTextBox = 17,
    kTable = 19,
    kDiagram = 21,
};

// The object as the interface iid (E_NOINTERFACE when it does not offer it).
Variant As(const Variant& object, const ole::Guid& iid) {
    const ole::DispatchPtr dispatch = object.ToDispatch();
    if (!dispatch) ole::RaiseOle(ole::E_POINTER);
    return dispatch->QueryInterface(iid);
}

void SendProgress(int stage, int count) {
    win::SendMessage(ProgressWindow, WM_CONVERT_PROGRESS, 0,
                     static_cast<win::LPARAM>(stage + 256 * count));
}

// The leading decimal number of a version text ("11.0" -> 11.0); 0 when none.
double LeadingNumber(const std::u16string& text) {
    std::string number;
    for (const char16_t unit : text) {
        if ((unit < u'0' || unit > u'9') && unit != u'.') break;
        number += static_cast<char>(unit);
    }
    return number.empty() ? 0 : std::strtod(number.c_str(), nullptr);
}

std::u16string UnicodeFont() {
    return win::AnsiToWide(UnicodeFontName);
}

const Variant& Application() {
    if (!PowerPointApplication) ole::RaiseOle(ole::E_POINTER);
    return PowerPointApplication->DefaultInterface();
}

// The font of character i of the range (looked up by name, as PowerPoint's
// Characters is a method with optional arguments).
std::string CharacterFont(const Variant& textRange, int i) {
    return win::WideToAnsi(textRange.Call("Characters", i, 1).Get("Font").Get("Name").ToString());
}

// Guarded on its own: a PowerPoint that is already visible refuses to be hidden, and
// that must not fail the open.
void HidePowerPoint() {
    try {
        const Variant& application = Application();
        if (application.Get("Visible").ToInt32() != kMsoFalse)
            application.Put("Visible", kMsoFalse);
    } catch (...) {
    }
}

// The slides of the connected presentation, each converted on its own guard. False when
// the walk met an error; it then stops, unless option [5] says to keep going.
bool ConvertSlides() {
    const bool keepGoing = ConvertOptions[optSaveComplexFiles] != 0;
    bool whole = true;
    try {
        const Variant slides =
            As(PowerPointPresentation->DefaultInterface().Get("Slides"), kCollectionIid);
        const int n = slides.Get("Count").ToInt32();
        for (int i = 1; i <= n; ++i) {
            SendProgress(2, i);
            try {
                ConvertSlide(slides.Item(i));
            } catch (...) {
                whole = false;
                if (!keepGoing) return false;
            }
        }
    } catch (...) {
        return false;
    }
    return whole;
}

// Sets the font of the shape's whole text frame.
void SetFrameFont(const Variant& shape) {
    As(As(shape.Get("TextFrame"), kTextFrameIid).Get("TextRange"), kTextRangeIid)
        .Get("Font")
        .Put("Name", UnicodeFont());
}

}  // namespace

TPowerPointApplication::TPowerPointApplication() : ServerComponent(kProgId) {}

const Variant& TPowerPointPresentation::DefaultInterface() const {
    if (!presentation_.IsObject()) ole::RaiseOle(ole::E_POINTER);
    return presentation_;
}

bool ConvertPowerPointFile(const std::string& path, std::uint8_t fileKind) {
    SendProgress(1, 0);
    FileConverted = OpenPresentation(path);
    if (!FileConverted) return false;
    const bool walkedWhole = ConvertSlides();
    SendProgress(4, 0);
    // A presentation walked only in part is never converted. Option [5] asks to keep
    // going on complex files: it is then saved all the same, and the run keeps that save,
    // as it does for Word and Excel.
    if (!walkedWhole && ConvertOptions[optSaveComplexFiles] == 0) {
        FileConverted = false;
        return false;
    }
    FileConverted = SavePresentation(fileKind) && walkedWhole;
    return FileConverted;
}

bool StartPowerPoint() {
    try {
        const Variant application = As(ole::CreateOleObject(kProgId), kApplicationIid);
        if (LeadingNumber(application.Get("Version").ToString()) < 8.0) {
            win::MessageBox(0, u"You must reinstall PowerPoint ...!", u"Error COM Office",
                            win::MB_OK | win::MB_ICONERROR);
            application.Call("Quit");
            return false;
        }
        // The wrapper of an earlier start lets go without quitting: PowerPoint has one
        // instance, which the new wrapper now holds.
        if (PowerPointApplication) {
            PowerPointApplication->SetAutoQuit(false);
            PowerPointApplication.reset();
        }
        PowerPointApplication = std::make_unique<TPowerPointApplication>();
        PowerPointApplication->SetAutoQuit(true);
        PowerPointApplication->ConnectTo(application);
    } catch (...) {
        return false;
    }
    try {
        PowerPointPresentation = std::make_unique<TPowerPointPresentation>();
        OfficeFileCounter = 0;
        return true;
    } catch (...) {
        return false;
    }
}

bool ClosePresentations() {
    try {
        const Variant presentations = As(Application().Get("Presentations"), kCollectionIid);
        // From the last: closing one renumbers those after it.
        for (int i = presentations.Get("Count").ToInt32(); i >= 1; --i)
            As(presentations.Item(i), kPresentationIid).Call("Close");
        return true;
    } catch (...) {
        return false;
    }
}

void RestartPowerPoint() {
    try {
        if (ClosePresentations()) PowerPointApplication->Disconnect();
    } catch (...) {
    }
}

bool OpenPresentation(const std::string& fileName) {
    if (OfficeFileCounter == kFilesBeforeRestart) {
        // A new PowerPoint, started as for the first file, and a fresh count.
        RestartPowerPoint();
        if (!StartPowerPoint()) return false;
    }
    if (!ClosePresentations() && !StartPowerPoint()) return false;
    if (!win::FileExists(fileName) || !CheckOfficeFile(fileName)) return false;
    try {
        const Variant presentations = As(Application().Get("Presentations"), kCollectionIid);
        presentations.Call("Open", win::PathToWide(fileName), kMsoTrue, kMsoFalse, kMsoFalse);
        if (presentations.Get("Count").ToInt32() == 0) return false;
        CurrentPath = fileName;
        PowerPointPresentation->ConnectTo(As(presentations.Item(1), kPresentationIid));
        HidePowerPoint();
        if (ConvertOptions[optRepairOnOpen] != 0) {
            const std::string temp = MakeTempFileName(fileName);
            ForceDeleteFile(temp);
            PowerPointPresentation->DefaultInterface().Call("SaveAs", win::PathToWide(temp),
                                                            kSaveAsPresentation, kMsoMixed);
        }
        ++OfficeFileCounter;
        return true;
    } catch (...) {
        return false;
    }
}

void ConvertSlide(const Variant& slide) {
    const Variant shapes = As(slide.Get("Shapes"), kCollectionIid);
    const int n = shapes.Get("Count").ToInt32();
    for (int j = 1; j <= n; ++j) {
        try {
            SendProgress(3, j);
            ConvertPptShape(shapes.Item(j));
        } catch (...) {
        }
    }
}

void ConvertPptShape(const Variant& shape) {
    switch (shape.Get("Type").ToInt32()) {
        case kAutoShape:
        case kCallout:
        case kPlaceholder:
        case kTextBox:
            if (ConvertOptions[optIgnoreTextBox] == 0) {
                try {
                    ConvertTextFrame(shape);
                } catch (...) {
                }
            }
            break;
        case kGroup:
        case kTable:
        case kDiagram: {
            // Not guarded here: an error ends the walk of this shape only (the slide's
            // guard of the shape catches it).
            const Variant items = As(shape.Get("GroupItems"), kCollectionIid);
            const int n = items.Get("Count").ToInt32();
            for (int i = 1; i <= n; ++i) ConvertPptShape(items.Item(i));
            break;
        }
        case kTextEffect:
            if (ConvertOptions[optIgnoreWordArt] == 0) {
                try {
                    ConvertPptWordArt(shape);
                } catch (...) {
                }
            }
            break;
        default:
            break;
    }
}

void ConvertTextFrame(const Variant& shape) {
    int n = 0;
    try {
        n = As(As(shape.Get("TextFrame"), kTextFrameIid).Get("TextRange"), kTextRangeIid)
                .Get("Length")
                .ToInt32();
    } catch (...) {
        return;
    }
    const Variant tr =
        As(As(shape.Get("TextFrame"), kTextFrameIid).Get("TextRange"), kTextRangeIid);
    const std::string name = win::WideToAnsi(tr.Get("Font").Get("Name").ToString());
    CodeKind kind = kKindNone;
    if (!name.empty()) {
        // One font: converted when legacy, and the frame ends in the Unicode font either way.
        if (DetectTableFromFontName(name, kind)) ConvertTextRangeRun(tr, 1, n, kind, name);
        SetFrameFont(shape);
        return;
    }
    int p = 0;
    std::string fontName;
    if (!FindRangeLegacyRunEnd(tr, n, p, kind, fontName)) {
        SetFrameFont(shape);
        return;
    }
    // Run by run from the end: converting a run cannot move the characters before it.
    for (;;) {
        int s = p;
        while (s > 1 && CharacterFont(tr, s - 1) == fontName) --s;
        ConvertTextRangeRun(tr, s, p, kind, fontName);
        if (s == 1) return;
        n = s - 1;
        if (!FindRangeLegacyRunEnd(tr, n, p, kind, fontName)) return;
    }
}

bool FindRangeLegacyRunEnd(const Variant& textRange, int& n, int& p, CodeKind& kind,
                           std::string& fontName) {
    fontName.clear();
    for (int i = n; i >= 1; --i) {
        const std::string font = CharacterFont(textRange, i);
        if (DetectTableFromFontName(font, kind)) {
            fontName = font;
            n = i;
            p = i;
            break;
        }
    }
    return !fontName.empty();
}

void ConvertTextRangeRun(const Variant& textRange, int start, int stop, CodeKind kind,
                         const std::string& fontName) {
    const std::int32_t idx = RegisterFont(fontName, kind);
    try {
        const Variant run = textRange.Call("Characters", start, stop - start + 1);
        ConvertOfficeText(run.Get("Text").ToString(), fontName, kind);
        run.Get("Font").Put("Name", win::AnsiToWide(FontList[idx].UnicodeName));
        // Only changed characters are written, so the others keep their format.
        for (std::int32_t i = 0, j = 0; i < ChangeCount; ++i, ++j) {
            const std::u16string ch =
                textRange.Call("Characters", start + j, 1).Get("Text").ToString();
            if (ch.size() > 1) {
                // One character of several units stands for as many positions.
                i += static_cast<std::int32_t>(ch.size()) - 1;
                continue;
            }
            const TChange& change = ChangeList[static_cast<std::size_t>(i)];
            if (change.Len == 0) continue;
            textRange.Call("Characters", start + j, static_cast<int>(change.Kind))
                .Put("Text", change.ReplacementText());
            // A two-unit replacement moves the characters after it by one.
            if (change.Len == 2) ++start;
        }
    } catch (...) {
    }
}

void ConvertPptWordArt(const Variant& shape) {
    Variant te;
    std::string fontName;
    try {
        te = shape.Get("TextEffect");
        fontName = win::WideToAnsi(te.Get("FontName").ToString());
    } catch (...) {
        return;
    }
    CodeKind kind = kKindNone;
    if (!DetectTableFromFontName(fontName, kind)) return;
    try {
        // Read wide, as PowerPoint holds it: narrowing to 8 bits would lose the codes
        // 0x80..0x9F (held as Western letters) and every letter of Unicode text.
        te.Put("Text", ConvertOfficeText(te.Get("Text").ToString(), fontName, kind));
        te.Put("FontName", UnicodeFont());
    } catch (...) {
    }
}

bool SavePresentation(std::uint8_t fileKind) {
    try {
        const std::string target = MakeTargetPath(CurrentPath, true);
        TargetPath = target;
        int format = kSaveAsPresentation;
        if (fileKind == kFileRichText) format = kSaveAsRtf;
        if (fileKind == kFileHtml) format = kSaveAsHtml;
        ForceDeleteFile(target);
        PowerPointPresentation->DefaultInterface().Call("SaveAs", win::PathToWide(target), format,
                                                        kMsoMixed);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace tavilo
