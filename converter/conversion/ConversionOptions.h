// The Conversion options: one byte each in ConvertOptions, set from the check
// boxes of the third wizard page when a run starts. The table gives each option's
// check box, caption, group and default for the options page.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tavilo {

enum ConversionOption : std::size_t {
    optIgnoreWordArt = 0,        // leave WordArt unconverted
    optIgnoreTextBox = 1,        // leave text boxes (shape text frames) unconverted
    optIgnoreHeader = 2,         // leave Word headers unconverted
    optIgnoreFooter = 3,         // leave Word footers unconverted
    optRepairOnOpen = 4,         // save an opened Office document once under MakeTempFileName
    optSaveComplexFiles = 5,     // keep going and save even when a stage failed
    optIgnoreFontFace = 6,       // leave HTML font tags alone
    optIgnoreStyle = 7,          // leave HTML style and font-family definitions alone
    optNoIsoLatin1 = 8,          // keep ISO Latin-1 named entities in HTML text as they are
    optDetectTextEncoding = 9,   // text files: DetectFileEncoding; clear: read all as UTF-8
    optReconvertErrors = 10,     // stored only
    optReconvertConverted = 11,  // stored only
};

constexpr std::u16string_view kGroupOffice = u"Word, Excel, PowerPoint, Rich Text";
constexpr std::u16string_view kGroupHtmlText = u"HTML, Text";

struct ConversionOptionBox {
    std::string_view checkBox;  // the control's name on the options page
    std::u16string_view caption;
    std::u16string_view group;  // empty: outside both groups
    bool checkedByDefault;
    bool visible;
    bool enabled;
};

// Indexed by ConversionOption.
constexpr std::array<ConversionOptionBox, 12> kConversionOptionBoxes = {{
    {"chkInogeArt", u"Bỏ qua WordArt", kGroupOffice, true, true, true},
    {"chkInogeTxt", u"Bỏ qua TextBox", kGroupOffice, false, true, true},
    {"chkInogeHeader", u"Bỏ qua Header", kGroupOffice, false, true, true},
    {"chkInogeFooter", u"Bỏ qua Footer", kGroupOffice, false, true, true},
    {"chkClear", u"Sửa file lỗi khi mở", kGroupOffice, true, true, true},
    {"chkSaveError", u"Cố gắng chuyển đổi file phức tạp", kGroupOffice, true, true, true},
    {"chkInogeFFace", u"Bỏ qua định nghĩa Fontface", kGroupHtmlText, false, true, true},
    {"chkInogeStyle", u"Bỏ qua định nghĩa Style", kGroupHtmlText, false, true, true},
    {"chkInogeISO", u"Không sử dụng bảng mã ISO Latin - 1", kGroupHtmlText, true, true, true},
    {"chkInogeUTF8", u"Không sử dụng mã hóa UTF8", kGroupHtmlText, true, false, true},
    {"chkError", u"Chuyển đổi lại File lỗi", u"", false, true, false},
    {"chkAgain", u"Chuyển đổi lại File đã chuyển đổi", u"", false, true, false},
}};

}  // namespace tavilo
