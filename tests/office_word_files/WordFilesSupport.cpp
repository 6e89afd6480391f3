/*
 * Builds the word files the tests use and reads them back from outside the program. MakeWordFile
 * takes a flat ODF source through the program's document service to a file saved on the temporary
 * C: drive. Exported runs a separate soffice over host paths and collects what it converted.
 * PasswordProtected changes the WordDocument header of a saved .doc so that it reports encryption.
 */
#include "WordFilesSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ServiceTestSupport.h"
#include "office/service/StreamRewrite.h"
#include "ole/storage/CompoundFile.h"

namespace wordfiles {

namespace fs = std::filesystem;

std::string MakeWordFile(const win::testing::ScopedTempDrives& drives, const std::string& name,
                         const std::string& flatSource, office::FileFormat format) {
    const fs::path source = drives.hostRoot('C') / (name + ".fodt");
    servicetest::WriteFile(source.string(), flatSource);
    office::OfficeDocument document =
        office::DocumentService::Instance().Load(source.string(), office::Family::Text);
    // An empty change set, so the loaded source is saved as it is, in format, beside the source
    // file, which is then removed.
    document.Save({}, (drives.hostRoot('C') / name).string(), format);
    fs::remove(source);
    return "C:\\" + name;
}

namespace {

// Single-quotes text for the shell; each quote inside closes the quoting, is escaped and reopens
// it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::map<std::string, std::string> Exported(const std::vector<std::string>& hostPaths,
                                            const std::string& conversion) {
    const fs::path folder = servicetest::TempFolder();
    // The profile under the temporary folder keeps this soffice apart from any other one running.
    // 2>&1 puts its errors into output for the failure messages.
    std::string command = std::string(TAVILO_SOFFICE) + " -env:UserInstallation=file://" +
                          (folder / "profile").string() +
                          " --headless --invisible --norestore --nologo --convert-to " +
                          Quoted(conversion) + " --outdir " + Quoted((folder / "out").string());
    for (const std::string& path : hostPaths) command += " " + Quoted(path);
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    EXPECT_EQ(pclose(pipe), 0) << output;
    std::map<std::string, std::string> texts;
    for (const std::string& path : hostPaths) {
        // The export keeps the input's stem and takes the text before the first colon of
        // conversion as its extension. So a.doc converted with "txt:Text (encoded):UTF8" is read
        // from out/a.txt but stored under the key a.doc.
        const fs::path exported = folder / "out" /
                                  fs::path(path).filename().replace_extension(
                                      "." + conversion.substr(0, conversion.find(':')));
        std::ifstream in(exported, std::ios::binary);
        EXPECT_TRUE(in) << "no export of " << path << ": " << output;
        texts[fs::path(path).filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::remove_all(folder);
    return texts;
}

std::string PasswordProtected(const std::string& hostPath) {
    const std::string bytes = servicetest::ReadFile(hostPath);
    std::string fib = *ole::CompoundFile(bytes).ReadStream("WordDocument");
    // The header's flags: fEncrypted (bit 8) and fObfuscated (bit 15), the XOR method
    // of Word 97; lKey, the password's verifier, follows the flags at offset 0x0E.
    fib[0x0B] = static_cast<char>(static_cast<unsigned char>(fib[0x0B]) | 0x81);
    // The flags word starts at 0x0A, so the 0x81 ORed into byte 0x0B above is 0x8100 in that word.
    // lKey is written low byte first, as 0x1234.
    fib[0x0E] = 0x34;
    fib[0x0F] = 0x12;
    return office::WithStreamsReplaced(bytes, {{"WordDocument", std::move(fib)}});
}

}  // namespace wordfiles
