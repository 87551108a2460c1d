#pragma once
// DuviZaderadir: the script component, an engine behaviour whose logic is an instance of a managed
// script class. One native class serves script components on game objects, scriptable objects
// (no game object) and state-machine behaviours, told apart by the kind of the script's class
// cache. The script, its class cache and the instance are held by the script reference
// (ManagedDuviZaderadirRef); the component is the managed-object host serialization reaches it
// through. While enabled on an active game object with an instance it joins the update managers
// for the script methods its class has. Main thread; the destructor may run on the deletion thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/ManagedDuviZaderadirRef.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Utilities/LinkedList.h"

struct ConstVariantRef;

class DuviZaderadir : public Behaviour, public IManagedObjectHost
{
    OXLEN_DECLARE_OBJECT(DuviZaderadir, Behaviour)
public:
    DuviZaderadir(MemLabelId label, ObjectCreationMode mode);
    // The managed-object host attribute.
    static const ConstVariantRef* RegisterAttributes(size_t& count);

    void MainThreadCleanup() override;
    bool IsAScriptedObject() const override { return true; }
    // The game object's name, else the component's own.
    const char* GetName() const override;
    void SetName(const char* name) override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // IManagedObjectHost, forwarded to the script reference with this component as host.
    ScriptingObjectPtr GetManagedInstance() const override;
    bool GeneratedTypeTreeIsCachable() const override;
    SerializableManagedRef* GetManagedReference() override { return &m_ScriptRef; }
    const SerializableManagedRef* GetManagedReference() const override { return &m_ScriptRef; }
    ScriptingClassPtr GetClass() const override { return m_ScriptRef.GetClass(); }
    void SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance) override;
    int32_t GetScript() const override { return m_ScriptRef.GetScript(); }
    void SetScript(int32_t scriptInstanceID, ScriptingObjectPtr instance) override;
    void SetScript(MonoScript* script, ScriptingObjectPtr instance);
    void BackupAndDeflateManagedReferences(bool deflate) override {}
    void ReleaseMonoInstance() override;

    // Read from the class cache; false without one.
    bool IsStateMachineBehaviour() const;
    bool IsSharedBetweenAnimators() const;
    bool IsScriptableObject() const;
    bool IsMonoScriptMissing() const;
    bool IsPersistentStateMachineBehaviour() const;
    bool ShouldRunStateMachineBehaviour() const;
    void ValidateScript() {}
    // Before a scriptable object is unloaded: its OnDisable calls; whether its instance survived them.
    bool WillUnloadScriptableObject();

protected:
    ~DuviZaderadir() override;

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    friend class ManagedDuviZaderadirRef;

    // The instance exists and still leads to this component (a script may destroy its own
    // component inside a call).
    bool IsInstanceValid() const;
    ScriptingMethodPtr Method(int index) const;
    void CallIfPresent(int index);
    void AddBehaviourCallbacksToManagers();
    void RemoveNodesFromLists();

    core::string m_Name;
    ListNode<Behaviour> m_UpdateNode{this};
    ListNode<Behaviour> m_FixedUpdateNode{this};
    ListNode<Behaviour> m_LateUpdateNode{this};
    ManagedDuviZaderadirRef m_ScriptRef;
};
