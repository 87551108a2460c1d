#include "Runtime/Serialize/ManagedReferenceUtility.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueueBuilder.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
// Messages name this source in every build.
constexpr const char* kSource = "./Runtime/Serialize/ManagedReferenceUtility.cpp";
} // namespace

namespace ManagedReferenceUtility
{
ManagedReferencesRegistry* GetRegistry(PPtr<Object> host, bool create)
{
    if (host.GetInstanceID() == 0)
        return nullptr;
    Object* object = host;
    if (object == nullptr)
        return nullptr;
    IManagedObjectHost* managedHost = IManagedObjectHost::ReinterpretCast(object);
    if (managedHost == nullptr)
    {
        DebugStringToFile("The object does not support [SerializeReference]. Check that it derives from a supported "
                          "type, for example DuviZaderadir or ScriptableObject.",
                          kSource, __LINE__, -1, kLogModeError);
        return nullptr;
    }
    SerializableManagedRef* reference = managedHost->GetManagedReference();
    return reference != nullptr ? reference->GetManagedReferencesRegistry(create) : nullptr;
}

bool SetManagedReferenceIdForObject(PPtr<Object> host, ScriptingObjectPtr obj, int64_t id)
{
    if (obj == nullptr)
        return false;
    ManagedReferencesRegistry* registry = GetRegistry(host, true);
    if (registry == nullptr)
        return false;
    if (id < 0)
    {
        DebugStringToFile("Negative managed reference IDs are reserved and cannot be set using "
                          "SetManagedReferenceIdForObject.",
                          kSource, __LINE__, -1, kLogModeError);
        return false;
    }
    ScriptingClassPtr klass = scripting_object_get_class(obj);
    if (klass == nullptr)
        return false;
    // The object's own class is what its data is written as, so it must be a concrete serializable one.
    if (!CanTransferTypeAsNestedObject(klass, kTransferByValue))
    {
        DebugStringToFile("The provided object cannot be assigned a managed reference ID because it cannot be "
                          "serialized on a [SerializeReference] field.",
                          kSource, __LINE__, -1, kLogModeError);
        return false;
    }
    const int64_t current = registry->LookupIDByInstance(obj);
    if (current == id)
        return true;
    if (current == ManagedReferencesRegistry::kNoRefId)
        return registry->TrackInstance(id, obj, kTrackKeepAndLogOnConflict);
    DebugStringToFile(Format("The provided object cannot be assigned managed reference ID %lld because it is already "
                             "assigned ID %lld.",
                             static_cast<long long>(id), static_cast<long long>(current))
                          .c_str(),
                      kSource, __LINE__, -1, kLogModeError);
    return false;
}

int64_t GetManagedReferenceIdForObject(PPtr<Object> host, ScriptingObjectPtr obj)
{
    if (obj == nullptr)
        return ManagedReferencesRegistry::kNullRefId;
    ManagedReferencesRegistry* registry = GetRegistry(host, false);
    return registry != nullptr ? registry->LookupIDByInstance(obj) : ManagedReferencesRegistry::kNoRefId;
}

ScriptingObjectPtr GetManagedReference(PPtr<Object> host, int64_t id)
{
    if (id == ManagedReferencesRegistry::kNullRefId)
        return ScriptingObjectPtr();
    ManagedReferencesRegistry* registry = GetRegistry(host, false);
    return registry != nullptr ? registry->LookupInstanceByIDForReuse(id) : ScriptingObjectPtr();
}

dynamic_array<int64_t> GetManagedReferenceIds(PPtr<Object> host)
{
    ManagedReferencesRegistry* registry = GetRegistry(host, false);
    return registry != nullptr ? registry->GetAllInstanceIDs() : dynamic_array<int64_t>(kMemTempAlloc);
}
} // namespace ManagedReferenceUtility
