#pragma once
// DelayedCallManager: calls made on behalf of an object at a later time or a later point of the
// frame (a script's first Start, delayed and repeating invocations, coroutine continuations,
// delayed destruction). The calls are ordered by due time, equal times in the order they were made;
// each run executes the due calls whose mode shares a bit with the run's mask. A call whose object
// no longer exists is dropped and only its clean-up runs. Main thread; calls may add, cancel or
// query calls while they run.
#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

enum CallObjectState : int32_t
{
    kCallObjectKeepUserData = 0,
    // The user data is no longer needed: a non-repeating call's clean-up runs.
    kCallObjectReleaseUserData = 1,
};

// The clocks the calls are timed against; the time manager installs them. Without a source every
// clock reads 0.
struct DelayedCallTimeSource
{
    double (*fixedTime)();
    double (*frameTime)();
    // The fixed clock during fixed steps, otherwise the frame clock.
    double (*currentTime)();
    int64_t (*frameCount)();
};
void SetDelayedCallTimeSource(const DelayedCallTimeSource* source);

class DelayedCallManager final : public GlobalGameManager
{
    OXLEN_DECLARE_OBJECT(DelayedCallManager, GlobalGameManager)
public:
    typedef CallObjectState (*DelayedCall)(Object* object, void* userData);
    typedef void (*CleanupUserData)(void* userData);
    typedef bool (*ShouldCancelCall)(void* userData, void* matchData);

    enum DelayedCallMode : uint32_t
    {
        kCallInFixedStep = 1,
        kCallInFrame = 2,
        kCallAtStartupStep = 4,
        kCallNotBeforeNextFrame = 8,
        kCallAfterLoading = 16,
        kCallAtEndOfFrame = 32,
        kCallOnClearAll = 64,
    };

    struct Callback
    {
        double time;
        int64_t earliestFrame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall function;
        CleanupUserData cleanup;
        PPtr<Object> object;
        uint32_t mode;
        int32_t runStamp;
    };

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    void MainThreadCleanup() override;
    // Runs the due calls whose mode has a bit of the mask.
    virtual void Update(int modeMask);

    void CancelCallDelayed(PPtr<Object> object, DelayedCall function, ShouldCancelCall match, void* matchData);
    void CancelCallDelayed2(PPtr<Object> object, DelayedCall first, DelayedCall second);
    bool HasDelayedCall(PPtr<Object> object, DelayedCall function, ShouldCancelCall match, void* matchData);
    // Runs the clear-all calls whose object exists, and every clean-up.
    void ClearAll();

    // Stamps the call with the current run and inserts it after the calls of equal time.
    void AddCall(const Callback& callback);

protected:
    ~DelayedCallManager() override = default;

private:
    typedef std::multimap<double, Callback> Container;

    void Insert(const Callback& callback);
    // Removes the call, first moving m_NextToVisit past it.
    void Remove(Container::iterator call);

    Container m_Calls;
    Container::iterator m_NextToVisit = m_Calls.end();
    int32_t m_RunCount = 0;
};

// The manager in its context slot; null until loaded.
DelayedCallManager* GetDelayedCallManager();

// Adds a call to the current context's manager; nothing without one.
void CallDelayed(DelayedCallManager::DelayedCall function, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData cleanup, uint32_t mode);
// Destroys the object (null: nothing is destroyed) after the delay, also when the calls are cleared.
void DestroyObjectDelayed(Object* object, float delay);
