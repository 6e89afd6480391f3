// Workbooks built in memory for the stand-in Excel, and a fixture that serves them.
//
//   office::Document book = Book({Sheet(u"Trang1")}, {CellStory(1, 1, 1, {R(u"Xin", u"Arial")})});
//   ExcelTest: registers Excel with a loader that opens the workbooks put in books_ by
//   path and records what is saved, and removes it (with every instance) afterwards.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "office/DocumentModel.h"
#include "office/excel/ExcelServer.h"
#include "ole/automation/Automation.h"

namespace exceltest {

inline office::Run R(std::u16string text, std::u16string font, bool bold = false,
                     bool italic = false) {
    return {std::move(text), {std::move(font), 10, bold, italic}, office::RunKind::Text, {}};
}

inline office::Container Sheet(std::u16string name, bool hidden = false) {
    return {std::move(name), hidden, false, false};
}

inline office::Story CellStory(int sheet, int row, int column, std::vector<office::Run> runs) {
    office::Story story;
    story.kind = office::StoryKind::Cell;
    story.container = sheet;
    story.row = row;
    story.column = column;
    story.id =
        "cell." + std::to_string(sheet) + "." + std::to_string(row) + "." + std::to_string(column);
    story.runs = std::move(runs);
    return story;
}

inline office::Document Book(std::vector<office::Container> sheets,
                             std::vector<office::Story> stories) {
    office::Document document;
    document.family = office::Family::Spreadsheet;
    document.filter = "MS Excel 97";
    document.containers = std::move(sheets);
    document.stories = std::move(stories);
    return document;
}

using ole::ErrorOf;
using ole::Variant;

// Excel's run-time error 1004.
inline constexpr ole::HRESULT kExcelError = ole::MakeHResult(0x800A03EC);

inline constexpr ole::Guid IID_Application =
    ole::Guid::Of("{000208D5-0000-0000-C000-000000000046}");
inline constexpr ole::Guid IID_Worksheet = ole::Guid::Of("{000208D8-0000-0000-C000-000000000046}");
inline constexpr ole::Guid IID_Range = ole::Guid::Of("{00020846-0000-0000-C000-000000000046}");

class ExcelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        office::excel::RegisterExcelServer({.open = [this](const std::u16string& path) {
            const auto found = books_.find(path);
            if (found == books_.end()) throw std::runtime_error("no such workbook");
            return office::excel::OpenedWorkbook{
                found->second, [this](const office::Document& edited, const std::u16string& to) {
                    saved_[to] = edited;
                    // As the office would, the stored file reads back as it was saved.
                    return [this, edited] {
                        ++storedReads_;
                        return edited;
                    };
                }};
        }});
        excel_ = ole::CreateOleObject(office::excel::kExcelProgId);
    }
    void TearDown() override {
        ole::UnregisterServer(office::excel::kExcelProgId);
        ole::Faults().Clear();
        ole::Journal().Stop();
        ole::Journal().Clear();
    }

    // Puts book under path and opens it as the engine does; gives the Workbook object.
    ole::Variant Open(const std::u16string& path, office::Document book) {
        books_[path] = std::move(book);
        const ole::Variant missing = ole::Variant::Missing();
        return excel_.Get("Workbooks").Call("Open", path, 0, true, missing, u"", u"");
    }

    std::map<std::u16string, office::Document> books_;
    std::map<std::u16string, office::Document> saved_;
    int storedReads_ = 0;  // how often a saved workbook was read back
    ole::Variant excel_;
};

}  // namespace exceltest
