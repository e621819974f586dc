#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

// A joinable thread with a stack of a chosen size: std::thread cannot be
// asked for one, and hundreds of probe workers need only a little each.
class SizedThread {
public:
    SizedThread() = default;
    // Runs `body` on a new thread whose stack holds `stackBytes` (rounded up
    // to whole pages, at least the system's minimum). Throws
    // std::system_error when the system gives no thread.
    SizedThread(std::size_t stackBytes, std::function<void()> body);
    // Joins a thread that is still joinable.
    ~SizedThread();
    SizedThread(SizedThread&& other) noexcept;
    SizedThread& operator=(SizedThread&& other) noexcept;
    SizedThread(const SizedThread&) = delete;
    SizedThread& operator=(const SizedThread&) = delete;

    bool joinable() const noexcept { return started; }
    void join();

private:
    pthread_t handle{};
    bool started = false;
};

// How a caller starts its sized threads: startSizedThread, or a test's
// stand-in that refuses as the system would (throwing std::system_error).
using SizedThreadStarter = std::function<SizedThread(std::size_t stackBytes, std::function<void()> body)>;
SizedThread startSizedThread(std::size_t stackBytes, std::function<void()> body);
