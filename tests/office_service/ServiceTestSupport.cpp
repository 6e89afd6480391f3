/*
 * Builds fixtures for the document service tests. Flat ODF XML strings are assembled from caller
 * fragments through one shared Flat wrapper, written to disk, then loaded and saved again in a
 * binary format by MakeFixture or MakeWorkbook. Service() hands every caller the same
 * DocumentService, created on first use and kept until exit; MakeWorkbook goes through
 * DocumentService::Instance() instead. Alongside are file helpers and lookups of cells and runs in
 * a loaded Document. There is also a runner that executes a Python script and captures its output,
 * and a count of soffice.bin child processes read from /proc.
 */
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace servicetest {

namespace fs = std::filesystem;

// A function-local static: the service is built on the first call, not at program start, and the
// same object is returned to every later caller until exit; C++ makes that first construction
// thread-safe.
office::DocumentService& Service() {
    static office::DocumentService service;
    return service;
}

// Each call makes a new folder under the system temp directory, named by process id and a counter;
// pid 4242 gives ...-4242-0, then ...-4242-1, since count++ yields the old value. The atomic
// counter keeps concurrent calls from sharing a name.
std::string TempFolder() {
    static std::atomic<int> count = 0;
    fs::path folder =
        fs::temp_directory_path() /
        ("tavilo-service-test-" + std::to_string(getpid()) + "-" + std::to_string(count++));
    // Clears anything an earlier process with the same pid left at this name, so the folder starts
    // empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

// Truncates any existing file and writes the bytes unchanged in binary mode.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // In a helper, ASSERT_TRUE only returns from WriteFile on a failed flush. The fatal failure is
    // recorded for the test, but the caller keeps running.
    ASSERT_TRUE(out.flush()) << path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads every byte unformatted through the stream buffer; a file that cannot be opened gives
    // an empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace {

// Namespace declarations for the office:document root. Each piece ends in a space, so the
// office:mimetype attribute that Flat appends stays a separate attribute.
const char kNamespaces[] =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" )"
    R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
    R"(xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" )"
    R"(xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" )"
    R"(xmlns:xlink="http://www.w3.org/1999/xlink" )"
    R"(office:version="1.2" )";

// The fonts the fixtures use.
const char kFontFaces[] =
    R"(<style:font-face style:name=".VnTime" svg:font-family=".VnTime"/>)"
    R"(<style:font-face style:name=".VnArial" svg:font-family=".VnArial"/>)"
    R"(<style:font-face style:name="VNI-Times" svg:font-family="VNI-Times"/>)"
    R"(<style:font-face style:name="VISCII Times" svg:font-family="'VISCII Times'"/>)"
    R"(<style:font-face style:name="VPS Times" svg:font-family="'VPS Times'"/>)";

// Wraps the fragments in a single flat ODF document in the schema's section order: meta, font
// faces, automatic styles, master styles, body. The metadata is fixed: a title with non-ASCII text
// and an initial creator. Fragments are concatenated as given, so callers must pass well-formed
// XML.
std::string Flat(const std::string& mimeType, const std::string& automaticStyles,
                 const std::string& masterStyles, const std::string& body) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + "\n<office:document " +
           kNamespaces + "office:mimetype=\"" + mimeType + "\">" +
           "<office:meta><dc:title>Văn bản "
           "thử</dc:title><meta:initial-creator>Tavilo</meta:initial-creator></office:meta>" +
           "<office:font-face-decls>" + kFontFaces + "</office:font-face-decls>" +
           "<office:automatic-styles>" + automaticStyles + "</office:automatic-styles>" +
           "<office:master-styles>" + masterStyles + "</office:master-styles>" + "<office:body>" +
           body + "</office:body></office:document>";
}

}  // namespace

std::string FlatText(const std::string& body, const std::string& automaticStyles,
                     const std::string& masterPage) {
    // The caller's masterPage becomes the content of the single master page, Standard, which
    // points at page layout pm1 below.
    std::string master =
        R"(<style:master-page style:name="Standard" style:page-layout-name="pm1">)" + masterPage +
        "</style:master-page>";
    // An A4 portrait layout, 21 by 29.7 cm. It is appended after the caller's automatic styles
    // because ODF page layouts belong in that section.
    std::string layout =
        R"(<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"/><style:header-style/><style:footer-style/></style:page-layout>)";
    return Flat("application/vnd.oasis.opendocument.text", automaticStyles + layout, master,
                "<office:text>" + body + "</office:text>");
}

std::string FlatSpreadsheet(const std::string& tables, const std::string& automaticStyles,
                            const std::string& masterPage) {
    // Unlike the text layout, this one sets no page size, and its master page is named Default.
    std::string layout =
        R"(<style:page-layout style:name="pm1"><style:page-layout-properties/><style:header-style/><style:footer-style/></style:page-layout>)";
    std::string master =
        R"(<style:master-page style:name="Default" style:page-layout-name="pm1">)" + masterPage +
        "</style:master-page>";
    return Flat("application/vnd.oasis.opendocument.spreadsheet", automaticStyles + layout, master,
                "<office:spreadsheet>" + tables + "</office:spreadsheet>");
}

std::string FlatPresentation(const std::string& pages, const std::string& automaticStyles) {
    // A landscape layout, 28 by 21 cm. The master page is always empty here, as this builder takes
    // no master page content.
    std::string layout =
        R"(<style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout>)";
    return Flat("application/vnd.oasis.opendocument.presentation", automaticStyles + layout,
                R"(<style:master-page style:name="Default" style:page-layout-name="PM1"/>)",
                "<office:presentation>" + pages + "</office:presentation>");
}

std::string MakeFixture(const std::string& folder, const std::string& name,
                        const std::string& source, const std::string& sourceExtension,
                        office::Family family, office::FileFormat format) {
    // Folder /tmp/t, name a and extension fodt give source /tmp/t/a.fodt and result /tmp/t/a, with
    // no extension; format alone decides what is written. The source file stays in the folder.
    std::string sourcePath = folder + "/" + name + "." + sourceExtension;
    WriteFile(sourcePath, source);
    std::string target = folder + "/" + name;
    // Loads through the shared Service() instance; family tells it which kind of document the
    // source is.
    office::OfficeDocument document = Service().Load(sourcePath, family);
    document.Save({}, target, format);
    return target;
}

// Unlike MakeFixture, this goes through DocumentService::Instance() rather than Service().
void MakeWorkbook(const std::string& hostPath, const std::string& flatSource) {
    // hostPath /tmp/x/Book.xls gives the source /tmp/x/Book.xls.fods beside it.
    const std::string source = hostPath + ".fods";
    // Created before WriteFile, because WriteFile opens the file directly and cannot create a
    // missing folder.
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    WriteFile(source, flatSource);
    office::DocumentService::Instance()
        .Load(source, office::Family::Spreadsheet)
        .Save({}, hostPath, office::FileFormat::Excel97);
    // Only the .xls stays; the flat source is deleted once the save returns.
    std::filesystem::remove(source);
}

// Linear scan returning the first Cell story whose container equals sheet. The pointer aims into
// book.stories, so it is valid only while book lives and its stories are unchanged.
const office::Story* CellOf(const office::Document& book, int sheet, int row, int column) {
    for (const auto& story : book.stories)
        if (story.kind == office::StoryKind::Cell && story.container == sheet && story.row == row &&
            story.column == column)
            return &story;
    return nullptr;
}

// Compares each run's whole text for equality, not as a substring. Stories are searched in order
// and runs within each, so the first match in that order wins.
const office::Run* FindRun(const office::Document& document, std::u16string_view text) {
    for (const auto& story : document.stories)
        for (const auto& run : story.runs)
            if (run.text == text) return &run;
    return nullptr;
}

std::string Python(const std::string& script, const std::string& argument) {
    // The script gets its own TempFolder, which is removed after the run.
    std::string scriptPath = TempFolder() + "/script.py";
    WriteFile(scriptPath, script);
    // The argument goes inside single quotes for the shell, and 2>&1 folds the interpreter's error
    // output into the returned text, so a traceback appears in the failure message.
    std::string command =
        std::string(TAVILO_PYTHON3) + " " + scriptPath + " '" + argument + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    // Reads 4096-byte chunks until fread returns 0 at the end of the command's output.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    int status = pclose(pipe);
    // EXPECT rather than ASSERT: a non-zero exit marks the test failed, but the output is still
    // returned for the caller's own checks.
    EXPECT_EQ(status, 0) << output;
    fs::remove_all(fs::path(scriptPath).parent_path());
    return output;
}

int OfficeChildren() {
    int count = 0;
    // Each /proc entry's stat starts with pid, command name in parentheses, state and parent pid.
    // Entries with no readable stat fail the extraction and are skipped.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state, parent;
        if (!(stat >> pid >> name >> state >> parent)) continue;
        // Counts only soffice.bin processes whose parent is this process, so offices started by
        // other processes are left out.
        if (name == "(soffice.bin)" && parent == std::to_string(getpid())) ++count;
    }
    return count;
}

}  // namespace servicetest
