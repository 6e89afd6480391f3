// The Word engine's conversion of one range: the font walk, the choice of mode, the
// character mode and the Find/Replace mode.
#include <algorithm>
#include <vector>

#include "conversion/VarConst.h"
#include "engines/OfficeText.h"
#include "engines/UWEngine.h"
#include "engines/UWEngineSupport.h"
#include "win/CodePage.h"

namespace tavilo {

using namespace wordengine;

namespace {

// Ranges of this many characters or more go to the Find/Replace mode; the walk steps
// over plain text one character at a time only when fewer positions remain.
constexpr int kCharacterModeLimit = 134;

// The state of one font walk over a story.
struct FontWalk {
    ole::Variant selection;
    int current = 0;
    int end = 0;
    bool stepped = false;  // the last step already placed the selection

    void SetSelection(int start) const { selection.Call("SetRange", start, start + 1); }

    // Moves to the next character that may be in a legacy font: one above U+007F.
    void SelectNextNonAsciiCharacter() {
        Guarded([&] {
            SetSelection(current);
            if (end - current >= kCharacterModeLimit) return;
            while (current < end) {
                const std::u16string text = selection.Get("Text").ToString();
                if (!text.empty() && text.front() >= 0x80) break;
                ++current;
                SetSelection(current);
            }
        });
    }

    // When SelectCurrentFont did not move past the current position.
    void StepPastStuckPosition() {
        stepped = true;
        Guarded([&] {
            while (current < end && current >= selection.Get("End").ToInt32()) {
                ++current;
                SetSelection(current);
            }
        });
    }
};

}  // namespace

void CollectRangeFonts(const ole::Variant& range) {
    // Nothing of an earlier range may remain, whatever Word does below.
    UsedKindCount = 0;
    UsedKinds = 0;
    ClearFontList();
    range.Call("Select");
    FontWalk walk;
    walk.selection = WordApplication.Get("Selection");
    walk.end = range.Get("End").ToInt32() - 1;
    walk.current = 0;  // the whole story: a text frame's range may start later in it
    while (walk.current < walk.end) {
        if (walk.stepped)
            walk.stepped = false;
        else
            walk.SelectNextNonAsciiCharacter();
        if (walk.current >= walk.end) break;
        CodeKind kind = kKindNone;
        if (FontToConvert(FontNameOf(walk.selection.Get("Font").Get("Name")), kind))
            RegisterFont(FontNameOf(walk.selection.Get("Font").Get("Name")), kind);
        walk.selection.Call("SelectCurrentFont");
        if (walk.current >= walk.selection.Get("End").ToInt32()) walk.StepPastStuckPosition();
        const int selectionEnd = walk.selection.Get("End").ToInt32();
        walk.current =
            walk.current >= walk.end || selectionEnd >= walk.end ? walk.end : selectionEnd;
    }
}

bool RangeHasLegacyFonts(const ole::Variant& range) {
    bool hasCharacters = false;
    if (!Guarded([&] { hasCharacters = range.Get("Characters").Get("Count").ToInt32() > 0; })) {
        // A range that cannot be counted is left as it is, and it may hold legacy text.
        FileConverted = 0;
        return false;
    }
    if (!hasCharacters) return false;
    if (!Guarded([&] { CollectRangeFonts(range); })) {
        // Fonts found before the failure are no picture of the range.
        FileConverted = 0;
        return false;
    }
    return FontCount > 0;
}

bool FontsShareUpperCaseFlag() {
    return std::all_of(FontList.begin(), FontList.end(), [](const TMyFont& font) {
        return font.IsUpper == FontList.front().IsUpper;
    });
}

bool UseCharacterMode(const ole::Variant& range) {
    return (FontCount == 1 || (UsedKindCount == 1 && FontsShareUpperCaseFlag())) &&
           range.Get("Characters").Get("Count").ToInt32() < kCharacterModeLimit;
}

void ConvertRangeByCharacters(const ole::Variant& range) {
    const TMyFont& first = FontList.front();
    // Unicode text has no upper-case variant to take from a font name.
    const bool unicode =
        first.Kind == kKindUnicodePrecomposed || first.Kind == kKindUnicodeComposite;
    std::u16string codes = CodesOfOfficeText(range.Get("Text").ToString());
    // A legacy font of Rich Text may be read through the Vietnamese code page.
    if (!unicode) codes = CodesOfVietnameseCodePage(codes);
    ConvertWideText(codes, unicode ? std::string() : first.Name, first.Kind);

    const auto characters = [&] { return range.Get("Characters"); };
    std::size_t i = 0;
    int p = 1;
    while (i < ChangeList.size() && p <= characters().Get("Count").ToInt32()) {
        const std::u16string held = characters().Item(p).Get("Text").ToString();
        const std::size_t length = held.size();
        const TChange change = ChangeList[i];
        if (length > 1 && change.Len == 0) {
            // One Word character for several units of the text (a cell end).
            i += length;
            ++p;
        } else if (change.Len > 0) {
            if (change.Kind == 2 && length == 1) characters().Item(p).Call("Delete", 1, 1);
            characters().Item(p).Put("Text", change.ReplacementText());
            // A replacement of two units (a letter and its combining mark) takes two
            // characters where Word counts each unit, one where it counts them as one.
            const std::size_t written = characters().Item(p).Get("Text").ToString().size();
            p += 1 + static_cast<int>(change.Len - std::min<std::size_t>(written, change.Len));
            ++i;
        } else {
            // A code the table reads as the letter of its own value (0xFD, ý in TCVN3)
            // changes nothing, but held as the Vietnamese code page's letter of that byte
            // (U+01B0) it is not yet that letter.
            if (!unicode && length == 1) {
                const std::u16string code = CodesOfVietnameseCodePage(held);
                if (code != held) characters().Item(p).Put("Text", code);
            }
            ++i;
            ++p;
        }
    }
}

namespace {

// One call of the Find/Replace mode: the Find settings go to a duplicate of the
// range, because a Find that finds something redefines its range to what it found,
// and the steps after the mode need the whole range.
class FindReplacePass {
  public:
    explicit FindReplacePass(const ole::Variant& range) : range_(range.Get("Duplicate")) {}

    void ConvertFont(int index) {
        const TMyFont font = FontList[index];
        collect_ = PrepareFontTable(index);
        legacy_ = font.Kind < kKindUnicodePrecomposed;
        SetFindOptions(font.Name, font.UnicodeName);
        SelectSourceTable(font.Kind);
        ReplaceTableCodes(font.IsUpper != 0, font.IsPair != 0);
        if (font.IsPair) ReplaceCollectedSingles();
        if (font.IsUpper) ReplaceLowerCaseLetters();
        WordDocument.Call("UndoClear");
    }

  private:
    void SetFindOptions(const std::string& legacyFont, const std::string& unicodeFont) {
        const ole::Variant find = range_.Get("Find");
        find.Call("ClearFormatting");
        find.Get("Replacement").Call("ClearFormatting");
        find.Put("Forward", true);
        find.Put("Wrap", 1);  // continue at the other end
        find.Put("Format", true);
        find.Put("MatchCase", true);
        find.Put("MatchWholeWord", false);
        find.Put("MatchWildcards", false);
        find.Put("MatchSoundsLike", false);
        find.Put("MatchAllWordForms", false);
        find.Get("Font").Put("Name", win::AnsiToWide(legacyFont));
        find.Get("Replacement").Get("Font").Put("Name", win::AnsiToWide(unicodeFont));
    }

    // The code as the table has it, and as Word holds it where that differs: read through
    // the Western code page, or (a legacy font of Rich Text) through the Vietnamese one.
    void ReplaceAllInRange(const std::u16string& text, const std::u16string& replacement) {
        const std::u16string western = OfficeTextOfCodes(text);
        if (western != text) ReplaceAll(western, replacement);
        if (legacy_) {
            const std::u16string vietnamese = VietnameseCodePageOfCodes(text);
            if (vietnamese != text && vietnamese != western) ReplaceAll(vietnamese, replacement);
        }
        ReplaceAll(text, replacement);
    }

    void ReplaceAll(const std::u16string& text, const std::u16string& replacement) {
        const ole::Variant find = range_.Get("Find");
        find.Put("Text", text);
        find.Get("Replacement").Put("Text", replacement);
        const ole::Variant m = ole::Variant::Missing();
        find.Call("Execute", m, m, m, m, m, m, m, m, m, m, 2);  // replace all
    }

    // Loads the table of a kind whose single units must wait for its pairs; true when
    // it was loaded anew, so its single units are to be collected again.
    bool PrepareFontTable(int index) {
        const CodeKind kind = FontList[index].Kind;
        if (!IsPairTable(kind) && kind != kKindUnicodePrecomposed) return false;
        if (!SelectSourceTable(kind)) return false;
        singles_.clear();
        return true;
    }

    static std::u16string Text(std::uint32_t entry) {
        return CodeToWideText(HighUnit(entry), LowUnit(entry));
    }

    // Every code of the font's table; in a two-unit table the single units are
    // collected and left for after the pairs, since each may begin a pair.
    void ReplaceTableCodes(bool isUpper, bool isPair) {
        for (int p = 1; p <= kTableSize; ++p) {
            const std::uint32_t entry = SourceTable[p - 1];
            if (entry == 0) continue;
            if (isPair && !IsPairCode(entry)) {
                if (collect_) singles_.push_back(p);
                continue;
            }
            const int target = isUpper && p > kCapitalCount ? p - kCapitalCount : p;
            ReplaceAllInRange(Text(entry), Text(TargetTable[target - 1]));
        }
    }

    void ReplaceCollectedSingles() {
        for (const int p : singles_)
            ReplaceAllInRange(Text(LowUnit(SourceTable[p - 1])), Text(TargetTable[p - 1]));
    }

    // Text of an upper-case font is shown in capitals whatever its letters.
    void ReplaceLowerCaseLetters() {
        for (char16_t c = u'a'; c <= u'z'; ++c)
            ReplaceAllInRange(std::u16string(1, c),
                              std::u16string(1, static_cast<char16_t>(c - 32)));
    }

    ole::Variant range_;
    bool collect_ = false;
    bool legacy_ = false;       // the font's table is a legacy one
    std::vector<int> singles_;  // table positions, ascending
};

}  // namespace

void ConvertRangeByFindReplace(const ole::Variant& range) {
    FindReplacePass pass(range);
    for (int i = 0; i < FontCount; ++i) {
        const bool converted = Guarded([&] {
            SendProgress(3, i + 1);
            pass.ConvertFont(i);
        });
        if (!converted) FileConverted = 0;
    }
}

void ConvertWordRange(const ole::Variant& range, bool quiet) {
    if (!quiet) SendProgress(3);
    LoadedSourceKind = kKindNone;
    if (!RangeHasLegacyFonts(range)) return;
    // A failure of the character mode ends that mode only: the range is re-fonted all
    // the same. Any other failure ends the range where it happened, so text that was
    // not converted keeps its legacy font.
    bool refonted = false;
    Guarded([&] {
        if (UseCharacterMode(range)) {
            if (!Guarded([&] { ConvertRangeByCharacters(range); })) FileConverted = 0;
        } else {
            ConvertRangeByFindReplace(range);
        }
        range.Get("Font").Put("Name", UnicodeFont());
        refonted = true;
        const ole::Variant inlineShapes = range.Get("InlineShapes");
        if (inlineShapes.Get("Count").ToInt32() > 0) ConvertInlineWordArt(inlineShapes);
    });
    if (!refonted) FileConverted = 0;
}

}  // namespace tavilo
