#include "ole/automation/ServerProcess.h"

namespace ole {

std::shared_ptr<ServerProcess> ServerProcess::Start(std::string exeName) {
    std::shared_ptr<ServerProcess> process(new ServerProcess(std::move(exeName)));
    // The snapshot must not keep the instance alive: it holds a weak reference.
    std::weak_ptr<ServerProcess> weak = process;
    process->pid_ = win::RegisterPseudoProcess(process->exeName_, [weak] {
        if (auto terminated = weak.lock()) terminated->Ended();
    });
    return process;
}

ServerProcess::~ServerProcess() {
    // An instance nobody can reach any more leaves the snapshot with its last object.
    if (alive_) win::UnregisterPseudoProcess(pid_);
}

void ServerProcess::End() {
    if (!alive_) return;
    win::UnregisterPseudoProcess(pid_);
    Ended();
}

void ServerProcess::AtEnd(std::function<void()> action) {
    if (alive_)
        atEnd_.push_back(std::move(action));
    else
        action();
}

void ServerProcess::Ended() {
    if (!alive_) return;
    alive_ = false;
    // Keep ourselves alive while the actions release what may hold the last reference.
    const auto self = shared_from_this();
    auto actions = std::move(atEnd_);
    atEnd_.clear();
    for (auto& action : actions) action();
}

}  // namespace ole
