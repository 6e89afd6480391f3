/*
 * Keeps the process-wide tables of registered server classes and running objects. Creation checks
 * the class, starts a ServerProcess, calls the factory and lists the result as a running object.
 * The process's end-of-life action later revokes that entry and drops the suite-wide entry.
 * Entries are found by ProgID through win::SameText or by class ID, and several functions copy
 * what they need before calling code that may change the tables.
 */
#include "ole/automation/Servers.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "ole/automation/OleException.h"
#include "ole/automation/SharedRunningObjects.h"
#include "win/CodePage.h"

namespace ole {

namespace {

struct RegisteredClass {
    ServerClass serverClass;
    ServerState state = ServerState::Installed;
};

struct RunningObject {
    Guid classId;
    DispatchPtr object;
    std::shared_ptr<ServerProcess> process;  // a listed instance runs until it ends
};

struct ServerTables {
    std::vector<RegisteredClass> classes;
    std::vector<RunningObject> running;  // in order of registration
};

// Never destroyed: instances may end while the program shuts down.
ServerTables& Tables() {
    // The pointer is leaked on purpose so the tables survive static destruction.
    static auto* tables = new ServerTables;
    return *tables;
}

// Finds a class in any state, including NotInstalled; callers decide what a state means.
RegisteredClass* FindClass(std::string_view progId) {
    for (RegisteredClass& entry : Tables().classes)
        if (win::SameText(entry.serverClass.progId, progId)) return &entry;
    return nullptr;
}

const RegisteredClass* FindInstalledClass(const Guid& classId) {
    for (const RegisteredClass& entry : Tables().classes)
        if (entry.serverClass.classId == classId && entry.state != ServerState::NotInstalled)
            return &entry;
    return nullptr;
}

// stable_partition keeps the survivors in registration order, which GetActiveObject relies on for
// "oldest first". The removed entries are destroyed only when revoked goes out of scope, after the
// erase, so destructors that reach back into the table see it consistent.
void RevokeRunningObjects(const ServerProcess* process) {
    auto& running = Tables().running;
    std::vector<RunningObject> revoked;  // released after the table is consistent again
    auto ended = std::stable_partition(running.begin(), running.end(), [process](const auto& r) {
        return r.process.get() != process;
    });
    std::move(ended, running.end(), std::back_inserter(revoked));
    running.erase(ended, running.end());
}

void RegisterRunningObject(const Guid& classId, const DispatchPtr& object,
                           const std::shared_ptr<ServerProcess>& process) {
    Tables().running.push_back({classId, object, process});
    // The other programs of the suite see the instance while it runs.
    process->AtEnd([raw = process.get(), shared = PublishRunningObject(classId)]() mutable {
        shared.reset();
        RevokeRunningObjects(raw);
    });
}

// The result holds copies, so ending each instance can revoke table entries without disturbing the
// loop over them.
std::vector<std::shared_ptr<ServerProcess>> InstancesOf(const Guid& classId) {
    std::vector<std::shared_ptr<ServerProcess>> instances;
    for (const RunningObject& r : Tables().running)
        if (r.classId == classId) instances.push_back(r.process);
    return instances;
}

}  // namespace

void RegisterServer(ServerClass serverClass) {
    auto& classes = Tables().classes;
    // One registration can remove two old entries: one matching the ProgID and another matching
    // the class ID. Running instances of a replaced class keep running.
    std::erase_if(classes, [&](const RegisteredClass& entry) {
        return win::SameText(entry.serverClass.progId, serverClass.progId) ||
               entry.serverClass.classId == serverClass.classId;
    });
    classes.push_back({std::move(serverClass), ServerState::Installed});
}

void UnregisterServer(std::string_view progId) {
    const RegisteredClass* entry = FindClass(progId);
    if (!entry) return;
    // The class ID is copied because erasing invalidates entry.
    const Guid classId = entry->serverClass.classId;
    std::erase_if(Tables().classes,
                  [&](const RegisteredClass& e) { return e.serverClass.classId == classId; });
    // Each End runs the instance's AtEnd actions, which revoke its running entries; ending an
    // already ended instance does nothing.
    for (const auto& instance : InstancesOf(classId)) instance->End();
}

void SetServerState(std::string_view progId, ServerState state) {
    RegisteredClass* entry = FindClass(progId);
    // This is std::invalid_argument, not an OleException: it marks a setup mistake rather than an
    // automation failure.
    if (!entry) throw std::invalid_argument("no server registered as " + std::string(progId));
    entry->state = state;
}

Guid ProgIDToClassID(std::string_view progId) {
    const RegisteredClass* entry = FindClass(progId);
    // A class that refuses to start still resolves; only creation fails for it.
    if (!entry || entry->state == ServerState::NotInstalled) RaiseOle(CO_E_CLASSSTRING);
    return entry->serverClass.classId;
}

DispatchPtr CreateComObject(const Guid& classId) {
    const RegisteredClass* entry = FindInstalledClass(classId);
    if (!entry) RaiseOle(REGDB_E_CLASSNOTREG);
    // The order of checks fixes which error wins. An unknown or not-installed class gives
    // REGDB_E_CLASSNOTREG. A refusing class gives CO_E_SERVER_EXEC_FAILURE, and a single instance
    // is reused even if refusing is set later.
    if (entry->state == ServerState::RefusesToStart) RaiseOle(CO_E_SERVER_EXEC_FAILURE);
    if (DispatchPtr running;
        entry->serverClass.singleInstance && GetActiveObject(classId, running) == S_OK)
        return running;
    // Copied: the factory may register or unregister servers itself.
    const ServerClass serverClass = entry->serverClass;
    auto process = ServerProcess::Start(serverClass.exeName);
    DispatchPtr application;
    try {
        application = serverClass.createApplication(process);
    } catch (...) {
        // A throwing factory counts the same as one that returns null.
        application = nullptr;
    }
    if (!application) {
        // Ending the new process takes it out of the snapshot. Nothing was registered for it yet.
        process->End();
        RaiseOle(CO_E_SERVER_EXEC_FAILURE);
    }
    RegisterRunningObject(classId, application, process);
    return application;
}

Variant CreateOleObject(std::string_view progId) {
    return CreateComObject(ProgIDToClassID(progId));
}

HRESULT GetActiveObject(const Guid& classId, DispatchPtr& object) {
    // On failure the out parameter is left null, not holding a stale object.
    object = nullptr;
    for (const RunningObject& r : Tables().running) {
        // Entries whose process is ending but not yet revoked are skipped. Ended clears alive_
        // before its actions run.
        if (r.classId == classId && r.process->IsAlive()) {
            object = r.object;
            return S_OK;
        }
    }
    return MK_E_UNAVAILABLE;
}

Variant GetActiveOleObject(std::string_view progId) {
    DispatchPtr object;
    const HRESULT result = GetActiveObject(ProgIDToClassID(progId), object);
    // An unknown ProgID has already raised CO_E_CLASSSTRING in ProgIDToClassID; here only
    // MK_E_UNAVAILABLE remains.
    if (Failed(result)) RaiseOle(result);
    return object;
}

}  // namespace ole
