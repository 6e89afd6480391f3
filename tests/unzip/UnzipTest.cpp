// The unzip component against archives written by Python's zipfile (made by
// make_archives.py when the suite starts): benign archives must extract exactly as
// "python3 -m zipfile -e" extracts them; hostile ones must write nothing outside the
// destination and report the failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "unzip/VCLUnZip.h"
#include "win/Files.h"
#include "win/testing/ScriptedDialogs.h"
#include "win/testing/TempDrive.h"

namespace {

namespace fs = std::filesystem;

// Reads the file through the host file system rather than the win layer, so what the tests compare
// does not depend on the code under test.
std::string HostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What a file holds, short enough to print: its size and a digest of its bytes.
std::string Digest(const std::string& bytes) {
    // std::hash results differ between standard libraries, so a Digest is only compared with
    // another made in the same run, as every Tree comparison here is. For example, "victim" gives
    // "6 bytes #" followed by that hash.
    return std::to_string(bytes.size()) + " bytes #" +
           std::to_string(std::hash<std::string>{}(bytes));
}

// Every entry below root: relative path -> Digest of the content, "<folder>" or "<link>".
using Tree = std::map<std::string, std::string>;

// The error_code overload of exists keeps a missing root from throwing, so a destination that was
// never created gives an empty Tree, just like an empty folder. Keys use the host separator, as in
// "Dup/dup.txt".
Tree TreeOf(const fs::path& root, const fs::path& skip = {}) {
    Tree tree;
    std::error_code ec;
    if (!fs::exists(root, ec)) return tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        // The skipped entry and everything below it are left out. This lets a test compare the
        // whole drive except the destination, which is allowed to change.
        if (!skip.empty() && path == skip) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string relative = fs::relative(path, root).string();
        // The link test comes first because is_directory follows a link, so a folder link would
        // otherwise be recorded as "<folder>".
        if (it->is_symlink())
            tree[relative] = "<link>";
        else if (it->is_directory())
            tree[relative] = "<folder>";
        else
            tree[relative] = Digest(HostFile(path));
    }
    return tree;
}

// Counts the entries that are neither folders nor links, so it can be checked against UnZip's
// return value. For example, {"Dup": "<folder>", "Dup/dup.txt": ...} gives 1.
int FilesIn(const Tree& tree) {
    int files = 0;
    for (const auto& [path, content] : tree) files += content != "<folder>" && content != "<link>";
    return files;
}

class UnzipTest : public win::testing::TempDriveTest {
  protected:
    // Runs once for the whole suite. The archives go into a folder named after the process id, so
    // concurrent runs do not share files. The escape name is passed to the script so that the
    // hostile archives aim at exactly the file the checks look for. A nonzero exit from the script
    // stops the suite's setup.
    static void SetUpTestSuite() {
        archives_ = new fs::path(fs::temp_directory_path() /
                                 ("tavilo-unzip-archives-" + std::to_string(::getpid())));
        // TAVILO_TEST_DATA must expand to a string literal, because it is joined to the literals
        // around it at compile time.
        const std::string command = "python3 '" TAVILO_TEST_DATA "/make_archives.py' '" +
                                    archives_->string() + "' " + EscapeName();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Removes the generated archives and frees the shared path. Every test in the suite reads that
    // path, so this must run after all of them.
    static void TearDownTestSuite() {
        fs::remove_all(*archives_);
        delete archives_;
    }

    // A file name that only an escaping entry would write.
    static std::string EscapeName() { return "escape-" + std::to_string(::getpid()) + ".txt"; }

    // directory_iterator gives no fixed order, so the names are sorted to make the loops and their
    // SCOPED_TRACE output repeatable.
    static std::vector<std::string> ArchivesStartingWith(const std::string& prefix) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(*archives_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix)) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Copies an archive onto the drive and gives its Windows path.
    std::string place(const std::string& archive) {
        fs::create_directories(host("C:\\Archives"));
        // Several tests place the same archive more than once, for example replace.zip once per
        // case, so an existing copy is overwritten.
        fs::copy_file(*archives_ / archive, host("C:\\Archives\\" + archive),
                      fs::copy_options::overwrite_existing);
        return "C:\\Archives\\" + archive;
    }

    // The component as the installer sets it up.
    unzip::TVCLUnZip component(const std::string& archive, const std::string& destDir) {
        // Gives each test its own fresh component with the installer's settings. A test then
        // changes only the field it is about.
        unzip::TVCLUnZip unZip;
        unZip.ZipName = place(archive);
        unZip.DestDir = destDir;
        unZip.RecreateDirs = true;
        unZip.DoAll = true;
        return unZip;
    }

    static fs::path* archives_;
};

fs::path* UnzipTest::archives_ = nullptr;

TEST_F(UnzipTest, BenignArchivesExtractLikePythonsExtractor) {
    const auto names = ArchivesStartingWith("benign_");
    // The minimum count guards against the generator silently producing too few archives, which
    // would let the loop pass while checking almost nothing.
    ASSERT_GE(names.size(), 7u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The reference extraction goes beside the drive root, not inside it, so it never shows up
        // in the drive's own trees.
        const fs::path oracle = hostRoot().parent_path() / ("oracle-" + name);
        const std::string command = "python3 -m zipfile -e '" + (*archives_ / name).string() +
                                    "' '" + oracle.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string dest = "C:\\Out\\" + name + "\\";
        auto unZip = component(name, dest);
        // Starting at -1 means a throwing UnZip fails the file-count check instead of matching by
        // chance.
        int written = -1;
        EXPECT_NO_THROW(written = unZip.UnZip());
        const Tree expected = TreeOf(oracle);
        EXPECT_EQ(TreeOf(host(dest)), expected);
        EXPECT_EQ(written, FilesIn(expected));
        fs::remove_all(oracle);
        // Extracted files get the permissions of any file the layer writes.
        ASSERT_TRUE(win::WriteWholeFile("C:\\reference.txt", "x"));
        const fs::perms usual = fs::status(host("C:\\reference.txt")).permissions();
        for (const auto& entry : fs::recursive_directory_iterator(host(dest))) {
            if (entry.is_regular_file() && entry.path().extension() != ".exe") {
                EXPECT_EQ(entry.status().permissions(), usual) << entry.path();
            }
        }
    }
}

TEST_F(UnzipTest, HostileArchivesWriteNothingOutsideTheDestinationAndReportIt) {
    const auto names = ArchivesStartingWith("hostile_");
    ASSERT_GE(names.size(), 15u);
    // The parent of the drive root is compared, so a write that escapes the drive is caught as
    // well as one that stays on the drive but leaves the destination.
    const fs::path everything = hostRoot().parent_path();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string zip = place(name);
        const std::string dest = "C:\\Install\\Dest\\";
        ASSERT_TRUE(win::ForceDirectories(dest));
        // The snapshot is taken after the destination is created, so creating it does not count as
        // a change.
        const Tree before = TreeOf(everything, host(dest));

        unzip::TVCLUnZip unZip;
        unZip.ZipName = zip;
        unZip.DestDir = dest;
        unZip.RecreateDirs = true;
        unZip.DoAll = true;
        EXPECT_THROW(unZip.UnZip(), unzip::EUnZipError);

        EXPECT_EQ(TreeOf(everything, host(dest)), before);
        // An escaping entry could resolve against the file system root, the temporary folder or
        // the working directory, so all three are checked for the escape file.
        for (const fs::path& outside : {fs::path("/tmp"), fs::path("/"), fs::current_path()})
            EXPECT_FALSE(fs::exists(outside / EscapeName())) << outside;
        const Tree inside = TreeOf(host(dest));
        // Archives whose name contains "truncated" or "empty_file" cannot be opened at all, so
        // only the others must still extract good.txt and record failures.
        const bool opened = name.find("truncated") == std::string::npos &&
                            name.find("empty_file") == std::string::npos;
        if (opened) {
            EXPECT_EQ(inside.count("good.txt"), 1u) << "a sound entry is still extracted";
            EXPECT_FALSE(unZip.Failures().empty());
        }
        for (const auto& [path, content] : inside) {
            EXPECT_NE(content, "<link>") << path;
            EXPECT_EQ(path.find("~unzip."), std::string::npos) << "temporary file left: " << path;
        }
        // Clearing the install folder means each archive starts from an empty destination and an
        // unchanged "before" tree.
        fs::remove_all(host("C:\\Install"));
    }
}

TEST_F(UnzipTest, ALinkInsideTheDestinationDoesNotLeadAWriteElsewhere) {
    // A folder link "out" and a file link "good.txt", both leading to C:\\Elsewhere.
    writeFile("C:\\Elsewhere\\victim.txt", "victim");
    ASSERT_TRUE(win::ForceDirectories("C:\\Dest"));
    fs::create_directory_symlink(host("C:\\Elsewhere"), host("C:\\Dest") / "out");
    fs::create_symlink(host("C:\\Elsewhere\\victim.txt"), host("C:\\Dest") / "good.txt");
    auto unZip = component("through_link.zip", "C:\\Dest\\");
    // Always mode means the existing good.txt link is neither skipped nor prompted for, so both
    // entries try to write through a link. Each is refused, which gives exactly two failures.
    unZip.OverwriteMode = unzip::TUZOverwriteMode::Always;
    EXPECT_THROW(unZip.UnZip(), unzip::EUnZipError);
    EXPECT_EQ(unZip.Failures().size(), 2u);
    EXPECT_EQ(TreeOf(host("C:\\Elsewhere")), (Tree{{"victim.txt", Digest("victim")}}));
}

TEST_F(UnzipTest, ReplacePromptAndModesDecideWhichExistingFilesAreReplaced) {
    struct Case {
        const char* label;
        unzip::TUZOverwriteMode mode;
        std::vector<int> answers;  // for a.txt, then b.txt
        const char* a;
        const char* b;
    };
    // The answers are used in entry order, a.txt first. c.txt is new every time and is never
    // prompted for, so "prompt: yes, no" expects 1 + 1 = 2 files written. The Always and Never
    // cases show no prompt.
    const Case cases[] = {
        {"prompt: yes, no",
         unzip::TUZOverwriteMode::Prompt,
         {win::IDYES, win::IDNO},
         "new a",
         "old b"},
        {"prompt: no, yes",
         unzip::TUZOverwriteMode::Prompt,
         {win::IDNO, win::IDYES},
         "old a",
         "new b"},
        {"always", unzip::TUZOverwriteMode::Always, {}, "new a", "new b"},
        {"never", unzip::TUZOverwriteMode::Never, {}, "old a", "old b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile("C:\\Tavilo\\Tavilo\\a.txt", "old a");
        writeFile("C:\\Tavilo\\Tavilo\\b.txt", "old b");
        (void)win::DeleteFile("C:\\Tavilo\\Tavilo\\c.txt");  // left by an earlier case, or not
        // Made inside the loop, so each case starts with an empty answer queue and an empty record
        // of shown dialogs.
        win::testing::ScriptedDialogs dialogs;
        for (int answer : c.answers) dialogs.answer(answer);

        auto unZip = component("replace.zip", "C:\\Tavilo\\");
        unZip.OverwriteMode = c.mode;
        const int written = unZip.UnZip();

        EXPECT_EQ(readFile("C:\\Tavilo\\Tavilo\\a.txt"), c.a);
        EXPECT_EQ(readFile("C:\\Tavilo\\Tavilo\\b.txt"), c.b);
        EXPECT_EQ(readFile("C:\\Tavilo\\Tavilo\\c.txt"), "new c");
        const int replaced = (std::string(c.a) == "new a") + (std::string(c.b) == "new b");
        EXPECT_EQ(written, 1 + replaced);
        ASSERT_EQ(dialogs.shown().size(), c.answers.size());
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            const win::DialogRequest& request = dialogs.shown()[i].request;
            EXPECT_EQ(request.caption, u"File Exists Alert");
            EXPECT_EQ(request.text, i == 0 ? u"Replace existing file C:\\Tavilo\\Tavilo\\a.txt?"
                                           : u"Replace existing file C:\\Tavilo\\Tavilo\\b.txt?");
            EXPECT_EQ(request.flags, win::MB_YESNO | win::MB_ICONQUESTION);
        }
    }
    // Exactly a.txt, b.txt and c.txt must remain, so any extra entry left by replacing a file
    // fails this check.
    EXPECT_TRUE(TreeOf(host("C:\\Tavilo\\Tavilo")).size() == 3u) << "no temporary file is left";
}

TEST_F(UnzipTest, AnExtractedProgramCanBeStartedAlsoWhenItReplacedAnOldOne) {
    // The first round extracts into an empty folder. The second round replaces the program it just
    // wrote, and the execute bit must survive that replacement.
    for (const char* round : {"new", "replacing"}) {
        SCOPED_TRACE(round);
        auto unZip = component("benign_deflated.zip", "C:\\Tavilo\\");
        unZip.OverwriteMode = unzip::TUZOverwriteMode::Always;
        EXPECT_NO_THROW(unZip.UnZip());
        EXPECT_EQ(::access(host("C:\\Tavilo\\Tavilo\\Tavilo.exe").c_str(), X_OK), 0);
    }
}

TEST_F(UnzipTest, ADamagedEntryLeavesTheOldFileIntactAndMakesNoNewOne) {
    writeFile("C:\\Tavilo\\Tavilo.exe", "old program");
    auto replacing = component("bad_crc.zip", "C:\\Tavilo\\");
    replacing.OverwriteMode = unzip::TUZOverwriteMode::Always;
    EXPECT_THROW(replacing.UnZip(), unzip::EUnZipError);
    EXPECT_EQ(readFile("C:\\Tavilo\\Tavilo.exe"), "old program");

    auto fresh = component("bad_crc.zip", "C:\\Fresh\\");
    EXPECT_THROW(fresh.UnZip(), unzip::EUnZipError);
    // TreeOf of a folder that does not exist is also empty, so this accepts either no folder or an
    // empty one, but never a partial file.
    EXPECT_TRUE(TreeOf(host("C:\\Fresh")).empty());
    EXPECT_EQ(TreeOf(host("C:\\Tavilo")).size(), 1u) << "only the old file";
}

TEST_F(UnzipTest, AReadOnlyOrLockedFileIsNotReplacedEvenAfterYes) {
    writeFile("C:\\Tavilo\\Tavilo\\a.txt", "old a");
    writeFile("C:\\Tavilo\\Tavilo\\b.txt", "old b");
    ASSERT_TRUE(win::SetFileAttributes("C:\\Tavilo\\Tavilo\\a.txt", win::FILE_ATTRIBUTE_READONLY));
    // The lock is held until the end of the test, so it covers the whole UnZip call.
    win::DenyWriteLock held("C:\\Tavilo\\Tavilo\\b.txt");
    ASSERT_TRUE(held.held());
    win::testing::ScriptedDialogs dialogs;
    // Both queued answers are yes, so any refusal comes from the read-only attribute or the write
    // lock, not from the user.
    dialogs.answer(win::IDYES).answer(win::IDYES);

    auto unZip = component("replace.zip", "C:\\Tavilo\\");
    EXPECT_THROW(unZip.UnZip(), unzip::EUnZipError);
    EXPECT_EQ(readFile("C:\\Tavilo\\Tavilo\\a.txt"), "old a");
    EXPECT_EQ(readFile("C:\\Tavilo\\Tavilo\\b.txt"), "old b");
    EXPECT_EQ(readFile("C:\\Tavilo\\Tavilo\\c.txt"), "new c");
    ASSERT_EQ(unZip.Failures().size(), 2u);
    // Failures are listed in archive order, and the entry names keep the archive's forward
    // slashes.
    EXPECT_EQ(unZip.Failures()[0].entry, "Tavilo/a.txt");
    EXPECT_EQ(unZip.Failures()[1].entry, "Tavilo/b.txt");
}

TEST_F(UnzipTest, ANameTwiceRefusesTheArchiveAndOneInTwoCasesCountsAsExisting) {
    auto twice = component("duplicates.zip", "C:\\Twice\\");
    EXPECT_THROW(twice.UnZip(), unzip::EUnZipError);
    // A repeated name refuses the whole archive before anything is written, including the
    // destination folder.
    EXPECT_FALSE(win::DirectoryExists("C:\\Twice"));

    win::testing::ScriptedDialogs dialogs;
    dialogs.answer(win::IDNO);
    auto cases = component("case_duplicates.zip", "C:\\Cases\\");
    // The second name differs only in case, so it counts as the existing file. The prompt shows
    // that entry's own spelling, and answering no keeps the first entry's content, so only one
    // file is written.
    EXPECT_EQ(cases.UnZip(), 1);
    EXPECT_EQ(TreeOf(host("C:\\Cases")),
              (Tree{{"Dup", "<folder>"}, {"Dup/dup.txt", Digest("first")}}));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].request.text, u"Replace existing file C:\\Cases\\Dup\\DUP.TXT?");
}

TEST_F(UnzipTest, WithoutRecreateDirsEveryFileLandsInDestDirAndWithoutDoAllNothing) {
    auto flat = component("benign_folders_implied.zip", "C:\\Flat\\");
    // Without RecreateDirs the folder parts of each entry are dropped, so the nested d.txt lands
    // beside e.txt.
    flat.RecreateDirs = false;
    EXPECT_EQ(flat.UnZip(), 2);
    EXPECT_EQ(TreeOf(host("C:\\Flat")), (Tree{{"d.txt", Digest("deep")}, {"e.txt", Digest("e")}}));

    auto none = component("benign_folders_implied.zip", "C:\\None\\");
    // Without DoAll nothing is extracted and UnZip returns 0. The empty tree also allows the
    // folder to be missing.
    none.DoAll = false;
    EXPECT_EQ(none.UnZip(), 0);
    EXPECT_TRUE(TreeOf(host("C:\\None")).empty());
}

TEST_F(UnzipTest, AMissingOrUnreadableArchiveRaises) {
    unzip::TVCLUnZip unZip;
    unZip.ZipName = "C:\\Archives\\missing.zip";
    unZip.DestDir = "C:\\Dest\\";
    unZip.DoAll = true;
    EXPECT_THROW(unZip.UnZip(), unzip::EUnZipError);
    // A missing archive raises the error before the destination folder is created.
    EXPECT_FALSE(win::DirectoryExists("C:\\Dest"));
}

}  // namespace
