// Automation servers: the registry of classes, object creation and the table of
// running objects.
//
// A server class is registered under a ProgID ("Word.Application", case ignored)
// and a class ID, with the executable name its instances run as and a factory for
// the application object of a new instance. Every start makes a new ServerProcess,
// which appears in the process snapshot, and registers its application object as
// the running object of its class until the instance ends. A single-instance class
// starts at most one: while it runs, creating the class again gives the running
// instance's application object, shared by every client (its Quit ends it for all).
//
// A registered class can be set up as not installed (its ProgID and class ID are
// unknown) or as refusing to start (it is known, but no instance starts).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ole/automation/Dispatch.h"
#include "ole/automation/Guid.h"
#include "ole/automation/ServerProcess.h"
#include "ole/automation/Variant.h"

namespace ole {

struct ServerClass {
    std::string progId;   // "Word.Application"
    Guid classId;         // the class ID of the ProgID
    std::string exeName;  // "WINWORD.EXE": the instances' name in the process snapshot
    // Makes the application object of a new instance; what it throws fails the start.
    std::function<DispatchPtr(const std::shared_ptr<ServerProcess>&)> createApplication;
    bool singleInstance = false;
};

enum class ServerState { Installed, NotInstalled, RefusesToStart };

// Replaces any class with the same ProgID or class ID; the new class is installed.
void RegisterServer(ServerClass serverClass);
// Removes the class; its live instances end.
void UnregisterServer(std::string_view progId);
void SetServerState(std::string_view progId, ServerState state);

// CO_E_CLASSSTRING when no installed class has the ProgID.
Guid ProgIDToClassID(std::string_view progId);

// A new instance's application object (for a single-instance class, the running
// one's when there is one). REGDB_E_CLASSNOTREG for a class that is not
// installed, CO_E_SERVER_EXEC_FAILURE when the server does not start.
DispatchPtr CreateComObject(const Guid& classId);
// The same by ProgID, as a variant (CO_E_CLASSSTRING for an unknown ProgID).
Variant CreateOleObject(std::string_view progId);

// The running object of a class, the oldest live instance first: S_OK and the object,
// or MK_E_UNAVAILABLE and nothing. It never throws.
HRESULT GetActiveObject(const Guid& classId, DispatchPtr& object);
// The same by ProgID, raising the failure.
Variant GetActiveOleObject(std::string_view progId);

}  // namespace ole
