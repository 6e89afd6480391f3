#include "office/word/WordFiles.h"

#include <memory>
#include <stdexcept>

#include "office/service/DocumentService.h"
#include "win/CodePage.h"
#include "win/Paths.h"

namespace office::word {

namespace {

std::string HostPathOf(const std::u16string& path) {
    const std::string windowsPath = win::WideToUtf8(path);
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

// The document the office holds for one Word document, and the format it is in now
// (it becomes the format of each SaveAs, as the document becomes that file).
struct OfficeFile {
    OfficeDocument office;
    FileFormat format = FileFormat::AsLoaded;
};

}  // namespace

OpenedDocument OpenWordFile(const std::u16string& path) {
    const std::string host = HostPathOf(path);
    std::shared_ptr<OfficeFile> file;
    try {
        file = std::make_shared<OfficeFile>(
            OfficeFile{DocumentService::Instance().Load(host, Family::Text)});
    } catch (const DocumentServiceError& error) {
        throw std::runtime_error("Word could not open " + win::WideToUtf8(path) + ": " +
                                 error.what());
    }
    OpenedDocument opened;
    opened.model = file->office.Loaded();
    opened.save = [file](const Document& edited, const std::u16string& to, int wordFormat) {
        const FileFormat format = FormatOf(wordFormat, file->format);
        const std::string target = HostPathOf(to);
        try {
            file->office.Save(Diff(file->office.Loaded(), edited), target, format);
        } catch (const DocumentServiceError& error) {
            throw std::runtime_error("Word could not save " + win::WideToUtf8(to) + ": " +
                                     error.what());
        }
        file->format = format;
    };
    opened.saved = [file] { return file->office.Loaded(); };
    return opened;
}

}  // namespace office::word
