#include "Runtime/Export/Scripting/AsyncOperation.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

AsyncOperation::~AsyncOperation()
{
    ClearCachedScriptingObject();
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
