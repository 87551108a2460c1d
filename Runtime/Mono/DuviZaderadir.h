#pragma once
// DuviZaderadir: the script component, an engine behaviour whose logic is an instance of a managed
// script class. One native class serves script components on game objects, scriptable objects
// (no game object) and state-machine behaviours, told apart by the kind of the script's class
// cache. The script, its class cache and the instance are held by the script reference
// (ManagedDuviZaderadirRef); the component is the managed-object host serialization reaches it
// through. While enabled on an active game object with an instance it joins the update managers
// for the script methods its class has, and receives Awake (once), OnEnable, later Start and then its
// update calls; engine messages reach the script through the class's method table, and the scripts'
// coroutines run as records in the component's list. Main thread; the destructor may run on the
// deletion thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ManagedDuviZaderadirRef.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Utilities/LinkedList.h"

struct ConstVariantRef;
struct MessageData;
class ScriptingExceptionPtr;
enum CallObjectState : int32_t;

class DuviZaderadir : public Behaviour, public IManagedObjectHost
{
    OXLEN_DECLARE_OBJECT(DuviZaderadir, Behaviour)
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    // Without engine data only the instance's fields; with it the behaviour's fields, the script
    // reference and the name. The whole object (Transfer(transfer)) is both, engine data first.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer, bool withEngineData);
    DuviZaderadir(MemLabelId label, ObjectCreationMode mode);
    // The managed-object host attribute.
    static const ConstVariantRef* RegisterAttributes(size_t& count);
    // The message callbacks of the type and the script component behind the scripts' internal calls.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Stops every coroutine before the behaviour leaves its managers.
    void Deactivate(DeactivateOperation operation) override;
    void WillDestroyComponent() override;
    void MainThreadCleanup() override;
    // Outside play, the script's own Reset.
    void SmartReset() override;
    bool IsAScriptedObject() const override { return true; }
    // The game object's name, else the component's own.
    const char* GetName() const override;
    void SetName(const char* name) override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    // The delayed Start scheduled when the component joins its managers; 1 always.
    static CallObjectState DelayedStartCall(Object* object, void* userData);

    // Messages: the handler's all-messages callbacks of the type, and the game object's mask of the
    // optimised messages the script handles.
    static void HandleNotifications(void* receiver, int messageID, MessageData& data);
    static bool CanHandleNotifications(void* receiver, int messageID, MessageData& data);
    uint32_t CalculateSupportedMessages() override;

    // Calls the method with at most one argument; a method returning an enumerator becomes a
    // coroutine (returned while it runs). The exception form returns the exception unlogged.
    ScriptingObjectPtr InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                      ScriptingExceptionPtr* exception);
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    Coroutine* HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returned);

    // Coroutines (DuviZaderadirCoroutines.cpp).
    Coroutine* StartCoroutine(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr enumerator);
    void StopCoroutine(const char* name);
    void StopCoroutineManaged(Coroutine* record);
    void StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr enumerator);
    void StopAllCoroutines();
    List<Coroutine>& GetActiveCoroutines() { return m_ActiveCoroutines; }

    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    // Destroying the component then raises the managed cancellation.
    void OnCancellationTokenCreated() { m_CancellationTokenCreated = true; }
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }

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
    // A behaviour made at run time: Reset, SmartReset, and with `awake` woken as made from code.
    static void ResetAndApplyDefaultReferencesOnNewDuviZaderadir(DuviZaderadir& behaviour, bool awake);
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
    bool IsGameObjectActive() const;
    ScriptingMethodPtr Method(int index) const;
    // Through the script reference; whether the call completed. True when the slot is empty.
    bool CallIfPresent(int index);
    void CallAwake();
    // Start before the first update-type call.
    void CallStartIfNeeded();
    void CallUpdateMethod(int index);
    void AddBehaviourCallbacksToManagers();
    void RemoveNodesFromLists();

    core::string m_Name;
    List<Coroutine> m_ActiveCoroutines;
    ListNode<Behaviour> m_UpdateNode{this};
    ListNode<Behaviour> m_FixedUpdateNode{this};
    ListNode<Behaviour> m_LateUpdateNode{this};
    ManagedDuviZaderadirRef m_ScriptRef;
    bool m_DidAwake = false;
    // Set before Start is called.
    bool m_DidStart = false;
    bool m_UseGUILayout = true;
    bool m_WillDestroy = false;
    // A pending delayed Start runs only while it is set.
    bool m_IsAddedToManager = false;
    bool m_CancellationTokenCreated = false;
};
