#include "app/RunJournal.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string_view>

#include "win/CodePage.h"
#include "win/Dialogs.h"
#include "win/Files.h"
#include "win/Paths.h"

namespace tavilo {

namespace {

constexpr const char* kJournalName = "ZT_Journal.log";
constexpr const char* kBackupFolder = "NON_UNICODE_BACKUP\\";

// Names never hold a tab or a line break, so they split the fields and lines.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

struct JournalEntry {
    std::string backup;
    std::string attributes;  // as the run wrote them; empty in older journals
    bool moved = false;      // the move happened ("M")
    bool finished = false;   // the file has its final result ("D")
};

// The journal's files in the order the run met them.
std::vector<std::pair<std::string, JournalEntry>> ReadJournal(std::string_view text) {
    std::vector<std::pair<std::string, JournalEntry>> entries;
    std::map<std::string, std::size_t, std::less<>> index;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();  // a line cut short by death
        const auto fields = SplitFields(text.substr(start, end - start));
        start = end + 1;
        if (fields.size() < 2 || fields[0].size() != 1) continue;
        const std::string original(fields[1]);
        const char kind = fields[0][0];
        if (kind == 'm' && (fields.size() == 3 || fields.size() == 4)) {
            index[original] = entries.size();
            JournalEntry entry;
            entry.backup = fields[2];
            if (fields.size() == 4) entry.attributes = fields[3];
            entries.push_back({original, std::move(entry)});
            continue;
        }
        const auto found = index.find(original);
        if (found == index.end()) continue;
        JournalEntry& entry = entries[found->second].second;
        if (kind == 'M') entry.moved = true;
        if (kind == 'D') entry.finished = true;
    }
    return entries;
}

// Files a writer that died left beside the place it wrote: "~tavilo-<pid>-<n>.tmp"
// of processes that no longer run.
void RemoveDeadWritersFiles(const std::string& folder) {
    for (const win::SearchRec& found : win::FindAll(folder + ".~tavilo-*.tmp", 255)) {
        const int pid = std::atoi(found.name.c_str() + std::string_view(".~tavilo-").size());
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            (void)win::DeleteFile(folder + found.name);
    }
}

// Gives a file put back the attributes the journal kept for it, if any.
void RestoreAttributes(const std::string& original, const std::string& attributes) {
    if (attributes.empty()) return;
    char* end = nullptr;
    const unsigned long value = std::strtoul(attributes.c_str(), &end, 10);
    if (*end == '\0' && value != win::INVALID_FILE_ATTRIBUTES)
        (void)win::SetFileAttributes(original, static_cast<std::uint32_t>(value));
}

// Puts back one journal's unfinished files; true when nothing is left stranded.
bool RestoreJournal(const std::string& journalPath, RestoreReport& report) {
    const auto text = win::ReadWholeFile(journalPath);
    if (!text) return false;
    std::string keep;  // what the next start must try again
    for (const auto& [original, entry] : ReadJournal(*text)) {
        if (entry.finished || !win::FileExists(entry.backup)) continue;
        // Without the line after the move, only an empty place says the move happened.
        if (!entry.moved && win::FileExists(original)) continue;
        RemoveDeadWritersFiles(win::ExtractFilePath(original));
        if (PutBackOriginal(entry.backup, original)) {
            RestoreAttributes(original, entry.attributes);
            report.restored.push_back(original);
        } else {
            report.stranded.push_back({original, entry.backup, win::GetLastError()});
            keep += "m\t" + original + "\t" + entry.backup + "\t" + entry.attributes + "\nM\t" +
                    original + "\n";
        }
    }
    if (keep.empty()) return win::DeleteFile(journalPath);
    (void)win::WriteWholeFile(journalPath, keep);
    return false;
}

}  // namespace

RunJournal::RunJournal(std::string backupRoot) : path_(std::move(backupRoot) + kJournalName) {}

bool RunJournal::Append(const std::string& line) {
    return win::AppendToFile(path_, line + "\n");
}

bool RunJournal::Moving(const std::string& original, const std::string& backup,
                        std::uint32_t attributes) {
    return Append("m\t" + original + "\t" + backup + "\t" + std::to_string(attributes));
}

void RunJournal::Moved(const std::string& original) {
    // Lost, the line only makes the next start look whether the place is empty.
    (void)Append("M\t" + original);
}

void RunJournal::Finished(const std::string& original) {
    // Lost, the line makes the next start put the original back over the result.
    (void)Append("D\t" + original);
}

void RunJournal::Close(bool everyFileFinished) {
    if (everyFileFinished && win::FileExists(path_)) (void)win::DeleteFile(path_);
}

bool PutBackOriginal(const std::string& backup, const std::string& original) {
    const bool taken = win::FileExists(original);
    // A result in the way may be read-only or hidden, as its original was.
    if (taken) (void)win::SetFileAttributes(original, win::FILE_ATTRIBUTE_NORMAL);
    if (win::CopyFile(backup, original, /*failIfExists=*/false)) return true;
    // No room for a copy: the backup copy itself goes back, which needs none.
    if (taken && !win::DeleteFile(original)) return false;
    return win::MoveFile(backup, original);
}

RestoreReport RestoreUnfinishedRuns() {
    RestoreReport report;
    for (const win::Drive& drive : win::MappedDrives()) {
        const std::string journal =
            std::string{drive.letter, ':', '\\'} + kBackupFolder + kJournalName;
        if (win::FileExists(journal)) RestoreJournal(journal, report);
    }
    return report;
}

void RestoreUnfinishedRunsAndTell() {
    const RestoreReport report = RestoreUnfinishedRuns();
    if (report.restored.empty() && report.stranded.empty()) return;
    std::u16string text = u"Lần chuyển đổi trước chưa kết thúc.";
    if (!report.restored.empty()) {
        text += u"\nCác file sau đã được đặt lại như trước khi chuyển đổi:";
        for (const std::string& path : report.restored) text += u"\n" + win::Utf8ToWide(path);
    }
    if (!report.stranded.empty()) {
        text += u"\nKhông đặt lại được các file sau; bản gốc của chúng nằm ở:";
        for (const auto& file : report.stranded)
            text +=
                u"\n" + win::Utf8ToWide(file.original) + u" \u2192 " + win::Utf8ToWide(file.backup);
    }
    win::MessageBox(0, text, u"Tavilo", win::MB_OK | win::MB_ICONWARNING);
}

}  // namespace tavilo
