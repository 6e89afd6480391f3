#include "ole/automation/SharedRunningObjects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "ole/automation/ServerProcess.h"
#include "ole/automation/Servers.h"
#include "win/Files.h"
#include "win/Paths.h"

namespace fs = std::filesystem;

namespace ole {

namespace {

constexpr const char* kTableFolder = "C:\\WINDOWS\\system32\\ROT";

std::optional<fs::path> TableFolder() {
    // A folder that cannot be made shows in the look-up below.
    (void)win::ForceDirectories(kTableFolder);
    auto folder = win::ToHostPath(kTableFolder);
    std::error_code error;
    if (!folder || !fs::is_directory(*folder, error)) return std::nullopt;
    return folder;
}

// The process id in an entry's name "<class ID>.<pid>.<number>", 0 when malformed.
pid_t ProcessOf(const std::string& name, std::size_t prefixLength) {
    try {
        return static_cast<pid_t>(std::stol(name.substr(prefixLength)));
    } catch (const std::exception&) {
        return 0;
    }
}

// True when someone holds the entry; a free entry is left over and is removed.
bool HeldByItsProgram(const fs::path& entry) {
    const int fd = ::open(entry.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held) ::unlink(entry.c_str());
    ::close(fd);
    return held;
}

class Unreachable : public DispatchObject {
  public:
    explicit Unreachable(std::shared_ptr<ServerProcess> ended) : DispatchObject(std::move(ended)) {}
    std::string_view ClassName() const override { return "Application"; }

  protected:
    const MemberTable& Members() const override {
        static const MemberTable none;
        return none;
    }
};

}  // namespace

SharedRunningEntry::~SharedRunningEntry() {
    ::unlink(hostPath_.c_str());
    ::close(fd_);
}

std::shared_ptr<SharedRunningEntry> PublishRunningObject(const Guid& classId) {
    static std::atomic<unsigned> serial{0};
    const auto folder = TableFolder();
    if (!folder) return nullptr;
    const std::string name =
        classId.ToString() + "." + std::to_string(::getpid()) + "." + std::to_string(serial++);
    // Locked under a name nobody looks at, then renamed: a look never finds the
    // entry free in the moment between making and locking it.
    const fs::path making = *folder / ("~" + name);
    const fs::path entry = *folder / name;
    const int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.c_str(), entry.c_str()) != 0) {
        ::unlink(making.c_str());
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<SharedRunningEntry>(new SharedRunningEntry(fd, entry.string()));
}

bool IsRunningInAnotherProgram(const Guid& classId) {
    const auto folder = TableFolder();
    if (!folder) return false;
    const std::string prefix = classId.ToString() + ".";
    std::error_code error;
    for (fs::directory_iterator item(*folder, error), end; !error && item != end;
         item.increment(error)) {
        const std::string name = item->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // This program's own instances are in its own table.
        if (ProcessOf(name, prefix.size()) == ::getpid()) continue;
        if (HeldByItsProgram(item->path())) return true;
    }
    return false;
}

namespace {

// What stands for an instance of another program.
DispatchPtr UnreachableObject() {
    // An instance of no process of ours, ended from the start: every call on it
    // raises RPC_E_DISCONNECTED.
    static const std::shared_ptr<ServerProcess> elsewhere = [] {
        auto process = ServerProcess::Start("");
        process->End();
        return process;
    }();
    return std::make_shared<Unreachable>(elsewhere);
}

}  // namespace

HRESULT GetActiveObjectInSuite(const Guid& classId, DispatchPtr& object) {
    if (GetActiveObject(classId, object) == S_OK) return S_OK;
    if (!IsRunningInAnotherProgram(classId)) return MK_E_UNAVAILABLE;
    object = UnreachableObject();
    return S_OK;
}

}  // namespace ole
