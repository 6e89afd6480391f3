#include "office/service/OfficeProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace office {

namespace {

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(pid_t parent, const char* program, char* const* argv, char* const* envp,
                            int logFd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    signal(SIGPIPE, SIG_DFL);             // this process ignores it; the office need not
    if (getppid() != parent) _exit(127);  // the parent ended before the line above
    int nullFd = open("/dev/null", O_RDONLY);
    if (nullFd >= 0) dup2(nullFd, 0);
    if (logFd >= 0) {
        dup2(logFd, 1);
        dup2(logFd, 2);
    }
    close_range(3, ~0U, 0);
    setpgid(0, 0);  // not in our terminal's process group: a Ctrl+C reaches us only
    execve(program, argv, envp);
    _exit(127);
}

}  // namespace

OfficeSupervisor::OfficeSupervisor() : thread_([this] { Run(); }) {}

OfficeSupervisor::~OfficeSupervisor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

pid_t OfficeSupervisor::Start(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment,
                              const std::string& logFile) {
    // Everything the child needs is prepared here: after fork it may not allocate.
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = std::any_of(
            environment.begin(), environment.end(),
            [&](const std::string& s) { return s.compare(0, name.size() + 1, name + "=") == 0; });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int logFd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

    pid_t pid = -1;
    int error = 0;
    std::unique_lock lock(mutex_);
    task_ = [&] {
        pid_t parent = getpid();
        pid = fork();
        if (pid == 0) ExecChild(parent, program.c_str(), argv.data(), envp.data(), logFd);
        error = errno;
    };
    wake_.notify_all();
    taskDone_.wait(lock, [&] { return !task_; });
    lock.unlock();
    if (logFd >= 0) close(logFd);
    if (pid < 0)
        throw std::runtime_error(std::string("cannot start the office: ") + std::strerror(error));
    return pid;
}

OfficeSupervisor::Deadline::Deadline(OfficeSupervisor& supervisor, pid_t pid,
                                     std::chrono::milliseconds limit)
    : supervisor_(supervisor) {
    std::lock_guard lock(supervisor_.mutex_);
    id_ = supervisor_.nextId_++;
    supervisor_.watches_.push_back(Watch{id_, pid, std::chrono::steady_clock::now() + limit});
    supervisor_.wake_.notify_all();
}

OfficeSupervisor::Deadline::~Deadline() {
    Stop();
}

bool OfficeSupervisor::Deadline::Expired() const {
    std::lock_guard lock(supervisor_.mutex_);
    for (const Watch& w : supervisor_.watches_)
        if (w.id == id_) return w.expired;
    return false;
}

bool OfficeSupervisor::Deadline::Stop() {
    std::lock_guard lock(supervisor_.mutex_);
    bool expired = false;
    std::erase_if(supervisor_.watches_, [&](const Watch& w) {
        if (w.id != id_) return false;
        expired = w.expired;
        return true;
    });
    return expired;
}

void OfficeSupervisor::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (task_) {
            (*task_)();
            task_.reset();
            taskDone_.notify_all();
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        auto next = std::chrono::steady_clock::time_point::max();
        for (Watch& w : watches_) {
            if (w.expired) continue;
            if (w.due <= now) {
                // The office hangs: killing it makes the blocked call fail at once. A
                // watch without an office (its pid let go when it was found ended) kills
                // nothing: kill() would take 0 for our own process group.
                if (w.pid > 0) kill(w.pid, SIGKILL);
                w.expired = true;
            } else {
                next = std::min(next, w.due);
            }
        }
        if (next == std::chrono::steady_clock::time_point::max())
            wake_.wait(lock);
        else
            wake_.wait_until(lock, next);
    }
}

std::optional<int> ExitCodeIfEnded(pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == 0) return std::nullopt;
    if (r < 0) return -1;  // not our child any more
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void KillAndReap(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

namespace {

// The inodes of the sockets among the open files of pid, as /proc names them
// ("socket:[12345]" gives "12345").
std::set<std::string> SocketInodes(pid_t pid) {
    std::set<std::string> inodes;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return inodes;
    constexpr std::string_view kPrefix = "socket:[";
    while (const dirent* entry = readdir(dir)) {
        char target[64];
        const ssize_t n = readlinkat(dirfd(dir), entry->d_name, target, sizeof target - 1);
        if (n <= 0) continue;
        const std::string_view link(target, static_cast<std::size_t>(n));
        if (link.starts_with(kPrefix) && link.ends_with(']'))
            inodes.emplace(link.substr(kPrefix.size(), link.size() - kPrefix.size() - 1));
    }
    closedir(dir);
    return inodes;
}

}  // namespace

std::vector<std::string> BoundSocketFiles(pid_t pid) {
    const std::set<std::string> inodes = SocketInodes(pid);
    std::set<std::string> files;
    // Num RefCount Protocol Flags Type St Inode Path; the path only for a bound socket,
    // starting with "@" for one without a file.
    std::ifstream table("/proc/" + std::to_string(pid) + "/net/unix");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string skipped, inode, path;
        for (int i = 0; i < 6; ++i) fields >> skipped;
        fields >> inode >> std::ws;
        std::getline(fields, path);
        if (path.starts_with('/') && inodes.count(inode)) files.insert(path);
    }
    return {files.begin(), files.end()};
}

void RemoveSocketFile(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
}

}  // namespace office
