#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReferencesBlock.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/APIUpdating/APIUpdating.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/StreamedBinaryReadSupport.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"

namespace
{
constexpr const char kEndOfTypeListKlassName[] = "Terminus";
constexpr const char kEndOfTypeListNameSpace[] = "OxlenEngine.DMAT";
constexpr const char kEndOfTypeListAssembly[] = "FAKE_ASM";
// The id and three empty strings.
constexpr size_t kSmallestRecordBytes = 8 + 3 * 4;

bool ReadString(StreamedBinaryRead& transfer, core::string& text)
{
    int32_t length = 0;
    if (!ReadCheckedCount(transfer, 1, length))
        return false;
    text.resize(size_t(length));
    if (length != 0)
        transfer.GetCachedReader().Read(&text[0], size_t(length));
    transfer.Align();
    return !transfer.GetCachedReader().IsOutOfBounds();
}

// One record; false when the block must not be read further (end of list, unresolved type, end
// of the data).
bool ReadRecord(StreamedBinaryRead& transfer, ManagedReferencesTransferState& state, int32_t version, int64_t index,
                dynamic_array<int64_t>& nullIds)
{
    if (transfer.HasInvalidData())
        return false;
    CachedReader& reader = transfer.GetCachedReader();
    int64_t id = index;
    if (version >= 2)
        reader.Read(&id, sizeof(id));
    if (reader.IsOutOfBounds())
        return false;
    ScriptingObjectPtr reused = state.GetInstanceForReuse(id);
    RecordType type;
    if (!ReadString(transfer, type.className) || !ReadString(transfer, type.nameSpace) ||
        !ReadString(transfer, type.assemblyName))
        return false;
    const bool endOfList = type.IsEndOfList();
    ScriptingClassPtr klass = nullptr;
    if (!endOfList && !type.className.empty())
    {
        klass = APIUpdating::Queries::ResolveTypeFromName(type.assemblyName.c_str(), type.nameSpace.c_str(),
                                                          type.className.c_str());
        if (klass == nullptr)
            transfer.SetInvalidData(true);
    }
    ScriptingObjectPtr instance;
    if (klass != nullptr)
    {
        instance = ReferencedInstanceFor(state, id, klass, reused);
        if (instance)
            TransferScriptingObjectFields(transfer, GeneralMonoObject::ForObject(instance, klass));
    }
    if (transfer.HasInvalidData())
    {
        WarningStringMsg("Unknown managed type referenced: %s",
                         ManagedReferencesRegistry::FQN(type.assemblyName, type.nameSpace, type.className).c_str());
        return false;
    }
    RegisterRecordInstance(state, version, id, instance, endOfList, nullIds);
    return !endOfList && !reader.IsOutOfBounds();
}
} // namespace

bool RecordType::IsEndOfList() const
{
    return className == kEndOfTypeListKlassName && nameSpace == kEndOfTypeListNameSpace &&
           assemblyName == kEndOfTypeListAssembly;
}

void RegisterRecordInstance(ManagedReferencesTransferState& state, int32_t version, int64_t id,
                            ScriptingObjectPtr instance, bool endOfList, dynamic_array<int64_t>& nullIds)
{
    if (version >= 2)
    {
        state.RegisterReferenceInstanceDuringRead(id, instance);
    }
    else if (!endOfList)
    {
        if (instance)
        {
            state.RegisterReferenceInstanceDuringRead(id, instance);
        }
        else
        {
            nullIds.push_back(id);
            state.RegisterReferenceInstanceDuringRead(ManagedReferencesRegistry::kNullRefId, ScriptingObjectPtr());
        }
    }
}

ScriptingObjectPtr ReferencedInstanceFor(ManagedReferencesTransferState& state, int64_t id, ScriptingClassPtr klass,
                                         ScriptingObjectPtr reused)
{
    // A reused instance of another class would take fields laid out for the record's class.
    if (reused && scripting_object_get_class(reused) != klass)
        state.ForgetInstanceDuringRead(id);
    else if (reused)
        return reused;
    if (scripting_class_is_generic(klass) && !scripting_class_is_inflated(klass))
    {
        ErrorStringMsg("Cannot create an object for class %s that is not yet fully instantiated!",
                       scripting_class_get_name(klass));
        return ScriptingObjectPtr();
    }
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr instance = scripting_object_new_and_invoke_default_constructor(klass, &exception);
    if (exception.GetException() != nullptr)
        Scripting::LogException(exception, 0, nullptr, true);
    return instance;
}

void TransferReferencesBlock(StreamedBinaryRead& transfer, ManagedReferencesTransferState& state)
{
    CachedReader& reader = transfer.GetCachedReader();
    int32_t version = 0;
    reader.Read(&version, sizeof(version));
    if (reader.IsOutOfBounds())
        return;
    state.SetVersion(version);
    if (version >= 3)
    {
        ErrorString("The list of [SerializeReference] objects being deserialized is from a more recent version of "
                    "Oxlen. This is not supported and objects will be skipped.");
        return;
    }
    dynamic_array<int64_t> nullIds(kMemTempAlloc);
    if (version == 2)
    {
        int32_t count = 0;
        if (!ReadCheckedCount(transfer, kSmallestRecordBytes, count))
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!ReadRecord(transfer, state, version, i, nullIds))
                break;
        }
        transfer.Align();
    }
    else
    {
        for (int64_t index = 0; reader.GetRemainingBytes() != 0; ++index)
        {
            if (!ReadRecord(transfer, state, version, index, nullIds))
                break;
        }
    }
    if (!transfer.HasInvalidData() && !reader.IsOutOfBounds())
        state.PerformFixups(nullIds);
}
