/*
 * Keeps at most one connected automation object for one ProgID. Connect picks how to reach it,
 * DefaultInterface connects lazily, and Disconnect clears the stored object before any Quit.
 */
#include "ole/automation/ServerComponent.h"

#include "ole/automation/OleException.h"
#include "ole/automation/Servers.h"

namespace ole {

ServerComponent::ServerComponent(std::string progId) : progId_(std::move(progId)) {}

ServerComponent::~ServerComponent() {
    try {
        Disconnect();
    } catch (const OleException&) {
        // A server that has gone cannot quit; there is nothing left to release.
    }
}

void ServerComponent::Connect() {
    if (Connected()) return;
    // Every branch raises when no object can be had, through ProgIDToClassID or the server
    // functions, and leaves the component unconnected.
    switch (connectKind_) {
        case ConnectKind::NewInstance:
            intf_ = CreateOleObject(progId_);
            return;
        case ConnectKind::RunningInstance:
            intf_ = GetActiveOleObject(progId_);
            return;
        case ConnectKind::RunningOrNew: {
            DispatchPtr running;
            // Unlike GetActiveOleObject, GetActiveObject reports a missing instance by its result
            // instead of raising, so the component falls back to a new one.
            if (Succeeded(GetActiveObject(ProgIDToClassID(progId_), running)))
                intf_ = running;
            else
                intf_ = CreateOleObject(progId_);
            return;
        }
    }
}

void ServerComponent::ConnectTo(Variant object) {
    if (!object.IsObject()) RaiseOle(E_POINTER);
    // Any object held before is replaced without a Quit.
    intf_ = object.Value();
}

void ServerComponent::Disconnect() {
    if (!Connected()) return;
    // The object is taken out and the variant cleared before Quit, so Connected() is already false
    // if Quit raises or re-enters the component.
    const Variant released = std::move(intf_);
    intf_.Clear();
    if (autoQuit_) released.Call("Quit");
}

const Variant& ServerComponent::DefaultInterface() {
    Connect();
    return intf_;
}

}  // namespace ole
