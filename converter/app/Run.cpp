#include "app/Run.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "app/Main.h"
#include "app/Process.h"
#include "conversion/VarConst.h"
#include "engines/Task.h"
#include "engines/UHEngine.h"
#include "engines/UTEngine.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"

namespace tavilo {

namespace {

// Runs one step of the run's tail so that a failure in it cannot skip the others.
template <typename Step>
void Guarded(Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (...) {
    }
}

// The path without its drive: everything after the first "\".
std::string AfterFirstBackslash(const std::string& path) {
    const auto slash = path.find('\\');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

}  // namespace

std::string AddTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path;
    return path + '\\';
}

void ForceFolderPath(const std::string& base, const std::string& relative) {
    for (auto slash = relative.find('\\'); slash != std::string::npos;
         slash = relative.find('\\', slash + 1)) {
        const std::string folder = base + relative.substr(0, slash + 1);
        if (!win::DirectoryExists(folder) && !win::CreateDirectory(folder)) return;
    }
}

std::string FreeNumberedName(const std::string& path) {
    const std::string folder = win::ExtractFilePath(path);
    const std::string name = win::ExtractFileName(path);
    const std::string ext = win::ExtractFileExt(name);
    const std::string stem = name.substr(0, name.size() - ext.size());
    for (unsigned long number = 1;; ++number) {
        std::string candidate = folder + stem + " (" + std::to_string(number) + ")" + ext;
        if (!win::FileExists(candidate) && !win::DirectoryExists(candidate)) return candidate;
    }
}

bool MoveToBackup(const std::string& driveRoot, const std::string& backupRoot,
                  const std::string& relative, std::string* setAsideName) {
    if (setAsideName) setAsideName->clear();
    try {
        const std::string original = driveRoot + relative;
        const std::string backup = backupRoot + relative;
        const std::uint32_t attributes = win::GetFileAttributes(original);
        if (attributes == win::INVALID_FILE_ATTRIBUTES ||
            (attributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0)
            return false;

        if (!win::DirectoryExists(win::ExtractFilePath(backup)))
            ForceFolderPath(backupRoot, relative);
        // The backup copy keeps no attribute; read-only, hidden and system would
        // also stand in the way of the move.
        const bool clearAttributes = attributes != win::FILE_ATTRIBUTE_NORMAL;
        if (clearAttributes) win::SetFileAttributes(original, win::FILE_ATTRIBUTE_NORMAL);

        // The backup tree lies on the same drive, so a move copies no data and
        // either happens whole or leaves the file where it was. An earlier run's
        // copy is the only one of an older original: it is set aside, never replaced.
        bool moved = win::MoveFile(original, backup);
        if (!moved && win::FileExists(backup)) {
            const std::string setAside = FreeNumberedName(backup);
            if (win::MoveFile(backup, setAside)) {
                moved = win::MoveFile(original, backup);
                if (!moved) win::MoveFile(setAside, backup);
                if (moved && setAsideName) *setAsideName = setAside;
            }
        }
        if (!moved && clearAttributes) win::SetFileAttributes(original, attributes);
        return moved;
    } catch (...) {
        return false;
    }
}

std::uint8_t FileKindFromExtension(const std::string& path) {
    struct Entry {
        const char* ext;
        std::uint8_t kind;
    };
    static constexpr Entry kTable[] = {{".doc", kFileWord},       {".xls", kFileExcel},
                                       {".ppt", kFilePowerPoint}, {".txt", kFileText},
                                       {".rtf", kFileRichText},   {".htm", kFileHtml},
                                       {".html", kFileHtml}};
    const std::string ext = win::LowerCase(win::ExtractFileExt(path));
    for (const Entry& entry : kTable)
        if (ext == entry.ext) return entry.kind;
    return kNoFileKind;
}

bool SourceKindFitsFileKind(std::uint8_t sourceKind, std::uint8_t fileKind) {
    if (fileKind == kFileText) return sourceKind <= kKindVietWareX;
    return sourceKind <= kKindNone && sourceKind != kKindVps && sourceKind != kKindViscii;
}

void TerminateOffice() {
    for (const char* exe : {"WINWORD.EXE", "EXCEL.EXE", "POWERPNT.EXE"}) KillProcessByName(exe);
}

bool RunDelCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front() != "del") return false;
    TerminateOffice();
    ShowSuccessMessage("Disconnect to COM XP ...");
    return true;
}

EngineTable DefaultEngines() {
    EngineTable engines;
    // Word, Excel, PowerPoint and Rich Text join here with their engines.
    engines[kFileHtml] = [](const std::string& path) { return ConvertHtmlFile(path); };
    engines[kFileText] = [](const std::string& path) { return ConvertTextFile(path); };
    return engines;
}

namespace {

// One selected file through the run.
struct RunFile {
    std::string originalPath;  // where the user keeps it
    std::string relative;      // the path without its drive
    std::uint8_t kind = kNoFileKind;
    std::uint32_t attributes = win::INVALID_FILE_ATTRIBUTES;  // before the move
    std::string setAside;    // where the move put an earlier backup copy
    bool moved = false;      // it lies in the backup tree now
    bool reached = false;    // the run came to it before any stop request
    bool converted = false;  // the engine answered true and a target exists
};

class RunLog {
  public:
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    bool Save(const std::string& path) const {
        std::string text;
        for (const std::string& line : lines_) text += line + "\r\n";
        return win::WriteWholeFile(path, text);
    }

  private:
    std::vector<std::string> lines_;
};

std::string FormatCount(const char* format, long value) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

class ConversionRun {
  public:
    ConversionRun(RunHost& host, const EngineTable& engines) : host_(host), engines_(engines) {}

    void Run();

  private:
    void PlanAndBackUp();
    void SwitchRoots();
    void StartProgress();
    void ConvertFileList();
    void RestoreUnreachedFiles();
    void SaveLog() const;
    bool ConvertOne(const RunFile& file);
    void CopyToErrorFolder(const std::string& path);
    void RecordError();
    void ShowSummary();
    void CopyBack() const;
    void Finish();

    RunHost& host_;
    const EngineTable& engines_;
    std::string driveRoot_;
    std::string backupRoot_;
    std::vector<RunFile> files_;
    RunLog log_;
    long converted_ = 0;
    long errors_ = 0;
    long unreached_ = 0;  // files a stop request left as they were
};

bool StopRequested() {
    return AbortRequested != 0;
}

void ConversionRun::Run() {
    host_.ReadConversionOptions();
    // Check the choice before touching anything, Office included.
    if (!host_.CanConvert()) {
        host_.ShowPrompt(2, std::string());
        return;
    }
    TerminateOffice();
    try {
        PlanAndBackUp();
        SwitchRoots();
        StartProgress();
        ConvertFileList();
    } catch (...) {
        // Whatever went wrong, the run still ends as every run does: log, summary,
        // the files back in place and the wizard shown again.
    }
    Guarded([&] { RestoreUnreachedFiles(); });
    Guarded([&] { SaveLog(); });
    Guarded([&] { ShowSummary(); });
    Finish();
}

void ConversionRun::PlanAndBackUp() {
    driveRoot_ = AddTrailingBackslash(win::ExtractFileDrive(SourceRoot));
    backupRoot_ = driveRoot_ + "NON_UNICODE_BACKUP\\";
    win::CreateDirectory(backupRoot_);
    win::CreateDirectory(driveRoot_ + "Error");

    const std::string drive = win::ExtractFileDrive(SourceRoot);
    for (const std::string& entry : SelectedFiles) {
        RunFile file;
        file.originalPath = entry;
        file.relative = AfterFirstBackslash(entry);
        file.kind = FileKindFromExtension(entry);
        // A file that no engine may take stays where it is: moving it would only
        // leave a stale copy behind.
        const bool hasEngine = file.kind != kNoFileKind && engines_[file.kind];
        if (hasEngine && SourceKindFitsFileKind(SourceKind, file.kind) && !drive.empty() &&
            win::SameText(win::ExtractFileDrive(entry), drive)) {
            file.attributes = win::GetFileAttributes(driveRoot_ + file.relative);
            file.moved = MoveToBackup(driveRoot_, backupRoot_, file.relative, &file.setAside);
        }
        files_.push_back(std::move(file));
    }
}

void ConversionRun::SwitchRoots() {
    DestinationRoot = driveRoot_;
    SourceRoot = AddTrailingBackslash(backupRoot_);
    ChosenFolder = AddTrailingBackslash(host_.SourceFolderText());
    SelectedFiles.clear();
    for (const RunFile& file : files_)
        SelectedFiles.push_back(file.moved ? SourceRoot + file.relative : file.originalPath);
}

void ConversionRun::StartProgress() {
    log_.Add("Source      : " + SourceRoot);
    log_.Add("Destination : " + ChosenFolder);
    log_.Add("Type        : " + host_.ExtensionText());

    // A run never starts stopped (showing the progress window clears this too);
    // from here on the window may ask the run to stop.
    AbortRequested = 0;
    host_.ShowWizard(false);
    host_.ShowProgress();
    win::ProcessMessages();
    ProgressWindow = host_.ProgressWindowHandle();
    MainWindow = host_.WizardWindow();

    SelectTargetTable(TargetKind);
    // Fonts met in an earlier run must not carry that run's Unicode font over.
    ClearFontList();
    UsedKinds = 0;
    UsedKindCount = 0;
    converted_ = 0;
    errors_ = 0;
    host_.SetErrorCount(0);
}

void ConversionRun::ConvertFileList() {
    for (std::size_t i = 0; i < files_.size() && !StopRequested(); ++i) {
        RunFile& file = files_[i];
        const std::string& path = SelectedFiles[i];
        if (file.kind != kNoFileKind) FileKind = file.kind;
        Guarded([&] { win::SendMessage(ProgressWindow, WM_CONVERT_PROGRESS, i, 0); });
        // A pause takes hold inside that message, before the window shows this
        // file: a stop asked for there comes before it.
        if (StopRequested()) break;
        file.reached = true;
        log_.Add(win::ExtractFileName(path));
        log_.Add(win::ExtractFilePath(path));

        file.converted = ConvertOne(file);
        if (file.converted) {
            ++converted_;
            log_.Add("Converted");
        } else if (file.moved) {
            CopyToErrorFolder(path);
        } else {
            RecordError();
        }
        Guarded([&] { ReportFileResult(static_cast<int>(i), file.converted); });
    }
}

// Files the run did not reach because of a stop request go back as they were:
// moved back to their places with their attributes, and an earlier backup copy
// set aside for them takes its name again. One that cannot go back stays in
// the backup tree for the copy-back. (A run ended by a failure copies them back
// as it does every file without a result.)
void ConversionRun::RestoreUnreachedFiles() {
    const bool stopped = StopRequested();
    for (std::size_t i = 0; i < files_.size(); ++i) {
        RunFile& file = files_[i];
        if (file.reached) continue;
        ++unreached_;
        if (!stopped || !file.moved) continue;
        const std::string backup = backupRoot_ + file.relative;
        const std::string original = driveRoot_ + file.relative;
        if (!win::MoveFile(backup, original)) continue;
        file.moved = false;
        if (file.attributes != win::INVALID_FILE_ATTRIBUTES)
            win::SetFileAttributes(original, file.attributes);
        if (!file.setAside.empty()) win::MoveFile(file.setAside, backup);
        if (i < SelectedFiles.size()) SelectedFiles[i] = file.originalPath;
    }
}

void ConversionRun::SaveLog() const {
    if (!ChosenFolder.empty()) log_.Save(ChosenFolder + "ZT_Log.log");
}

bool ConversionRun::ConvertOne(const RunFile& file) {
    if (!file.moved) return false;
    bool ok = false;
    try {
        ok = engines_[file.kind](SourceRoot + file.relative);
    } catch (...) {
        ok = false;
    }
    // A true answer without a file at the target is a failed save.
    return ok && win::FileExists(DestinationRoot + file.relative);
}

void ConversionRun::RecordError() {
    ++errors_;
    host_.SetErrorCount(static_cast<int>(errors_));
    log_.Add("Error");
}

void ConversionRun::CopyToErrorFolder(const std::string& path) {
    RecordError();
    const std::string errorRoot = DestinationRoot + "Error\\";
    ForceFolderPath(errorRoot, AfterFirstBackslash(win::ExtractFilePath(path)));
    win::CopyFile(path, errorRoot + AfterFirstBackslash(path),
                  /*failIfExists=*/false);
}

void ConversionRun::ShowSummary() {
    // "Số file ..." tìm thấy, lựa chọn, chuyển đổi thành công, xuất hiện lỗi, chưa chuyển đổi
    const long selected = static_cast<long>(files_.size());
    const long found = host_.FilesFound();
    std::string text;
    text += FormatCount("S&#7889; file t&#236;m th&#7845;y : <b>%ld</b><br>", found);
    text += FormatCount("S&#7889; file l&#7921;a ch&#7885;n : <b>%ld</b><br>", selected);
    text += FormatCount(
        "S&#7889; file chuy&#7875;n &#273;&#7893;i th&#224;nh c&#244;ng : <b>%ld</b> <br>",
        converted_);
    text += FormatCount(
        "<font color=red>S&#7889; file xu&#7845;t hi&#7879;n l&#7895;i : <b>%ld</b></font><br>",
        errors_);
    text += FormatCount("S&#7889; file ch&#432;a chuy&#7875;n &#273;&#7893;i : <b>%ld</b>",
                        found - selected + unreached_);
    host_.ShowPrompt(0, text);
}

// The Word engine (also for Rich Text) and the Excel engine save a document whose
// stages failed when told to keep going on complex files: the answer is false,
// but the saved document is the result the user asked for.
bool SavesDespiteFailure(std::uint8_t kind) {
    return ConvertOptions[optSaveComplexFiles] != 0 &&
           (kind == kFileWord || kind == kFileExcel || kind == kFileRichText);
}

void ConversionRun::CopyBack() const {
    for (const RunFile& file : files_) {
        // Files never moved are where they were; a converted file was seen at its
        // target right after its engine.
        if (!file.moved || file.converted) continue;
        const std::string target = driveRoot_ + file.relative;
        // No engine wrote where a file the run never reached belongs: whatever
        // lies there now is someone else's.
        if (!file.reached && win::FileExists(target)) continue;
        if (SavesDespiteFailure(file.kind) && win::FileExists(target)) continue;
        // Any other failed engine may have left a partial result: the original wins.
        if (win::FileExists(target)) win::SetFileAttributes(target, win::FILE_ATTRIBUTE_NORMAL);
        win::CopyFile(backupRoot_ + file.relative, target, /*failIfExists=*/false);
    }
}

void ConversionRun::Finish() {
    Guarded([&] { host_.EnableReconvertBoxes(); });
    Guarded([&] { host_.CloseProgress(); });
    Guarded([&] { CopyBack(); });
    Guarded([&] { host_.ShowWizard(true); });
    Guarded([&] {
        if (!ChosenFolder.empty()) host_.ShowLogPlace(ChosenFolder + "ZT_Log.log");
    });
    Guarded([&] { TerminateOffice(); });
}

}  // namespace

void RunConversion(RunHost& host, const EngineTable& engines) {
    ConversionRun(host, engines).Run();
}

namespace {

// The wizard and the progress window as the run sees them.
class WizardRunHost : public RunHost {
  public:
    WizardRunHost(TfrmMain& wizard, TfrmProcess* progress) : wizard_(wizard), progress_(progress) {}

    void ReadConversionOptions() override { wizard_.ReadConversionOptions(); }
    bool CanConvert() override { return wizard_.CanConvert(); }
    void ShowPrompt(int index, const std::string& text) override {
        wizard_.ShowPrompt(index, std::string_view(text));
    }
    std::string SourceFolderText() override { return wizard_.txtSrc->text().toStdString(); }
    std::string ExtensionText() override { return wizard_.txtExt->text().toStdString(); }
    int FilesFound() override { return wizard_.FilesFound; }
    void SetErrorCount(int errors) override { wizard_.ErrorCount = errors; }
    void EnableReconvertBoxes() override {
        wizard_.chkAgain->setEnabled(true);
        wizard_.chkError->setEnabled(true);
    }
    void ShowLogPlace(const std::string& logPath) override {
        wizard_.txtLogNow->setText(QString::fromStdString(logPath));
    }
    win::HWND WizardWindow() override { return wizard_.handle(); }
    void ShowWizard(bool visible) override { wizard_.setVisible(visible); }

    win::HWND ProgressWindowHandle() override { return progress_ ? progress_->handle() : 0; }
    void ShowProgress() override {
        if (!progress_) return;
        if (progress_->isVisible())
            progress_->FormShow();
        else
            progress_->show();
    }
    void CloseProgress() override {
        if (progress_) progress_->CloseAfterRun();
    }

  private:
    TfrmMain& wizard_;
    TfrmProcess* progress_;
};

}  // namespace

void RunConversion(TfrmMain& wizard) {
    WizardRunHost host(wizard, frmProcess);
    RunConversion(host);
}

}  // namespace tavilo
