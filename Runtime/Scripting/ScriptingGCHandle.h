#pragma once
// The handle through which a native object keeps its managed wrapper. No managed runtime is bound
// in this build, so the handle only holds the wrapper's address: there is no collector that could
// move or free it.
#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptingGCHandle
{
public:
    void AcquireStrong(ScriptingObjectPtr object) { m_Target = object; }
    void ReleaseAndClear() { m_Target = nullptr; }

    bool HasTarget() const { return m_Target != nullptr; }
    ScriptingObjectPtr Resolve() const { return m_Target; }

private:
    ScriptingObjectPtr m_Target = nullptr;
};
