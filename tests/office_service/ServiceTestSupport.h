// Fixtures for the document service tests: small flat ODF and Rich Text sources
// turned into .doc, .xls and .ppt files by the service itself, and readers that do
// not go through the office (python3-olefile).
#pragma once

#include <string>

#include "office/service/DocumentService.h"

namespace servicetest {

// One office for the whole test binary: starting one costs seconds.
office::DocumentService& Service();

// A folder of its own for each test, removed afterwards.
std::string TempFolder();

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// A flat ODF text document whose body is the given XML (paragraphs, tables ...), with
// the given automatic styles and master page contents.
std::string FlatText(const std::string& body, const std::string& automaticStyles = {},
                     const std::string& masterPage = {});
std::string FlatSpreadsheet(const std::string& tables, const std::string& automaticStyles = {},
                            const std::string& masterPage = {});
std::string FlatPresentation(const std::string& pages, const std::string& automaticStyles = {});

// Writes source to folder/name.<sourceExtension>, loads it, saves it as folder/name in
// format; returns the path of the result.
std::string MakeFixture(const std::string& folder, const std::string& name,
                        const std::string& source, const std::string& sourceExtension,
                        office::Family family, office::FileFormat format);

// Has the program's own office (DocumentService::Instance(), which the stand-ins use)
// store the flat spreadsheet source as an .xls at hostPath, creating its folder; the source is
// written beside it and removed afterwards.
void MakeWorkbook(const std::string& hostPath, const std::string& flatSource);

// The cell story at sheet, row and column of a loaded workbook; nullptr when there is none.
const office::Story* CellOf(const office::Document& book, int sheet, int row, int column);

// The first run of the story whose text is text; nullptr when there is none.
const office::Run* FindRun(const office::Document& document, std::u16string_view text);

// python3 -c script with the arguments; its standard output. Fails the test on an error.
std::string Python(const std::string& script, const std::string& argument);

// The soffice.bin processes that are children of this process.
int OfficeChildren();

}  // namespace servicetest
