// One document open in the stand-in Word: the model, its name, and the live positions
// (ranges, the selection) that follow its edits.
//
// Every Range object holds an Anchor in one story. Edits go through the document, which
// moves every anchor of the edited story the way Word moves a range: an edit before it
// shifts it, text written over it or inserted inside it extends it, a deletion shrinks
// it. An anchor nobody holds any more is forgotten.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "office/DocumentModel.h"
#include "office/word/StoryText.h"

namespace office::word {

struct Anchor {
    std::string story;  // Story::id
    Span span;
};

class WordDocument {
  public:
    using Saver =
        std::function<void(const Document& edited, const std::u16string& path, int format)>;
    using Reloader = std::function<Document()>;

    // A main story without a final paragraph end gets one, as every Word story has.
    // save stores the document, saved gives it as stored (see OpenedDocument); no save:
    // it cannot be saved.
    WordDocument(Document model, std::u16string fullName, Saver save = {}, Reloader saved = {});

    const std::u16string& FullName() const { return fullName_; }
    // The file name without its folder.
    std::u16string Name() const;
    bool Changed() const { return changed_; }
    // Stores the document at path in a Word format (-1: as opened); afterwards the
    // document is that file and counts as unchanged, and before its next edit its model
    // becomes the one stored (same text, so every anchor keeps its place).
    // std::runtime_error when it has no way to be saved.
    void Save(const std::u16string& path, int format);

    const Document& Model() const { return model_; }
    // The story of the given id; std::out_of_range when there is none.
    const Story& StoryOf(std::string_view id) const;
    // The whole text of the story of the given id, kept until the story changes: a
    // conversion searches each story for many texts, and most searches change nothing.
    const std::u16string& TextOfStory(std::string_view id) const;
    // Whether each of units occurs somewhere in the story: a search for a text with a
    // unit the story lacks finds nothing, without reading the story.
    bool StoryHasUnits(std::string_view id, std::u16string_view units) const;
    // The id of the main text story.
    const std::string& MainStory() const { return mainStory_; }

    // Adds a story the loaded document did not have (the text of a header no section
    // has); its edits are not saved.
    const Story& AddStory(Story story);

    std::shared_ptr<Anchor> NewAnchor(std::string story, Span span);

    // Edits of a story; they move the anchors of that story.
    void Replace(std::string_view story, Span span, std::u16string_view text);
    // A font given to the whole main text reaches its form fields too.
    void SetFontName(std::string_view story, Span span, std::u16string_view font);
    // A replace-all (see word::ReplaceAll); the anchors move as after one Replace per
    // match, left to right.
    void ReplaceAll(std::string_view story, const std::vector<std::size_t>& starts,
                    std::size_t length, std::u16string_view text, std::u16string_view font);

  private:
    // Gives the main story of model a final paragraph end, adding an empty main story
    // when it has none; returns the main story's id.
    static std::string WithFinalMark(Document& model);
    // Takes stored as the model; stories of the model that stored lacks stay.
    void Adopt(Document stored);
    // Adopts the document as the last save stored it, once, before the model changes.
    void CatchUpWithSave();
    Story& MutableStory(std::string_view id);
    void MoveAnchors(std::string_view story, Span replaced, std::size_t insertedLength);

    Document model_;
    std::u16string fullName_;
    Saver save_;
    Reloader saved_;
    bool savePending_ = false;  // saved, and the stored model not yet adopted
    std::string mainStory_;
    bool changed_ = false;
    std::vector<std::weak_ptr<Anchor>> anchors_;
    // Made again in place when its story changed, so a conversion's many edits and
    // searches do not each ask for the memory of a whole story.
    struct StoryText {
        std::u16string text;
        std::vector<bool> hasUnit;  // by unit value
        bool current = false;
    };
    const StoryText& TextKept(std::string_view id) const;
    mutable std::map<std::string, StoryText, std::less<>> storyTexts_;
    std::vector<Run> spareRuns_;  // see word::ReplaceAll
};

}  // namespace office::word
