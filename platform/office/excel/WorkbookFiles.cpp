// Workbooks as real files: read and written through the document service, and held
// against writers and deletion while they are open, as Excel holds its files.
#include <memory>

#include "office/excel/ExcelServer.h"
#include "office/service/DocumentService.h"
#include "office/service/HeldDocument.h"
#include "win/CodePage.h"
#include "win/Files.h"

namespace office::excel {

OpenedWorkbook OpenWorkbookFile(const std::u16string& widePath) {
    const std::string path = win::WideToPath(widePath);
    auto file = std::make_shared<HeldDocument>(
        HeldDocument{DocumentService::Instance().Load(HostPathOf(path), Family::Spreadsheet),
                     path,
                     HostPathOf(path),
                     {}});
    // Held when nobody else writes it; a file another program holds opens all the same.
    file->hold = win::DenyWriteLock(path);
    OpenedWorkbook opened{file->office.Loaded(), {}};
    opened.save = [file](const Document& edited, const std::u16string& to) {
        file->SaveAs(win::WideToPath(to), "Excel", [&](const std::string& target) {
            file->office.Save(Diff(file->office.Loaded(), edited), target, FileFormat::Excel97);
        });
        return [file] { return file->office.Loaded(); };
    };
    return opened;
}

}  // namespace office::excel
