/*
 * Tests ServerComponent, a wrapper that connects to a server only on first use of
 * DefaultInterface, chooses between a running and a new instance by ConnectKind, drops the
 * connection on Disconnect and then, with AutoQuit, also quits the server. The number of live
 * server processes, read through RunningPids, shows whether a connection started a new instance.
 * Every case shuts down what it started, so the next case begins with no server running.
 */
#include <optional>

#include "TestServer.h"

namespace {

using ole::ConnectKind;
using ole::Variant;
using testserver::ErrorOf;
using testserver::RunningPids;

class ServerComponentTest : public testserver::ServerTest {};

TEST_F(ServerComponentTest, ConnectKinds) {
    enum class Expect { TheRunningOne, ANewOne, Unavailable };
    struct Case {
        const char* name;
        ConnectKind kind;
        bool running;
        Expect expect;
    };
    // RunningOrNew reuses an instance when one runs, NewInstance always starts one, and
    // RunningInstance fails when none runs.
    const Case cases[] = {
        {"running or new, with one running", ConnectKind::RunningOrNew, true,
         Expect::TheRunningOne},
        {"running or new, with none", ConnectKind::RunningOrNew, false, Expect::ANewOne},
        {"new instance, with one running", ConnectKind::NewInstance, true, Expect::ANewOne},
        {"running instance, with one running", ConnectKind::RunningInstance, true,
         Expect::TheRunningOne},
        {"running instance, with none", ConnectKind::RunningInstance, false, Expect::Unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Variant> running;
        if (c.running) running = ole::CreateOleObject(testserver::kProgId);
        // This count is the baseline for telling whether connecting started a process.
        const std::size_t before = RunningPids().size();

        ole::ServerComponent component(testserver::kProgId);
        component.SetConnectKind(c.kind);
        if (c.expect == Expect::Unavailable) {
            // With nothing to attach to, the component stays unconnected.
            EXPECT_EQ(ErrorOf([&] { component.DefaultInterface(); }), ole::MK_E_UNAVAILABLE);
            EXPECT_FALSE(component.Connected());
        } else if (c.expect == Expect::TheRunningOne) {
            EXPECT_EQ(component.DefaultInterface(), *running);
            EXPECT_EQ(RunningPids().size(), before);
        } else {
            EXPECT_TRUE(component.DefaultInterface().IsObject());
            if (running) {
                EXPECT_NE(component.DefaultInterface(), *running);
            }
            EXPECT_EQ(RunningPids().size(), before + 1);
        }
        // Leave nothing running for the next case.
        component.SetAutoQuit(true);
        component.Disconnect();
        if (running && running->ToDispatch()->IsConnected()) running->Call("Quit");
        EXPECT_TRUE(RunningPids().empty());
    }
}

TEST_F(ServerComponentTest, ConnectsOnFirstUseOnly) {
    ole::ServerComponent component(testserver::kProgId);
    EXPECT_FALSE(component.Connected());
    EXPECT_TRUE(RunningPids().empty());

    // No process exists before this call; later calls return the same object without starting
    // another one.
    const Variant first = component.DefaultInterface();
    EXPECT_TRUE(component.Connected());
    EXPECT_EQ(component.DefaultInterface(), first);
    EXPECT_EQ(RunningPids().size(), 1u);
}

TEST_F(ServerComponentTest, DisconnectQuitsOnlyWithAutoQuit) {
    ole::Journal().Start();
    {
        ole::ServerComponent keeps(testserver::kProgId);
        const Variant app = keeps.DefaultInterface();
        // Without AutoQuit, disconnecting leaves the server alive and journals no Quit, so the
        // test quits it itself.
        keeps.Disconnect();
        EXPECT_FALSE(keeps.Connected());
        EXPECT_TRUE(app.ToDispatch()->IsConnected());
        EXPECT_TRUE(ole::Journal().Calls("Quit").empty());
        app.Call("Quit");
    }
    ole::Journal().Clear();

    ole::ServerComponent quits(testserver::kProgId);
    quits.SetAutoQuit(true);
    const Variant app = quits.DefaultInterface();
    // With AutoQuit, a single Quit goes to the Application, and the client's reference becomes
    // disconnected.
    quits.Disconnect();
    EXPECT_FALSE(app.ToDispatch()->IsConnected());
    EXPECT_EQ(ole::Journal().Calls("Quit", "Application").size(), 1u);
    EXPECT_TRUE(RunningPids().empty());

    // The next use connects again, to a new instance as none runs now.
    EXPECT_NE(quits.DefaultInterface(), app);
    EXPECT_TRUE(quits.DefaultInterface().ToDispatch()->IsConnected());
}

TEST_F(ServerComponentTest, ComponentOfAKilledServerCanBeDisconnectedAndReconnected) {
    auto component = std::make_unique<ole::ServerComponent>(testserver::kProgId);
    component->SetAutoQuit(true);
    const Variant dead = component->DefaultInterface();
    // The process is killed behind the component's back.
    win::TerminateProcess(dead.ToDispatch()->Process()->Pid(), 0);

    // The Quit fails, but the component lets go of the dead object all the same.
    EXPECT_EQ(ErrorOf([&] { component->Disconnect(); }), ole::RPC_E_DISCONNECTED);
    EXPECT_FALSE(component->Connected());
    EXPECT_EQ(component->DefaultInterface().Get("Version"), Variant(u"8.0"));

    win::TerminateProcess(component->DefaultInterface().ToDispatch()->Process()->Pid(), 0);
    // The second instance is killed too, so destruction runs into a dead server.
    EXPECT_NO_THROW(component.reset());  // destroying never raises
}

TEST_F(ServerComponentTest, ConnectToAttachesToAGivenObject) {
    const Variant app = ole::CreateOleObject(testserver::kProgId);
    const Variant other = ole::CreateOleObject(testserver::kProgId);
    ole::ServerComponent component(testserver::kProgId);
    component.SetConnectKind(ConnectKind::NewInstance);
    // ConnectTo attaches to the given object whatever the ConnectKind, so no third process starts;
    // an empty Variant is refused with E_POINTER.
    component.ConnectTo(other);
    EXPECT_EQ(component.DefaultInterface(), other);
    EXPECT_EQ(RunningPids().size(), 2u);
    EXPECT_EQ(ErrorOf([&] { component.ConnectTo(Variant()); }), ole::E_POINTER);
}

}  // namespace
