/*
 * Tests the window message layer. RegisterWindow gives a handle whose handler SendMessage calls at
 * once. PostMessage queues a message that only ProcessMessages delivers, in posting order. The
 * fixture logs what each of its windows receives. On teardown it clears the pump hook, unregisters
 * the windows and then drains the queue, so no posted message reaches a later test.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "win/Messages.h"

using namespace win;

namespace {

struct Received {
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
};

class MessagesTest : public ::testing::Test {
  protected:
    void TearDown() override {
        SetMessagePumpHook({});
        // Unregistering before the drain keeps a still-queued message from reaching a handler
        // whose captured log was destroyed with its test.
        for (HWND w : windows_) UnregisterWindow(w);
        ProcessMessages();  // leaves no message behind for the next test
    }

    HWND Window(std::vector<Received>& log, LRESULT answer = 0) {
        const HWND w = RegisterWindow([&log, answer](unsigned msg, WPARAM wp, LPARAM lp) {
            log.push_back({msg, wp, lp});
            return answer;
        });
        windows_.push_back(w);
        return w;
    }

    std::vector<HWND> windows_;
};

TEST_F(MessagesTest, SendCallsTheHandlerAtOnceAndReturnsItsAnswer) {
    std::vector<Received> log;
    const HWND w = Window(log, 42);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(SendMessage(w, WM_USER + 6, 3, 1), 42);
    ASSERT_EQ(log.size(), 1u);
    // WM_USER is 0x0400, so WM_USER + 6 is 0x0406.
    EXPECT_EQ(log[0].msg, 0x0406u);
    EXPECT_EQ(log[0].wParam, 3u);
    EXPECT_EQ(log[0].lParam, 1);

    UnregisterWindow(w);
    EXPECT_FALSE(IsWindow(w));
    // After UnregisterWindow, a send reaches no handler and returns 0, so the log keeps its single
    // entry.
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
    EXPECT_FALSE(IsWindow(0));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MessagesTest, PostedMessagesWaitForTheNextPumpInOrder) {
    std::vector<Received> log;
    const HWND w = Window(log);
    EXPECT_TRUE(PostMessage(w, WM_USER + 1, 1, 0));
    EXPECT_TRUE(PostMessage(w, WM_USER + 2, 2, 0));
    EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0));
    EXPECT_TRUE(log.empty());
    ProcessMessages();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].msg, WM_USER + 1);
    EXPECT_EQ(log[1].msg, WM_USER + 2);
}

TEST_F(MessagesTest, HandlerMayPostAgainAndCloseItsWindowWhileRunning) {
    int calls = 0;
    HWND w = 0;
    w = RegisterWindow([&](unsigned, WPARAM, LPARAM) {
        // Two pumps run this handler twice: the first call posts again, and the second unregisters
        // its own window while it is running.
        if (++calls == 1)
            PostMessage(w, WM_USER, 0, 0);  // delivered on the next round only
        else
            UnregisterWindow(w);
        return 0;
    });
    windows_.push_back(w);
    PostMessage(w, WM_USER, 0, 0);
    ProcessMessages();
    EXPECT_EQ(calls, 1);
    ProcessMessages();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(MessagesTest, PumpHookRunsAfterPostedMessages) {
    std::vector<Received> log;
    const HWND w = Window(log);
    std::vector<std::string> order;
    // The first hook runs inside ProcessMessages after the posted message is delivered, as the
    // logged size of 1 shows; the second runs on WaitMessage.
    SetMessagePumpHook({[&] { order.push_back("pending:" + std::to_string(log.size())); },
                        [&] { order.push_back("wait"); }});
    PostMessage(w, WM_USER, 0, 0);
    ProcessMessages();
    WaitMessage();
    EXPECT_EQ(order, (std::vector<std::string>{"pending:1", "wait"}));
    SetMessagePumpHook({});
    ProcessMessages();  // headless: nothing blocks
    WaitMessage();
    EXPECT_EQ(order.size(), 2u);
}

}  // namespace
