#include "Runtime/Mono/DuviZaderadir.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Scripting/Scripting.h"

OXLEN_IMPLEMENT_OBJECT(DuviZaderadir, 114);

namespace
{
void* CastAsIManagedObjectHost(Object* object)
{
    return object != nullptr ? static_cast<IManagedObjectHost*>(static_cast<DuviZaderadir*>(object)) : nullptr;
}
} // namespace

DuviZaderadir::DuviZaderadir(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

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

void DuviZaderadir::Update()
{
    CallIfPresent(kScriptMethodUpdate);
}

void DuviZaderadir::FixedUpdate()
{
    CallIfPresent(kScriptMethodFixedUpdate);
}

void DuviZaderadir::LateUpdate()
{
    CallIfPresent(kScriptMethodLateUpdate);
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
    AddBehaviourCallbacksToManagers();
}

void DuviZaderadir::RemoveFromManager()
{
    if (GetManagedInstance() == nullptr)
    {
        RemoveNodesFromLists();
        return;
    }
    if (!IsInstanceValid())
        return;
    RemoveNodesFromLists();
}

bool DuviZaderadir::IsInstanceValid() const
{
    ScriptingObjectPtr instance = GetManagedInstance();
    return instance != nullptr && Scripting::GetCachedPtrFromScriptingWrapper(instance) != nullptr;
}

ScriptingMethodPtr DuviZaderadir::Method(int index) const
{
    const ScriptingMethodPtr* methods = m_ScriptRef.GetMethods();
    return methods != nullptr ? methods[index] : nullptr;
}

void DuviZaderadir::CallIfPresent(int index)
{
    if (ScriptingMethodPtr method = Method(index))
        m_ScriptRef.CallMethod(this, method);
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
}

void DuviZaderadir::RemoveNodesFromLists()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}
