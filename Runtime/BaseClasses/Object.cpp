#include "Runtime/BaseClasses/Object.h"

#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"
#include "Runtime/Scripting/Scripting.h"

Object::Object(MemLabelId label, ObjectCreationMode)
    : m_InstanceID(0),
      m_Flags((uint32_t(label.identifier) & kLabelIdentifierMask) | (kUnassignedCachedTypeIndex << kTypeIndexShift)),
      m_EventList(nullptr), m_Label(label)
{
}

size_t Object::GetOffsetOfInstanceIdMember()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The managed side reads instance ids here, directly after the virtual table pointer.
    static_assert(offsetof(Object, m_InstanceID) == 8);
    return offsetof(Object, m_InstanceID);
#pragma GCC diagnostic pop
}

void Object::CalculateCachedTypeIndex(Object* object)
{
    const uint32_t index = object->GetTypeVirtualInternal()->typeIndex;
    const uint32_t cached = index < RTTI::kMaxRuntimeTypeCount ? index : kUnassignedCachedTypeIndex;
    object->m_Flags =
        (object->m_Flags & ~(kUnassignedCachedTypeIndex << kTypeIndexShift)) | (cached << kTypeIndexShift);
}

void Object::SetHideFlags(HideFlags flags)
{
    m_Flags =
        (m_Flags & ~(kHideFlagsMask << kHideFlagsShift)) | ((uint32_t(flags) & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    profiler_change_persistence(m_InstanceID, IsPersistent(), persistent);
    m_Flags = persistent ? m_Flags | kPersistentBit : m_Flags & ~kPersistentBit;
}

int64_t Object::GetRuntimeMemorySize() const
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler == nullptr || !m_Label.HasRootReference())
        return 0;
    return int64_t(profiler->GetRootAllocationSize(m_Label.rootReference));
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    if (wrapper != nullptr)
    {
        m_CachedScriptingObject.AcquireStrong(wrapper);
        return;
    }
    // The wrapper outlives its object: it must no longer lead to it.
    if (ScriptingObjectPtr previous = m_CachedScriptingObject.Resolve())
        Scripting::SetCachedPtrOnScriptingWrapper(previous, nullptr);
    m_CachedScriptingObject.ReleaseAndClear();
}

void Object::AddEvent(EventCallback callback, void* userData)
{
    GetEventManager().AddEvent(m_EventList, callback, userData);
}

void Object::RemoveEvent(EventCallback callback, void* userData)
{
    GetEventManager().RemoveEvent(m_EventList, callback, userData);
}

bool Object::HasEvent(EventCallback callback, void* userData) const
{
    return GetEventManager().HasEvent(m_EventList, callback, userData);
}

void Object::InvokeEvent(int event)
{
    GetEventManager().InvokeEvent(m_EventList, this, event);
}
