// Real .ppt files for the PowerPoint tests: flat ODF presentations turned into .ppt by
// the document service (the same office the stand-in PowerPoint opens them with).
#pragma once

#include <string>

#include "office/DocumentModel.h"

namespace ppttest {

// Styles T1 (.VnTime 20pt), T2 (VNI-Times 20pt), T3 (Arial 20pt), P1 (a paragraph in
// .VnTime) and G1 (a shape whose text is in .VnTime: a WordArt keeps the font of its
// shape), for pages given to FlatDeck.
extern const char kDeckStyles[];

// A flat ODF presentation of the given draw:page elements, styled with kDeckStyles.
std::string FlatDeck(const std::string& pages);

// Writes the flat presentation beside hostPath and stores it at hostPath as .ppt.
void MakePresentationFile(const std::string& hostPath, const std::string& flatDeck);

// What LibreOffice reads back from the .ppt at hostPath.
office::Document ReadBack(const std::string& hostPath);

// The story holding text (all of its text) or nullptr.
const office::Story* StoryWithText(const office::Document& document, std::u16string_view text);

}  // namespace ppttest
