/*
 * Tests the life cycle of server instances, each seen as a process. For an ordinary class every
 * creation starts a new process, and GetActiveObject returns the oldest live one. A
 * single-instance class hands the running instance to every client until it quits or is killed.
 * The tests also cover classes that are not installed, refuse to start or whose factory throws,
 * and check that killing a process disconnects all of its objects for good. Processes are counted
 * by executable name from a process snapshot.
 */
#include <algorithm>

#include "TestServer.h"

namespace {

using ole::Variant;
using testserver::ErrorOf;
using testserver::RunningPids;

class ServersTest : public testserver::ServerTest {};

// Terminates every process of the name, as the converter does before and after a run.
void TerminateByName(const std::string& exeName) {
    for (const win::ProcessEntry& entry : win::SnapshotProcesses())
        if (entry.exeFile == exeName) win::TerminateProcess(entry.pid, 0);
}

TEST_F(ServersTest, EveryCreationStartsANewInstanceSeenAsAProcess) {
    const Variant first = ole::CreateOleObject(testserver::kProgId);
    const Variant second = ole::CreateOleObject("TAVILO.TESTAPP");  // ProgIDs ignore case

    EXPECT_NE(first, second);
    // Distinct processes confirm that two creations gave two instances, not one instance shared.
    EXPECT_NE(first.ToDispatch()->Process(), second.ToDispatch()->Process());
    EXPECT_EQ(RunningPids().size(), 2u);
    EXPECT_EQ(ole::ProgIDToClassID("tavilo.testapp"), testserver::kClassId);
    // Creating by class id reaches the same server as creating by ProgID.
    EXPECT_EQ(Variant(ole::CreateComObject(testserver::kClassId)).Get("Version"), Variant(u"8.0"));
}

TEST_F(ServersTest, RunningObjectIsTheOldestLiveInstance) {
    ole::DispatchPtr found;
    // With nothing running, the call fails and leaves the out pointer null.
    EXPECT_EQ(ole::GetActiveObject(testserver::kClassId, found), ole::MK_E_UNAVAILABLE);
    EXPECT_EQ(found, nullptr);

    const Variant first = ole::CreateOleObject(testserver::kProgId);
    const Variant second = ole::CreateOleObject(testserver::kProgId);
    EXPECT_EQ(ole::GetActiveObject(testserver::kClassId, found), ole::S_OK);
    EXPECT_EQ(Variant(found), first);
    EXPECT_EQ(ole::GetActiveOleObject(testserver::kProgId), first);

    // Once first quits, second is the oldest live instance and becomes the active one.
    first.Call("Quit");
    EXPECT_EQ(ole::GetActiveOleObject(testserver::kProgId), second);
    second.Call("Quit");
    EXPECT_EQ(ErrorOf([] { ole::GetActiveOleObject(testserver::kProgId); }), ole::MK_E_UNAVAILABLE);
    EXPECT_TRUE(RunningPids().empty());
}

// Counts processes of the single-instance executable; the bool comparison adds 1 for each match.
std::size_t SingleInstancePids() {
    std::size_t count = 0;
    for (const win::ProcessEntry& entry : win::SnapshotProcesses())
        count += entry.exeFile == testserver::kSingleExeName;
    return count;
}

TEST_F(ServersTest, SingleInstanceClassGivesTheRunningInstanceUntilItEnds) {
    // Registration passes the single-instance flag, which the ordinary class does not set.
    testserver::RegisterSingleInstance();
    const Variant first = ole::CreateOleObject(testserver::kSingleProgId);
    first.Get("Items").Call("Add", u"shared");
    const Variant second = ole::CreateOleObject(testserver::kSingleProgId);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Variant(ole::CreateComObject(testserver::kSingleClassId)), first);
    // The item added through first is seen through second, so the count is 2 + 1 = 3.
    EXPECT_EQ(second.Get("Items").Get("Count"), Variant(3));
    EXPECT_EQ(SingleInstancePids(), 1u);
    // Another class is not affected: each creation still starts its own instance.
    EXPECT_NE(ole::CreateOleObject(testserver::kProgId), ole::CreateOleObject(testserver::kProgId));

    // Quit by one client ends the instance for everyone; the next creation starts afresh.
    second.Call("Quit");
    EXPECT_EQ(ErrorOf([&] { first.Get("Version"); }), ole::RPC_E_DISCONNECTED);
    const Variant third = ole::CreateOleObject(testserver::kSingleProgId);
    EXPECT_NE(third, first);
    // A count back at 2 shows that third is a new model and not the one that quit.
    EXPECT_EQ(third.Get("Items").Get("Count"), Variant(2));
    EXPECT_EQ(SingleInstancePids(), 1u);

    // A terminated instance is not handed out either.
    TerminateByName(testserver::kSingleExeName);
    const Variant fourth = ole::CreateOleObject(testserver::kSingleProgId);
    EXPECT_NE(fourth, third);
    EXPECT_EQ(fourth.Get("Version"), Variant(u"8.0"));
}

TEST_F(ServersTest, ServersNotInstalledOrRefusingToStart) {
    struct Case {
        const char* name;
        ole::ServerState state;
        ole::HRESULT byProgId, byClassId, progIdLookup;
    };
    // A class that is not installed fails at ProgID lookup and by class id is not registered. A
    // class that refuses to start still resolves its ProgID, but creation fails either way. In
    // neither case does a process remain.
    const Case cases[] = {
        {"not installed", ole::ServerState::NotInstalled, ole::CO_E_CLASSSTRING,
         ole::REGDB_E_CLASSNOTREG, ole::CO_E_CLASSSTRING},
        {"refuses to start", ole::ServerState::RefusesToStart, ole::CO_E_SERVER_EXEC_FAILURE,
         ole::CO_E_SERVER_EXEC_FAILURE, ole::S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ole::SetServerState(testserver::kProgId, c.state);
        EXPECT_EQ(ErrorOf([] { ole::CreateOleObject(testserver::kProgId); }), c.byProgId);
        EXPECT_EQ(ErrorOf([] { ole::CreateComObject(testserver::kClassId); }), c.byClassId);
        EXPECT_EQ(ErrorOf([] { ole::ProgIDToClassID(testserver::kProgId); }), c.progIdLookup);
        EXPECT_TRUE(RunningPids().empty());
    }
    EXPECT_EQ(ErrorOf([] { ole::CreateOleObject("No.Such.Application"); }), ole::CO_E_CLASSSTRING);

    // The normal state is restored so that later tests can create the server.
    ole::SetServerState(testserver::kProgId, ole::ServerState::Installed);
    EXPECT_NO_THROW(ole::CreateOleObject(testserver::kProgId));
}

TEST_F(ServersTest, ServerWhoseApplicationCannotBeMadeDoesNotStart) {
    ole::RegisterServer({"Tavilo.Broken", ole::Guid::Of("{5B0E2A6F-3C1D-4E7F-9A28-61D0C4B7E913}"),
                         "BROKEN.EXE", [](const auto&) -> ole::DispatchPtr {
                             throw std::runtime_error("no memory for the model");
                         }});
    EXPECT_EQ(ErrorOf([] { ole::CreateOleObject("Tavilo.Broken"); }),
              ole::CO_E_SERVER_EXEC_FAILURE);
    const auto snapshot = win::SnapshotProcesses();
    EXPECT_TRUE(std::none_of(snapshot.begin(), snapshot.end(),
                             [](const auto& p) { return p.exeFile == "BROKEN.EXE"; }));
    // The class is removed again so that it cannot reach later tests.
    ole::UnregisterServer("Tavilo.Broken");
}

TEST_F(ServersTest, KilledInstanceDisconnectsEveryObjectForGood) {
    const Variant app = ole::CreateOleObject(testserver::kProgId);
    const Variant items = app.Get("Items");
    const Variant item = items.Item(1);
    ole::Journal().Start();

    // Terminating the process leaves app, items and item as clients of a dead instance.
    TerminateByName(testserver::kExeName);

    EXPECT_TRUE(RunningPids().empty());
    EXPECT_FALSE(app.ToDispatch()->IsConnected());
    struct Call {
        const char* name;
        std::function<void()> call;
    };
    const Call calls[] = {
        {"get", [&] { app.Get("Version"); }},
        {"put", [&] { app.Put("Visible", true); }},
        {"method", [&] { app.Call("Quit"); }},
        {"collection", [&] { items.Get("Count"); }},
        {"index", [&] { items.Item(1); }},
        {"item", [&] { item.Put("Name", u"x"); }},
        {"by identifier", [&] { item.Get(0x6E); }},
        {"name lookup", [&] { item.ToDispatch()->GetIDOfName("Name"); }},
        {"interface", [&] { item.As(testserver::IID_TestItem); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        // Every kind of access fails the same way, name lookups and interface queries included.
        EXPECT_EQ(ErrorOf(c.call), ole::RPC_E_DISCONNECTED);
    }
    ASSERT_FALSE(ole::Journal().Entries().empty());
    // Calls on dead objects are still journalled, with the disconnect error.
    EXPECT_EQ(ole::Journal().Entries().front().error, ole::RPC_E_DISCONNECTED);

    // A new instance is a new process; the old objects stay dead, and nothing finds them.
    const Variant fresh = ole::CreateOleObject(testserver::kProgId);
    EXPECT_EQ(fresh.Get("Items").Get("Count"), Variant(2));
    EXPECT_EQ(ErrorOf([&] { app.Get("Version"); }), ole::RPC_E_DISCONNECTED);
    // Only the new instance can be found as the active object.
    EXPECT_EQ(ole::GetActiveOleObject(testserver::kProgId), fresh);

    Variant released = item;
    // Releasing a reference to a dead object does not raise.
    EXPECT_NO_THROW(released.Clear());
}

TEST_F(ServersTest, TerminatingOneInstanceLeavesTheOthers) {
    const Variant first = ole::CreateOleObject(testserver::kProgId);
    const Variant second = ole::CreateOleObject(testserver::kProgId);
    EXPECT_TRUE(win::TerminateProcess(first.ToDispatch()->Process()->Pid(), 0));
    EXPECT_EQ(ErrorOf([&] { first.Get("Version"); }), ole::RPC_E_DISCONNECTED);
    EXPECT_EQ(second.Get("Version"), Variant(u"8.0"));
    // The killed instance's process is gone, and only second's process remains.
    EXPECT_EQ(RunningPids(), std::vector{second.ToDispatch()->Process()->Pid()});
}

}  // namespace
