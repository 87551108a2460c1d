// The script component's coroutine operations: starting by name or from an enumerator, and the four
// ways of stopping. The records themselves are Coroutine.cpp.
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/ScriptLog.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
bool HasMethodName(const Coroutine& record, const char* name)
{
    return record.GetMethod() != nullptr && std::strcmp(scripting_method_get_name(record.GetMethod()), name) == 0;
}

bool RecordHasMethodName(void* record, void* name)
{
    return HasMethodName(*static_cast<const Coroutine*>(record), static_cast<const char*>(name));
}

// The record runs the enumerator, or is nested and continues one that does.
bool RecordRunsEnumerator(void* record, void* enumerator)
{
    const Coroutine& call = *static_cast<const Coroutine*>(record);
    const ScriptingObjectPtr target(static_cast<NatrunObject*>(enumerator));
    return call.GetEnumerator() == target || (call.IsNested() && call.GetContinueWhenFinished() != nullptr &&
                                              call.GetContinueWhenFinished()->GetEnumerator() == target);
}

bool IsActiveGameObject(const GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActive();
}
} // namespace

Coroutine* DuviZaderadir::StartCoroutine(const char* name, ScriptingObjectPtr argument)
{
    if (!IsActiveGameObject(GetGameObjectPtr()))
    {
        LogScriptMessage(
            Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName()),
            kLogModeError, GetInstanceID());
        return nullptr;
    }
    ScriptingMethodPtr method = m_ScriptRef.FindMethod(this, name);
    if (method == nullptr)
    {
        LogScriptMessage(Format("Coroutine '%s' couldn't be started!", name), kLogModeError, GetInstanceID());
        return nullptr;
    }
    return InvokeMethodOrCoroutineChecked(method, argument);
}

ScriptingObjectPtr DuviZaderadir::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    return Coroutine::CreateManagedWrapper(StartCoroutine(name, argument));
}

ScriptingObjectPtr DuviZaderadir::StartCoroutineManaged2(ScriptingObjectPtr enumerator)
{
    if (!IsActiveGameObject(GetGameObjectPtr()))
    {
        LogScriptMessage(
            Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()),
            kLogModeError, GetInstanceID());
        return ScriptingObjectPtr();
    }
    Coroutine* running = nullptr;
    Coroutine::TryCreateAndRun(*this, enumerator, nullptr, &running);
    return Coroutine::CreateManagedWrapper(running);
}

void DuviZaderadir::StopCoroutine(const char* name)
{
    Coroutine::CancelDelayedCalls(*this, &RecordHasMethodName, const_cast<char*>(name));
    for (Coroutine* record : m_ActiveCoroutines)
    {
        if (HasMethodName(*record, name))
        {
            Coroutine::DoStop(*record);
            return;
        }
    }
}

void DuviZaderadir::StopCoroutineManaged(Coroutine* record)
{
    if (record == nullptr)
        return;
    Coroutine::CancelDelayedCalls(*this, &Coroutine::ContinuesRecord, record);
    Coroutine::DoStop(*record);
}

void DuviZaderadir::StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    Coroutine::CancelDelayedCalls(*this, &RecordRunsEnumerator, enumerator.GetBackendPointer());
    for (Coroutine* record : m_ActiveCoroutines)
    {
        if (record->GetEnumerator() == enumerator)
        {
            Coroutine::DoStop(*record);
            return;
        }
    }
}

void DuviZaderadir::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    Coroutine::CancelDelayedCalls(*this, nullptr, nullptr);
    while (!m_ActiveCoroutines.empty())
        Coroutine::DoStop(*m_ActiveCoroutines.front().GetData());
}
