#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/GeneralMonoObject.h"

#include <cstring>

#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
constexpr int32_t kObjectHeaderSize = 16;
}

void* GeneralMonoObject::FieldAddress(int32_t fieldOffset) const
{
    char* data = static_cast<char*>(m_Data);
    if (m_IsObject)
        return data + fieldOffset;
    return data + m_Offset + fieldOffset - kObjectHeaderSize;
}

ScriptingObjectPtr GeneralMonoObject::GetReferenceAt(int32_t fieldOffset) const
{
    NatrunObject* value;
    memcpy(&value, FieldAddress(fieldOffset), sizeof(value));
    return ScriptingObjectPtr(value);
}

void GeneralMonoObject::SetValueOnField(int32_t fieldOffset, ScriptingObjectPtr value) const
{
    scripting_gc_wbarrier_set_field(ScriptingObjectPtr(), static_cast<void**>(FieldAddress(fieldOffset)), value);
}

void GeneralMonoObject::SetTargetOfScriptingInvocation(ScriptingInvocation& invocation) const
{
    if (m_IsObject)
    {
        invocation.object = GetObject();
        return;
    }
    invocation.object = ScriptingObjectPtr();
    invocation.valueTarget = static_cast<char*>(m_Data) + m_Offset;
}

GeneralMonoObject GetOrCreateObjectStoredInField(ScriptingFieldPtr field, const GeneralMonoObject& holder, bool store)
{
    if (!holder.HasData())
        return GeneralMonoObject();
    const int32_t offset = int32_t(scripting_field_get_offset(field));
    ScriptingClassPtr klass = scripting_class_from_type(scripting_field_get_type(field));
    ScriptingObjectPtr object = holder.GetReferenceAt(offset);
    if (!object)
    {
        object = scripting_object_new(klass);
        Scripting::RuntimeObjectInitLogException(object);
        if (store)
            holder.SetValueOnField(offset, object);
    }
    return GeneralMonoObject::ForObject(object, klass);
}
