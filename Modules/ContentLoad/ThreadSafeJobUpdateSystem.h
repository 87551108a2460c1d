#pragma once
// Runs a callback on the job workers whenever updates are requested, one run at a time: requests
// made while an update job is pending or running cost one more pass of the same job, so the
// callback never runs on two threads at once. Used by the content back end and its file streamer,
// whose state belongs to whichever thread runs the callback.
#include <atomic>
#include <cstdint>

class ThreadSafeJobUpdateSystem
{
public:
    typedef void Callback(void* userData);

    ThreadSafeJobUpdateSystem(Callback* callback, void* userData) : m_Callback(callback), m_UserData(userData) {}
    // Waits for the running update job; nobody may request updates any more.
    ~ThreadSafeJobUpdateSystem();
    ThreadSafeJobUpdateSystem(const ThreadSafeJobUpdateSystem&) = delete;
    ThreadSafeJobUpdateSystem& operator=(const ThreadSafeJobUpdateSystem&) = delete;

    // Any thread.
    void QueueUpdate();
    // Blocks until no update job is pending or running, running jobs meanwhile.
    void WaitForIdle() const;

private:
    static void OnUpdateJobStatic(void* userData);

    std::atomic<uint32_t> m_RequestCount{0};
    Callback* m_Callback;
    void* m_UserData;
};
