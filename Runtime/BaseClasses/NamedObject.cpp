#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Profiler/ProfilerSampling.h"

OXLEN_IMPLEMENT_OBJECT(NamedObject, 130);

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode)
{
    m_Name.create_empty();
}

void NamedObject::SetName(const char* name)
{
    if (strcmp(name, GetName()) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
    profiler_set_object_name(GetInstanceID(), GetName());
}
