/*
 * Tests wildcard search over a fixed set of entries in C:\docs. FindAll gathers every match that
 * the attribute mask lets through, and FileSearch walks the same matches one at a time with
 * FindFirst, FindNext and FindClose. The fixture builds plain, hidden, system, read-only,
 * extensionless and folder entries, so each mask bit visibly changes the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/Files.h"
#include "win/testing/TempDrive.h"

using namespace win;

namespace {

class FileSearchTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        writeFile("C:\\docs\\b.txt", "bb");
        writeFile("C:\\docs\\Alpha.DOC", "a");
        writeFile("C:\\docs\\zeta.doc", "zzz");
        writeFile("C:\\docs\\hidden.doc", "h");
        writeFile("C:\\docs\\system.sys", "s");
        writeFile("C:\\docs\\noext", "");
        writeFile("C:\\docs\\Sub\\inner.doc", "i");
        ASSERT_TRUE(SetFileAttributes("C:\\docs\\hidden.doc", FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(SetFileAttributes("C:\\docs\\system.sys", FILE_ATTRIBUTE_SYSTEM));
        ASSERT_TRUE(SetFileAttributes("C:\\docs\\zeta.doc", FILE_ATTRIBUTE_READONLY));
    }

    static std::vector<std::string> NamesOf(const std::vector<SearchRec>& found) {
        std::vector<std::string> names;
        for (const SearchRec& rec : found) names.push_back(rec.name);
        return names;
    }
};

using Names = std::vector<std::string>;

// Mask 0 admits only entries with none of the directory, hidden or system bits, so read-only
// zeta.doc stays. Each bit in the mask admits that kind: FILE_ATTRIBUTE_DIRECTORY adds ".", ".."
// and Sub but not hidden.doc. Names come sorted ignoring case (Sub falls between noext and
// system.sys), and patterns match ignoring case, so "*.doc" finds Alpha.DOC.
TEST_F(FileSearchTest, AttributeMaskChoosesFoldersHiddenAndSystemEntries) {
    struct Case {
        const char* pattern;
        std::uint32_t mask;
        Names expected;
    };
    const Case cases[] = {
        {"C:\\docs\\*.*",
         255,
         {".", "..", "Alpha.DOC", "b.txt", "hidden.doc", "noext", "Sub", "system.sys", "zeta.doc"}},
        {"C:\\docs\\*.*", 0, {"Alpha.DOC", "b.txt", "noext", "zeta.doc"}},
        {"c:\\DOCS\\*.*",
         FILE_ATTRIBUTE_DIRECTORY,
         {".", "..", "Alpha.DOC", "b.txt", "noext", "Sub", "zeta.doc"}},
        {"C:\\docs\\*.*",
         FILE_ATTRIBUTE_HIDDEN,
         {"Alpha.DOC", "b.txt", "hidden.doc", "noext", "zeta.doc"}},
        {"C:\\docs\\*.doc", 255, {"Alpha.DOC", "hidden.doc", "zeta.doc"}},
        {"C:\\docs\\?eta.*", 255, {"zeta.doc"}},
        {"C:\\docs\\noext.*", 255, {"noext"}},
        {"C:\\docs\\*", 0, {"Alpha.DOC", "b.txt", "noext", "zeta.doc"}},
        {"C:\\*.*", 255, {"docs", "WINDOWS"}},  // a drive root has no "." and ".."
        {"C:\\missing\\*.*", 255, {}},
        {"C:\\docs\\", 255, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(NamesOf(FindAll(c.pattern, c.mask)), c.expected);
    }
}

TEST_F(FileSearchTest, EntriesCarrySizeAndAttributesAndWalkFirstToLast) {
    FileSearch search;
    SearchRec rec;
    std::vector<SearchRec> walked;
    // FindFirst returns false when nothing matches; each true result has filled rec, so the loop
    // records every entry once.
    for (bool more = search.FindFirst("C:\\docs\\*.*", 255, rec); more; more = search.FindNext(rec))
        walked.push_back(rec);
    search.FindClose();
    EXPECT_EQ(NamesOf(walked), NamesOf(FindAll("C:\\docs\\*.*", 255)));
    // Indices follow the sorted order above. Index 3 is b.txt, 2 bytes, with only the archive bit
    // a new file gets. Index 6 is Sub, and index 8 is zeta.doc.
    ASSERT_EQ(walked.size(), 9u);
    EXPECT_TRUE(walked[0].isDirectory());
    EXPECT_EQ(walked[3].name, "b.txt");
    EXPECT_EQ(walked[3].size, 2u);
    EXPECT_EQ(walked[3].attributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(walked[6].name, "Sub");
    EXPECT_EQ(walked[6].attributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(walked[6].size, 0u);
    EXPECT_EQ(walked[8].attributes, FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(walked[8].lastWrite, GetFileTimes("C:\\docs\\zeta.doc")->lastWrite);
    EXPECT_FALSE(search.FindFirst("C:\\docs\\*.xyz", 255, rec));
}

}  // namespace
