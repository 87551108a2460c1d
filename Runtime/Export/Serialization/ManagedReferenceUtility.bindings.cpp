#include "Runtime/Export/Serialization/ManagedReferenceUtility.bindings.h"

#include <cstdint>

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Serialize/ManagedReferenceUtility.h"

namespace
{
using namespace Marshalling;

// The host by instance id; a null host is id 0.
PPtr<Object> HostOf(ScriptingBackendNativeObjectPtrOpaque* host)
{
    return PPtr<Object>(Scripting::GetInstanceIDFor(ScriptingObjectPtr(host)));
}

// static bool ManagedReferenceUtility.SetManagedReferenceIdForObjectInternal(Object host, object obj, long id)
unsigned char ManagedReferenceUtility_CUSTOM_SetManagedReferenceIdForObjectInternal(
    ScriptingBackendNativeObjectPtrOpaque* host, ScriptingBackendNativeObjectPtrOpaque* obj, int64_t id)
{
    OXLEN_SCRIPTING_GUARD("SetManagedReferenceIdForObjectInternal");
    return ManagedReferenceUtility::SetManagedReferenceIdForObject(HostOf(host), ScriptingObjectPtr(obj), id) ? 1 : 0;
}

// static long ManagedReferenceUtility.GetManagedReferenceIdForObjectInternal(Object host, object obj)
int64_t
ManagedReferenceUtility_CUSTOM_GetManagedReferenceIdForObjectInternal(ScriptingBackendNativeObjectPtrOpaque* host,
                                                                      ScriptingBackendNativeObjectPtrOpaque* obj)
{
    OXLEN_SCRIPTING_GUARD("GetManagedReferenceIdForObjectInternal");
    return ManagedReferenceUtility::GetManagedReferenceIdForObject(HostOf(host), ScriptingObjectPtr(obj));
}

// static object ManagedReferenceUtility.GetManagedReferenceInternal(Object host, long id)
ScriptingBackendNativeObjectPtrOpaque*
ManagedReferenceUtility_CUSTOM_GetManagedReferenceInternal(ScriptingBackendNativeObjectPtrOpaque* host, int64_t id)
{
    OXLEN_SCRIPTING_GUARD("GetManagedReferenceInternal");
    return ManagedReferenceUtility::GetManagedReference(HostOf(host), id).GetBackendPointer();
}

// static long[] ManagedReferenceUtility.GetManagedReferenceIdsForObjectInternal(Object host)
ScriptingBackendNativeArrayPtrOpaque*
ManagedReferenceUtility_CUSTOM_GetManagedReferenceIdsForObjectInternal(ScriptingBackendNativeObjectPtrOpaque* host)
{
    OXLEN_SCRIPTING_GUARD("GetManagedReferenceIdsForObjectInternal");
    const dynamic_array<int64_t> ids = ManagedReferenceUtility::GetManagedReferenceIds(HostOf(host));
    return ArrayUnmarshaller<long long, int64_t, false>::UnmarshalArray(ids).GetBackendPointer();
}

const InternalCallEntry kManagedReferenceUtilityBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Serialization.ManagedReferenceUtility::SetManagedReferenceIdForObjectInternal",
                        ManagedReferenceUtility_CUSTOM_SetManagedReferenceIdForObjectInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.Serialization.ManagedReferenceUtility::GetManagedReferenceIdForObjectInternal",
                        ManagedReferenceUtility_CUSTOM_GetManagedReferenceIdForObjectInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.Serialization.ManagedReferenceUtility::GetManagedReferenceInternal",
                        ManagedReferenceUtility_CUSTOM_GetManagedReferenceInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.Serialization.ManagedReferenceUtility::GetManagedReferenceIdsForObjectInternal",
                        ManagedReferenceUtility_CUSTOM_GetManagedReferenceIdsForObjectInternal),
};
} // namespace

InternalCallTable GetManagedReferenceUtilityBindings()
{
    return MakeInternalCallTable(kManagedReferenceUtilityBindings);
}
