#pragma once
// Coroutine: the native record of one managed enumerator that a script component runs step by step.
// After each step the enumerator's Current decides when the next one runs: next frame, after some
// seconds, at the next fixed step, at the end of the frame, when an asynchronous operation completes,
// when another coroutine finishes, or when a nested enumerator has run to its end. Every pending
// resumption (a delayed call, an operation's callback, a coroutine waited for) holds one reference;
// the record ends when the last is dropped. A managed Coroutine object handed to the script keeps
// the record's memory until the object gives it back. Main thread; no lock.
#include <cstdint>

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class AsyncOperation;
class DuviZaderadir;
class Object;

class Coroutine
{
public:
    // Resumption callback of delayed calls and operations: runs the next step when the object is the
    // owner; 1 when the caller's reference is to be dropped.
    static int32_t ContinueCoroutine(Object* object, void* userData);
    // Clean-up handed with every resumption: drops one reference.
    static void CleanupCoroutine(void* userData);
    // The managed object gives its record back.
    static void CleanupCoroutineGC(void* userData);
    // Created records that have not been freed yet.
    static int32_t GetLiveRecordCount();

    // A new managed Coroutine pointing at the record; null for null.
    static ScriptingObjectPtr CreateManagedWrapper(Coroutine* record);

    // Creates the record and runs its first step; the record, or null when it ended in that step.
    // False when it could not start or its first step threw.
    static bool TryCreateAndRun(DuviZaderadir& owner, ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                                Coroutine** running);

    // Unlinks from the owner and cancels the resumption that would run it again.
    static void DoStop(Coroutine& record);

    // Cancels the owner's pending resumptions whose record satisfies match(record, matchData), all of
    // them for a null match; each cancelled call drops its reference.
    typedef bool (*ShouldCancel)(void* record, void* matchData);
    static void CancelDelayedCalls(DuviZaderadir& owner, ShouldCancel match, void* matchData);
    // The record is matchData, or nested and continuing it.
    static bool ContinuesRecord(void* record, void* matchData);

    ScriptingMethodPtr GetMethod() const { return m_Method; }
    ScriptingObjectPtr GetEnumerator() const { return m_EnumeratorHandle.Resolve(); }
    Coroutine* GetContinueWhenFinished() const { return m_ContinueWhenFinished; }
    bool IsNested() const { return m_IsNested; }
    bool IsDoneRunning() const { return m_DoneRunning; }
    int32_t GetRefCount() const { return m_RefCount; }

    ListNode<Coroutine> m_ListNode{this};

private:
    Coroutine() = default;
    ~Coroutine() = default;

    // Drops one reference; 0 when that ended the record, 1 while references remain.
    static int32_t Release(Coroutine* record);
    // One step; the result tells the caller whether to drop its reference (1) or not (0).
    int32_t Run(bool* threw = nullptr);
    bool InvokeMoveNext(bool* threw);
    void ProcessCurrent();
    void HandleCurrentValue(ScriptingObjectPtr value);
    // Takes a reference and schedules the next step.
    void Schedule(float delay, uint32_t mode);
    // Schedules under a reference already taken.
    void ScheduleHeld(float delay, uint32_t mode);

    ScriptingGCHandle m_EnumeratorHandle;
    ScriptingGCHandle m_WrapperHandle;
    ScriptingMethodPtr m_Method = nullptr;
    ScriptingMethodPtr m_MoveNext = nullptr;
    ScriptingMethodPtr m_Current = nullptr;
    DuviZaderadir* m_Behaviour = nullptr;
    int32_t m_RefCount = 1;
    bool m_DoneRunning = false;
    Coroutine* m_ContinueWhenFinished = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr;
    bool m_IsNested = false;
};
