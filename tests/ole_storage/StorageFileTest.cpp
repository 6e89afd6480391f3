// Opening a compound file from a drive path: the deny-write lock and the errors.
#include <gtest/gtest.h>

#include "ole/storage/CompoundFileWriter.h"
#include "ole/storage/StorageFile.h"
#include "win/Files.h"
#include "win/testing/TempDrive.h"

namespace ole {
namespace {

// Each test runs on the temporary drive that TempDriveTest provides.
class StorageFileTest : public win::testing::TempDriveTest {};

// While a StorageFile lives, deleting and rewriting its file fail but reads succeed; after the
// closing brace destroys it, the delete works.
TEST_F(StorageFileTest, HoldsTheFileAgainstWritersWhileOpen) {
    CompoundFileWriter writer;
    writer.AddStream("Data", "payload");
    writeFile("C:\\docs\\a.doc", writer.Build());
    {
        // The path and the stream name are given in a different case from the ones written; both
        // still match.
        const StorageFile file("c:\\DOCS\\A.DOC");
        EXPECT_EQ(file.storage().ReadStream("data"), "payload");
        EXPECT_FALSE(win::DeleteFile("C:\\docs\\a.doc"));
        EXPECT_FALSE(win::WriteWholeFile("C:\\docs\\a.doc", "other"));
        EXPECT_EQ(win::ReadWholeFile("C:\\docs\\a.doc"), writer.Build());  // readers are welcome
    }
    EXPECT_TRUE(win::DeleteFile("C:\\docs\\a.doc"));
}

// A missing path and a directory both give "cannot open file"; an existing file without
// compound-file structure gives "not a valid storage".
TEST_F(StorageFileTest, TellsAMissingFileFromABadOne) {
    writeFile("C:\\plain.doc", std::string(1000, 'x'));
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\missing.doc", "cannot open file"},
        {"C:\\", "cannot open file"},
        {"C:\\plain.doc", "not a valid storage"},
    };
    for (const auto& [path, message] : cases) {
        try {
            StorageFile file(path);
            ADD_FAILURE() << path << " opened";
        } catch (const StorageError& error) {
            EXPECT_STREQ(error.what(), message) << path;
        }
    }
    // The delete succeeds only if every failed open released its hold on the file.
    EXPECT_TRUE(win::DeleteFile("C:\\plain.doc"));  // a failed open keeps no lock
}

}  // namespace
}  // namespace ole
