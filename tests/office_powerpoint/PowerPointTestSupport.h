// Presentations built in memory for the stand-in PowerPoint, and a fixture that serves
// them.
//
//   office::Document deck = Deck(2, {Frame("s1", 1, {Text(u"chµo", u".VnTime")})});
//   PowerPointTest: registers PowerPoint with an opener that gives the presentations put
//   in decks_ by path and keeps what is saved in saved_; removes it (and its instance)
//   afterwards.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "office/DocumentModel.h"
#include "office/powerpoint/PowerPointServer.h"
#include "ole/automation/Automation.h"

namespace ppttest {

inline office::Run Text(std::u16string text, std::u16string font, std::string origin = {}) {
    return {std::move(text),
            {std::move(font), 18, false, false},
            office::RunKind::Text,
            std::move(origin)};
}
// A paragraph end as the document service reads it: without a format of its own.
inline office::Run Para() {
    return {u"\r", {}, office::RunKind::ParagraphEnd, {}};
}

// Shape types as PowerPoint numbers them.
enum ShapeType {
    kAutoShape = 1,
    kGroup = 6,
    kPicture = 13,
    kPlaceholder = 14,
    kWordArt = 15,
    kTextBox = 17,
    kTable = 19,
    kDiagram = 21
};

inline office::Story Shape(std::string id, int slide, int type, std::vector<office::Run> runs,
                           std::string parent = {}) {
    office::Story story;
    story.kind = type == kWordArt ? office::StoryKind::WordArt : office::StoryKind::Shape;
    story.id = std::move(id);
    story.container = slide;
    story.shapeType = type;
    story.parent = std::move(parent);
    story.hasText = type != kGroup && type != kTable && type != kPicture && type != kDiagram;
    story.runs = std::move(runs);
    return story;
}

// A text box on a slide.
inline office::Story Frame(std::string id, int slide, std::vector<office::Run> runs,
                           std::string parent = {}) {
    return Shape(std::move(id), slide, kTextBox, std::move(runs), std::move(parent));
}

inline office::Document Deck(int slides, std::vector<office::Story> stories) {
    office::Document document;
    document.family = office::Family::Presentation;
    document.filter = "MS PowerPoint 97";
    for (int i = 1; i <= slides; ++i)
        document.containers.push_back(
            {u"Slide" + std::u16string(1, u'0' + i), false, false, false});
    document.stories = std::move(stories);
    return document;
}

using ole::ErrorOf;

class PowerPointTest : public ::testing::Test {
  protected:
    void SetUp() override { Register({}); }
    void TearDown() override {
        ole::UnregisterServer(office::powerpoint::kPowerPointProgId);
        ole::Faults().Clear();
        ole::Journal().Stop();
        ole::Journal().Clear();
    }

    // Registers PowerPoint again, its running instance ended, with settings whose opener
    // serves decks_.
    void Register(office::powerpoint::PowerPointServerSettings settings) {
        ole::UnregisterServer(office::powerpoint::kPowerPointProgId);
        settings.open = [this](const std::u16string& path) {
            const auto found = decks_.find(path);
            if (found == decks_.end()) throw std::runtime_error("no such presentation");
            return office::powerpoint::OpenedPresentation{
                found->second, [this](const office::Document& edited, const std::u16string& to) {
                    saved_[to] = edited;
                    return edited;
                }};
        };
        office::powerpoint::RegisterPowerPointServer(std::move(settings));
        ppt_ = ole::CreateOleObject(office::powerpoint::kPowerPointProgId);
    }

    // Puts the deck under path and opens it as the engine does; gives the Presentation.
    ole::Variant Open(const std::u16string& path, office::Document deck) {
        decks_[path] = std::move(deck);
        ppt_.Get("Presentations").Call("Open", path, -1, 0, 0);
        const ole::Variant presentations = ppt_.Get("Presentations");
        return presentations.Item(presentations.Get("Count"));
    }

    std::map<std::u16string, office::Document> decks_;
    std::map<std::u16string, office::Document> saved_;
    ole::Variant ppt_;
};

}  // namespace ppttest
