// Workbooks as real files: read and written through the document service.
#include <memory>
#include <stdexcept>

#include "office/excel/ExcelServer.h"
#include "office/service/DocumentService.h"
#include "win/CodePage.h"
#include "win/Paths.h"

namespace office::excel {

namespace {

std::string HostPathOf(const std::u16string& path) {
    const auto host = win::ToHostPath(win::WideToUtf8(path));
    if (!host)
        throw std::runtime_error("'" + win::WideToUtf8(path) + "' is not a path on a drive.");
    return host->string();
}

}  // namespace

OpenedWorkbook OpenWorkbookFile(const std::u16string& path) {
    // The office keeps the workbook open for as long as the stand-in has it: saving
    // applies the edits to that document and stores it.
    auto document = std::make_shared<OfficeDocument>(
        DocumentService::Instance().Load(HostPathOf(path), Family::Spreadsheet));
    OpenedWorkbook opened{document->Loaded(), {}};
    opened.save = [document](const Document& edited, const std::u16string& target) {
        document->Save(Diff(document->Loaded(), edited), HostPathOf(target), FileFormat::Excel97);
        return document->Loaded();
    };
    return opened;
}

}  // namespace office::excel
