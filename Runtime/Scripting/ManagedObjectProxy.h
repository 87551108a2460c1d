#pragma once
// What the generated managed-object proxies (Runtime/Scripting/Proxies/..., written from
// Runtime/Scripting/Generated/ManagedSurface.txt) share. A proxy class stands for one managed type
// of the engine's assemblies: as statics it holds the type's class handle and a strong handle on an
// empty array of it, filled when the managed assemblies are loaded and cleared before they go
// (ScriptingManagedObjectProxyRegistry); a proxy value stands for one managed object of the type and
// carries the typed callers of its methods. Main thread; readers must not run during a rebuild.
#include <cstdint>

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// A field offset that a proxy caches: -1 and a null field until the field has been found.
struct ScriptingFieldAccessInfo
{
    int32_t offset;
    const char* name;
    ScriptingFieldPtr field;
};

class ManagedObjectProxy
{
public:
    ManagedObjectProxy() = default;
    // Stored, as every copy, through the collector's write barrier.
    explicit ManagedObjectProxy(ScriptingObjectPtr object);
    ManagedObjectProxy(const ManagedObjectProxy& other);
    ManagedObjectProxy& operator=(const ManagedObjectProxy& other);

    ScriptingObjectPtr GetScriptingObject() const { return m_Object; }

protected:
    ScriptingObjectPtr m_Object;
};

// The fill of a proxy: the class looked up by namespace and class name (a nested type by its whole
// path, "Outer/Inner"); when found, a new strong handle on an empty array of it. A class that is
// not found leaves both null and empty, silently.
void FillManagedObjectProxy(const char* assembly, const char* nameSpace, const char* name, uint32_t elementSize,
                            ScriptingClassPtr& klass, ScriptingGCHandle& emptyArray);
// The clear: the class handle null, the array's handle released.
void ClearManagedObjectProxy(ScriptingClassPtr& klass, ScriptingGCHandle& emptyArray);
// A field of a found class; a missing field (or class) keeps offset -1 and a null field.
void FillScriptingFieldAccessInfo(ScriptingClassPtr klass, const char* fieldName, ScriptingFieldAccessInfo& info);
// Back to offset -1 and a null field; the label stays.
void ClearScriptingFieldAccessInfo(ScriptingFieldAccessInfo& info);
