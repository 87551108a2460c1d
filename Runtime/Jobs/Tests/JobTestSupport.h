#pragma once
// Shared by the job tests: a running job system per test, bounded waits, and the source files of
// logged messages.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogPreprocessor.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Testing/LogCapture.h"

namespace jobtest
{
// Stops the process when a test does not finish in time: a lost wake-up or a job that never runs
// fails loudly instead of hanging the run.
class Watchdog
{
public:
    explicit Watchdog(int seconds = 60)
        : m_Thread(
              [this, seconds]
              {
                  std::unique_lock<std::mutex> lock(m_Mutex);
                  if (!m_Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_Finished; }))
                  {
                      fprintf(stderr, "job test did not finish within %d s\n", seconds);
                      std::abort();
                  }
              })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Done.notify_one();
        m_Thread.join();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    std::thread m_Thread;
};

// Polls until `done` holds; false when `seconds` passed first.
template <typename Condition>
bool WaitUntil(Condition done, double seconds = 20.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Lets a little time pass for work that must not happen.
inline void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

inline void Increment(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}

// The source files of the messages logged while it lives (the log path hands them to the
// preprocessor for every type whose stack traces are ScriptOnly).
class SourceRecorder
{
public:
    SourceRecorder()
    {
        s_Files.clear();
        SetStackTraceLogType(LogType_Log, kStackTraceLogScriptOnly);
        RegisterLogPreprocessor(&Record);
    }
    ~SourceRecorder()
    {
        RegisterLogPreprocessor(nullptr);
        SetStackTraceLogType(LogType_Log, kStackTraceLogNone);
    }
    const std::vector<std::string>& Files() const { return s_Files; }

private:
    static LinePathResult Record(std::string_view, core::string&, core::string&, const char* file, int32_t*, int32_t*,
                                 int32_t, int32_t, bool)
    {
        s_Files.push_back(file);
        return LinePathResult();
    }

    static inline std::vector<std::string> s_Files;
};

// A job system started from the boot options the test sets, stopped and destroyed afterwards. The
// boot configuration is emptied at the end.
class JobSystemTest : public testing::Test
{
protected:
    void StartJobSystem(int workers, int backgroundWorkers = 2)
    {
        SetOption("job-worker-count", workers);
        SetOption("background-job-worker-count", backgroundWorkers);
        JobSystem::CreateJobSystem();
        m_Started = true;
    }

    static void SetOption(const char* key, int value)
    {
        BootConfig::GetGlobalConfig().Set(key, std::to_string(value).c_str());
    }

    void TearDown() override
    {
        if (m_Started)
        {
            JobSystem::ShutdownJobThreads();
            JobSystem::DestroyJobSystem();
        }
        BootConfig::GetGlobalConfig().RemoveAll();
    }

    Watchdog m_Watchdog;
    LogCapture m_Log;
    bool m_Started = false;
};
} // namespace jobtest
