#pragma once
// A value that owns one handle of the managed runtime's collector. A strong handle keeps its object
// alive and caches it; a weak one watches it without keeping it (the target becomes null once the
// object is collected). Copying does not duplicate the runtime handle: the holder releases it once
// (Release or ReleaseAndClear) before forgetting it. No lock of its own: a holder that shares one
// between threads guards it.
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

enum ScriptingGCHandleWeakness : int32_t
{
    GCHANDLE_INVALID = 0,
    GCHANDLE_WEAK = 1,
    GCHANDLE_STRONG = 2,
};

class ScriptingGCHandle
{
public:
    void Acquire(ScriptingObjectPtr object, ScriptingGCHandleWeakness weakness);
    void AcquireStrong(ScriptingObjectPtr object) { Acquire(object, GCHANDLE_STRONG); }
    void AcquireWeak(ScriptingObjectPtr object) { Acquire(object, GCHANDLE_WEAK); }
    // Frees the runtime handle; the fields stay as they are.
    void Release() const;
    void ReleaseAndClear();

    // The object: the cached target of a strong handle, otherwise the runtime's current target.
    ScriptingObjectPtr Resolve() const;
    // Whether a runtime handle is held (a weak one may have lost its target).
    bool HasTarget() const { return m_Handle != 0; }
    bool HasTargetInCurrentDomain() const;
    ScriptingGCHandleWeakness GetWeakness() const { return m_Weakness; }

    static ScriptingObjectPtr ResolveBackendNativeGCHandle(unsigned long long handle);
    // Takes a bare handle that managed code passed back, so that it can be released.
    void FromScriptingBackendNativeGCHandle(unsigned long long handle);
    static unsigned long long ToScriptingBackendNativeGCHandle(ScriptingGCHandle handle);

private:
    unsigned long long m_Handle = 0;
    ScriptingGCHandleWeakness m_Weakness = GCHANDLE_INVALID;
    ScriptingObjectPtr m_Target;
};
