#pragma once
// ManagedReferenceUtility: the reference ids of one managed-object host's registry, as native code
// and scripts query and assign them. -2 names the null reference, -1 an object without id; other
// negative ids are reserved. A host that does not carry managed data is reported in the log and
// every call answers with its failure value. Main thread (the internal calls' thread check).
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class ManagedReferencesRegistry;

namespace ManagedReferenceUtility
{
// The host's registry, created when `create` is set and there is none; null for host 0, for an
// object that cannot be found and (with an error) for one that is no managed-object host.
ManagedReferencesRegistry* GetRegistry(PPtr<Object> host, bool create);

// Registers the object under the id, making the host's registry. False (with an error) for a
// reserved id, for an object whose class cannot be serialized by reference, for an object that has
// another id and for an id of another object; false for a null object and for a host that cannot
// have a registry. True when the object has the id already.
bool SetManagedReferenceIdForObject(PPtr<Object> host, ScriptingObjectPtr obj, int64_t id);
// -2 for a null object, -1 when the host has no registry or the object no id.
int64_t GetManagedReferenceIdForObject(PPtr<Object> host, ScriptingObjectPtr obj);
// Null for -2, for a host without registry and for an id without live object.
ScriptingObjectPtr GetManagedReference(PPtr<Object> host, int64_t id);
// Ascending; empty for a host without registry (temporary memory).
dynamic_array<int64_t> GetManagedReferenceIds(PPtr<Object> host);
} // namespace ManagedReferenceUtility
