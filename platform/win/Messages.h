// Window handles and window messages.
//
// A "window" is any object that registers a handler; its handle is an opaque
// number that stays valid until it is unregistered (a hidden form keeps its
// handle). SendMessage calls the handler synchronously on the calling thread;
// PostMessage queues the message until ProcessMessages delivers it.
//
// The GUI layer installs a pump hook so that ProcessMessages and WaitMessage
// also run the toolkit's event loop; without a hook (headless) they deliver
// posted messages only and never block.
#pragma once

#include <cstdint>
#include <functional>

namespace win {

using HWND = std::uintptr_t;  // 0: no window
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr unsigned WM_USER = 0x0400;

using MessageHandler = std::function<LRESULT(unsigned msg, WPARAM wParam, LPARAM lParam)>;

HWND RegisterWindow(MessageHandler handler);
void UnregisterWindow(HWND window);
bool IsWindow(HWND window);

// Calls the window's handler and returns its answer; 0 for an unknown handle.
LRESULT SendMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam);
// Queues the message; false for an unknown handle.
bool PostMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam);

// Delivers every queued message, then lets the pump hook process pending events.
void ProcessMessages();
// Blocks until at least one event or message arrives, then processes what is pending.
// Without a hook it only delivers queued messages.
void WaitMessage();

struct MessagePumpHook {
    std::function<void()> processPending;  // handle what is pending, never block
    std::function<void()> waitAndProcess;  // block for the next event, then handle it
};
// Installed by the GUI layer; an empty hook restores the headless behaviour.
void SetMessagePumpHook(MessagePumpHook hook);

}  // namespace win
