// The Word engine's application and document, and its driver.
#include "engines/UWEngine.h"

#include <cctype>
#include <cstdlib>

#include "conversion/VarConst.h"
#include "engines/Task.h"
#include "engines/UWEngineSupport.h"
#include "ole/automation/Automation.h"
#include "win/CodePage.h"
#include "win/Dialogs.h"
#include "win/Files.h"

namespace tavilo {

// Each StartWord replaces WordApplication, and each successful OpenWordDocument replaces
// WordDocument; ReleaseWordEngine clears them in the reverse order.
ole::Variant WordApplication;
ole::Variant WordDocument;

void ReleaseWordEngine() {
    WordDocument.Clear();
    WordApplication.Clear();
}

namespace wordengine {

// Stage and count share one message argument: stage in the low byte, count above it, so stage 2
// with count 5 sends 2 + 256 * 5 = 1282.
void SendProgress(int stage, int count) {
    win::SendMessage(ProgressWindow, WM_CONVERT_PROGRESS, 0, stage + 256 * count);
}

std::string FontNameOf(const ole::Variant& name) {
    return win::WideToAnsi(name.ToString());
}

bool FontToConvert(const std::string& fontName, std::uint8_t& kind) {
    // An empty name stands for several fonts; taking it as a font would mean
    // converting text in any font.
    return !fontName.empty() && DetectTableFromFontName(fontName, kind);
}

std::u16string UnicodeFont() {
    return win::AnsiToWide(UnicodeFontName);
}

}  // namespace wordengine

using namespace wordengine;

namespace {

constexpr char16_t kWordVersionMessage[] =
    u"This program uses Word 97/XP or higher, you must reinstall ...!";
constexpr char16_t kWordVersionCaption[] = u"Error COM Office";

// The leading decimal number of a version text ("11.0" gives 11); 0 when the text
// does not begin with one.
double LeadingNumber(const std::u16string& text) {
    std::string digits;
    bool point = false;
    for (const char16_t unit : text) {
        if (unit >= u'0' && unit <= u'9') {
            digits += static_cast<char>(unit);
        } else if (unit == u'.' && !point && !digits.empty()) {
            digits += '.';
            point = true;
        } else {
            break;
        }
    }
    return digits.empty() ? 0 : std::strtod(digits.c_str(), nullptr);
}

// The kind becomes the format argument that SaveAs takes second; any other kind gives an empty
// Variant.
ole::Variant FormatOfFileKind(std::uint8_t fileKind) {
    switch (fileKind) {
        case kFileWord:
            return 0;  // Word document
        case kFileRichText:
            return 6;
        case kFileHtml:
            return 8;
        default:
            return {};
    }
}

// Documents.Open takes its arguments by reference, so each one is wrapped here.
ole::Variant RefTo(ole::Variant value) {
    return ole::ByRef(std::move(value));
}

}  // namespace

bool StartWord() {
    double version = 0;
    try {
        WordApplication = ole::CreateOleObject("Word.Application");
        version = LeadingNumber(WordApplication.Get("Version").ToString());
    } catch (const std::exception&) {
        return false;
    }
    // A version text with no leading number gives 0 and is refused with the message; "9.0" is
    // refused, "8.0" and "11.0" pass.
    if (version < 8 || version == 9) {
        win::MessageBox(0, kWordVersionMessage, kWordVersionCaption,
                        win::MB_OK | win::MB_ICONERROR);
        return false;
    }
    // A setting that Word rejects makes the whole start fail.
    if (!Guarded([] { ApplyWordSettings(); })) return false;
    OfficeFileCounter = 0;
    return true;
}

void SetWordVisible(bool visible) {
    WordApplication.Put("Visible", visible);
    WordApplication.Put("ScreenUpdating", visible);
}

void ApplyWordSettings() {
    SetWordVisible(false);
    // Options is fetched anew for each setting.
    for (const char* option :
         {"CheckSpellingAsYouType", "CheckGrammarAsYouType", "SuggestSpellingCorrections",
          "SuggestFromMainDictionaryOnly", "CheckGrammarWithSpelling", "ShowReadabilityStatistics",
          "IgnoreUppercase", "IgnoreMixedDigits"})
        WordApplication.Get("Options").Put(option, false);
    WordApplication.Get("AutoCorrect").Put("ReplaceText", false);
    WordApplication.Put("DisplayAlerts", std::int32_t{0});
}

bool PrepareWord() {
    // Asking an ended or never-started Word throws, which Guarded turns into false, and a fresh
    // Word is started instead.
    const bool ready = Guarded([] {
        if (WordApplication.Get("Documents").Get("Count").ToInt32() > 0) WordDocument.Call("Close");
    });
    return ready || StartWord();
}

bool OpenWordDocument(const ole::Variant& fileName, const ole::Variant& password,
                      bool emptyWritePassword) {
    if (!PrepareWord()) return false;
    const std::string path = win::WideToPath(fileName.ToString());
    // CurrentPath is set and TargetPath emptied before any check, so a refused file leaves no
    // target from the previous document.
    CurrentPath = path;
    TargetPath.clear();
    if (!win::FileExists(path) || !CheckOfficeFile(path)) return false;
    return Guarded([&] {
        const ole::Variant documents = WordApplication.Get("Documents");
        const ole::Variant missing = ole::Variant::Missing();
        // Positional Open arguments: the file, no conversion prompt, read-only, not added to
        // recent files, the open password, then the write password (empty when emptyWritePassword
        // is set).
        ole::Variant opened =
            documents.Call("Open", RefTo(fileName), RefTo(false), RefTo(true), RefTo(false),
                           RefTo(password), RefTo(missing), RefTo(missing),
                           RefTo(emptyWritePassword ? ole::Variant(u"") : password), RefTo(missing),
                           RefTo(missing));
        // Open can return without a document, so both the count and the returned object are
        // checked.
        if (documents.Get("Count").ToInt32() == 0 || !opened.IsObject())
            throw std::runtime_error("Word opened no document");
        if (WordApplication.Get("Visible").ToBool()) SetWordVisible(false);
        WordDocument = std::move(opened);
        if (ConvertOptions[optRepairOnOpen] != 0) {
            const std::string temp = MakeTempFileName(path);
            ForceDeleteFile(temp);
            // Saving under the temporary name makes WordDocument that copy, so later stages never
            // touch the opened file.
            WordDocument.Call("SaveAs", win::PathToWide(temp));
        }
        ++OfficeFileCounter;
    });
}

bool SaveWordDocument(std::uint8_t fileKind) {
    SendProgress(4);
    return Guarded([&] {
        // TargetPath is set before the delete and save, so it names the target even when saving
        // fails.
        const std::string target = MakeTargetPath(CurrentPath, true);
        TargetPath = target;
        ForceDeleteFile(target);
        // The whole main text gets the Unicode font, including text that no stage converted.
        WordDocument.Get("Range").Get("Font").Put("Name", UnicodeFont());
        WordDocument.Call("SaveAs", win::PathToWide(target), FormatOfFileKind(fileKind));
    });
}

bool ConvertWordFile(const std::string& path, std::uint8_t fileKind, const std::string& password) {
    // Word is ended after every document it was started for, whatever happened.
    struct EndWord {
        // The destructor runs on every return below, including the one after StartWord fails.
        ~EndWord() { KillProcessByName(kWordExeName); }
    } endWord;
    if (!StartWord()) return false;
    FileConverted =
        OpenWordDocument(win::PathToWide(path), win::Utf8ToWide(password), false) ? 1 : 0;
    if (!FileConverted) return false;

    // Every stage runs even after an earlier one failed; a failure only clears FileConverted.
    const auto stage = [](auto&& step) {
        if (!Guarded(step)) FileConverted = 0;
    };
    stage([] { ConvertFormFields(WordDocument.Get("FormFields")); });
    stage([] { ConvertHeadersFooters(WordDocument.Get("Sections")); });
    stage([] { ConvertWordShapes(WordDocument.Get("Shapes")); });
    stage([] { ConvertWordRange(WordDocument.Get("Range"), false); });
    stage([] { WordDocument.Call("UndoClear"); });

    // With optSaveComplexFiles, a document whose stages failed is still saved, while the result
    // stays false.
    if (ConvertOptions[optSaveComplexFiles] != 0 || FileConverted) SaveWordDocument(fileKind);
    // What was to be kept is saved: the document closes without a question, and a
    // close that fails changes nothing about the file's result.
    Guarded([] { WordDocument.Call("Close", std::int32_t{0}); });
    return FileConverted != 0;
}

}  // namespace tavilo
