#include "Runtime/Serialize/ManagedReferenceUtility.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Serialize/IManagedObjectHost.h"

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
