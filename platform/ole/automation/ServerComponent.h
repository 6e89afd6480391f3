// The base of the Office server components: a wrapper without owner around the
// application (or document) object of one server class.
//
// The component connects on first use of DefaultInterface, by its connect kind:
// the running instance if there is one, else a new one (the default); always a new
// one; or only the running one (MK_E_UNAVAILABLE when none runs). ConnectTo attaches
// it to an object the caller already has. Disconnect lets go of the object, asking
// the server to Quit first when AutoQuit is set; the next use connects again.
#pragma once

#include <string>
#include <string_view>

#include "ole/automation/Variant.h"

namespace ole {

enum class ConnectKind { RunningOrNew, NewInstance, RunningInstance };

class ServerComponent {
  public:
    explicit ServerComponent(std::string progId);
    // Disconnects; a Quit that fails here is ignored.
    virtual ~ServerComponent();
    ServerComponent(const ServerComponent&) = delete;
    ServerComponent& operator=(const ServerComponent&) = delete;

    ConnectKind GetConnectKind() const { return connectKind_; }
    void SetConnectKind(ConnectKind kind) { connectKind_ = kind; }
    bool AutoQuit() const { return autoQuit_; }
    void SetAutoQuit(bool autoQuit) { autoQuit_ = autoQuit; }

    void Connect();  // by the connect kind; nothing to do when connected
    void ConnectTo(Variant object);
    // The component is disconnected even when the Quit it asks for fails; the Quit's
    // error is raised afterwards.
    void Disconnect();
    bool Connected() const { return !intf_.IsEmpty(); }

    // The connected object, connecting first when needed.
    const Variant& DefaultInterface();

  private:
    std::string progId_;
    ConnectKind connectKind_ = ConnectKind::RunningOrNew;
    bool autoQuit_ = false;
    Variant intf_;
};

}  // namespace ole
