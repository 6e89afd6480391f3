// The Word engine: converts one Word or Rich Text document by driving Word through
// automation, late-bound, every member called by name.
//
// ConvertWordFile starts a new Word for every document, opens the document
// read-only, converts it in stages (the drop-down form fields, the headers and
// footers with their shapes, the floating shapes, the main text, the undo list),
// sets the main text to the Unicode font, saves it at its target path, closes it and
// ends every Word process.
//
// The text of one range is converted in one of two modes: character mode, for short
// ranges in one table and one letter case, converts the range's text in memory and
// writes each changed character back; Find/Replace mode runs one Word replace-all per
// code of each legacy font's table, searching only text in that font and giving every
// replacement the Unicode font, so its cost does not depend on the length of the text.
//
// Soundness rules the engine keeps beyond the plain stage order:
//   - text is converted as Word gives it (wide), never narrowed to 8 bits and back,
//     so a character outside the 8-bit range survives and Unicode sources convert;
//   - Find/Replace never searches without a font condition, and within a font every
//     two-unit code is replaced before any single unit, which may begin a pair;
//   - any failure while converting a range clears FileConverted, so a document that
//     was converted only in part is never reported as converted;
//   - the shapes of headers and footers, which Word gives document-wide through every
//     header and footer, are walked once per document;
//   - the document is closed without saving and Word is ended after every document
//     that Word was started for, whatever failed before.
#pragma once

#include <cstdint>
#include <string>

#include "ole/automation/Variant.h"

namespace tavilo {

// The Word application of the last start, and the document it opened last.
extern ole::Variant WordApplication;
extern ole::Variant WordDocument;

// Lets go of both references, the document first (at program end).
void ReleaseWordEngine();

inline constexpr char kWordExeName[] = "WINWORD.EXE";

// ---- application and document ---------------------------------------------------

// Creates a new Word, refuses Word 2000 (9) and versions before Word 97 (8) with a
// message box, applies ApplyWordSettings and sets OfficeFileCounter to 0.
bool StartWord();
// Visible, then ScreenUpdating, both to visible.
void SetWordVisible(bool visible);
// Turns off what Word would do on its own while the engine works: spelling and
// grammar checks, autocorrection, alerts; and hides it.
void ApplyWordSettings();
// A Word without a left-over document: closes an open one, or starts Word anew when
// the present one cannot be asked.
bool PrepareWord();
// Opens the document read-only into WordDocument (the Document that Open gives);
// with ConvertOptions[optRepairOnOpen] it is saved once as MakeTempFileName of the
// file and works on that copy. CurrentPath is the file, TargetPath is emptied. False
// for a missing file, one CheckOfficeFile refuses, or any failure of Word.
bool OpenWordDocument(const ole::Variant& fileName, const ole::Variant& password,
                      bool emptyWritePassword);
// Sets the whole main text to UnicodeFontName and saves WordDocument at the target
// of CurrentPath (TargetPath) in the file kind's format: .doc as a Word document,
// .rtf as Rich Text. False on any failure.
bool SaveWordDocument(std::uint8_t fileKind);

// ---- document parts ---------------------------------------------------------------

// Every entry of every drop-down form field, with the table of the field's own font;
// other fields, and fields whose font is no font to convert, are left alone. A field
// whose entries fail to convert clears FileConverted; the next field is still taken.
void ConvertFormFields(const ole::Variant& formFields);
// Headers and footers of every section (unless ConvertOptions[2] / [3]), with the
// header and footer shapes once and the inline WordArt of each. Raises when the
// sections cannot be walked.
void ConvertHeadersFooters(const ole::Variant& sections);
// Every shape of the collection; a shape that fails is skipped. Raises when the
// collection cannot be counted.
void ConvertWordShapes(const ole::Variant& shapes);
// One shape by its type: text frames, WordArt, and the members of groups and canvases.
void ConvertWordShape(const ole::Variant& shape);

// ---- range conversion -------------------------------------------------------------

// Converts the text of one range and sets it to the Unicode font, then converts the
// WordArt among its inline shapes. quiet: no stage-3 message (text frames). Never
// raises; a failure clears FileConverted.
void ConvertWordRange(const ole::Variant& range, bool quiet);
// The font walk: fills FontList, UsedKinds and UsedKindCount with the legacy fonts of
// the range's story; all three are emptied before any Word call. Raises.
void CollectRangeFonts(const ole::Variant& range);
// The range has characters and the walk found a font to convert. A range that cannot
// be counted, or a failed walk, gives false (nothing is converted) and clears
// FileConverted.
bool RangeHasLegacyFonts(const ole::Variant& range);
// Character mode for a range of fewer than 134 characters in one font, or in fonts of
// one table that share their letter case.
bool UseCharacterMode(const ole::Variant& range);
bool FontsShareUpperCaseFlag();
// Character mode: the range's text converted with the first font's table, each
// changed character written back. Raises.
void ConvertRangeByCharacters(const ole::Variant& range);
// Find/Replace mode: per font, one replace-all per table code in that font. A failing
// font clears FileConverted; the next font is still taken.
void ConvertRangeByFindReplace(const ole::Variant& range);

// ---- WordArt ----------------------------------------------------------------------

// Converts the text effect of a WordArt shape (floating or inline) in a font to
// convert, and gives it the Unicode font. Never raises.
void ConvertWordArtShape(const ole::Variant& shape);
// Every inline shape of Type 3 that is WordArt (unless ConvertOptions[0]). Never raises.
void ConvertInlineWordArt(const ole::Variant& inlineShapes);

// ---- driver -------------------------------------------------------------------------

// Converts the document at path (a drive path, in the backup tree during a run) to
// its target; fileKind 0 (.doc) or 3 (.rtf). True when every stage succeeded; with
// ConvertOptions[optSaveComplexFiles] a document whose stages failed is saved all the
// same, and the answer is false. Never raises.
bool ConvertWordFile(const std::string& path, std::uint8_t fileKind, const std::string& password);

}  // namespace tavilo
