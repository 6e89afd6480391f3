// The stand-in Word: an automation server registered as "Word.Application" whose
// instances run as the pseudo-process "WINWORD.EXE", over documents of the Office
// document model.
//
//   office::word::RegisterWordServer({.open = [](const std::u16string& path) { ... }});
//   ole::Variant word = ole::CreateOleObject("Word.Application");
//   word.Get("Documents").Call("Open", ole::ByRef(path), ...);
//   ole::Variant range = word.Get("ActiveDocument").Get("Range");
//   range.Get("Characters").Item(1).Put("Text", u"Ấ");
//
// Objects and members (calls by name):
//   Application  Version, Visible, ScreenUpdating, DisplayAlerts, Options, AutoCorrect,
//                Documents, ActiveDocument, Selection, Quit, and for the installers
//                StartupPath, Run(macro), CommandBars (office/state/InstanceState.h)
//   Options      the spelling and grammar switches the engine turns off (kept, unused)
//   AutoCorrect  ReplaceText (kept, unused)
//   Documents    Count, Item(index or name), Open(FileName, ...), Add
//   Document     Name, FullName, Range([Start], [End]), Content, Close([SaveChanges]),
//                SaveAs, UndoClear, Activate, Shapes (floating shapes of the main story),
//                Sections, FormFields
//   Sections     Count, Item: Section with Headers and Footers (HeadersFooters of three:
//                1 primary, 2 first page, 3 even pages)
//   HeaderFooter Exists, Range (a header without a story of its own shows the one of an
//                earlier section it is linked to), Shapes (of every header and footer)
//   Shape        Type, Name, TextFrame (TextRange), TextEffect (Text, FontName),
//                GroupItems (groups and drawing canvases)
//   InlineShape  Type (3 for pictures and WordArt), TextEffect (WordArt only)
//   FormField    Type (70 text, 71 check box, 83 drop-down), Name, DropDown (drop-downs
//                only: ListEntries, each ListEntry with Name and Index), Range (the
//                entries; its font is the field's)
//   Range        Start, End, Text, Characters, Font, Find, Select, SetRange, Delete,
//                Duplicate (a range of its own over the same text), InlineShapes (of the
//                range's whole story)
//   Characters   Count, Item(i): one item per UTF-16 unit, a cell end "\r\a" one item
//   Font         Name ("" when the characters' fonts differ)
//   Selection    Start, End, Text, Font, SetRange, SelectCurrentFont
//   Find         ClearFormatting, Replacement, Text, Font, Forward, Wrap, Format,
//                MatchCase, MatchWholeWord, MatchWildcards, MatchSoundsLike,
//                MatchAllWordForms, Execute
//   Replacement  ClearFormatting, Text, Font
//
// Documents come from the open function given at registration (documents built in
// memory by tests); without one, from real files through the document service
// (WordFiles.h). Each document saves through the function it was opened with.
//
// A visible Word shows its documents through the desktop: each file is handed to the
// desktop's application for it (WordServerSettings::show).
//
// Behaviours Word's clients rely on: ranges are live (they follow edits of their
// story); text written over characters takes the format of the first of them; closing
// a document renumbers Documents and leaves every object of it raising
// E_OBJECT_DELETED; Close with SaveChanges left off on a changed document, while alerts
// are on, raises instead of waiting for an answer nobody can give; a successful
// Execute redefines its Range to what it found (after a replace-all: the last
// replacement). Ending the pseudo-process disconnects every object.
#pragma once

#include <functional>
#include <string>

#include "office/DocumentModel.h"

namespace office::word {

inline constexpr char kWordProgId[] = "Word.Application";
inline constexpr char kWordExeName[] = "WINWORD.EXE";

// A document as the opener gives it: its stories, and how to store an edited copy.
struct OpenedDocument {
    Document model;
    // Stores edited at path in a Word format (0 .doc, 6 .rtf, 8 .htm; -1 when left off:
    // the format it was opened in). Unset: the document cannot be saved.
    std::function<void(const Document& edited, const std::u16string& path, int format)> save{};
    // After a save: the document as the opener now holds it (the same text, with the
    // runs renamed by the save), which later edits are compared against. Unset: the
    // edited model stays as it is.
    std::function<Document()> saved{};
};

struct WordServerSettings {
    std::u16string version = u"11.0";
    // Opens the document at path; what it throws fails the Open with that text.
    // Unset: OpenWordFile.
    std::function<OpenedDocument(const std::u16string& path)> open{};
    // Shows an opened document's file to the user while Word is visible: when Visible
    // becomes True, for every document opened from a file, and for each one opened while
    // it is. Unset: ShowOnDesktop.
    std::function<void(const std::u16string& path)> show{};
};

// Registers (or registers again, with new settings) the stand-in Word.
void RegisterWordServer(WordServerSettings settings = {});

}  // namespace office::word
