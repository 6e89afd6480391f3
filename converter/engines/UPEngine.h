// The PowerPoint engine: converts one presentation in place by driving PowerPoint
// through automation.
//
// PowerPoint is started once (or found running) and kept from one file to the next;
// each presentation is opened read-only, every shape of every slide is walked (groups
// and diagrams through their members; tables refuse it, so their text stays as it is),
// text frames are converted run by run and WordArt as a whole, legacy fonts become the
// Unicode font, and the presentation is saved at its target. The last one stays open
// until the run ends the Office processes.
//
// Failures: an error inside a shape, a text frame, a run or a WordArt is swallowed and
// the walk goes on. An error in the slide walk itself (taking a slide or its shapes)
// clears FileConverted and fails the file: the presentation is not saved, unless
// option [5] (keep going on complex files) is set, in which case the walk goes on with
// the next slide and the presentation is saved all the same, still answered as failed
// (the run keeps that save). No automation error leaves the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "conversion/CodeTables.h"
#include "ole/automation/ServerComponent.h"
#include "ole/automation/Variant.h"

namespace tavilo {

// The application wrapper: AutoQuit on, connected to the instance StartPowerPoint made.
class TPowerPointApplication : public ole::ServerComponent {
  public:
    TPowerPointApplication();
};

// The presentation wrapper: connected by OpenPresentation to the presentation opened.
class TPowerPointPresentation {
  public:
    void ConnectTo(ole::Variant presentation) { presentation_ = std::move(presentation); }
    // The connected presentation; E_POINTER while none is.
    const ole::Variant& DefaultInterface() const;

  private:
    ole::Variant presentation_;
};

// Null until the first successful StartPowerPoint; every successful start makes both
// anew.
extern std::unique_ptr<TPowerPointApplication> PowerPointApplication;
extern std::unique_ptr<TPowerPointPresentation> PowerPointPresentation;

// The engine entry: converts the presentation at path (in the backup tree) and saves it
// at its target in the format of fileKind; true when it was walked whole and saved. With
// option [5] a presentation whose walk failed is saved all the same, and the answer is false.
// Sets FileConverted to the same answer.
bool ConvertPowerPointFile(const std::string& path, std::uint8_t fileKind);

// Creates PowerPoint (or takes the running one), checks its version, makes both
// wrappers and sets OfficeFileCounter to 0. False when PowerPoint is missing, refuses
// to start, or is older than 8.0 (then after a message box and its Quit).
bool StartPowerPoint();
// Closes every open presentation without saving; false when an automation call failed
// or no application wrapper exists yet.
bool ClosePresentations();
// Closes the presentations and disconnects the application wrapper, which quits
// PowerPoint; errors are ignored.
void RestartPowerPoint();
// Checks and opens the file read-only, connects the presentation wrapper, hides
// PowerPoint, makes the repair copy under option [4] and counts the file. After 50
// files PowerPoint is quit and started again first, with a fresh counter.
bool OpenPresentation(const std::string& fileName);

// The walk: every shape of a slide, each on its own guard.
void ConvertSlide(const ole::Variant& slide);
// One shape by its type; groups, tables and diagrams through their GroupItems.
void ConvertPptShape(const ole::Variant& shape);
// The text of a shape's text frame: a single legacy font as one run, mixed fonts run by
// run from the end. A frame in one font, legacy or not, and a frame of mixed fonts none
// of which is legacy end wholly in the Unicode font; otherwise only the converted runs
// take it.
void ConvertTextFrame(const ole::Variant& shape);
// Looks for the last character at or before n (counting down to 1) in a legacy font:
// its position in n and p, its font and kind. False when there is none.
bool FindRangeLegacyRunEnd(const ole::Variant& textRange, int& n, int& p, CodeKind& kind,
                           std::string& fontName);
// Converts characters start..stop (1-based) of the range from fontName's table and
// writes only the changed characters back; they take the Unicode font.
void ConvertTextRangeRun(const ole::Variant& textRange, int start, int stop, CodeKind kind,
                         const std::string& fontName);
// Converts a WordArt's text when its font is legacy, and gives it the Unicode font.
void ConvertPptWordArt(const ole::Variant& shape);
// Saves the open presentation at the target of CurrentPath (folders made) in the format
// of fileKind (2 presentation, 3 outline as Rich Text, 4 web page); false on an error.
bool SavePresentation(std::uint8_t fileKind);

}  // namespace tavilo
