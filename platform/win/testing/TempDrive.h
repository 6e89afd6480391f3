// Test support: a temporary drive map for one test.
//
//   class MyTest : public win::testing::TempDriveTest {};
//   TEST_F(MyTest, Works) { writeFile("C:\\docs\\a.txt", "abc"); ... }
//
// While a TempDriveTest (or a ScopedTempDrives) lives, TAVILO_DRIVES maps every
// requested letter to a fresh folder under the host's temporary folder; C: has
// WINDOWS\, WINDOWS\Fonts\ and WINDOWS\Temp\. Afterwards the previous value of
// TAVILO_DRIVES comes back and the folders are removed, read-only files included.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace win::testing {

class ScopedTempDrives {
  public:
    // letters: the drives to map, for example "C" or "CD".
    explicit ScopedTempDrives(std::string_view letters = "C");
    ~ScopedTempDrives();
    ScopedTempDrives(const ScopedTempDrives&) = delete;
    ScopedTempDrives& operator=(const ScopedTempDrives&) = delete;

    // The host folder of a mapped drive.
    std::filesystem::path hostRoot(char letter = 'C') const;
    // The host path of a Windows path on these drives; fails the test if it does not map.
    std::filesystem::path host(std::string_view windowsPath) const;
    // Writes a file, creating its folders; fails the test on error.
    void writeFile(std::string_view windowsPath, std::string_view bytes) const;
    // The content of a file; fails the test and gives "" when it cannot be read.
    std::string readFile(std::string_view windowsPath) const;

  private:
    std::filesystem::path base_;
    std::string letters_;
    bool hadOldValue_ = false;
    std::string oldValue_;
};

// A fixture with C: mapped to a fresh temporary folder.
class TempDriveTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Drives to map; override in a derived fixture for more than C:.
    virtual std::string driveLetters() const { return "C"; }

    const ScopedTempDrives& drives() const { return *drives_; }
    std::filesystem::path hostRoot(char letter = 'C') const { return drives_->hostRoot(letter); }
    std::filesystem::path host(std::string_view windowsPath) const {
        return drives_->host(windowsPath);
    }
    void writeFile(std::string_view windowsPath, std::string_view bytes) const {
        drives_->writeFile(windowsPath, bytes);
    }
    std::string readFile(std::string_view windowsPath) const {
        return drives_->readFile(windowsPath);
    }

  private:
    std::unique_ptr<ScopedTempDrives> drives_;
};

}  // namespace win::testing
