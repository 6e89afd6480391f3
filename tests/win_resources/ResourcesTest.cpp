// The program embeds three fixtures (see CMakeLists.txt): each is dumped back out
// of the program file by objcopy and compared with its source, and looked up
// through the resource API ignoring case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "win/Files.h"
#include "win/Resources.h"
#include "win/testing/TempDrive.h"

namespace {

namespace fs = std::filesystem;

// Reads a host file whole in binary mode, so fixtures and dumps compare byte for byte.
std::string HostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// section is ".tavres." followed by the name and type in capitals, the name objcopy dumps. fixture
// is a file under FIXTURE_DIR.
struct Embedded {
    const char* name;  // as the program's table spells it
    const char* type;
    const char* section;
    const char* fixture;
};

const Embedded kEmbedded[] = {
    {"MDesktop", "Plemsa", ".tavres.MDESKTOP.PLEMSA", "bytes.bin"},
    {"MY_WORD", "UWORD", ".tavres.MY_WORD.UWORD", "empty.bin"},
    {"MRemove", "URemove", ".tavres.MREMOVE.UREMOVE", "with blank.dat"},
};

// The test binary itself carries the sections, so objcopy reads them from the running executable.
fs::path OwnProgram() {
    return fs::read_symlink("/proc/self/exe");
}

TEST(ResourcesTest, EachSectionDumpedFromTheProgramEqualsItsSource) {
    // The process id keeps parallel runs from sharing a dump folder, which is removed after the
    // loop.
    const fs::path dumpDir = fs::temp_directory_path() / ("tavres-" + std::to_string(::getpid()));
    fs::create_directories(dumpDir);
    for (const Embedded& e : kEmbedded) {
        SCOPED_TRACE(e.section);
        const std::string source = HostFile(fs::path(FIXTURE_DIR) / e.fixture);
        // The linker drops empty sections: an empty resource lives in the table only.
        if (source.empty()) continue;
        const fs::path dumped = dumpDir / e.fixture;
        // objcopy takes an output file besides the input, so the scratch copy only fills that
        // place. Every path is single-quoted because "with blank.dat" holds a blank.
        const std::string command = std::string("objcopy --dump-section '") + e.section + "=" +
                                    dumped.string() + "' '" + OwnProgram().string() + "' '" +
                                    (dumpDir / "scratch").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_TRUE(fs::exists(dumped));
        EXPECT_EQ(HostFile(dumped), source);
    }
    fs::remove_all(dumpDir);
}

TEST(ResourcesTest, LookupIgnoresCaseOfNameAndType) {
    struct Spelling {
        const char* name;
        const char* type;
        const char* fixture;
    };
    // Mixed spellings of the same names all resolve. "my_word" finds the empty fixture although it
    // has no section of its own, and the stream holds the same bytes as FindResource.
    for (const Spelling& s :
         {Spelling{"MDesktop", "Plemsa", "bytes.bin"}, Spelling{"mdesktop", "PLEMSA", "bytes.bin"},
          Spelling{"my_word", "Uword", "empty.bin"},
          Spelling{"MREMOVE", "uremove", "with blank.dat"}}) {
        SCOPED_TRACE(std::string(s.name) + "/" + s.type);
        const auto found = win::FindResource(s.name, s.type);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, HostFile(fs::path(FIXTURE_DIR) / s.fixture));
        EXPECT_EQ(win::TResourceStream(s.name, s.type).data(), *found);
    }
}

TEST(ResourcesTest, MissingNameOrWrongTypeRaisesResourceNotFound) {
    // An empty name or an empty type is refused like an unknown one, and the error message names
    // the resource as it was asked for.
    for (auto [name, type] : {std::pair{"MNothing", "Plemsa"}, std::pair{"MDesktop", "UFont"},
                              std::pair{"MDesktop", ""}, std::pair{"", "Plemsa"}}) {
        SCOPED_TRACE(std::string(name) + "/" + type);
        EXPECT_FALSE(win::FindResource(name, type));
        try {
            win::TResourceStream stream(name, type);
            ADD_FAILURE() << "no error raised";
        } catch (const win::EResNotFound& error) {
            EXPECT_EQ(std::string(error.what()), "Resource " + std::string(name) + " not found");
        }
    }
}

class ResourceSaveTest : public win::testing::TempDriveTest {};

// The old file is longer than the resource, so equal contents prove SaveToFile truncates rather
// than writing over the start. A read-only target raises EFCreateError and keeps its content, and
// a path into a missing folder raises the same error.
TEST_F(ResourceSaveTest, SaveToFileCreatesOrOverwritesButRaisesForAReadOnlyFile) {
    writeFile("C:\\Tavilo\\Tavilo.zip", "old and longer than the new content would be");
    win::TResourceStream remover("MRemove", "URemove");
    remover.SaveToFile("C:\\Tavilo\\Tavilo.zip");
    EXPECT_EQ(readFile("C:\\Tavilo\\Tavilo.zip"), remover.data());
    win::TResourceStream("my_word", "uword").SaveToFile("C:\\Tavilo\\Empty.dot");
    EXPECT_TRUE(win::FileExists("C:\\Tavilo\\Empty.dot"));
    EXPECT_EQ(readFile("C:\\Tavilo\\Empty.dot"), "");

    ASSERT_TRUE(win::SetFileAttributes("C:\\Tavilo\\Tavilo.zip", win::FILE_ATTRIBUTE_READONLY));
    try {
        win::TResourceStream("MDesktop", "Plemsa").SaveToFile("C:\\Tavilo\\Tavilo.zip");
        ADD_FAILURE() << "no error raised";
    } catch (const win::EFCreateError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file \"C:\\Tavilo\\Tavilo.zip\"");
    }
    EXPECT_EQ(readFile("C:\\Tavilo\\Tavilo.zip"), remover.data());
    EXPECT_THROW(win::TResourceStream("MDesktop", "Plemsa").SaveToFile("C:\\NoFolder\\x.zip"),
                 win::EFCreateError);
}

}  // namespace
