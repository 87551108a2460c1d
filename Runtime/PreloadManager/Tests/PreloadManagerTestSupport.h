#pragma once
// Shared by the preload manager's tests: a clock that only moves when a test moves it, and an
// operation that records what the manager does with it in one event log.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/PreloadManager/LoadingClock.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Threads/Thread.h"

// Installed for the life of the object; time starts at one second.
class FakeLoadingClock
{
public:
    FakeLoadingClock()
    {
        s_Now = 1000000000u;
        LoadingClock::SetNowFunction(&Now);
    }
    ~FakeLoadingClock() { LoadingClock::SetNowFunction(nullptr); }
    FakeLoadingClock(const FakeLoadingClock&) = delete;
    FakeLoadingClock& operator=(const FakeLoadingClock&) = delete;

    static void AdvanceMilliseconds(uint64_t milliseconds) { s_Now += milliseconds * 1000000u; }

private:
    static uint64_t Now() { return s_Now.load(); }
    static inline std::atomic<uint64_t> s_Now{0};
};

// The events of the recorded operations, in the order they happened on either thread.
class OperationLog
{
public:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
    }
    // The events so far that start with the prefix, joined by spaces.
    std::string Events(const std::string& prefix = "")
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::string joined;
        for (const std::string& event : m_Events)
        {
            if (event.rfind(prefix, 0) == 0)
                joined += (joined.empty() ? "" : " ") + event;
        }
        return joined;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.clear();
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
};

// Logs "perform <name>", "integrate <name>" and "slice <name> <budget>"; its answers to the
// manager are set by the test before it is queued (scene activation at any time).
class RecordedOperation final : public PreloadManagerOperation
{
public:
    RecordedOperation(OperationLog& log, const char* name)
        : PreloadManagerOperation(kMemTempAlloc), m_Log(log), m_Name(name)
    {
        ++live;
    }

    void Perform() override
    {
        m_Log.Add("perform " + m_Name);
        m_Progress = 0.9f;
    }
    bool IntegrateTimeSliced(int budgetMs) override
    {
        if (logSlices)
            m_Log.Add("slice " + m_Name + " " + std::to_string(budgetMs));
        return true;
    }
    void IntegrateMainThread() override
    {
        m_Log.Add("integrate " + m_Name);
        FakeLoadingClock::AdvanceMilliseconds(integrationCostMs);
        m_Progress = 1.0f;
    }
    void SetFinalTiming(float performMs, float integrateMainThreadMs, float timeSlicedMs, float totalMs) override
    {
        timings = {performMs, integrateMainThreadMs, timeSlicedMs, totalMs};
    }
    bool GetAllowSceneActivation() const override { return allowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { allowSceneActivation = allow; }
    bool MustCompleteNextFrame() override { return mustCompleteNextFrame; }
    bool CanLoadObjects() override { return loadsObjects; }
    bool CanPerformWhileObjectsLoading() override { return performsWhileObjectsLoad; }
    bool GetAllowParallelExecution() override { return parallel; }

    // Returns once the loading thread has performed it.
    void WaitUntilPerformed() const
    {
        while (GetState() == kQueuedOrPerforming)
            Thread::Sleep(0.001);
    }

    static inline int live = 0;
    std::atomic<bool> allowSceneActivation{true};
    bool mustCompleteNextFrame = false;
    bool loadsObjects = false;
    bool performsWhileObjectsLoad = true;
    bool parallel = true;
    bool logSlices = false;
    uint64_t integrationCostMs = 0;
    std::vector<float> timings;

private:
    ~RecordedOperation() override { --live; }

    OperationLog& m_Log;
    std::string m_Name;
};

inline RecordedOperation* NewRecordedOperation(OperationLog& log, const char* name)
{
    return OXLEN_NEW(RecordedOperation, kMemTempAlloc)(log, name);
}
