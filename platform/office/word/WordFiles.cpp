#include "office/word/WordFiles.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

#include "office/service/DocumentService.h"
#include "office/service/HeldDocument.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"

extern char** environ;

namespace office::word {

namespace {

// The service's format of a Word format number; -1 (left off) keeps the current one.
FileFormat FormatOf(int wordFormat, FileFormat current) {
    switch (wordFormat) {
        case -1:
            return current;
        case 0:  // wdFormatDocument
            return FileFormat::Word97;
        case 6:  // wdFormatRTF
            return FileFormat::RichText;
        case 8:  // wdFormatHTML
            return FileFormat::Html;
        default:
            throw std::runtime_error("Word cannot save in file format " +
                                     std::to_string(wordFormat) + ".");
    }
}

// The document the office holds for one Word document, with the format it is in (which
// becomes that of each SaveAs, as the document becomes that file).
struct OfficeFile : HeldDocument {
    FileFormat format = FileFormat::AsLoaded;

    void Save(const Document& edited, const std::string& to, int wordFormat) {
        const FileFormat newFormat = FormatOf(wordFormat, format);
        SaveAs(to, "Word", [&](const std::string& target) {
            try {
                office.Save(Diff(office.Loaded(), edited), target, newFormat);
            } catch (const DocumentServiceError& error) {
                throw std::runtime_error("Word could not save " + to + ": " + error.what());
            }
        });
        format = newFormat;
    }
};

}  // namespace

OpenedDocument OpenWordFile(const std::u16string& widePath) {
    const std::string path = win::WideToPath(widePath);
    const std::string host = HostPathOf(path);
    std::shared_ptr<OfficeFile> file;
    try {
        file = std::make_shared<OfficeFile>(
            OfficeFile{{DocumentService::Instance().Load(host, Family::Text), path, host, {}}});
    } catch (const DocumentServiceError& error) {
        throw std::runtime_error("Word could not open " + path + ": " + error.what());
    }
    // Held when nobody else writes it; a file another program holds opens all the same.
    file->hold = win::DenyWriteLock(path);
    OpenedDocument opened;
    opened.model = file->office.Loaded();
    opened.save = [file](const Document& edited, const std::u16string& to, int wordFormat) {
        file->Save(edited, win::WideToPath(to), wordFormat);
    };
    opened.saved = [file] { return file->office.Loaded(); };
    return opened;
}

void ShowOnDesktop(const std::u16string& widePath) {
    const auto host = win::ToHostPath(win::WideToPath(widePath));
    if (!host) return;
    // The shell starts the viewer in the background and ends at once, so the viewer
    // outlives nothing of ours and leaves no child to wait for. The path is an argument
    // of the shell, never part of its command.
    const std::string path = host->string();
    const char* argv[] = {"sh", "-c",         "xdg-open \"$1\" </dev/null >/dev/null 2>&1 &",
                          "sh", path.c_str(), nullptr};
    pid_t shell = 0;
    if (posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return;
    while (waitpid(shell, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace office::word
