#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "win/CodePage.h"
#include "win/Files.h"
#include "win/HostFiles.h"
#include "win/HostPaths.h"
#include "win/Paths.h"
#include "win/Processes.h"

#ifndef TAVILO_WINCMD_PROGRAM
#define TAVILO_WINCMD_PROGRAM "wincmd"
#endif

namespace fs = std::filesystem;

namespace win {

namespace {

using detail::Fd;

// Descriptor numbers the child arranges before exec: the lock on its own program
// file (inherited on purpose, so the lock lasts as long as the program) and the
// pipe that reports a failed exec (closed by a successful one).
constexpr int kChildLockFd = 3;
constexpr int kChildErrorFd = 4;
constexpr int kIdleNice = 19;

// What a new process is made of, all on the host side.
struct Launch {
    fs::path program;
    std::vector<std::string> arguments;  // after argv[0]
    fs::path folder;
    Fd lock;  // the program file's lock, or none (a batch file is not held)
    bool idle = true;
};

struct ChildSetup {
    const char* program;
    const char* folder;
    char* const* argv;
    int lockFd;  // -1: none
    int errorFd;
    int nullFd;
    bool idle;
};

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void RunChild(const ChildSetup& setup) {
    ::setsid();
    if (setup.idle) ::setpriority(PRIO_PROCESS, 0, kIdleNice);
    // Move the kept descriptors above the low numbers before placing them.
    const int lock = setup.lockFd < 0 ? -1 : ::fcntl(setup.lockFd, F_DUPFD, 16);
    const int error = ::fcntl(setup.errorFd, F_DUPFD, 16);
    for (int stdFd = 0; stdFd <= 2; ++stdFd) ::dup2(setup.nullFd, stdFd);
    // Without a lock of its own the child must not keep one it inherited: a batch
    // started by a held program would otherwise hold that program for ever.
    if (lock >= 0)
        ::dup2(lock, kChildLockFd);
    else
        ::close(kChildLockFd);
    ::dup3(error, kChildErrorFd, O_CLOEXEC);
    ::close_range(kChildErrorFd + 1, ~0U, 0);
    int failure = 0;
    if (::chdir(setup.folder) == 0) ::execv(setup.program, setup.argv);
    failure = errno;
    [[maybe_unused]] ssize_t n = ::write(kChildErrorFd, &failure, sizeof failure);
    ::_exit(127);
}

// Waits for the child so that it never lingers as a zombie.
void ReapInBackground(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

Fd LockProgramFile(const fs::path& host) {
    // Close-on-exec here; the child's dup2 makes its own copy inheritable.
    Fd fd(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        detail::SetErrorFromErrno(errno);
        return fd;
    }
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
        detail::SetLastError(ERROR_SHARING_VIOLATION);
        return Fd();
    }
    return fd;
}

std::optional<ProcessId> Start(const Launch& launch) {
    Fd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    int pipeFds[2];
    if (!null.valid() || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        detail::SetErrorFromErrno(errno);
        return std::nullopt;
    }
    Fd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);

    std::vector<std::string> args{launch.program.string()};
    args.insert(args.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const ChildSetup setup{launch.program.c_str(),
                           launch.folder.c_str(),
                           argv.data(),
                           launch.lock.get(),
                           writeEnd.get(),
                           null.get(),
                           launch.idle};

    const pid_t pid = ::fork();
    if (pid == 0) RunChild(setup);
    writeEnd.reset();
    if (pid < 0) {
        detail::SetErrorFromErrno(errno);
        return std::nullopt;
    }
    int failure = 0;
    ssize_t n;
    while ((n = ::read(readEnd.get(), &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    if (n > 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        detail::SetErrorFromErrno(failure);
        return std::nullopt;
    }
    ReapInBackground(pid);
    return static_cast<ProcessId>(pid);
}

bool IsBatchFile(std::string_view program) {
    const std::string extension = UpperCase(ExtractFileExt(program));
    return extension == ".BAT" || extension == ".CMD";
}

// The launch of a Windows program with its arguments; nullopt (error recorded)
// when it cannot run.
std::optional<Launch> Prepare(std::string_view program, const std::vector<std::string>& arguments,
                              std::string_view workingFolder) {
    const auto host = detail::Resolve(program);
    const auto folder = detail::Resolve(workingFolder.empty() ? ExtractFilePath(program)
                                                              : std::string(workingFolder));
    if (!host || !folder) return std::nullopt;
    Launch launch;
    launch.folder = *folder;
    if (IsBatchFile(program)) {
        if (!FileExists(program)) return std::nullopt;
        launch.program = BatchInterpreterPath();
        launch.arguments = {"/c", std::string(program)};
    } else {
        if (::access(host->c_str(), X_OK) != 0) {
            detail::SetErrorFromErrno(errno);
            return std::nullopt;
        }
        launch.lock = LockProgramFile(*host);
        if (!launch.lock.valid()) return std::nullopt;
        launch.program = *host;
    }
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    return launch;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The program named at the start of a command line and the rest of the line.
std::pair<std::string, std::string_view> ProgramOfCommandLine(std::string_view line) {
    line = TrimBlanks(line);
    if (!line.empty() && line.front() == '"') {
        const std::size_t close = line.find('"', 1);
        if (close == std::string_view::npos) return {std::string(line.substr(1)), {}};
        return {std::string(line.substr(1, close - 1)), line.substr(close + 1)};
    }
    // An unquoted line that names a file as a whole is that file: no shorter
    // prefix ("C:\Program" of "C:\Program Files\...") is ever tried in its place.
    if (FileExists(line)) return {std::string(line), {}};
    std::size_t end = 0;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    return {std::string(line.substr(0, end)), line.substr(end)};
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size()) break;
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                for (; i < line.size() && line[i] == '\\'; ++i) ++slashes;
                const bool beforeQuote = i < line.size() && line[i] == '"';
                // Before a quote, 2n backslashes give n and the quote delimits;
                // 2n+1 give n and a literal quote. Elsewhere they are literal.
                word.append(beforeQuote ? slashes / 2 : slashes, '\\');
                if (beforeQuote && slashes % 2 == 1) {
                    word += '"';
                    ++i;
                }
                continue;
            }
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i];
            ++i;
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string BatchInterpreterPath() {
    const char* own = std::getenv("TAVILO_COMSPEC");
    return own && *own ? std::string(own) : std::string(TAVILO_WINCMD_PROGRAM);
}

std::optional<ProcessId> StartProgram(std::string_view program,
                                      const std::vector<std::string>& arguments,
                                      std::string_view workingFolder) {
    const auto launch = Prepare(program, arguments, workingFolder);
    return launch ? Start(*launch) : std::nullopt;
}

bool CreateProcess(std::string_view applicationName, std::string_view commandLine,
                   unsigned creationFlags, std::string_view currentDirectory,
                   const STARTUPINFO& /*startup: no process of ours gets a console*/,
                   PROCESS_INFORMATION& info) {
    info = {};
    std::string program;
    std::vector<std::string> arguments;
    if (!applicationName.empty()) {
        program = applicationName;
        arguments = SplitCommandLine(commandLine);
        if (!arguments.empty()) arguments.erase(arguments.begin());
    } else {
        auto [first, rest] = ProgramOfCommandLine(commandLine);
        program = std::move(first);
        if (ExtractFileExt(program).empty()) program += ".exe";
        arguments = SplitCommandLine(rest);
    }
    if (!IsDrivePath(program)) {
        detail::SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    auto launch = Prepare(program, arguments, currentDirectory);
    if (!launch) return false;
    launch->idle = (creationFlags & IDLE_PRIORITY_CLASS) != 0;
    const auto pid = Start(*launch);
    if (!pid) return false;
    info.dwProcessId = *pid;
    return true;
}

bool HoldOwnProgramFile(std::string_view program) {
    static std::mutex mutex;
    static std::map<fs::path, DenyWriteLock> held;  // kept until the process ends
    const auto host = ToHostPath(program);
    if (!host) return false;
    std::lock_guard guard(mutex);
    if (held.count(*host)) return true;
    DenyWriteLock lock(program);
    if (!lock.held()) return false;
    held.emplace(*host, std::move(lock));
    return true;
}

}  // namespace win
