#include "Runtime/Mono/DuviZaderadir.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/DuviZaderadirScriptComponent.h"
#include "Runtime/Mono/ScriptLog.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializableManagedRefTransfer.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(DuviZaderadir, 114);

namespace
{
void* CastAsIManagedObjectHost(Object* object)
{
    return object != nullptr ? static_cast<IManagedObjectHost*>(static_cast<DuviZaderadir*>(object)) : nullptr;
}

// What the animation system passes after writing animated values into the object.
constexpr int kAnimationAwakeFromLoad = 16;

// Fixed-frame-rate, dynamic-frame-rate and start-up points: never the pass that scheduled it.
constexpr uint32_t kDelayedStartMode =
    DelayedCallManager::kCallInFixedStep | DelayedCallManager::kCallInFrame | DelayedCallManager::kCallAtStartupStep;
} // namespace

DuviZaderadir::DuviZaderadir(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void DuviZaderadir::InitializeClass()
{
    MessageHandler::Get().RegisterAllMessagesCallback(TypeOf<DuviZaderadir>(), &HandleNotifications,
                                                      &CanHandleNotifications);
    RegisterAllowNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    RegisterAllowNameConversion("DuviZaderadir", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    InstallDuviZaderadirScriptComponent();
}

void DuviZaderadir::CleanupClass()
{
    RemoveDuviZaderadirScriptComponent();
}

DuviZaderadir::~DuviZaderadir()
{
    m_ScriptRef.ThreadedCleanup();
}

const ConstVariantRef* DuviZaderadir::RegisterAttributes(size_t& count)
{
    static const ManagedObjectHostAttribute host = {CastAsIManagedObjectHost};
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(host)};
    count = 1;
    return attributes;
}

void DuviZaderadir::MainThreadCleanup()
{
    RemoveNodesFromLists();
    m_ScriptRef.MainThreadCleanup(this);
    Behaviour::MainThreadCleanup();
}

void DuviZaderadir::ResetAndApplyDefaultReferencesOnNewDuviZaderadir(DuviZaderadir& behaviour, bool awake)
{
    behaviour.Reset();
    behaviour.SmartReset();
    if (awake)
        behaviour.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void DuviZaderadir::SmartReset()
{
    if (GetManagedInstance() != nullptr && !IsWorldPlaying())
        m_ScriptRef.CallMethod(this, "Reset");
}

const char* DuviZaderadir::GetName() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : m_Name.c_str();
}

void DuviZaderadir::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name;
}

void DuviZaderadir::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->SetSupportedMessagesDirty();
    if (GetManagedInstance() == nullptr)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    const bool stateMachine = IsStateMachineBehaviour();
    if ((mode & kAnimationAwakeFromLoad) != 0 && IsGameObjectActive() && !stateMachine &&
        Method(kScriptMethodDidApplyAnimationProperties) != nullptr)
        CallIfPresent(kScriptMethodDidApplyAnimationProperties);
    if (!stateMachine && GetEnabled() && IsGameObjectActive())
    {
        // Awake and OnEnable come from AddToManager.
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    const bool disabledOnActive = !m_DidAwake && !stateMachine && IsGameObjectActive();
    const bool scriptable = !m_DidAwake && !stateMachine && IsScriptableObject();
    const bool runStateMachine = !m_DidAwake && ShouldRunStateMachineBehaviour() && GetEnabled();
    if (disabledOnActive || scriptable || runStateMachine)
    {
        CallAwake();
        if (!IsInstanceValid())
            return;
    }
    if (scriptable || runStateMachine)
    {
        if (IsInstanceValid())
            CallIfPresent(kScriptMethodEnableInternal);
        CallIfPresent(kScriptMethodEnable);
        if (!IsInstanceValid())
            return;
    }
    Behaviour::AwakeFromLoad(mode);
}

void DuviZaderadir::CallAwake()
{
    m_DidAwake = true;
    CallIfPresent(kScriptMethodInternalAwake);
    // A throwing Awake leaves the component disabled; since Awake counts as called, OnDisable follows.
    if (!CallIfPresent(kScriptMethodAwake) && IsInstanceValid())
        SetEnabled(false);
}

void DuviZaderadir::Deactivate(DeactivateOperation operation)
{
    StopAllCoroutines();
    Behaviour::Deactivate(operation);
}

void DuviZaderadir::WillDestroyComponent()
{
    if (m_WillDestroy)
    {
        LogScriptMessage(
            "DestroyImmediate should not be called on the same game object when destroying a DuviZaderadir",
            kLogModeError, GetInstanceID());
        return;
    }
    m_WillDestroy = true;
    if (GetManagedInstance() == nullptr || !m_DidAwake)
        return;
    if (IsScriptableObject())
    {
        CallIfPresent(kScriptMethodDisable);
        if (IsInstanceValid())
            CallIfPresent(kScriptMethodDisableInternal);
    }
    if (!IsInstanceValid())
        return;
    if (m_CancellationTokenCreated)
    {
        ScriptingExceptionPtr exception;
        Scripting::OxlenEngine::DuviZaderadirProxy(GetManagedInstance()).RaiseCancellation(&exception);
        if (exception.IsSet())
            Scripting::LogException(exception, GetInstanceID(), nullptr, true);
    }
    CallIfPresent(kScriptMethodDestroy);
}

void DuviZaderadir::Update()
{
    CallUpdateMethod(kScriptMethodUpdate);
}

void DuviZaderadir::FixedUpdate()
{
    CallUpdateMethod(kScriptMethodFixedUpdate);
}

void DuviZaderadir::LateUpdate()
{
    CallUpdateMethod(kScriptMethodLateUpdate);
}

void DuviZaderadir::CallStartIfNeeded()
{
    if (m_DidStart)
        return;
    m_DidStart = true;
    if (ScriptingMethodPtr start = Method(kScriptMethodStartCoroutine))
        InvokeMethodOrCoroutineChecked(start, ScriptingObjectPtr());
}

void DuviZaderadir::CallUpdateMethod(int index)
{
    if (IsStateMachineBehaviour() || GetManagedInstance() == nullptr)
        return;
    CallStartIfNeeded();
    if (!IsInstanceValid() || m_ScriptRef.GetMethods() == nullptr)
        return;
    if (Method(index) != nullptr && IsGameObjectActive())
        CallIfPresent(index);
}

CallObjectState DuviZaderadir::DelayedStartCall(Object* object, void*)
{
    DuviZaderadir* behaviour = static_cast<DuviZaderadir*>(object);
    if (behaviour->m_IsAddedToManager && !behaviour->m_DidStart)
        behaviour->CallStartIfNeeded();
    return kCallObjectReleaseUserData;
}

ScriptingObjectPtr DuviZaderadir::GetManagedInstance() const
{
    return m_ScriptRef.GetInstance(const_cast<DuviZaderadir*>(this));
}

bool DuviZaderadir::GeneratedTypeTreeIsCachable() const
{
    return m_ScriptRef.GeneratedTypeTreeIsCachable(const_cast<DuviZaderadir*>(this));
}

void DuviZaderadir::SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    m_ScriptRef.SetClass(this, klass, instance);
}

void DuviZaderadir::SetScript(int32_t scriptInstanceID, ScriptingObjectPtr instance)
{
    m_ScriptRef.SetScript(this, scriptInstanceID, instance);
}

void DuviZaderadir::SetScript(MonoScript* script, ScriptingObjectPtr instance)
{
    m_ScriptRef.SetScript(this, script, instance);
}

void DuviZaderadir::ReleaseMonoInstance()
{
    m_ScriptRef.ReleaseMonoInstance(this);
}

bool DuviZaderadir::IsStateMachineBehaviour() const
{
    const std::shared_ptr<MonoScriptCache> cache = m_ScriptRef.GetScriptCache().lock();
    return cache != nullptr && cache->stateMachineBehaviour;
}

bool DuviZaderadir::IsSharedBetweenAnimators() const
{
    const std::shared_ptr<MonoScriptCache> cache = m_ScriptRef.GetScriptCache().lock();
    return cache != nullptr && cache->sharedBetweenAnimators;
}

bool DuviZaderadir::IsScriptableObject() const
{
    const MonoScriptType type = m_ScriptRef.GetScriptType();
    return type == kMonoScriptScriptableClass || type == kMonoScriptReservedScriptableClass;
}

bool DuviZaderadir::IsMonoScriptMissing() const
{
    return m_ScriptRef.GetScriptType() == kMonoScriptNoClass;
}

bool DuviZaderadir::IsPersistentStateMachineBehaviour() const
{
    return IsStateMachineBehaviour() && IsPersistent();
}

bool DuviZaderadir::ShouldRunStateMachineBehaviour() const
{
    return IsStateMachineBehaviour() && (IsSharedBetweenAnimators() || !IsPersistentStateMachineBehaviour());
}

bool DuviZaderadir::WillUnloadScriptableObject()
{
    if (GetManagedInstance() == nullptr)
        return true;
    if ((!IsStateMachineBehaviour() && IsScriptableObject()) || ShouldRunStateMachineBehaviour())
    {
        CallIfPresent(kScriptMethodDisable);
        if (IsInstanceValid())
            CallIfPresent(kScriptMethodDisableInternal);
    }
    return IsInstanceValid();
}

void DuviZaderadir::AddToManager()
{
    if (GetManagedInstance() == nullptr || IsStateMachineBehaviour())
        return;
    m_IsAddedToManager = true;
    if (Method(kScriptMethodStartCoroutine) != nullptr)
        CallDelayed(&DelayedStartCall, PPtr<Object>(this), -10.0f, nullptr, 0.0f, nullptr, kDelayedStartMode);
    AddBehaviourCallbacksToManagers();
    if (!m_DidAwake)
    {
        CallAwake();
        if (!IsInstanceValid() || !GetEnabled())
            return;
    }
    if (IsGameObjectActive())
        CallIfPresent(kScriptMethodEnableInternal);
    if (Method(kScriptMethodEnable) != nullptr)
    {
        if (IsGameObjectActive())
            CallIfPresent(kScriptMethodEnable);
        if (!IsInstanceValid() || !GetEnabled())
            return;
    }
}

void DuviZaderadir::RemoveFromManager()
{
    if (GetManagedInstance() == nullptr)
    {
        RemoveNodesFromLists();
        m_IsAddedToManager = false;
        return;
    }
    if (!IsInstanceValid())
        return;
    RemoveNodesFromLists();
    if (!IsStateMachineBehaviour() && m_DidAwake)
    {
        CallIfPresent(kScriptMethodDisable);
        if (!IsInstanceValid())
            return;
        CallIfPresent(kScriptMethodDisableInternal);
        if (!IsInstanceValid())
            return;
    }
    m_IsAddedToManager = false;
}

bool DuviZaderadir::IsInstanceValid() const
{
    ScriptingObjectPtr instance = GetManagedInstance();
    return instance != nullptr && Scripting::GetCachedPtrFromScriptingWrapper(instance) != nullptr;
}

bool DuviZaderadir::IsGameObjectActive() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

ScriptingMethodPtr DuviZaderadir::Method(int index) const
{
    const ScriptingMethodPtr* methods = m_ScriptRef.GetMethods();
    return methods != nullptr ? methods[index] : nullptr;
}

bool DuviZaderadir::CallIfPresent(int index)
{
    ScriptingMethodPtr method = Method(index);
    return method == nullptr || m_ScriptRef.CallMethod(this, method);
}

void DuviZaderadir::AddBehaviourCallbacksToManagers()
{
    const int order = m_ScriptRef.GetExecutionOrder();
    if (Method(kScriptMethodUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (Method(kScriptMethodFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (Method(kScriptMethodLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (Method(kScriptMethodGUI) != nullptr && GetIIMGUI() == nullptr)
        printf_console("OnGUI function detected on DuviZaderadir, but not called, because IMGUI module is stripped.\n");
}

void DuviZaderadir::RemoveNodesFromLists()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}

template <class TransferFunction>
void DuviZaderadir::Transfer(TransferFunction& transfer, bool withEngineData)
{
    constexpr bool kHostsFields = std::is_same_v<TransferFunction, StreamedBinaryRead> ||
                                  std::is_same_v<TransferFunction, StreamedBinaryWrite> ||
                                  std::is_same_v<TransferFunction, GenerateTypeTreeTransfer> ||
                                  std::is_same_v<TransferFunction, SafeBinaryRead> ||
                                  std::is_same_v<TransferFunction, RemapPPtrTransfer>;
    if constexpr (kHostsFields)
    {
        if (withEngineData)
        {
            Super::Transfer(transfer);
            SerializableManagedRefTransfer::Transfer(*this, m_ScriptRef, transfer, true);
            transfer.Transfer(m_Name, "m_Name");
        }
        else
        {
            SerializableManagedRefTransfer::Transfer(*this, m_ScriptRef, transfer, false);
        }
    }
    else if (withEngineData)
    {
        // The instance's fields are transferred by the visitors above only; the others see the
        // engine part.
        Super::Transfer(transfer);
        PPtr<MonoScript> script(GetScript());
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(m_Name, "m_Name");
    }
}

template <class TransferFunction>
void DuviZaderadir::Transfer(TransferFunction& transfer)
{
    Transfer(transfer, true);
    Transfer(transfer, false);
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(DuviZaderadir)
