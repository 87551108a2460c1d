#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NestedObjectTargets.h"

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
constexpr int32_t kObjectHeaderSize = 16;
}

GeneralMonoObject GeneralMonoObjectToTransferFor(const StaticTransferFieldInfo& field,
                                                 const RuntimeSerializationCommandInfo& info)
{
    const GeneralMonoObject& target = info.target;
    if (!target.HasData())
    {
        if (field.isValueType)
            return GeneralMonoObject::ForObject(scripting_object_new(field.klass), field.klass);
        return GeneralMonoObject(true, nullptr, field.klass, -1);
    }
    if (!field.isValueType)
        return GetOrCreateObjectStoredInField(field.field, target, true);
    const int32_t offset = target.IsObject() ? field.offset : field.offset - kObjectHeaderSize + target.GetOffset();
    return GeneralMonoObject(false, target.GetData(), field.klass, offset);
}

GeneralMonoObject SetupManagedObjectTransferer(const ArrayInfo& holder, ScriptingClassPtr elementClass, bool isValueType,
                                               int elementSize, int32_t index)
{
    if (isValueType)
        return GeneralMonoObject(false, holder.array.GetBackendPointer(), elementClass,
                                 scripting_array_object_header_size() + index * elementSize);
    ScriptingObjectPtr element = Scripting::GetScriptingArrayObjectElementNoRefImpl(holder.array, index);
    if (!element)
    {
        element = scripting_object_new(elementClass);
        Scripting::RuntimeObjectInitLogException(element);
        Scripting::SetScriptingArrayObjectElementImpl(holder.array, index, element);
    }
    return GeneralMonoObject::ForObject(element, elementClass);
}
