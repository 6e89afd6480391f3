/*
 * Keeps one process-wide table, guarded by a single mutex, of handles mapped to shared handlers,
 * the queue of posted messages and the pump hook. Every function takes that lock only to read or
 * change the table and calls handlers and hooks after releasing it. Posted messages reach their
 * handler through SendMessage, so a handle unregistered before delivery makes them answer 0 and
 * vanish.
 */
#include "win/Messages.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace win {

namespace {

struct PostedMessage {
    HWND window;
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Handlers are shared so that a handler may unregister its own window (or others)
// while it runs.
struct WindowTable {
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<MessageHandler>> handlers;
    // Handles run 0x10, 0x14, 0x18, … and only grow, so 0 ("no window") is never issued and no
    // handle is handed out twice.
    HWND nextHandle = 0x10;
    std::deque<PostedMessage> queue;
    MessagePumpHook hook;
};

WindowTable& Table() {
    static WindowTable table;
    return table;
}

std::shared_ptr<MessageHandler> HandlerOf(HWND window) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.handlers.find(window);
    // The copy of the shared pointer keeps the handler alive while it runs, even if it unregisters
    // its own window meanwhile.
    return it == table.handlers.end() ? nullptr : it->second;
}

// Delivers the messages queued so far; messages posted meanwhile wait for the next round.
void DeliverPosted() {
    std::deque<PostedMessage> batch;
    {
        auto& table = Table();
        std::lock_guard lock(table.mutex);
        // Swapping under the lock and delivering outside it lets handlers post, register or
        // unregister without deadlocking.
        batch.swap(table.queue);
    }
    for (const PostedMessage& m : batch) SendMessage(m.window, m.msg, m.wParam, m.lParam);
}

MessagePumpHook CurrentHook() {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    return table.hook;
}

}  // namespace

HWND RegisterWindow(MessageHandler handler) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    const HWND handle = table.nextHandle;
    table.nextHandle += 4;
    table.handlers[handle] = std::make_shared<MessageHandler>(std::move(handler));
    return handle;
}

void UnregisterWindow(HWND window) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    table.handlers.erase(window);
}

bool IsWindow(HWND window) {
    return HandlerOf(window) != nullptr;
}

LRESULT SendMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam) {
    const auto handler = HandlerOf(window);
    // An empty std::function counts as no handler and answers 0.
    return (handler && *handler) ? (*handler)(msg, wParam, lParam) : 0;
}

bool PostMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    // The handle is checked only now; unregistering before delivery drops the message.
    if (table.handlers.count(window) == 0) return false;
    table.queue.push_back({window, msg, wParam, lParam});
    return true;
}

void ProcessMessages() {
    DeliverPosted();
    // The hook is copied under the lock and called outside it, so a hook may replace itself.
    if (const auto hook = CurrentHook(); hook.processPending) hook.processPending();
}

void WaitMessage() {
    DeliverPosted();
    if (const auto hook = CurrentHook(); hook.waitAndProcess) hook.waitAndProcess();
}

void SetMessagePumpHook(MessagePumpHook hook) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    table.hook = std::move(hook);
}

}  // namespace win
