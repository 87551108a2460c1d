#include "Runtime/Export/Scripting/AsyncOperation.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

AsyncOperation::~AsyncOperation()
{
    // A coroutine still waiting loses its reference with the operation.
    if (m_CoroutineCleanup != nullptr)
        m_CoroutineCleanup(m_CoroutineUserData);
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

void AsyncOperation::InvokeCoroutine()
{
    // Taken first: the callbacks may install a new wait on this operation or release it.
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
        if (Object* owner = Object::IDToPointer(ownerID))
            resume(owner, userData);
    }
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemLabelId label = m_Label;
    void* block = this;
    this->~AsyncOperation();
    OXLEN_FREE(label, block);
}

void AsyncOperation::SetCachedScriptingObject(ScriptingObjectPtr object)
{
    ClearCachedScriptingObject();
    if (object != nullptr)
        m_CachedScriptingObject.AcquireWeak(object);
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

void ReleaseAsyncOperationFromScripts(AsyncOperation* operation)
{
    if (operation == nullptr)
        return;
    operation->ClearCachedScriptingObject();
    operation->Release();
}
