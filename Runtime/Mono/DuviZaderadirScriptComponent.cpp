#include "Runtime/Mono/DuviZaderadirScriptComponent.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/IScriptComponent.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Utilities/FormatString.h"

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

    // The native side of a scriptable object that managed code constructed with `new`: made anyway,
    // with a warning, and woken as an object made from code.
    void CreateEngineScriptableObject(ScriptingObjectPtr instance) override
    {
        if (instance == nullptr || Scripting::GetCachedPtrFromScriptingWrapper(instance) != nullptr)
            return;
        ScriptingClassPtr klass = scripting_object_get_class(instance);
        const char* nameSpace = scripting_class_get_namespace(klass);
        const char* name = scripting_class_get_name(klass);
        WarningString(Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of "
                             "new %s.",
                             nameSpace, *nameSpace != '\0' ? "." : "", name, name)
                          .c_str());
        DuviZaderadir* host = ProduceScriptableObjectHost();
        Scripting::ConnectScriptingWrapperToObject(instance, host);
        host->SetClass(klass, instance);
        DuviZaderadir::ResetAndApplyDefaultReferencesOnNewDuviZaderadir(*host, true);
    }
    ScriptingObjectPtr CreateScriptableObject(const core::string& className) override
    {
        ScriptingManager* manager = GetScriptingManager();
        MonoScript* script =
            manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(className) : nullptr;
        if (script == nullptr)
        {
            ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.",
                               className.c_str())
                            .c_str());
            return ScriptingObjectPtr();
        }
        if (script->GetScriptType() != kMonoScriptScriptableClass)
        {
            ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from "
                               "ScriptableObject.",
                               className.c_str())
                            .c_str());
            return ScriptingObjectPtr();
        }
        if (script->GetClass() == nullptr)
        {
            ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                               className.c_str())
                            .c_str());
            return ScriptingObjectPtr();
        }
        DuviZaderadir* host = ProduceScriptableObjectHost();
        host->SetScript(script, ScriptingObjectPtr());
        DuviZaderadir::ResetAndApplyDefaultReferencesOnNewDuviZaderadir(*host, true);
        return host->GetManagedInstance();
    }
    // A class that no scriptable object can have (not derived from ScriptableObject, abstract or
    // generic) is refused with the registry's errors rather than instantiated.
    ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypeObjectPtr type, bool applyDefaults,
                                                      ScriptingExceptionPtr*) override
    {
        ScriptingClassPtr klass = type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
        if (klass == nullptr || !IsScriptableObjectClass(klass))
            return ScriptingObjectPtr();
        DuviZaderadir* host = ProduceScriptableObjectHost();
        host->SetClass(klass, ScriptingObjectPtr());
        // The class was refused (abstract, not compiled): its error is logged and no empty host stays.
        if (host->GetManagedInstance() == nullptr)
        {
            DestroySingleObject(host);
            return ScriptingObjectPtr();
        }
        if (applyDefaults)
            DuviZaderadir::ResetAndApplyDefaultReferencesOnNewDuviZaderadir(*host, true);
        return host->GetManagedInstance();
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
    bool FindScriptOfClass(ScriptingClassPtr klass, ScriptOfClass& found) override
    {
        ScriptingManager* manager = GetScriptingManager();
        const MonoScript* script =
            manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(klass) : nullptr;
        if (script == nullptr)
            return false;
        found.instanceID = script->GetInstanceID();
        found.scriptType = script->GetScriptType();
        found.className = script->GetScriptClassName();
        return true;
    }
    Oxlen::Component* AddComponentWithClass(GameObject& gameObject, const Oxlen::Type* nativeType,
                                            ScriptingClassPtr klass, core::string* error) override
    {
        return AddComponent(gameObject, nativeType, klass, error);
    }

private:
    static DuviZaderadir* ProduceScriptableObjectHost()
    {
        return static_cast<DuviZaderadir*>(
            Object::Produce(TypeOf<Object>(), TypeOf<DuviZaderadir>(), 0, kMemBaseObject, kCreateRegistered));
    }
    static bool IsScriptableObjectClass(ScriptingClassPtr klass)
    {
        ScriptingClassPtr scriptable = GetCoreScriptingClasses().scriptableObject;
        if (scriptable != nullptr && scripting_class_is_subclass_of(klass, scriptable))
            return true;
        ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from "
                           "ScriptableObject.",
                           scripting_class_get_name(klass))
                        .c_str());
        return false;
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
