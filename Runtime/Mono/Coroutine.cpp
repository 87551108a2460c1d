#include "Runtime/Mono/Coroutine.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/ScriptLog.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
// Dynamic frame rate, not before the next frame.
constexpr uint32_t kNextFrameMode = DelayedCallManager::kCallInFrame | DelayedCallManager::kCallNotBeforeNextFrame;

int32_t s_LiveRecords = 0;

int32_t InstanceIDOf(const DuviZaderadir* owner)
{
    return owner != nullptr ? owner->GetInstanceID() : 0;
}

// The native pointer a managed Coroutine or AsyncOperation carries as its first field.
template <typename T>
T* NativePointerOf(ScriptingObjectPtr object)
{
    T* pointer = nullptr;
    std::memcpy(&pointer, reinterpret_cast<const char*>(object.GetBackendPointer()) + scripting_object_header_size(),
                sizeof(pointer));
    return pointer;
}

// The enumerator's own implementation of the interface method; null when it has none.
ScriptingMethodPtr ImplementationOf(ScriptingObjectPtr enumerator, ScriptingMethodPtr interfaceMethod,
                                    bool isEnumerator)
{
    if (!isEnumerator)
        return nullptr;
    ScriptingMethodPtr method = scripting_object_get_virtual_method(enumerator, interfaceMethod);
    return method != interfaceMethod ? method : nullptr;
}

bool IsOfClass(ScriptingClassPtr klass, ScriptingClassPtr expected)
{
    return expected != nullptr && scripting_class_is_subclass_of(klass, expected);
}

CallObjectState ContinueCall(Object* object, void* userData)
{
    return CallObjectState(Coroutine::ContinueCoroutine(object, userData));
}
} // namespace

bool Coroutine::ContinuesRecord(void* record, void* matchData)
{
    const Coroutine* call = static_cast<const Coroutine*>(record);
    return call == matchData || (call->m_IsNested && call->m_ContinueWhenFinished == matchData);
}

int32_t Coroutine::GetLiveRecordCount()
{
    return s_LiveRecords;
}

int32_t Coroutine::Release(Coroutine* record)
{
    if (--record->m_RefCount > 0)
        return 1;
    record->m_DoneRunning = true;
    if (Coroutine* waiter = record->m_ContinueWhenFinished)
    {
        // Released without being resumed.
        record->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* waitedFor = record->m_WaitingFor)
    {
        waitedFor->m_ContinueWhenFinished = nullptr;
        record->m_WaitingFor = nullptr;
    }
    record->m_ListNode.RemoveFromList();
    if (AsyncOperation* operation = record->m_AsyncOperation)
    {
        record->m_AsyncOperation = nullptr;
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    if (record->m_EnumeratorHandle.HasTarget())
        record->m_EnumeratorHandle.ReleaseAndClear();
    if (record->m_WrapperHandle.HasTarget())
    {
        // The managed object still points at the record; it frees it when it gives it back.
        record->m_WrapperHandle.ReleaseAndClear();
        return 0;
    }
    record->~Coroutine();
    OXLEN_FREE(kMemMono, record);
    --s_LiveRecords;
    return 0;
}

int32_t Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (object != nullptr && object == static_cast<Object*>(record->m_Behaviour))
        return record->Run();
    LogScriptMessage("Coroutine continue failure", kLogModeError, object != nullptr ? object->GetInstanceID() : 0);
    return 1;
}

void Coroutine::CleanupCoroutine(void* userData)
{
    Release(static_cast<Coroutine*>(userData));
}

void Coroutine::CleanupCoroutineGC(void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (record == nullptr)
        return;
    if (record->m_ListNode.IsInList())
        ErrorString("coroutine->IsInList()");
    if (record->m_RefCount > 0)
    {
        // The coroutine goes on and frees itself when it ends.
        if (record->m_WrapperHandle.HasTarget())
            record->m_WrapperHandle.ReleaseAndClear();
        return;
    }
    record->~Coroutine();
    OXLEN_FREE(kMemMono, record);
    --s_LiveRecords;
}

ScriptingObjectPtr Coroutine::CreateManagedWrapper(Coroutine* record)
{
    if (record == nullptr)
        return ScriptingObjectPtr();
    ScriptingObjectPtr wrapper = scripting_object_new(GetCoreScriptingClasses().coroutine);
    if (wrapper == nullptr)
        return wrapper;
    std::memcpy(reinterpret_cast<char*>(wrapper.GetBackendPointer()) + scripting_object_header_size(), &record,
                sizeof(record));
    if (record->m_WrapperHandle.HasTarget())
        record->m_WrapperHandle.ReleaseAndClear();
    record->m_WrapperHandle.AcquireStrong(wrapper);
    return wrapper;
}

bool Coroutine::TryCreateAndRun(DuviZaderadir& owner, ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                                Coroutine** running)
{
    *running = nullptr;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const bool isEnumerator = enumerator != nullptr && scripting_class_is_subclass_of(
                                                           scripting_object_get_class(enumerator), common.iEnumerator);
    ScriptingMethodPtr moveNext = ImplementationOf(enumerator, common.iEnumeratorMoveNext, isEnumerator);
    ScriptingMethodPtr current = ImplementationOf(enumerator, common.iEnumeratorGetCurrent, isEnumerator);
    const char* methodName = method != nullptr ? scripting_method_get_name(method) : nullptr;
    if (moveNext == nullptr || current == nullptr)
    {
        LogScriptMessage(methodName != nullptr ? Format("Coroutine '%s' couldn't be started!", methodName)
                                               : core::string("Coroutine couldn't be started!"),
                         kLogModeLog, owner.GetInstanceID());
        return false;
    }
    GameObject* gameObject = owner.GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsDeactivating())
    {
        const core::string text =
            methodName != nullptr
                ? Format("Coroutine '%s' couldn't be started because the game object '%s' is being deactivated!",
                         methodName, owner.GetName())
                : Format("Coroutine couldn't be started because the game object '%s' is being deactivated!",
                         owner.GetName());
        LogScriptMessage(text, kLogModeError, owner.GetInstanceID());
        return false;
    }

    Coroutine* record = OXLEN_NEW(Coroutine, kMemMono)();
    ++s_LiveRecords;
    record->m_EnumeratorHandle.AcquireStrong(enumerator);
    record->m_Method = method;
    record->m_MoveNext = moveNext;
    record->m_Current = current;
    record->m_Behaviour = &owner;
    owner.GetActiveCoroutines().push_back(record->m_ListNode);

    bool threw = false;
    if (record->Run(&threw) == 0)
        return !threw;
    if (record->m_RefCount > 1)
    {
        Release(record);
        *running = record;
        return true;
    }
    Release(record);
    return !threw;
}

int32_t Coroutine::Run(bool* threw)
{
    ++m_RefCount;
    bool exception = false;
    const bool moved = InvokeMoveNext(&exception);
    const int32_t noted = m_RefCount;
    Release(this);
    if (noted == 1)
        return 0;
    if (threw != nullptr)
        *threw = exception;
    if (exception)
        return 1;
    if (moved)
    {
        if (m_Behaviour != nullptr)
            ProcessCurrent();
        return 1;
    }

    // Finished: the coroutine waiting for this one goes on now.
    ++m_RefCount;
    if (Coroutine* waiter = m_ContinueWhenFinished)
    {
        m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        // A waiter that ended inside its step has already lost its waiting reference.
        bool holdsWaitingReference = true;
        if (waiter->m_Behaviour != nullptr)
        {
            m_DoneRunning = true;
            holdsWaitingReference = waiter->Run() != 0;
        }
        if (holdsWaitingReference)
            Release(waiter);
    }
    const bool othersRemain = m_RefCount > 1;
    Release(this);
    return othersRemain ? 1 : 0;
}

bool Coroutine::InvokeMoveNext(bool* threw)
{
    bool result = false;
    ScriptingInvocation invocation(GetCoreScriptingClasses().setupCoroutineInvokeMoveNext);
    invocation.Arguments().AddObject(m_EnumeratorHandle.Resolve());
    invocation.Arguments().AddIntPtr(&result);
    invocation.objectInstanceIDContextForException = InstanceIDOf(m_Behaviour);
    invocation.classContextForProfiler = m_Behaviour != nullptr ? m_Behaviour->GetClass() : nullptr;
    invocation.methodContextForProfiler = m_MoveNext;
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
    *threw = exception.IsSet();
    return !*threw && result;
}

void Coroutine::ProcessCurrent()
{
    ScriptingObjectPtr enumerator = m_EnumeratorHandle.Resolve();
    ScriptingInvocation invocation(enumerator, m_Current);
    if (scripting_class_is_valuetype(scripting_object_get_class(enumerator)))
    {
        invocation.object = ScriptingObjectPtr();
        invocation.valueTarget = scripting_object_unbox(enumerator);
    }
    invocation.objectInstanceIDContextForException = InstanceIDOf(m_Behaviour);
    invocation.classContextForProfiler = m_Behaviour->GetClass();
    invocation.methodContextForProfiler = m_MoveNext;
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr value = invocation.Invoke(&exception);
    if (exception.IsSet())
        return;
    if (value == nullptr)
    {
        Schedule(0.0f, kNextFrameMode);
        return;
    }
    HandleCurrentValue(value);
}

void Coroutine::Schedule(float delay, uint32_t mode)
{
    ++m_RefCount;
    ScheduleHeld(delay, mode);
}

void Coroutine::ScheduleHeld(float delay, uint32_t mode)
{
    // Without a manager nothing would ever resume or release the call.
    if (GetDelayedCallManager() == nullptr)
    {
        Release(this);
        return;
    }
    CallDelayed(&ContinueCall, PPtr<Object>(m_Behaviour), delay, this, 0.0f, &CleanupCoroutine, mode);
}

void Coroutine::HandleCurrentValue(ScriptingObjectPtr value)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const ScriptingClassPtr klass = scripting_object_get_class(value);
    const int32_t ownerID = InstanceIDOf(m_Behaviour);
    if (IsOfClass(klass, core.waitForSeconds))
    {
        float seconds = 0.0f;
        std::memcpy(&seconds, reinterpret_cast<const char*>(value.GetBackendPointer()) + scripting_object_header_size(),
                    sizeof(seconds));
        if (std::isnan(seconds))
            LogScriptMessage(
                "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.",
                kLogModeError, ownerID);
        Schedule(seconds, kNextFrameMode);
        return;
    }
    if (IsOfClass(klass, core.waitForFixedUpdate))
    {
        Schedule(0.0f, DelayedCallManager::kCallInFixedStep);
        return;
    }
    if (IsOfClass(klass, core.waitForEndOfFrame))
    {
        Schedule(-1.0f, DelayedCallManager::kCallAtEndOfFrame);
        return;
    }
    if (IsOfClass(klass, GetCommonScriptingClasses().iEnumerator))
    {
        Coroutine* nested = nullptr;
        ++m_RefCount;
        if (!TryCreateAndRun(*m_Behaviour, value, nullptr, &nested))
        {
            // Never resumed; the waiting reference goes, so that the record can end.
            Release(this);
            return;
        }
        if (nested == nullptr)
        {
            ScheduleHeld(0.0f, kNextFrameMode);
            return;
        }
        m_IsNested = true;
        nested->m_IsNested = true;
        nested->m_ContinueWhenFinished = this;
        m_WaitingFor = nested;
        return;
    }
    if (IsOfClass(klass, core.coroutine))
    {
        Coroutine* other = NativePointerOf<Coroutine>(value);
        if (other == nullptr)
        {
            Schedule(0.0f, kNextFrameMode);
            return;
        }
        if (other->m_DoneRunning)
        {
            ++m_RefCount;
            if (Run() != 0)
                Release(this);
            return;
        }
        if (other->m_ContinueWhenFinished != nullptr)
        {
            LogScriptMessage(
                "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                "wait for another coroutine!",
                kLogModeLog, ownerID);
            return;
        }
        ++m_RefCount;
        other->m_ContinueWhenFinished = this;
        m_WaitingFor = other;
        return;
    }
    if (IsOfClass(klass, core.asyncOperation))
    {
        if (AsyncOperation* operation = NativePointerOf<AsyncOperation>(value))
        {
            ++m_RefCount;
            if (operation->IsDone())
            {
                ScheduleHeld(0.0f, kNextFrameMode);
                return;
            }
            if (operation->HasCoroutineCallback())
            {
                LogScriptMessage("This asynchronous operation is already being yielded from another coroutine. An "
                                 "asynchronous operation can only be yielded once.",
                                 kLogModeError, ownerID);
                ScheduleHeld(0.0f, kNextFrameMode);
                return;
            }
            operation->SetCoroutineCallback(&ContinueCoroutine, m_Behaviour, this, &CleanupCoroutine);
            operation->AddRef();
            if (m_AsyncOperation != nullptr)
                m_AsyncOperation->Release();
            m_AsyncOperation = operation;
            return;
        }
    }
    Schedule(0.0f, kNextFrameMode);
}

void Coroutine::DoStop(Coroutine& record)
{
    record.m_ListNode.RemoveFromList();
    DuviZaderadir* owner = record.m_Behaviour;
    record.m_Behaviour = nullptr;
    Coroutine* target = &record;
    while (target->m_WaitingFor != nullptr && target->m_WaitingFor->m_IsNested)
        target = target->m_WaitingFor;
    if (target->m_AsyncOperation != nullptr)
        target->m_AsyncOperation->SetCoroutineBehaviour(nullptr);
    DelayedCallManager* manager = GetDelayedCallManager();
    // A record that waits for nothing has had its calls cancelled by the caller.
    if (owner != nullptr && manager != nullptr &&
        (record.m_WaitingFor != nullptr || record.m_AsyncOperation != nullptr))
        manager->CancelCallDelayed(PPtr<Object>(owner), &ContinueCall, &ContinuesRecord, target);
}

void Coroutine::CancelDelayedCalls(DuviZaderadir& owner, ShouldCancel match, void* matchData)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(PPtr<Object>(&owner), &ContinueCall, match, matchData);
}
