// The wizard's third page: source and target code tables, the Unicode font, the
// option boxes, and the check of the code-table choice before a run.
#include <QGroupBox>

#include "app/Main.h"
#include "app/Run.h"
#include "conversion/ConversionOptions.h"
#include "conversion/State.h"
#include "ui/HtmlLabel.h"
#include "ui/HtmlText.h"
#include "ui/ListView.h"
#include "win/CodePage.h"

namespace tavilo {
namespace {

// Converts the page's UTF-16 literals into QStrings through ui::FromWide, so Vietnamese captions
// keep their characters.
QString Q(std::u16string_view text) {
    return ui::FromWide(text);
}

// Builds a bit mask with bit k set for each kind k listed; for example Kinds({0, 1, 2}) is 0b111,
// which is 7, and Kinds({4, 5}) is 48.
constexpr std::uint16_t Kinds(std::initializer_list<std::uint8_t> kinds) {
    std::uint16_t bits = 0;
    for (std::uint8_t kind : kinds) bits |= static_cast<std::uint16_t>(1u << kind);
    return bits;
}

constexpr std::uint16_t kTextKind = Kinds({kFileText});
// Becomes SourceKindSet when the source is kKindNone (the auto-detect entry), so the run only
// considers these four tables.
constexpr std::uint16_t kDetectedSourceKinds =
    Kinds({kKindTcvn3, kKindVni, kKindVietWareF, kKindVietWareX});

// File kinds for which each option box is enabled on arrival; the two re-convert
// boxes (10, 11) are left as they are.
constexpr std::array<std::uint16_t, 10> kOptionKinds = {
    Kinds({0, 1, 2}), Kinds({0, 1, 2}), Kinds({0, 1, 3}), Kinds({0, 1, 3}), Kinds({0, 1, 2}),
    Kinds({0, 1, 2}), Kinds({4}),       Kinds({4}),       Kinds({4}),       Kinds({4, 5}),
};

// An item's index is the source code kind: rbTCVN3Click sets the item index to the radio's kind
// tag, and ReadConversionOptions stores the index as SourceKind. The last item, at index
// kKindNone, is the auto-detect entry.
constexpr std::array<std::u16string_view, 9> kSourceItems = {
    u"1. Bộ mã TCVN3 (ABC)",
    u"2. Bộ mã VNI (VNI Font)",
    u"3. Bộ mã VietWare F (SVN Font)",
    u"4. Bộ mã VPS",
    u"5. Bộ mã VISCII",
    u"6. Bộ mã VietWareX (VN Font)",
    u"7. Bộ mã Unicode dựng sẵn",
    u"8. Bộ mã Unicode tổ hợp",
    u"....Tự động phát hiện bộ mã",
};

// This list has its own order, separate from the source list. ReadConversionOptions stores the
// chosen index as TargetKind unchanged, and the destination radios select items by their kind
// tags.
constexpr std::array<std::u16string_view, 8> kTargetItems = {
    u"1. Bộ mã TCVN3 (ABC)",      u"2. Bộ mã VietWareF (SVN Font)", u"3. Bộ mã VPS",
    u"4. Bộ mã VISCII",           u"5. Bộ mã VNI (VNI Font)",       u"6. Bộ mã VietWareX (VN Font)",
    u"7. Bộ mã Unicode dựng sẵn", u"8. Bộ mã Unicode tổ hợp",
};

// PrepareOptionsPage picks an item by kind modulo 3, so it only ever chooses one of the first
// three fonts; the others can only be chosen by hand.
constexpr std::array<const char*, 5> kFontItems = {
    "Times New Roman", "Tahoma", "Arial", "Verdana", "Palatino Linotype",
};

// The log name is appended to the source folder typed on page 1 to show where the run's log goes.
constexpr const char* kLogFileName = "ZT_Log.log";

// Reads the dynamic "Tag" property set by makeRadio; a control without that property yields 0.
int TagOf(const QObject* control) {
    return control->property("Tag").toInt();
}

// The combo is editable, so a typed name that matches no item leaves the item index at -1, which
// ReadConversionOptions then turns into an out-of-range kind.
TVRHTMLComboBox* MakeCombo(QWidget* parent, const char* name, QRect place) {
    auto* combo = new TVRHTMLComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->setGeometry(place);
    return combo;
}

}  // namespace

// ---- Code-table check ------------------------------------------------------------

std::uint16_t SelectedFileKinds() {
    std::uint16_t kinds = 0;
    for (const std::string& path : SelectedFiles) {
        const std::uint8_t kind = FileKindFromExtension(path);
        // Kinds above kFileText are skipped, so each set bit stays within the six file kinds.
        if (kind <= kFileText) kinds |= static_cast<std::uint16_t>(1u << kind);
    }
    return kinds;
}

bool CanConvertKinds(std::uint16_t fileKinds) {
    const bool unicodeTarget =
        TargetKind == kKindUnicodePrecomposed || TargetKind == kKindUnicodeComposite;
    // The target must be one of the two Unicode tables and differ from the source, and auto-detect
    // (kKindNone) is the highest source accepted.
    if (!unicodeTarget || SourceKind == TargetKind || SourceKind > kKindNone) return false;
    // SourceKindSet is written before the file-kind checks below, so it is updated even when those
    // checks then refuse the pair.
    SourceKindSet = SourceKind == kKindNone ? kDetectedSourceKinds
                                            : static_cast<std::uint16_t>(1u << SourceKind);
    bool valid = true;
    // Text files need a named non-Unicode source. For example, source VNI with .txt and .doc files
    // selected passes both checks, whereas auto-detect with a .txt file fails here.
    if (fileKinds & kTextKind)
        valid = valid && SourceKind != kKindUnicodePrecomposed &&
                SourceKind != kKindUnicodeComposite && SourceKind != kKindNone;
    if (fileKinds & ~kTextKind)
        valid = valid && SourceKind != kKindVps && SourceKind != kKindViscii;
    return valid;
}

bool TfrmMain::CanConvert() {
    std::uint16_t kinds = SelectedFileKinds();
    // With no recognised selected files, the last file kind is used; the % 6 keeps the shift
    // within the six kinds.
    if (kinds == 0) kinds = static_cast<std::uint16_t>(1u << (FileKind % 6));
    return CanConvertKinds(kinds);
}

// ---- Building the page -----------------------------------------------------------

void TfrmMain::BuildOptionsPage() {
    BuildCodeTablePanels(Tab3);
    BuildOptionGroups(Tab3);
}

void TfrmMain::BuildCodeTablePanels(QWidget* page) {
    lblSource = Placed(new TVRHTMLLabel(Q(u"Mã nguồn"), page), "lblSource", {12, 8, 260, 16});
    panSource = new TVRPanel(page);
    panSource->setObjectName(QStringLiteral("panSource"));
    panSource->setFrameShape(QFrame::StyledPanel);
    panSource->setGeometry(12, 26, 276, 84);

    const auto makeRadio = [this](QWidget* panel, const char* name, std::u16string_view caption,
                                  int tag, QPoint at) {
        auto* radio = new TVRRadioButton(Q(caption), panel);
        radio->setObjectName(QString::fromLatin1(name));
        radio->setProperty("Tag", tag);
        radio->move(at);
        return radio;
    };
    rbTCVN3 = makeRadio(panSource, "rbTCVN3", u"TCVN3", kKindTcvn3, {10, 8});
    rbVNI = makeRadio(panSource, "rbVNI", u"VNI", kKindVni, {80, 8});
    rbVietware = makeRadio(panSource, "rbVietware", u"VietwareX", kKindVietWareX, {136, 8});
    // The "other" radio selects the combo's auto-detect item and is the only source radio that
    // enables the combo, letting the user pick any table.
    rbSOther = makeRadio(panSource, "rbSOther", u"Mã khác", kKindNone, {10, 32});
    rbTCVN3->setChecked(true);
    for (TVRRadioButton* radio : {rbTCVN3, rbVNI, rbVietware, rbSOther})
        connect(radio, &QAbstractButton::clicked, this, [this, radio] { rbTCVN3Click(radio); });
    cobCodeSrc = MakeCombo(panSource, "cobCodeSrc", {10, 54, 256, 22});
    for (std::u16string_view item : kSourceItems) cobCodeSrc->addHtmlItem(Q(item));
    cobCodeSrc->setItemIndex(kKindTcvn3);
    cobCodeSrc->setEnabled(false);

    lblDestination =
        Placed(new TVRHTMLLabel(Q(u"Mã đích"), page), "lblDestination", {12, 118, 260, 16});
    PanDestination = new TVRPanel(page);
    PanDestination->setObjectName(QStringLiteral("PanDestination"));
    PanDestination->setFrameShape(QFrame::StyledPanel);
    PanDestination->setGeometry(12, 136, 276, 62);
    rbTCVN6909 =
        makeRadio(PanDestination, "rbTCVN6909", u"Dựng sẵn", kKindUnicodePrecomposed, {10, 8});
    rbWin1258 = makeRadio(PanDestination, "rbWin1258", u"Tổ hợp", kKindUnicodeComposite, {110, 8});
    // Tag 10 is not a code kind; rbTCVN6909Click treats it as "leave the item and enable the
    // combo".
    rbDOther = makeRadio(PanDestination, "rbDOther", u"Mã khác", 10, {190, 8});
    rbDOther->setEnabled(false);
    rbDOther->hide();
    rbTCVN6909->setChecked(true);
    for (TVRRadioButton* radio : {rbTCVN6909, rbWin1258, rbDOther})
        connect(radio, &QAbstractButton::clicked, this, [this, radio] { rbTCVN6909Click(radio); });
    cobCodeDes = MakeCombo(PanDestination, "cobCodeDes", {10, 32, 256, 22});
    for (std::u16string_view item : kTargetItems) cobCodeDes->addHtmlItem(Q(item));
    cobCodeDes->setItemIndex(kKindUnicodePrecomposed);
    cobCodeDes->setEnabled(false);

    lblFont = Placed(
        new TVRHTMLLabel(
            Q(u"<font color=red><b>Lựa chọn Unicode Font cho văn bản kết quả</b></font>"), page),
        "lblFont", {12, 212, 290, 20});
    cobFont = MakeCombo(page, "cobFont", {12, 236, 276, 22});
    for (const char* item : kFontItems) cobFont->addHtmlItem(QString::fromLatin1(item));
    cobFont->setItemIndex(0);
    connect(cobFont, &QComboBox::currentTextChanged, this, [this] { cobFontChange(); });
    // Applies the first font to lblFont straight away, because setItemIndex ran before the signal
    // was connected.
    cobFontChange();
}

void TfrmMain::BuildOptionGroups(QWidget* page) {
    GroupBox1 = Placed(new QGroupBox(Q(kGroupOffice), page), "GroupBox1", {300, 4, 288, 132});
    GroupBox2 = Placed(new QGroupBox(Q(kGroupHtmlText), page), "GroupBox2", {300, 138, 288, 76});
    GroupBox3 =
        Placed(new QGroupBox(QStringLiteral("Log File"), page), "GroupBox3", {300, 216, 288, 100});

    ElHTMLLabel1 = Placed(new ui::HtmlLabel(Q(u"Vị trí nhật ký mới :"), GroupBox3), "ElHTMLLabel1",
                          {10, 20, 268, 16});
    txtLogNow = new TVREdit(GroupBox3);
    txtLogNow->setObjectName(QStringLiteral("txtLogNow"));
    txtLogNow->setReadOnly(true);
    txtLogNow->setGeometry(10, 38, 268, 20);

    // Boxes 0-5 in the first group, 6-9 in the second, 10-11 under the log place.
    std::array<int, 3> nextRow = {20, 20, 62};
    for (std::size_t option = 0; option < OptionBoxes.size(); ++option) {
        const ConversionOptionBox& layout = kConversionOptionBoxes[option];
        // Options 0-5 go in group 0, options 6-9 in group 1, and 10-11 in the log group, starting
        // at row 62 below txtLogNow, which ends at 58. Hidden boxes take no row.
        const int group = option < 6 ? 0 : option < 10 ? 1 : 2;
        QGroupBox* parent = std::array{GroupBox1, GroupBox2, GroupBox3}[group];
        auto* box = new TVRCheckBox(Q(layout.caption), parent);
        box->setObjectName(QString::fromLatin1(layout.checkBox.data(),
                                               static_cast<qsizetype>(layout.checkBox.size())));
        box->setChecked(layout.checkedByDefault);
        box->setEnabled(layout.enabled);
        box->setVisible(layout.visible);
        if (layout.visible) {
            box->move(10, nextRow[group]);
            nextRow[group] += 18;
        }
        OptionBoxes[option] = box;
    }
}

// ---- Arriving on the page ------------------------------------------------------

void TfrmMain::NextOnListPage() {
    // Order matters: CollectSelectedFiles fills SelectedFiles, and PrepareOptionsPage reads that
    // list to decide which boxes and which source to offer.
    if (LVFiles->rowCount() < 1) {
        ShowPrompt(kPromptNoDocuments);
        return;
    }
    if (CollectSelectedFiles() < 1) {
        ShowPrompt(kPromptNothingSelected);
        return;
    }
    PrepareOptionsPage();
    pagAll->setCurrentIndex(2);
}

// The selection decides the page: a box is enabled when any selected kind uses it;
// text files need a named source table, so their presence picks "TCVN3"; the font
// follows the kind when all files share one, and is "Times New Roman" otherwise.
void TfrmMain::PrepareOptionsPage() {
    std::uint16_t kinds = SelectedFileKinds();
    if (kinds == 0) kinds = static_cast<std::uint16_t>(1u << (FileKind % 6));
    // Only the first ten boxes are touched. A selection made only of kind-4 files enables boxes 6
    // to 9 and disables 0 to 5.
    for (std::size_t option = 0; option < kOptionKinds.size(); ++option)
        OptionBoxes[option]->setEnabled((kOptionKinds[option] & kinds) != 0);
    // The font only matters for non-text output, so a text-only selection disables the combo.
    cobFont->setEnabled((kinds & ~kTextKind) != 0);

    // CanConvertKinds refuses auto-detect and Unicode sources for text files, so their presence
    // preselects TCVN3; any other selection starts on auto-detect.
    TVRRadioButton* source = (kinds & kTextKind) ? rbTCVN3 : rbSOther;
    source->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to sync the combo.
    rbTCVN3Click(source);

    // Where the run will write its log: the chosen folder as typed. SourceRoot would
    // name the backup tree once a run has switched the roots.
    txtLogNow->setText(
        QString::fromStdString(AddTrailingBackslash(txtSrc->text().toStdString()) + kLogFileName));

    // singleKind stays 0 unless exactly one bit is set. For example, kinds equal to 1 << 4 gives
    // 4, and 4 % 3 selects Tahoma, while a mixed selection keeps Times New Roman.
    int singleKind = 0;
    for (int kind = 0; kind <= kFileText; ++kind)
        if (kinds == (1u << kind)) singleKind = kind;
    cobFont->setItemIndex(singleKind % 3);
    cobFontChange();
}

// ---- Handlers --------------------------------------------------------------------

void TfrmMain::rbTCVN3Click(TVRRadioButton* radio) {
    // The radio's tag is used as the combo index; only auto-detect leaves the combo open for
    // editing.
    const int tag = TagOf(radio);
    cobCodeSrc->setItemIndex(tag);
    cobCodeSrc->setEnabled(tag == kKindNone);
}

void TfrmMain::rbTCVN6909Click(TVRRadioButton* radio) {
    const int tag = TagOf(radio);
    if (tag != 10) cobCodeDes->setItemIndex(tag);
    cobCodeDes->setEnabled(tag == 10);
}

void TfrmMain::cobFontChange() {
    // Shows the chosen family on the label itself as a preview.
    QFont font = lblFont->font();
    font.setFamily(cobFont->currentText());
    lblFont->setFont(font);
}

void TfrmMain::ReadConversionOptions() {
    // The font name is stored in the 8-bit code page form for the run.
    UnicodeFontName = win::WideToAnsi(ui::ToWide(cobFont->currentText()));
    // A name typed into the source combo has no item (-1); it is kept out of range
    // so that CanConvert refuses it.
    const int source = cobCodeSrc->itemIndex();
    SourceKind = source < 0 ? CodeKind{0xFF} : static_cast<CodeKind>(source);
    const int target = cobCodeDes->itemIndex();
    // 0xFF matches neither Unicode kind, so CanConvertKinds refuses a typed target name too.
    TargetKind = target < 0 ? CodeKind{0xFF} : static_cast<CodeKind>(target);
    // All twelve boxes are read by index, including disabled or hidden ones, so their checked
    // state still reaches ConvertOptions.
    for (std::size_t option = 0; option < OptionBoxes.size(); ++option)
        ConvertOptions[option] = OptionBoxes[option]->isChecked() ? 1 : 0;
}

}  // namespace tavilo
