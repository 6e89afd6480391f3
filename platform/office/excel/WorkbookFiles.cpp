// Workbooks as real files: read and written through the document service, and held
// against writers and deletion while they are open, as Excel holds its files.
#include <memory>
#include <stdexcept>

#include "office/excel/ExcelServer.h"
#include "office/service/DocumentService.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"

namespace office::excel {

namespace {

std::string HostPathOf(const std::string& path) {
    const auto host = win::ToHostPath(path);
    if (!host) throw std::runtime_error("'" + path + "' is not a path on a drive.");
    return host->string();
}

// A read-only file, or one another program holds, cannot be replaced.
void CheckReplaceable(const std::string& path) {
    if (!win::FileExists(path)) return;
    if (win::GetFileAttributes(path) & win::FILE_ATTRIBUTE_READONLY)
        throw std::runtime_error("Cannot save " + path + ": the file is read-only.");
    // Appending nothing changes nothing, and the file layer refuses it exactly when it
    // would refuse replacing the file.
    if (!win::AppendToFile(path, ""))
        throw std::runtime_error("Cannot save " + path + ": another program is using the file.");
}

// The workbook the office keeps open for the stand-in, and the file it is now.
struct WorkbookFile {
    OfficeDocument office;
    std::string path;  // Windows path
    std::string host;
    win::DenyWriteLock hold;

    void Save(const Document& edited, const std::string& to) {
        const std::string target = HostPathOf(to);
        const bool own = target == host;  // its own hold must not stand in the way
        if (own) hold.release();
        try {
            CheckReplaceable(to);
            office.Save(Diff(office.Loaded(), edited), target, FileFormat::Excel97);
        } catch (...) {
            if (own) hold = win::DenyWriteLock(path);
            throw;
        }
        // The workbook is the new file now.
        path = to;
        host = target;
        hold = win::DenyWriteLock(path);
    }
};

}  // namespace

OpenedWorkbook OpenWorkbookFile(const std::u16string& widePath) {
    const std::string path = win::WideToUtf8(widePath);
    auto file = std::make_shared<WorkbookFile>(
        WorkbookFile{DocumentService::Instance().Load(HostPathOf(path), Family::Spreadsheet),
                     path,
                     HostPathOf(path),
                     {}});
    // Held when nobody else writes it; a file another program holds opens all the same.
    file->hold = win::DenyWriteLock(path);
    OpenedWorkbook opened{file->office.Loaded(), {}};
    opened.save = [file](const Document& edited, const std::u16string& to) {
        file->Save(edited, win::WideToUtf8(to));
        return [file] { return file->office.Loaded(); };
    };
    return opened;
}

}  // namespace office::excel
