// libFuzzer entry over the plain-text and HTML engines. The first byte chooses the
// engine, the source code table and the options that change what is converted; the
// rest is the file. Each input is written to a temporary drive and converted; the
// engines must answer true or false without crashing, hanging or leaking.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "conversion/VarConst.h"
#include "engines/UHEngine.h"
#include "engines/UTEngine.h"

namespace {

namespace fs = std::filesystem;
using namespace tavilo;

// One drive for the whole process: in\ holds the input, out\ the result. It is
// removed when the process exits; its own destructor does that, because a function
// given to atexit while the drive was being made would run after the drive's path
// was destroyed.
class FuzzDrive {
  public:
    FuzzDrive() : root_(fs::temp_directory_path() / ("tavilo-fuzz-" + std::to_string(getpid()))) {
        fs::create_directories(root_ / "in");
        fs::create_directories(root_ / "out");
        setenv("TAVILO_DRIVES", ("C=" + root_.string()).c_str(), 1);
    }
    ~FuzzDrive() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    FuzzDrive(const FuzzDrive&) = delete;
    FuzzDrive& operator=(const FuzzDrive&) = delete;
    const fs::path& root() const { return root_; }

  private:
    fs::path root_;
};

const fs::path& Drive() {
    static const FuzzDrive drive;
    return drive.root();
}

void PrepareRun(std::uint8_t choice) {
    SourceRoot = "c:\\in\\";
    DestinationRoot = "c:\\out\\";
    UnicodeFontName = (choice & 0x40) ? "Times New Roman" : "Arial";
    TargetKind = kKindUnicodePrecomposed;
    SelectTargetTable(TargetKind);
    SourceKind = static_cast<CodeKind>((choice >> 1) % 9);
    SourceKindSet = 0b111111111;
    for (std::size_t i = 0; i < ConvertOptions.size(); ++i)
        ConvertOptions[i] = kConversionOptionBoxes[i].checkedByDefault ? 1 : 0;
    // Options 6, 7 and 8 change which text is converted and how entities are read.
    ConvertOptions[optIgnoreFontFace] = (choice >> 4) & 1;
    ConvertOptions[optIgnoreStyle] = (choice >> 5) & 1;
    ConvertOptions[optNoIsoLatin1] = (choice >> 7) & 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const bool html = choice & 1;
    const std::string name = html ? "page.htm" : "text.txt";
    const fs::path input = Drive() / "in" / name;
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    PrepareRun(choice);
    if (html)
        ConvertHtmlFile("c:\\in\\" + name);
    else
        ConvertTextFile("c:\\in\\" + name);
    return 0;
}
