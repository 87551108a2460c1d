#include "Runtime/Export/Scripting/AsyncOperation.h"

#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

AsyncOperation::~AsyncOperation()
{
    // A coroutine still waiting loses its reference with the operation.
    CleanupCoroutine();
    ClearCachedScriptingObject();
}

void AsyncOperation::SetCoroutineCallback(CoroutineContinue resume, Object* owner, void* userData,
                                          CoroutineCleanup cleanup)
{
    m_CoroutineContinue = resume;
    m_CoroutineCleanup = cleanup;
    m_CoroutineUserData = userData;
    SetCoroutineBehaviour(owner);
}

void AsyncOperation::SetCoroutineBehaviour(Object* owner)
{
    m_CoroutineOwner = owner != nullptr ? owner->GetInstanceID() : 0;
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineContinue == nullptr && m_CoroutineCleanup == nullptr)
        return;
    const CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    m_CoroutineContinue = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineUserData = nullptr;
    m_CoroutineOwner = 0;
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::InvokeCoroutine()
{
    // Taken first: the callbacks may install a new wait on this operation.
    const CoroutineContinue resume = m_CoroutineContinue;
    const CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    const int32_t ownerID = m_CoroutineOwner;
    m_CoroutineContinue = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineUserData = nullptr;
    m_CoroutineOwner = 0;
    if (resume != nullptr && ownerID != 0)
    {
        // An owner that is stored in a loaded file but not in memory is read back for it.
        if (Object* owner = InstanceIDToObject(ownerID))
            resume(owner, userData);
    }
    if (cleanup != nullptr)
        cleanup(userData);

    if (!m_CachedScriptingObject.HasTarget())
        return;
    ScriptingObjectPtr managed = m_CachedScriptingObject.Resolve();
    const CoreScriptingClasses* core = GetCoreScriptingClassesPtr();
    if (managed != nullptr && core != nullptr && core->asyncOperationInvokeCompletionEvent != nullptr)
    {
        ScriptingInvocation invocation(managed, core->asyncOperationInvokeCompletionEvent);
        ScriptingExceptionPtr exception;
        invocation.Invoke(&exception);
    }
    // From now on only the scripts that hold the managed object keep it alive.
    ClearCachedScriptingObject();
}

void AsyncOperation::SetCachedScriptingObject(ScriptingObjectPtr object)
{
    ClearCachedScriptingObject();
    if (object != nullptr)
        m_CachedScriptingObject.AcquireStrong(object);
}

void AsyncOperation::ClearCachedScriptingObject()
{
    if (m_CachedScriptingObject.HasTarget())
        m_CachedScriptingObject.ReleaseAndClear();
}

ScriptingObjectPtr AsyncOperation::GetCachedScriptingObject() const
{
    return m_CachedScriptingObject.HasTarget() ? m_CachedScriptingObject.Resolve() : ScriptingObjectPtr();
}

ScriptingObjectPtr WrapAsyncOperationForScripts(AsyncOperation* operation, ScriptingClassPtr managedClass)
{
    if (operation == nullptr || managedClass == nullptr)
        return ScriptingObjectPtr();
    ScriptingObjectPtr managed = scripting_object_new(managedClass);
    if (managed == nullptr)
        return managed;
    std::memcpy(reinterpret_cast<char*>(managed.GetBackendPointer()) + scripting_object_header_size(), &operation,
                sizeof(operation));
    operation->SetCachedScriptingObject(managed);
    return managed;
}

AsyncOperation* AsyncOperationOfScriptObject(ScriptingObjectPtr managed)
{
    AsyncOperation* operation = nullptr;
    if (managed != nullptr)
        std::memcpy(&operation, reinterpret_cast<char*>(managed.GetBackendPointer()) + scripting_object_header_size(),
                    sizeof(operation));
    return operation;
}

void ReleaseAsyncOperationFromScripts(AsyncOperation* operation)
{
    if (operation == nullptr)
        return;
    operation->ClearCachedScriptingObject();
    operation->Release();
}
