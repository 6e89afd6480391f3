// Running objects seen across the suite's programs.
//
// Every program keeps its own table of running objects (Servers.h), which is what
// GetActiveObject and the server components connect to. This shared table lets the
// others see them too, so that a program asking whether Word runs sees the Word
// that another program of the suite started (GetActiveObjectInSuite). Each live instance holds
// an exclusive lock on one file in C:\WINDOWS\system32\ROT\ on the mapped drive,
// named "<class ID>.<process id>.<number>". A lock held means the instance runs; the
// host releases it when the program ends in any way, killed included, and the next
// look removes such a left-over file.
#pragma once

#include <memory>

#include "ole/automation/Dispatch.h"
#include "ole/automation/Guid.h"

namespace ole {

// One instance's entry; the entry disappears when this is destroyed.
class SharedRunningEntry {
  public:
    ~SharedRunningEntry();
    SharedRunningEntry(const SharedRunningEntry&) = delete;
    SharedRunningEntry& operator=(const SharedRunningEntry&) = delete;

  private:
    friend std::shared_ptr<SharedRunningEntry> PublishRunningObject(const Guid& classId);
    SharedRunningEntry(int fd, std::string hostPath) : fd_(fd), hostPath_(std::move(hostPath)) {}
    int fd_;
    std::string hostPath_;
};

// Makes the instance of the class visible to the other programs while the result
// lives; nullptr when the shared table cannot be written (the instance then stays
// visible to this program only).
std::shared_ptr<SharedRunningEntry> PublishRunningObject(const Guid& classId);

// True when another program holds a live entry of the class.
bool IsRunningInAnotherProgram(const Guid& classId);

// GetActiveObject as a running check asks it: S_OK with this program's running
// object of the class, or else, when another program of the suite runs one, S_OK
// with an object that stands for it; this program cannot reach that instance, so
// every call on the object raises RPC_E_DISCONNECTED. MK_E_UNAVAILABLE otherwise.
HRESULT GetActiveObjectInSuite(const Guid& classId, DispatchPtr& object);

}  // namespace ole
