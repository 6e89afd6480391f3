// One live instance of an in-process automation server, seen from outside as a
// process: while it runs it appears in the process snapshot under its server's
// executable name ("WINWORD.EXE"), so that terminating that process ends it.
//
// An instance ends once, for good: by its own Quit, by being terminated, or by
// End. From then on every object it handed out raises RPC_E_DISCONNECTED; nothing
// revives it, and a new start makes a new instance.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/Processes.h"

namespace ole {

class ServerProcess : public std::enable_shared_from_this<ServerProcess> {
  public:
    // A running instance, registered in the process snapshot under exeName.
    static std::shared_ptr<ServerProcess> Start(std::string exeName);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool IsAlive() const { return alive_; }
    const std::string& ExeName() const { return exeName_; }
    win::ProcessId Pid() const { return pid_; }

    // The instance ends itself (a server's Quit): it leaves the process snapshot.
    void End();
    // Runs once when the instance ends, however it ends; at once if it has ended.
    void AtEnd(std::function<void()> action);

  private:
    explicit ServerProcess(std::string exeName) : exeName_(std::move(exeName)) {}
    void Ended();  // common to End and termination

    std::string exeName_;
    win::ProcessId pid_ = 0;
    bool alive_ = true;
    std::vector<std::function<void()>> atEnd_;
};

}  // namespace ole
