#pragma once
// Bounds a test body that could deadlock: a body still running after the limit fails the
// test program at once instead of hanging it.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

inline void RunWithDeadline(std::chrono::seconds limit, const std::function<void()>& body)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread runner(
        [&]
        {
            body();
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            finished.notify_all();
        });
    std::unique_lock<std::mutex> lock(mutex);
    if (!finished.wait_for(lock, limit, [&] { return done; }))
    {
        // Threads may be stuck inside the code under test: nothing can be unwound safely.
        fprintf(stderr, "Test body did not finish within %lld seconds: deadlock?\n",
                static_cast<long long>(limit.count()));
        fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    lock.unlock();
    runner.join();
}
