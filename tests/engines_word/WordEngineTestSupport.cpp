/*
 * Sets up the Word engine tests and gives them helpers. SetUp registers a Word server: its Open
 * looks up documents in docs_ by lower-cased path, and its save callback records the edited
 * document and format in saved_ and writes a small RTF file at the target. SetUp then fills the
 * engine's global settings and opens a progress window. Place writes a file on the temporary drive
 * and registers its document; Convert and OpenInWord build on Place. Saved, SavedFormat, WasSaved
 * and SavedStory read back what the save callback recorded. TearDown undoes SetUp's registrations
 * and resets the global ProgressWindow before the drive is torn down.
 */
#include "WordEngineTestSupport.h"

#include <fstream>

#include "../IconvText.h"
#include "../OwnProcesses.h"
#include "ole/automation/Automation.h"
#include "win/CodePage.h"
#include "win/Processes.h"

namespace wordenginetest {

namespace {

// Paths are matched without regard to case, so a save to "C:\OUT.DOC" is found by a lookup of
// "c:\out.doc".
std::u16string Key(const std::u16string& path) {
    return win::LowerCase(path);
}

// Only a lower-case ".rtf" ending counts as Rich Text, since ends_with is case-sensitive; ".doc",
// ".RTF" and every other name are treated as Word files.
std::uint8_t KindOf(const std::string& name) {
    return name.ends_with(".rtf") ? tavilo::kFileRichText : tavilo::kFileWord;
}

}  // namespace

// Reads the bytes as CP1252 through the test's iconv helper, giving the UTF-16 text Word would
// hold for them.
std::u16string AsTypedOnWindows(const std::string& bytes) {
    return tavilo_test::IconvToUtf16(bytes, "CP1252");
}

// Joins only Text runs, so paragraph and cell-end runs drop out; a story with no text runs gives
// an empty string.
std::u16string TextOf(const office::Story& story) {
    std::u16string text;
    for (const office::Run& run : story.runs)
        if (run.kind == office::RunKind::Text) text += run.text;
    return text;
}

// Empty text runs are skipped so their font is not counted; the set keeps each font name once.
std::set<std::u16string> FontsOf(const office::Story& story) {
    std::set<std::u16string> fonts;
    for (const office::Run& run : story.runs)
        if (run.kind == office::RunKind::Text && !run.text.empty()) fonts.insert(run.format.font);
    return fonts;
}

void WordEngineTest::SetUp() {
    TempDriveTest::SetUp();
    // Open throws for any path not put with Place, so an unplaced path fails like a missing
    // document. The save callback both records the document and writes a file, so checks on saved_
    // and on the disk agree.
    office::word::RegisterWordServer({.open = [this](const std::u16string& path) {
        const auto found = docs_.find(Key(path));
        if (found == docs_.end()) throw std::runtime_error("no such document");
        return office::word::OpenedDocument{
            found->second,
            [this](const office::Document& edited, const std::u16string& to, int format) {
                // A second save to the same target, in any letter case, replaces the first record.
                saved_[Key(to)] = {edited, format};
                // host maps the C: path into the temporary folder; the bytes written are fixed and
                // do not follow the edited document.
                std::ofstream(host(win::WideToUtf8(to)), std::ios::binary) << "{\\rtf1 saved}";
            }};
    }});
    using namespace tavilo;
    SourceRoot = "c:\\backup\\";
    DestinationRoot = "c:\\";
    UnicodeFontName = "Times New Roman";
    SourceKind = kKindNone;
    SourceKindSet = 0x3F;  // the legacy tables
    TargetKind = kKindUnicodePrecomposed;
    // Must come after TargetKind is set, because the table is chosen from it.
    SelectTargetTable(TargetKind);
    TempFolder = "C:\\WINDOWS\\Temp\\";
    // Each option starts from its box's default; the ignore-WordArt option is then switched off so
    // WordArt is converted.
    for (std::size_t i = 0; i < ConvertOptions.size(); ++i)
        ConvertOptions[i] = kConversionOptionBoxes[i].checkedByDefault ? 1 : 0;
    ConvertOptions[optIgnoreWordArt] = 0;
    OfficeFileCounter = 7;
    // Keeps the LPARAM of every progress message whose WPARAM is zero; all other messages are
    // answered with 0 and not recorded.
    progressWindow_ = win::RegisterWindow([this](unsigned msg, win::WPARAM w, win::LPARAM l) {
        if (msg == WM_CONVERT_PROGRESS && w == 0) progress_.push_back(l);
        return win::LRESULT{0};
    });
    // The engine finds the window only through the global ProgressWindow, which TearDown sets back
    // to 0.
    ProgressWindow = progressWindow_;
}

void WordEngineTest::TearDown() {
    tavilo::KillProcessByName(tavilo::kWordExeName);
    tavilo::ReleaseWordEngine();
    ole::UnregisterServer(office::word::kWordProgId);
    // Faults and the journal are cleared so faults set up and calls recorded in one test do not
    // carry into the next.
    ole::Faults().Clear();
    ole::Journal().Stop();
    ole::Journal().Clear();
    win::UnregisterWindow(progressWindow_);
    tavilo::ProgressWindow = 0;
    TempDriveTest::TearDown();
}

std::string WordEngineTest::Place(const std::string& name, office::Document document) {
    const std::string path = "C:\\backup\\" + name;
    // Rich Text names get a small RTF body and other names a Word compound file, so the Office
    // file check accepts both. The document itself reaches Word only through docs_; placing the
    // same name again replaces it.
    writeFile(path, KindOf(name) == tavilo::kFileRichText
                        ? "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}} placed}"
                        : WordCompoundFile());
    docs_[Key(win::Utf8ToWide(path))] = std::move(document);
    return path;
}

bool WordEngineTest::Convert(const std::string& name, office::Document document) {
    const std::string path = Place(name, std::move(document));
    tavilo::FileKind = KindOf(name);
    return tavilo::ConvertWordFile(path, tavilo::FileKind, "");
}

bool WordEngineTest::WasSaved(const std::string& name) const {
    // Saves are looked up under "c:\" plus the name, the destination root that SetUp gives the
    // engine.
    return saved_.contains(Key(u"c:\\" + win::Utf8ToWide(name)));
}

const office::Document& WordEngineTest::Saved(const std::string& name) const {
    // Returned after ADD_FAILURE, which fails the test without stopping it, so a caller can go on
    // checking an empty document.
    static const office::Document none;
    const auto found = saved_.find(Key(u"c:\\" + win::Utf8ToWide(name)));
    if (found == saved_.end()) {
        ADD_FAILURE() << name << " was not saved";
        return none;
    }
    return found->second.document;
}

int WordEngineTest::SavedFormat(const std::string& name) const {
    const auto found = saved_.find(Key(u"c:\\" + win::Utf8ToWide(name)));
    // -100 means nothing was saved; unlike Saved, this adds no failure.
    return found == saved_.end() ? -100 : found->second.format;
}

const office::Story& WordEngineTest::SavedStory(const std::string& name,
                                                const std::string& id) const {
    static const office::Story none;
    const office::Story* story = Saved(name).Find(id);
    // A missing story adds a failure and gives an empty story instead of ending the test.
    if (!story) {
        ADD_FAILURE() << "no story " << id;
        return none;
    }
    return *story;
}

ole::Variant WordEngineTest::OpenInWord(const std::string& name, office::Document document) {
    const std::string path = Place(name, std::move(document));
    tavilo::FileKind = KindOf(name);
    // EXPECT rather than ASSERT, so the engine's WordDocument is still returned after a failed
    // start or open.
    EXPECT_TRUE(tavilo::StartWord());
    EXPECT_TRUE(tavilo::OpenWordDocument(win::Utf8ToWide(path), u"", false));
    tavilo::FileConverted = 1;
    return tavilo::WordDocument;
}

bool WordEngineTest::WordRunning() const {
    // True while a process with the engine's Word executable name is found among the test's own
    // processes.
    return !tavilo_test::OwnProcessesNamed(tavilo::kWordExeName).empty();
}

}  // namespace wordenginetest
