#pragma once
// ManagedDuviZaderadirRef: the script reference of every script component (DuviZaderadir). Its
// instance is the component's own managed wrapper. It keeps a direct pointer to the held class
// cache's method table for the component's dispatch, accepts behaviour and scriptable-object
// classes only, and re-registers an added component with its managers around a script change, so
// that a component never runs methods of its previous class. Main thread, except where the base
// says otherwise.
#include "Runtime/Scripting/ManagedReference/ObjectStoredSerializableManagedRef.h"

class ManagedDuviZaderadirRef : public ObjectStoredSerializableManagedRef
{
public:
    ManagedDuviZaderadirRef();
    ~ManagedDuviZaderadirRef() = default;

    // The host's name; "(null)" without host or name.
    core::string GetDisplayName(Object* host) override;
    bool WillBeDestroyed(Object* host) override;
    void RebuildMonoInstanceFromScriptChange(Object* host, ScriptingClassPtr klass,
                                             ScriptingObjectPtr instance) override;
    // While playing: reports a component left without class.
    void DoScriptRebuildWarning(Object* host) override;
    core::string FormatScriptTypeError() override;
    // A component on a game object takes no scriptable-object script; a scriptable object takes no
    // behaviour script.
    bool CanAssignScript(Object* host, MonoScript* script) const override;
    bool IsManagedClassCompatible(MonoScript* script, ScriptingClassPtr klass) override;
    // Behaviour and scriptable kinds only.
    bool IsValidScriptType(Object* host, MonoScriptType type) override;
    // The registry is kept.
    void DeflatingObject(Object* host) override;
    void SetScriptCache(std::shared_ptr<MonoScriptCache>& cache) override;

    // The class cache's method table (indexed by ScriptMethodIndex); null without one.
    const ScriptingMethodPtr* GetMethods() const { return m_Methods; }

private:
    const ScriptingMethodPtr* m_Methods;
};
