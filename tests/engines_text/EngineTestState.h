// The converter-wide state of a run as the engines see it, on a temporary
// drive: sources in C:\NON_UNICODE_BACKUP\, targets written at the drive root.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "conversion/VarConst.h"
#include "win/testing/TempDrive.h"

namespace tavilo::testing {

constexpr const char* kBackupRoot = "c:\\non_unicode_backup\\";

class EngineTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        SourceRoot = kBackupRoot;
        DestinationRoot = "c:\\";
        UnicodeFontName = "Times New Roman";
        TargetKind = kKindUnicodePrecomposed;
        SelectTargetTable(TargetKind);
        useSourceKind(kKindTcvn3);
        for (std::size_t i = 0; i < ConvertOptions.size(); ++i)
            ConvertOptions[i] = kConversionOptionBoxes[i].checkedByDefault ? 1 : 0;
        ProgressWindow = 0;
    }

    // The run's choice; kKindNone stands for "detect from the font name".
    void useSourceKind(CodeKind kind) {
        SourceKind = kind;
        SourceKindSet = kind == kKindNone ? 0b100111 : static_cast<std::uint16_t>(1u << kind);
    }

    // Puts a file into the backup tree and gives the path an engine is called with.
    std::string backupFile(const std::string& name, std::string_view bytes) const {
        writeFile(std::string(kBackupRoot) + name, bytes);
        return kBackupRoot + name;
    }
};

// A file of the test folder's fixtures, byte for byte.
inline std::string ReadTestData(const std::string& relativePath) {
    std::ifstream in(std::string(TAVILO_TEST_DATA) + "/" + relativePath, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_TRUE(in.good() || in.eof()) << relativePath;
    return content.str();
}

}  // namespace tavilo::testing
