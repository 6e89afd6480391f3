#include "app/Run.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "app/Main.h"
#include "app/Process.h"
#include "app/RunJournal.h"
#include "conversion/VarConst.h"
#include "engines/Task.h"
#include "engines/UEEngine.h"
#include "engines/UHEngine.h"
#include "engines/UPEngine.h"
#include "engines/UTEngine.h"
#include "engines/UWEngine.h"
#include "office/excel/ExcelServer.h"
#include "office/powerpoint/PowerPointServer.h"
#include "win/CodePage.h"
#include "win/Dialogs.h"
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

bool ForceFolderPath(const std::string& base, const std::string& relative) {
    for (auto slash = relative.find('\\'); slash != std::string::npos;
         slash = relative.find('\\', slash + 1)) {
        const std::string folder = base + relative.substr(0, slash + 1);
        if (!win::DirectoryExists(folder) && !win::CreateDirectory(folder)) return false;
    }
    return true;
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

        if (!win::DirectoryExists(win::ExtractFilePath(backup)) &&
            !ForceFolderPath(backupRoot, relative))
            return false;
        // The backup copy keeps no attribute; read-only, hidden and system would
        // also stand in the way of the move.
        const bool clearAttributes = attributes != win::FILE_ATTRIBUTE_NORMAL;
        if (clearAttributes && !win::SetFileAttributes(original, win::FILE_ATTRIBUTE_NORMAL))
            return false;

        // The backup tree lies on the same drive, so a move copies no data and
        // either happens whole or leaves the file where it was. An earlier run's
        // copy is the only one of an older original: it is set aside, never replaced.
        bool moved = win::MoveFile(original, backup);
        if (!moved && win::FileExists(backup)) {
            const std::string setAside = FreeNumberedName(backup);
            if (win::MoveFile(backup, setAside)) {
                moved = win::MoveFile(original, backup);
                if (!moved) (void)win::MoveFile(setAside, backup);
                if (moved && setAsideName) *setAsideName = setAside;
            }
        }
        if (!moved && clearAttributes) (void)win::SetFileAttributes(original, attributes);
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

void RegisterOfficeServers() {
    office::excel::RegisterExcelServer();
    office::powerpoint::RegisterPowerPointServer();
}

EngineTable DefaultEngines() {
    EngineTable engines;
    const Engine word = [](const std::string& path) { return ConvertWordFile(path, FileKind, ""); };
    engines[kFileWord] = word;
    engines[kFileRichText] = word;
    engines[kFileExcel] = [](const std::string& path) {
        return ConvertExcelFile(path, kFileExcel, std::string());
    };
    engines[kFilePowerPoint] = [](const std::string& path) {
        return ConvertPowerPointFile(path, kFilePowerPoint);
    };
    engines[kFileHtml] = [](const std::string& path) { return ConvertHtmlFile(path); };
    engines[kFileText] = [](const std::string& path) { return ConvertTextFile(path); };
    return engines;
}

namespace {

// One selected file through the run.
struct RunFile {
    std::string originalPath;  // where the user keeps it
    std::string relative;      // the path without its drive
    std::string backupPath;    // where its original lies in the backup tree, once moved
    std::uint8_t kind = kNoFileKind;
    std::uint32_t attributes = win::INVALID_FILE_ATTRIBUTES;  // before the move
    std::string setAside;     // where the move put an earlier backup copy
    bool moved = false;       // it lies in the backup tree now
    bool reached = false;     // the run came to it before any stop request
    bool converted = false;   // the engine answered true and a target exists
    bool placeTaken = false;  // someone else put an entry in its place after the move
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

// Why a file step failed, for the log and for the user.
struct Cause {
    const char* log;
    std::u16string_view shown;
};
Cause CauseOf(unsigned error) {
    switch (error) {
        case win::ERROR_DISK_FULL:
            return {"disk full", u"ổ đĩa đã đầy"};
        case win::ERROR_FILE_TOO_LARGE:
            return {"file size limit reached", u"vượt quá giới hạn kích thước file"};
        case win::ERROR_WRITE_PROTECT:
            return {"drive is read-only", u"ổ đĩa chỉ cho phép đọc"};
        case win::ERROR_SHARING_VIOLATION:
            return {"in use by another program", u"file đang được chương trình khác sử dụng"};
        case win::ERROR_FILE_NOT_FOUND:
        case win::ERROR_PATH_NOT_FOUND:
            return {"not found", u"không tìm thấy"};
        case win::ERROR_FILE_EXISTS:
        case win::ERROR_ALREADY_EXISTS:
            return {"name already taken", u"tên đã có"};
        default:
            return {"access denied", u"không được phép truy cập"};
    }
}

// Failures of the run's own file steps: each becomes a log line and a line of
// the message shown when the run ends.
class RunProblems {
  public:
    void Add(std::string logLine, std::u16string shownLine) {
        logLines_.push_back("Problem: " + std::move(logLine));
        shown_ += u"\n" + shownLine;
    }
    void AddWithCause(const std::string& logLine, const std::u16string& shownLine, unsigned error) {
        const Cause cause = CauseOf(error);
        Add(logLine + " (" + cause.log + ")",
            shownLine + u" (" + std::u16string(cause.shown) + u")");
    }
    bool empty() const { return logLines_.empty(); }
    // Lines logged so far are not logged again.
    std::vector<std::string> TakeLogLines() { return std::exchange(logLines_, {}); }
    void Show() const {
        if (shown_.empty()) return;
        win::MessageBox(MainWindow, u"Một số thao tác với file không thành công:" + shown_,
                        u"Tavilo", win::MB_OK | win::MB_ICONWARNING);
    }

  private:
    std::vector<std::string> logLines_;
    std::u16string shown_;
};

std::u16string Wide(const std::string& path) {
    return win::Utf8ToWide(path);
}

class ConversionRun {
  public:
    ConversionRun(RunHost& host, const EngineTable& engines) : host_(host), engines_(engines) {}

    void Run();

  private:
    void PlanAndBackUp();
    void MakeRunFolder(const std::string& folder);
    bool MayTake(const RunFile& file);
    bool BackUp(RunFile& file);
    void SwitchRoots();
    void StartProgress();
    void ConvertFileList();
    void RestoreUnreachedFiles();
    void SaveLog();
    bool PlaceTaken(const RunFile& file);
    bool ConvertOne(const RunFile& file);
    void CopyToErrorFolder(const RunFile& file);
    void RecordError();
    void ShowSummary();
    void CopyBack();
    void Finish();

    RunHost& host_;
    const EngineTable& engines_;
    std::string driveRoot_;
    std::string backupRoot_;
    std::vector<RunFile> files_;
    std::unique_ptr<RunJournal> journal_;
    RunLog log_;
    RunProblems problems_;
    long converted_ = 0;
    long errors_ = 0;
    long unreached_ = 0;  // files a stop request left as they were
    bool logUnwritten_ = false;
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
    // A file-size limit makes a write fail instead of ending the program with
    // the user's files still in the backup tree.
    std::signal(SIGXFSZ, SIG_IGN);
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

void ConversionRun::MakeRunFolder(const std::string& folder) {
    if (win::DirectoryExists(folder) || win::CreateDirectory(folder)) return;
    problems_.AddWithCause("cannot create the folder " + folder,
                           u"Không tạo được thư mục " + Wide(folder), win::GetLastError());
}

// Only a plain file that no other name of its folder can be taken for is moved:
// a link or a pipe would never come back, and of two names that differ only in
// letter case either could be found for the other once one is moved away.
bool ConversionRun::MayTake(const RunFile& file) {
    if (!win::IsPlainFile(file.originalPath)) return false;
    if (!win::HasCaseTwin(file.originalPath)) return true;
    problems_.Add(file.originalPath + " has a twin whose name differs only in letter case",
                  u"Không chuyển đổi " + Wide(file.originalPath) +
                      u": cùng thư mục có tên khác chỉ khác chữ hoa, chữ thường");
    return false;
}

bool ConversionRun::BackUp(RunFile& file) {
    const std::string backup = backupRoot_ + file.relative;
    file.attributes = win::GetFileAttributes(file.originalPath);
    if (!journal_->Moving(file.originalPath, backup, file.attributes)) {
        problems_.AddWithCause("cannot write the journal in " + backupRoot_ + ", " +
                                   file.originalPath + " left in place",
                               u"Không ghi được nhật ký trong " + Wide(backupRoot_) + u", " +
                                   Wide(file.originalPath) + u" được giữ nguyên",
                               win::GetLastError());
        return false;
    }
    if (!MoveToBackup(driveRoot_, backupRoot_, file.relative, &file.setAside)) return false;
    journal_->Moved(file.originalPath);
    file.backupPath = backup;
    return true;
}

void ConversionRun::PlanAndBackUp() {
    driveRoot_ = AddTrailingBackslash(win::ExtractFileDrive(SourceRoot));
    backupRoot_ = driveRoot_ + "NON_UNICODE_BACKUP\\";
    MakeRunFolder(backupRoot_);
    MakeRunFolder(driveRoot_ + "Error");
    journal_ = std::make_unique<RunJournal>(backupRoot_);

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
            win::SameText(win::ExtractFileDrive(entry), drive) && MayTake(file))
            file.moved = BackUp(file);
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

        file.placeTaken = PlaceTaken(file);
        file.converted = !file.placeTaken && ConvertOne(file);
        if (file.converted) {
            ++converted_;
            log_.Add("Converted");
            journal_->Finished(file.originalPath);
        } else if (file.moved) {
            CopyToErrorFolder(file);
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
        journal_->Finished(file.originalPath);
        // Attributes and the earlier copy's name are kept as well as they can be.
        if (file.attributes != win::INVALID_FILE_ATTRIBUTES)
            (void)win::SetFileAttributes(original, file.attributes);
        if (!file.setAside.empty()) (void)win::MoveFile(file.setAside, backup);
        if (i < SelectedFiles.size()) SelectedFiles[i] = file.originalPath;
    }
}

void ConversionRun::SaveLog() {
    for (std::string& line : problems_.TakeLogLines()) log_.Add(std::move(line));
    if (ChosenFolder.empty()) return;
    const std::string logPath = ChosenFolder + "ZT_Log.log";
    // Saved again at the end when problems came after it: a log that could not
    // be written is told once.
    if (!log_.Save(logPath) && !std::exchange(logUnwritten_, true))
        problems_.AddWithCause("cannot write the log " + logPath,
                               u"Không ghi được " + Wide(logPath), win::GetLastError());
}

// A moved file's place is empty until its engine writes there. An entry found
// there now was put by someone else after the move (an editor saving the file
// again): the engine would write over it, and so would the copy-back.
bool ConversionRun::PlaceTaken(const RunFile& file) {
    if (!file.moved) return false;
    const std::string place = driveRoot_ + file.relative;
    if (win::GetFileAttributes(place) == win::INVALID_FILE_ATTRIBUTES) return false;
    problems_.Add(file.originalPath +
                      " was not converted: another entry took its place during the run; "
                      "the original lies at " +
                      file.backupPath,
                  u"Không chuyển đổi " + Wide(file.originalPath) +
                      u": trong khi chuyển đổi đã có file khác ở chỗ của nó; file gốc nằm ở " +
                      Wide(file.backupPath));
    return true;
}

bool ConversionRun::ConvertOne(const RunFile& file) {
    if (!file.moved) return false;
    bool ok = false;
    try {
        ok = engines_[file.kind](SourceRoot + file.relative);
    } catch (...) {
        ok = false;
    }
    const std::string target = DestinationRoot + file.relative;
    const bool written = win::FileExists(target);
    // The engine's file is new: it exposes the document no more than its original did.
    if (written) (void)win::LimitAccessTo(target, SourceRoot + file.relative);
    // A true answer without a file at the target is a failed save.
    return ok && written;
}

void ConversionRun::RecordError() {
    ++errors_;
    host_.SetErrorCount(static_cast<int>(errors_));
    log_.Add("Error");
}

void ConversionRun::CopyToErrorFolder(const RunFile& file) {
    RecordError();
    const std::string errorRoot = DestinationRoot + "Error\\";
    const std::string inBackup = AfterFirstBackslash(file.backupPath);
    const std::string copy = errorRoot + inBackup;
    if (ForceFolderPath(errorRoot, AfterFirstBackslash(win::ExtractFilePath(file.backupPath))) &&
        win::CopyFile(file.backupPath, copy, /*failIfExists=*/false))
        return;
    problems_.AddWithCause("cannot copy " + file.backupPath + " to " + copy,
                           u"Không chép được " + Wide(file.backupPath) + u" vào " + Wide(copy),
                           win::GetLastError());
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

// Every Office engine saves a document whose stages failed when told to keep going
// on complex files: the answer is false, but the saved document is the result the
// user asked for.
bool SavesDespiteFailure(std::uint8_t kind) {
    return ConvertOptions[optSaveComplexFiles] != 0 &&
           (kind == kFileWord || kind == kFileExcel || kind == kFileRichText ||
            kind == kFilePowerPoint);
}

void ConversionRun::CopyBack() {
    bool everyFileFinished = true;
    for (const RunFile& file : files_) {
        // Files never moved are where they were; a converted file was seen at its
        // target right after its engine.
        if (!file.moved || file.converted) continue;
        const std::string target = driveRoot_ + file.relative;
        // No engine wrote where a file the run never reached, or found taken,
        // belongs: whatever lies there now is someone else's.
        const bool someoneElses = file.placeTaken || (!file.reached && win::FileExists(target));
        const bool savedDespiteFailure = SavesDespiteFailure(file.kind) && win::FileExists(target);
        // Any other failed engine may have left a partial result: the original wins.
        const bool putBack = !someoneElses && !savedDespiteFailure;
        if (putBack && !PutBackOriginal(file.backupPath, target)) {
            everyFileFinished = false;
            problems_.AddWithCause("the original of " + target +
                                       " could not be put back; it lies at " + file.backupPath,
                                   u"Không đặt lại được file gốc " + Wide(target) +
                                       u"; file gốc nằm ở " + Wide(file.backupPath),
                                   win::GetLastError());
            continue;
        }
        // The move into the backup tree cleared them; the original gets them back.
        if (putBack && file.attributes != win::INVALID_FILE_ATTRIBUTES)
            (void)win::SetFileAttributes(target, file.attributes);
        journal_->Finished(file.originalPath);
    }
    // A journal left behind brings the stranded originals back at the next start.
    if (journal_) journal_->Close(everyFileFinished);
}

void ConversionRun::Finish() {
    Guarded([&] { host_.EnableReconvertBoxes(); });
    Guarded([&] { host_.CloseProgress(); });
    Guarded([&] { CopyBack(); });
    // What went wrong after the log was saved is added to it.
    Guarded([&] {
        if (!problems_.empty()) SaveLog();
    });
    Guarded([&] { host_.ShowWizard(true); });
    Guarded([&] {
        if (!ChosenFolder.empty()) host_.ShowLogPlace(ChosenFolder + "ZT_Log.log");
    });
    Guarded([&] { problems_.Show(); });
    Guarded([&] { TerminateOffice(); });
}

}  // namespace

void RunConversion(RunHost& host, const EngineTable& engines) {
    ConversionRun(host, engines).Run();
}

void RestoreUnfinishedRunsAtStart() {
    Guarded([] { RestoreUnfinishedRunsAndTell(); });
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
            progress_->showPainted();  // drawn before the first document holds the loop up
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
