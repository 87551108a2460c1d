#include "Runtime/Mono/DuviZaderadirScriptComponent.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/IScriptComponent.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/IManagedObjectHost.h"

namespace
{
// The bindings only hand over behaviours of script classes; anything else is not a script
// component and the call does nothing.
DuviZaderadir* AsScriptComponent(Behaviour& behaviour)
{
    return behaviour.IsDerivedFrom<DuviZaderadir>() ? static_cast<DuviZaderadir*>(&behaviour) : nullptr;
}

class DuviZaderadirScriptComponent final : public IScriptComponent
{
public:
    void CleanupCoroutineGC(void* coroutine) override { Coroutine::CleanupCoroutineGC(coroutine); }

    void StopCoroutine(Behaviour& behaviour, const char* name) override
    {
        if (DuviZaderadir* component = AsScriptComponent(behaviour); component != nullptr && name != nullptr)
            component->StopCoroutine(name);
    }
    void StopAllCoroutines(Behaviour& behaviour) override
    {
        if (DuviZaderadir* component = AsScriptComponent(behaviour))
            component->StopAllCoroutines();
    }
    bool GetUseGUILayout(Behaviour& behaviour) override
    {
        DuviZaderadir* component = AsScriptComponent(behaviour);
        return component != nullptr && component->GetUseGUILayout();
    }
    void SetUseGUILayout(Behaviour& behaviour, bool use) override
    {
        if (DuviZaderadir* component = AsScriptComponent(behaviour))
            component->SetUseGUILayout(use);
    }
    ScriptingObjectPtr StartCoroutineManaged(Behaviour& behaviour, const char* name, ScriptingObjectPtr value) override
    {
        DuviZaderadir* component = AsScriptComponent(behaviour);
        return component != nullptr && name != nullptr ? component->StartCoroutineManaged(name, value)
                                                       : ScriptingObjectPtr();
    }
    ScriptingObjectPtr StartCoroutineManaged2(Behaviour& behaviour, ScriptingObjectPtr enumerator) override
    {
        DuviZaderadir* component = AsScriptComponent(behaviour);
        return component != nullptr ? component->StartCoroutineManaged2(enumerator) : ScriptingObjectPtr();
    }
    void StopCoroutineManaged(Behaviour& behaviour, void* coroutine) override
    {
        if (DuviZaderadir* component = AsScriptComponent(behaviour))
            component->StopCoroutineManaged(static_cast<Coroutine*>(coroutine));
    }
    void StopCoroutineFromEnumeratorManaged(Behaviour& behaviour, ScriptingObjectPtr enumerator) override
    {
        if (DuviZaderadir* component = AsScriptComponent(behaviour))
            component->StopCoroutineFromEnumeratorManaged(enumerator);
    }
    core::string GetScriptClassName(Behaviour& behaviour) override
    {
        const IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(&behaviour);
        return host != nullptr ? host->GetManagedReference()->GetScriptClassName() : core::string();
    }
    void OnCancellationTokenCreated(Behaviour& behaviour) override
    {
        if (DuviZaderadir* component = AsScriptComponent(behaviour))
            component->OnCancellationTokenCreated();
    }

    // The native side of a scriptable object that managed code constructed: awoken as an object made
    // from code, it receives Awake and OnEnable.
    void CreateEngineScriptableObject(ScriptingObjectPtr instance) override
    {
        if (instance == nullptr || Scripting::GetCachedPtrFromScriptingWrapper(instance) != nullptr)
            return;
        DuviZaderadir* asset = static_cast<DuviZaderadir*>(
            Object::Produce(TypeOf<Object>(), TypeOf<DuviZaderadir>(), 0, kMemBaseObject, kCreateRegistered));
        Scripting::ConnectScriptingWrapperToObject(instance, asset);
        asset->SetClass(scripting_object_get_class(instance), instance);
        asset->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    // Scriptable objects by name or type are not made from scripts yet: each such request is refused.
    ScriptingObjectPtr CreateScriptableObject(const core::string&) override
    {
        ReportScriptableObjectsUnavailable();
        return ScriptingObjectPtr();
    }
    ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypeObjectPtr, bool,
                                                      ScriptingExceptionPtr* exception) override
    {
        if (exception != nullptr)
            *exception = Scripting::CreateUnavailableOperationException("ScriptableObject.CreateInstance");
        return ScriptingObjectPtr();
    }
    void ResetAndApplyDefaultInstances(Object& object) override
    {
        object.Reset();
        object.SmartReset();
    }

    ScriptingClassPtr FindOldestAncestorExtendingANativeClass(ScriptingClassPtr klass) override
    {
        return IManagedObjectHost::FindOldestAncestorExtendingANativeClass(klass);
    }
    void EnsureRuntimeScript(ScriptingClassPtr klass) override
    {
        ScriptingManager* manager = GetScriptingManager();
        if (manager != nullptr && manager->GetMonoScriptManager().FindRuntimeScript(klass) == nullptr)
            CreateMonoScriptFromScriptingType(klass);
    }
    Oxlen::Component* AddComponentWithClass(GameObject& gameObject, const Oxlen::Type* nativeType,
                                            ScriptingClassPtr klass, core::string* error) override
    {
        Oxlen::Component* component = AddComponent(gameObject, nativeType, error);
        if (IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(component))
            host->SetClass(klass, ScriptingObjectPtr());
        return component;
    }

private:
    static void ReportScriptableObjectsUnavailable()
    {
        ErrorString("Scriptable objects cannot be created from scripts in this player.");
    }
};

DuviZaderadirScriptComponent s_ScriptComponent;
} // namespace

void InstallDuviZaderadirScriptComponent()
{
    SetIScriptComponent(&s_ScriptComponent);
}

void RemoveDuviZaderadirScriptComponent()
{
    if (GetIScriptComponent() == &s_ScriptComponent)
        SetIScriptComponent(nullptr);
}
