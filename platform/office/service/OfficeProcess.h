// The office child process: started with a profile and temporary folder of its own,
// dies with this process (also when this process crashes), ended by pid.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace office {

// One long-lived thread that starts the office processes and kills a hung one.
// Starting happens on this thread because the kernel ends a child whose parent
// *thread* ended (PR_SET_PDEATHSIG): this thread lives as long as the service.
class OfficeSupervisor {
  public:
    OfficeSupervisor();
    ~OfficeSupervisor();

    // Starts program with arguments and extra environment settings ("NAME=value"),
    // standard output and error going to logFile. Throws std::runtime_error.
    pid_t Start(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment, const std::string& logFile);

    // While a Deadline lives, the process pid is killed when the time runs out.
    class Deadline {
      public:
        Deadline(OfficeSupervisor& supervisor, pid_t pid, std::chrono::milliseconds limit);
        ~Deadline();
        bool Expired() const;
        // Ends the watch before its end of scope (the office is not killed after it);
        // whether the time had run out.
        bool Stop();

      private:
        OfficeSupervisor& supervisor_;
        int id_;
    };

  private:
    struct Watch {
        int id;
        pid_t pid;
        std::chrono::steady_clock::time_point due;
        bool expired = false;
    };

    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<Watch> watches_;
    int nextId_ = 1;
    std::optional<std::function<void()>> task_;  // a start waiting for the thread
    std::condition_variable taskDone_;
    std::thread thread_;
};

// The exit code of pid when it has ended (reaping it), nullopt while it runs.
std::optional<int> ExitCodeIfEnded(pid_t pid);
// Kills pid and waits for it.
void KillAndReap(pid_t pid);

// The files of the Unix sockets that the running process pid has bound. The office
// binds its pipes as such files in the system's temporary folder and removes them
// only when it ends by itself: one that is killed leaves them behind.
std::vector<std::string> BoundSocketFiles(pid_t pid);
// Removes path when it is a socket file (and nothing else).
void RemoveSocketFile(const std::string& path);

}  // namespace office
