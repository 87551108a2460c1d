#pragma once
// PreloadManagerOperation: an asynchronous operation that the preload manager runs. Its work is
// split into Perform, on the loading thread, and the integration on the main thread: repeated
// IntegrateTimeSliced slices while the operation heads the integration queue, then one
// IntegrateMainThread. The manager owns the state word and the timings; the operation writes its
// progress. Every loading operation derives from it.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int32_t
    {
        kQueuedOrPerforming = 0,
        // The loading thread's part has finished.
        kPerformed = 1,
        // Integrated and reported.
        kDone = 2,
    };

    explicit PreloadManagerOperation(MemLabelId label) : AsyncOperation(label) {}

    bool IsDone() const override { return GetState() == kDone; }
    float GetProgress() const override { return m_Progress; }
    int GetPriority() const override { return m_Priority; }
    void SetPriority(int priority) override { m_Priority = priority; }

    // The operation's timings once it is done, in milliseconds.
    virtual void SetFinalTiming(float performMs, float integrateMainThreadMs, float timeSlicedIntegrateMs,
                                float totalMs);
    // The loading thread's part.
    virtual void Perform() = 0;
    // One main-thread slice within the budget; true when nothing is left to integrate in slices.
    virtual bool IntegrateTimeSliced(int budgetMs);
    virtual void IntegrateMainThread() {}
    // True makes the next frame integrate every queued operation before it goes on.
    virtual bool MustCompleteNextFrame() { return false; }
    // Operations that load objects; others may wait for them to be integrated.
    virtual bool CanLoadObjects() { return false; }
    virtual bool CanPerformWhileObjectsLoading() { return true; }
    // False keeps the loading thread from performing anything else until this one is integrated.
    virtual bool GetAllowParallelExecution() { return true; }
    virtual core::string GetDebugName();

    // The preload manager's bookkeeping.
    State GetState() const { return State(m_State.load(std::memory_order_acquire)); }
    // After a full barrier: whatever the operation wrote before is seen by whoever reads the state.
    void SetState(State state)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_State.store(state, std::memory_order_release);
    }
    uint64_t m_PerformStart = 0;
    uint64_t m_TimeSlicedIntegrationDuration = 0;
    uint64_t m_PerformDuration = 0;

protected:
    // Written by the loading thread while the main thread reads it.
    float m_Progress = 0.0f;

private:
    std::atomic<int32_t> m_State{kQueuedOrPerforming};
    int32_t m_Priority = 0;
};
