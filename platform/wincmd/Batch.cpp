/*
 * Interprets a batch script line by line. The text is split into lines up front, and every
 * ":label" is indexed before anything runs, so goto can jump either way and the file may delete
 * itself. run moves a cursor next_ through the lines; execute dispatches on the lower-cased first
 * word, goto sets the cursor and "if exist" sends its trailing command through execute again. Only
 * goto ends a batch early: at :eof, on a missing label or at the loop cap.
 */
#include "wincmd/Batch.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"

namespace wincmd {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits off the first word of text: a quoted word loses its quotes and may hold
// blanks. Returns the word and leaves text at what follows it.
std::string TakeWord(std::string_view& text) {
    // Leading blanks go first; empty or all-blank text gives "", which remove takes as the end of
    // its list.
    text = win::TrimBlanks(text);
    std::string word;
    bool quoted = false;
    std::size_t i = 0;
    // A quote toggles quoting and is dropped, so "C:\My Docs\a.txt" x gives C:\My Docs\a.txt and
    // leaves " x".
    for (; i < text.size() && (quoted || !IsBlank(text[i])); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else
            word += text[i];
    }
    text.remove_prefix(i);
    return word;
}

// The label a ":label" line defines or a goto names: up to the first blank.
std::string LabelName(std::string_view text) {
    text = win::TrimBlanks(text);
    // One colon is removed, so "goto :eof" and "goto eof" both name eof.
    if (!text.empty() && text.front() == ':') text.remove_prefix(1);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    return win::LowerCase(text.substr(0, end));
}

std::vector<std::string_view> SplitLines(std::string_view script) {
    std::vector<std::string_view> lines;
    while (!script.empty()) {
        // A last line without a newline is taken whole, and a final newline adds no empty line; a
        // CR is dropped only at a line's end.
        const std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        script.remove_prefix(end + 1);
    }
    return lines;
}

class Interpreter {
  public:
    Interpreter(std::string_view script, const Options& options)
        : lines_(SplitLines(script)), options_(options) {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::string_view line = Command(lines_[i]);
            // try_emplace keeps the first line of a label defined twice.
            if (!line.empty() && line.front() == ':') labels_.try_emplace(LabelName(line), i);
        }
    }

    int run() {
        while (next_ < lines_.size()) {
            // The cursor moves on before the command runs, so a goto can overwrite it.
            const std::size_t current = next_++;
            const std::string_view line = Command(lines_[current]);
            // Label lines, and "::" remarks with them, are skipped when reached.
            if (line.empty() || line.front() == ':') continue;
            if (const auto end = execute(line, current)) return *end;
        }
        return kCompleted;
    }

  private:
    // The command of a line: blanks and a leading "@" dropped.
    static std::string_view Command(std::string_view line) {
        line = win::TrimBlanks(line);
        while (!line.empty() && line.front() == '@') line = win::TrimBlanks(line.substr(1));
        return line;
    }

    // Runs one command; an exit code when the batch ends here.
    std::optional<int> execute(std::string_view line, std::size_t current) {
        std::string_view rest = line;
        const std::string verb = win::LowerCase(TakeWord(rest));
        if (verb == "rem") return std::nullopt;
        if (verb == "echo") return echo(win::TrimBlanks(rest));
        if (verb == "goto") return jump(LabelName(rest), current);
        if (verb == "del" || verb == "erase") {
            remove(rest);
            return std::nullopt;
        }
        if (verb == "if") return condition(rest, current);
        // The error names the first word as written, before case folding.
        error("'" + std::string(line.substr(0, line.find_first_of(" \t"))) +
              "' is not recognized as an internal or external command,\r\n"
              "operable program or batch file.");
        return std::nullopt;
    }

    std::optional<int> echo(std::string_view text) {
        const std::string word = win::LowerCase(text);
        // Compared as a whole, so "echo off now" is printed rather than ignored.
        if (word == "off" || word == "on") return std::nullopt;
        if (options_.out) *options_.out << text << "\r\n";
        return std::nullopt;
    }

    std::optional<int> jump(const std::string& label, std::size_t current) {
        // eof is checked before the table, so goto never reaches a label the script itself calls
        // eof.
        if (label == "eof") return kCompleted;
        const auto found = labels_.find(label);
        if (found == labels_.end()) {
            error("The system cannot find the batch label specified - " + label);
            return kFailed;
        }
        // A label at or before the current line is a backward jump; with maxBackwardJumps 3 the
        // first three pass and the fourth stops the batch with kLoopCapReached.
        if (found->second <= current) {
            if (++backwardJumps_ > options_.maxBackwardJumps) {
                error("Batch stopped: a loop went back " +
                      std::to_string(options_.maxBackwardJumps) + " times.");
                return kLoopCapReached;
            }
            std::this_thread::sleep_for(options_.pace);
        }
        // Execution resumes on the line after the label.
        next_ = found->second + 1;
        return std::nullopt;
    }

    // A path of the batch, or nullopt (error written) when it is not on a mapped drive.
    std::optional<std::string> DrivePath(const std::string& path) {
        // The path must both have the drive form and map to a host path; otherwise the command is
        // skipped.
        if (win::IsDrivePath(path) && win::ToHostPath(path)) return path;
        error("The path is not on a mapped drive: " + path);
        return std::nullopt;
    }

    void remove(std::string_view rest) {
        bool any = false;
        for (std::string word = TakeWord(rest); !word.empty(); word = TakeWord(rest)) {
            any = true;
            const auto path = DrivePath(word);
            // An unmapped path already has its error, and a successful delete needs none.
            if (!path || win::DeleteFile(*path)) continue;
            switch (win::GetLastError()) {
                case win::ERROR_FILE_NOT_FOUND:
                case win::ERROR_PATH_NOT_FOUND:
                    error("Could Not Find " + *path);
                    break;
                case win::ERROR_SHARING_VIOLATION:
                    error(
                        "The process cannot access the file because it is being used by "
                        "another process.");
                    break;
                default:
                    error(*path + "\r\nAccess is denied.");
                    break;
            }
        }
        // del with no path at all.
        if (!any) error("The syntax of the command is incorrect.");
    }

    std::optional<int> condition(std::string_view rest, std::size_t current) {
        std::string word = win::LowerCase(TakeWord(rest));
        // After an optional "not" only "exist" is accepted.
        const bool negated = word == "not";
        if (negated) word = win::LowerCase(TakeWord(rest));
        const std::string path = TakeWord(rest);
        const std::string_view command = win::TrimBlanks(rest);
        if (word != "exist" || path.empty() || command.empty()) {
            error("The syntax of the command is incorrect.");
            return std::nullopt;
        }
        const auto checked = DrivePath(path);
        if (!checked) return std::nullopt;
        const bool exists = win::FileExists(*checked) || win::DirectoryExists(*checked);
        // The command runs when exists differs from negated: "if exist" needs the path, "if not
        // exist" needs it absent.
        if (exists == negated) return std::nullopt;
        // The same line index is passed, so a goto here judges backward jumps from the if line.
        return execute(command, current);
    }

    void error(const std::string& text) {
        if (options_.err) *options_.err << text << "\r\n";
    }

    std::vector<std::string_view> lines_;
    std::map<std::string, std::size_t> labels_;  // first line of each label
    // A reference, so the options must outlive the interpreter, which RunBatch ensures.
    const Options& options_;
    std::size_t next_ = 0;
    // Counted over the whole run and never reset.
    long backwardJumps_ = 0;
};

}  // namespace

long MaxBackwardJumpsFromEnvironment() {
    const char* text = std::getenv("TAVILO_WINCMD_MAX_JUMPS");
    if (!text || !*text) return kDefaultMaxBackwardJumps;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a positive decimal number: "50" gives 50, while "50x", "0" or "-3"
    // give the default.
    return (*end == '\0' && value > 0) ? value : kDefaultMaxBackwardJumps;
}

int RunBatch(std::string_view script, const Options& options) {
    // The interpreter holds views into script, valid because it lives only during this call.
    return Interpreter(script, options).run();
}

int RunBatchFile(std::string_view windowsPath, const Options& options) {
    // A path without the drive form is never read and is reported as not found.
    const auto script =
        win::IsDrivePath(windowsPath) ? win::ReadWholeFile(windowsPath) : std::nullopt;
    if (!script) {
        if (options.err) *options.err << "The batch file cannot be found.\r\n";
        return kFailed;
    }
    return RunBatch(*script, options);
}

}  // namespace wincmd
