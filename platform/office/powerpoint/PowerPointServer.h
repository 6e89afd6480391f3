// The stand-in PowerPoint: an automation server registered as "PowerPoint.Application"
// (the ProgID is matched ignoring case, so "Powerpoint.Application" finds it too) whose
// one instance runs as the pseudo-process "POWERPNT.EXE", over presentations of the
// Office document model.
//
//   office::powerpoint::RegisterPowerPointServer();   // real .ppt through the service
//   ole::Variant ppt = ole::CreateOleObject("PowerPoint.Application");
//   ppt.Get("Presentations").Call("Open", path, -1, 0, 0);
//   ole::Variant shape = ppt.Get("Presentations").Item(1).Get("Slides").Item(1)
//                            .Get("Shapes").Item(1);
//   shape.Get("TextFrame").Get("TextRange").Call("Characters", 1, 1).Put("Text", u"Ấ");
//
// Objects and members (calls by name):
//   Application    Version, Visible, Presentations, Quit, and for the installers Addins
//                  (office/state/InstanceState.h)
//   Presentations  Count, Item(index or name), Open(FileName, ReadOnly, Untitled, WithWindow)
//   Presentation   Name, FullName, Slides, SaveAs(FileName, FileFormat, EmbedTrueTypeFonts),
//                  Close
//   Slides         Count, Item: Slide with Name, SlideIndex, Shapes
//   Shapes         Count, Item: Shape with Type, Name, HasTextFrame, TextFrame, TextEffect,
//                  GroupItems (the same collection, of a group's members)
//   TextFrame      HasText, TextRange
//   TextRange      Length, Text, Font (Name: "" when the characters' fonts differ),
//                  Characters(Start, Length)
//   TextEffect     Text, FontName (of a WordArt)
//
// Interfaces: the application, presentations, text frames, text ranges and the
// collections answer PowerPoint's own interface identifiers (the *Iid constants).
//
// Behaviours PowerPoint's clients rely on: there is one instance, and creating the class
// while it runs gives that instance; once visible it cannot be hidden (Visible 0 then
// raises); Close never asks anything and discards changes; closing renumbers
// Presentations and leaves every object of the closed presentation raising
// E_OBJECT_DELETED; GroupItems works on groups and diagrams but raises on tables, so
// table text is out of reach; TextFrame raises on a shape without one and TextEffect on
// anything but WordArt. A presentation's own TextRange follows its text; one taken with
// Characters keeps its offsets. Text written over characters takes the format of the
// first of them. Ending the pseudo-process disconnects every object.
#pragma once

#include <functional>
#include <string>

#include "office/DocumentModel.h"
#include "ole/automation/Guid.h"

namespace office::powerpoint {

inline constexpr char kPowerPointProgId[] = "PowerPoint.Application";
inline constexpr char kPowerPointExeName[] = "POWERPNT.EXE";

inline constexpr ole::Guid kApplicationIid =
    ole::Guid::Of("{91493442-5A91-11CF-8700-00AA0060263B}");
inline constexpr ole::Guid kPresentationIid =
    ole::Guid::Of("{9149349D-5A91-11CF-8700-00AA0060263B}");
inline constexpr ole::Guid kTextFrameIid = ole::Guid::Of("{91493484-5A91-11CF-8700-00AA0060263B}");
inline constexpr ole::Guid kTextRangeIid = ole::Guid::Of("{9149348F-5A91-11CF-8700-00AA0060263B}");
inline constexpr ole::Guid kCollectionIid = ole::Guid::Of("{91493450-5A91-11CF-8700-00AA0060263B}");

// The SaveAs format of a presentation file; the only one this stand-in writes.
inline constexpr int kSaveAsPresentation = 1;

// A presentation as the opener gives it: its stories, and how to store an edited copy.
struct OpenedPresentation {
    Document model;
    // Stores edited at path as a presentation; gives the presentation as the stored
    // file now holds it. Unset: the presentation cannot be saved.
    std::function<Document(const Document& edited, const std::u16string& path)> save{};
};

struct PowerPointServerSettings {
    std::u16string version = u"11.0";
    // Opens the presentation at path (a drive path); what it throws fails the Open with
    // that text. Unset: the document service opens real .ppt files.
    std::function<OpenedPresentation(const std::u16string& path)> open{};
    // Counts a surrogate pair, or a letter with the combining marks after it, as one
    // character (as PowerPoint does for some scripts); otherwise one per UTF-16 unit.
    bool clusterCharacters = false;
};

// Registers (or registers again, with new settings) the stand-in PowerPoint.
void RegisterPowerPointServer(PowerPointServerSettings settings = {});

// Opens the .ppt file at a drive path through the document service.
OpenedPresentation OpenWithDocumentService(const std::u16string& path);

}  // namespace office::powerpoint
