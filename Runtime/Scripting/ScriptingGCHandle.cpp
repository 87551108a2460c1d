#include "Runtime/Scripting/ScriptingGCHandle.h"

#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, ScriptingGCHandleWeakness weakness)
{
    m_Weakness = weakness;
    if (object == nullptr)
    {
        m_Handle = 0;
        return;
    }
    // A strong handle also keeps the object in place, for the addresses of pinned arrays.
    m_Handle = weakness == GCHANDLE_WEAK ? scripting_gchandle_new_weakref(object, false)
                                         : scripting_gchandle_new(object, true);
    NatrunBinding::natrun_gc_wbarrier_set_field(nullptr, m_Target.GetSlot(),
                                                weakness == GCHANDLE_WEAK ? nullptr : object.GetBackendPointer());
}

void ScriptingGCHandle::Release() const
{
    if (m_Handle != 0)
        scripting_gchandle_free(m_Handle);
}

void ScriptingGCHandle::ReleaseAndClear()
{
    Release();
    m_Handle = 0;
    m_Weakness = GCHANDLE_INVALID;
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    if (m_Weakness == GCHANDLE_STRONG)
        return m_Target;
    return m_Handle != 0 ? ResolveBackendNativeGCHandle(m_Handle) : ScriptingObjectPtr();
}

bool ScriptingGCHandle::HasTargetInCurrentDomain() const
{
    return m_Handle != 0 && NatrunBinding::natrun_gchandle_get_target(static_cast<uint32_t>(m_Handle)) != nullptr;
}

ScriptingObjectPtr ScriptingGCHandle::ResolveBackendNativeGCHandle(unsigned long long handle)
{
    ScriptingObjectPtr target;
    NatrunBinding::natrun_gc_wbarrier_set_field(
        nullptr, target.GetSlot(), NatrunBinding::natrun_gchandle_get_target(static_cast<uint32_t>(handle)));
    return target;
}

void ScriptingGCHandle::FromScriptingBackendNativeGCHandle(unsigned long long handle)
{
    m_Handle = handle;
    m_Weakness = GCHANDLE_INVALID;
    m_Target = nullptr;
}

unsigned long long ScriptingGCHandle::ToScriptingBackendNativeGCHandle(ScriptingGCHandle handle)
{
    return handle.m_Handle;
}
