// The Word engine against the stand-in Word over documents built in memory.
//
// WordEngineTest maps C: to a temporary folder, serves the documents put with
// Place() to Word's Open by path, keeps what Word saves, and gives the engine the
// state a run gives it: source root C:\backup\, destination root C:\, the Unicode
// font "Times New Roman", a precomposed target, the default options except that
// WordArt is converted, and a progress window that records every stage message.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "WordTestSupport.h"
#include "conversion/VarConst.h"
#include "engines/Task.h"
#include "engines/UWEngine.h"
#include "office/DocumentModel.h"
#include "win/CodePage.h"
#include "win/testing/RunningProgram.h"
#include "win/testing/TempDrive.h"

namespace wordenginetest {

using wordtest::CellEnd;
using wordtest::Para;
using wordtest::StoryOf;
using wordtest::Text;
using wordtest::TextDocument;

inline constexpr char16_t kUnicodeFont[] = u"Times New Roman";

// A Word file as the Office check sees it: a compound file that names Word. (Its own
// source file: the storage and automation layers both name a VarType.)
std::string WordCompoundFile();

// The text of a story without its paragraph and cell ends.
std::u16string TextOf(const office::Story& story);
// What Word holds for bytes typed in a legacy font on a Western Windows: the bytes in
// the Western code page, as glibc's iconv reads CP1252 (0x8C is "\u0152", 0x80 "\u20AC").
std::u16string AsTypedOnWindows(const std::string& bytes);
// The fonts of a story's text runs.
std::set<std::u16string> FontsOf(const office::Story& story);

class WordEngineTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Puts a file for document at C:\backup\<name> (Rich Text or a Word compound file
    // by its extension) and lets Word open document from there. Gives the file's path.
    std::string Place(const std::string& name, office::Document document);
    // ConvertWordFile on a placed file, with the file kind of its extension.
    bool Convert(const std::string& name, office::Document document);

    // What Word saved at the target of name, and in which format; fails the test
    // when nothing was saved there.
    const office::Document& Saved(const std::string& name) const;
    int SavedFormat(const std::string& name) const;
    bool WasSaved(const std::string& name) const;
    // The story of a saved document.
    const office::Story& SavedStory(const std::string& name, const std::string& id) const;

    // Word started and the document opened, for tests of single steps.
    ole::Variant OpenInWord(const std::string& name, office::Document document);

    bool WordRunning() const;

    // The engine ends every process named WINWORD.EXE, and WordRunning() sees them all:
    // tests of other programs that start or end such processes wait for their turn.
    win::testing::OfficeProcessTurn turn_;
    std::map<std::u16string, office::Document> docs_;  // by lower-case path
    struct SavedFile {
        office::Document document;
        int format = 0;
    };
    std::map<std::u16string, SavedFile> saved_;  // by lower-case path
    std::vector<std::intptr_t> progress_;        // second parameters of stage messages
    win::HWND progressWindow_ = 0;
};

}  // namespace wordenginetest
