#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/TransferConstantString.h"
#include "Runtime/Serialize/TransferObject.h"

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

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferConstantString(m_Name, "m_Name", kMetaOmittable | kMetaInternal, GetMemoryLabel(), transfer);
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
