// Test support: waits until a condition holds, polling every few milliseconds;
// false when it still does not hold after the timeout.
#pragma once

#include <chrono>
#include <thread>

namespace tavilo_test {

template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tavilo_test
