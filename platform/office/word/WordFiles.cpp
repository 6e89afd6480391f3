#include "office/word/WordFiles.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

#include "office/service/DocumentService.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"

extern char** environ;

namespace office::word {

namespace {

std::string HostPathOf(const std::string& windowsPath) {
    const auto host = win::ToHostPath(windowsPath);
    if (!host) throw std::runtime_error("The path is not on a drive: " + windowsPath);
    return host->string();
}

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

// The document the office holds for one Word document: the file it is now (held against
// writers and deletion while it is open, as Word holds its files) and the format it is
// in (both become those of each SaveAs, as the document becomes that file).
struct OfficeFile {
    OfficeDocument office;
    std::string path;  // Windows path
    std::string host;
    win::DenyWriteLock hold;
    FileFormat format = FileFormat::AsLoaded;

    void Save(const Document& edited, const std::string& to, int wordFormat) {
        const FileFormat newFormat = FormatOf(wordFormat, format);
        const std::string target = HostPathOf(to);
        // Saving over its own file: the hold must not refuse it.
        const bool own = target == host;
        if (own) hold.release();
        try {
            CheckWritable(to);
            office.Save(Diff(office.Loaded(), edited), target, newFormat);
        } catch (const DocumentServiceError& error) {
            if (own) hold = win::DenyWriteLock(path);
            throw std::runtime_error("Word could not save " + to + ": " + error.what());
        } catch (...) {
            if (own) hold = win::DenyWriteLock(path);
            throw;
        }
        path = to;
        host = target;
        hold = win::DenyWriteLock(path);
        format = newFormat;
    }

    // A read-only file, or one another program holds, cannot be replaced.
    static void CheckWritable(const std::string& path) {
        if (!win::FileExists(path)) return;
        if (win::GetFileAttributes(path) & win::FILE_ATTRIBUTE_READONLY)
            throw std::runtime_error("Word cannot save " + path + ": the file is read-only.");
        // Appending nothing is a write that changes nothing: the file layer refuses it
        // exactly when it would refuse replacing the file.
        if (!win::AppendToFile(path, ""))
            throw std::runtime_error("Word cannot save " + path +
                                     ": the file is in use by another program.");
    }
};

}  // namespace

OpenedDocument OpenWordFile(const std::u16string& widePath) {
    const std::string path = win::WideToUtf8(widePath);
    const std::string host = HostPathOf(path);
    std::shared_ptr<OfficeFile> file;
    try {
        file = std::make_shared<OfficeFile>(
            OfficeFile{DocumentService::Instance().Load(host, Family::Text), path, host, {}});
    } catch (const DocumentServiceError& error) {
        throw std::runtime_error("Word could not open " + path + ": " + error.what());
    }
    // Held when nobody else writes it; a file another program holds opens all the same.
    file->hold = win::DenyWriteLock(path);
    OpenedDocument opened;
    opened.model = file->office.Loaded();
    opened.save = [file](const Document& edited, const std::u16string& to, int wordFormat) {
        file->Save(edited, win::WideToUtf8(to), wordFormat);
    };
    opened.saved = [file] { return file->office.Loaded(); };
    return opened;
}

void ShowOnDesktop(const std::u16string& widePath) {
    const auto host = win::ToHostPath(win::WideToUtf8(widePath));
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
