// Documents built in memory for the stand-in Word, and a fixture that serves them.
//
//   office::Document doc = Text({{u"Xin ", u"Arial"}, {u"chµo", u".VnTime"}, Para()});
//   WordTest: registers Word with a loader that opens the documents put in docs_ by
//   path and a viewer that records what it shows, and removes it (and every instance)
//   afterwards.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "office/DocumentModel.h"
#include "office/word/WordDocument.h"
#include "office/word/WordServer.h"
#include "ole/automation/Automation.h"

namespace wordtest {

inline office::Run Text(std::u16string text, std::u16string font, std::string origin = {}) {
    return {std::move(text),
            {std::move(font), 12, false, false},
            office::RunKind::Text,
            std::move(origin)};
}
inline office::Run Para(std::u16string font = u"Arial") {
    return {u"\r", {std::move(font), 12, false, false}, office::RunKind::ParagraphEnd, {}};
}
inline office::Run CellEnd(std::u16string font = u"Arial") {
    return {u"\r\a", {std::move(font), 12, false, false}, office::RunKind::CellEnd, {}};
}

inline office::Story StoryOf(office::StoryKind kind, std::string id,
                             std::vector<office::Run> runs) {
    office::Story story;
    story.kind = kind;
    story.id = std::move(id);
    story.runs = std::move(runs);
    return story;
}

// A text document whose main story holds runs.
inline office::Document TextDocument(std::vector<office::Run> runs) {
    office::Document document;
    document.family = office::Family::Text;
    document.filter = "MS Word 97";
    office::Story main;
    main.kind = office::StoryKind::MainText;
    main.id = "main";
    main.runs = std::move(runs);
    document.stories.push_back(std::move(main));
    return document;
}

using ole::ErrorOf;

class WordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        office::word::RegisterWordServer(
            {.open =
                 [this](const std::u16string& path) {
                     const auto found = docs_.find(path);
                     if (found == docs_.end()) throw std::runtime_error("no such document");
                     return office::word::OpenedDocument{
                         found->second, [this](const office::Document& edited,
                                               const std::u16string& to, int format) {
                             saved_[to] = edited;
                             savedFormat_ = format;
                         }};
                 },
             .show = [this](const std::u16string& path) { shown_.push_back(path); }});
        word_ = ole::CreateOleObject(office::word::kWordProgId);
    }
    void TearDown() override {
        ole::UnregisterServer(office::word::kWordProgId);
        ole::Faults().Clear();
        ole::Journal().Stop();
        ole::Journal().Clear();
    }

    // Puts document under path and opens it; gives the Document object.
    ole::Variant Open(const std::u16string& path, office::Document document) {
        docs_[path] = std::move(document);
        return word_.Get("Documents").Call("Open", ole::ByRef(ole::Variant(path)));
    }

    std::map<std::u16string, office::Document> docs_;
    std::map<std::u16string, office::Document> saved_;
    int savedFormat_ = 0;
    std::vector<std::u16string> shown_;  // the files a visible Word showed
    ole::Variant word_;
};

}  // namespace wordtest
