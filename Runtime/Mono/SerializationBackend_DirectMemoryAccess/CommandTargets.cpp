#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/CommandTargets.h"

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTreeQueries.h"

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

GeneralMonoObject SetupManagedObjectTransferer(const ArrayInfo& holder, ScriptingClassPtr elementClass,
                                               bool isValueType, int elementSize, int32_t index)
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

void ResizeHolder(ArrayInfo& holder, ScriptingClassPtr elementClass, int elementSize, int32_t count)
{
    if (holder.length == count && holder.array)
        return;
    holder.array = scripting_array_new(elementClass, elementSize, uintptr_t(count));
    holder.length = count;
}

ManagedReferencesTransferState* UsedReadState(TransferBase& transfer)
{
    ManagedReferencesTransferState* state = transfer.GetManagedReferencesTransferState();
    if (state != nullptr && !state->IsUsed())
    {
        state->PrepareForTransfer(false, false);
        state->SetUsed();
    }
    return state;
}

void PrepareReadStateForElements(TransferBase& transfer, const ArrayInfo& holder, ScriptingClassPtr elementClass)
{
    ManagedReferencesTransferState* state = transfer.GetManagedReferencesTransferState();
    if ((holder.length == -1 || holder.length == 0) && state != nullptr && !state->IsUsed() &&
        TypeTreeQueries::HasManagedReferences(elementClass))
        UsedReadState(transfer);
}

void InvokeAfterDeserialization(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    TransferBase& transfer = *info.transfer;
    if (!args.afterDeserialization || transfer.HasFlag(kTransferCloning) || !info.target.HasData())
        return;
    if (ManagedReferencesTransferState* state = transfer.GetManagedReferencesTransferState();
        state != nullptr && state->IsUsed())
    {
        state->RegisterDeferredDeserializationCallback(info.target, args.method);
        return;
    }
    InvokeSerializationCallback(info.target, args.method);
}

void InvokeSerializationCallback(const GeneralMonoObject& target, ScriptingMethodPtr method)
{
    ScriptingInvocation invocation(method);
    target.SetTargetOfScriptingInvocation(invocation);
    ScriptingExceptionPtr exception;
    invocation.Invoke<void>(&exception);
}
