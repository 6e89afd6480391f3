#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "win/Files.h"
#include "win/HostFiles.h"
#include "win/HostPaths.h"
#include "win/Paths.h"
#include "win/Processes.h"

namespace win {

namespace {

using detail::Fd;

// Descriptor numbers the child arranges before exec: the lock on its own program
// file (inherited on purpose, so the lock lasts as long as the program) and the
// pipe that reports a failed exec (closed by a successful one).
constexpr int kChildLockFd = 3;
constexpr int kChildErrorFd = 4;
constexpr int kIdleNice = 19;

struct ChildSetup {
    std::string program;
    std::string folder;
    std::vector<char*> argv;
    int lockFd;
    int errorFd;
    int nullFd;
};

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void RunChild(const ChildSetup& setup) {
    ::setsid();
    ::setpriority(PRIO_PROCESS, 0, kIdleNice);
    // Move the two kept descriptors above the low numbers before placing them.
    const int lock = ::fcntl(setup.lockFd, F_DUPFD, 16);
    const int error = ::fcntl(setup.errorFd, F_DUPFD, 16);
    for (int stdFd = 0; stdFd <= 2; ++stdFd) ::dup2(setup.nullFd, stdFd);
    ::dup2(lock, kChildLockFd);
    ::dup3(error, kChildErrorFd, O_CLOEXEC);
    ::close_range(kChildErrorFd + 1, ~0U, 0);
    int failure = 0;
    if (::chdir(setup.folder.c_str()) == 0) ::execv(setup.program.c_str(), setup.argv.data());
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

Fd LockProgramFile(const std::filesystem::path& host) {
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

}  // namespace

std::optional<ProcessId> StartProgram(std::string_view program,
                                      const std::vector<std::string>& arguments,
                                      std::string_view workingFolder) {
    const auto host = detail::Resolve(program);
    const auto folder = detail::Resolve(workingFolder.empty() ? ExtractFilePath(program)
                                                              : std::string(workingFolder));
    if (!host || !folder) return std::nullopt;
    if (::access(host->c_str(), X_OK) != 0) {
        detail::SetErrorFromErrno(errno);
        return std::nullopt;
    }
    Fd lock = LockProgramFile(*host);
    Fd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    int pipeFds[2];
    if (!lock.valid() || !null.valid() || ::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    Fd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);

    ChildSetup setup{host->string(), folder->string(), {}, lock.get(), writeEnd.get(), null.get()};
    std::vector<std::string> args{setup.program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    for (std::string& arg : args) setup.argv.push_back(arg.data());
    setup.argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) RunChild(setup);
    writeEnd.reset();
    if (pid < 0) return std::nullopt;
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

bool HoldOwnProgramFile(std::string_view program) {
    static std::mutex mutex;
    static std::vector<DenyWriteLock> held;  // kept until the process ends
    DenyWriteLock lock(program);
    if (!lock.held()) return false;
    std::lock_guard guard(mutex);
    held.push_back(std::move(lock));
    return true;
}

}  // namespace win
