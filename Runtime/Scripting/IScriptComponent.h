#pragma once
// The script component (DuviZaderadir), its coroutines, script assets and scriptable objects as the
// internal calls of scripts reach them. The script component's own code installs the implementation
// when it starts and removes it when it stops; while none is installed each internal call that
// needs one raises the InvalidOperationException of Scripting::CreateUnavailableOperationException
// naming the operation. Main thread.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Behaviour;
class GameObject;
class Object;
class ScriptingExceptionPtr;
namespace Oxlen
{
class Component;
class Type;
} // namespace Oxlen

// The run-time script asset of a managed class, as adding a script component checks it.
struct ScriptOfClass
{
    int32_t instanceID = 0;
    // The script class cache's kind (0 a script component class, 3 an extension of an engine
    // component, negative for classes that cannot be added).
    int32_t scriptType = -1;
    core::string className;
};

class IScriptComponent
{
public:
    virtual ~IScriptComponent() = 0;

    // Coroutine::CleanupCoroutineGC: the native coroutine of a collected managed coroutine.
    virtual void CleanupCoroutineGC(void* coroutine) = 0;

    // The script component's own operations; the behaviour is a script component.
    virtual void StopCoroutine(Behaviour& behaviour, const char* name) = 0;
    virtual void StopAllCoroutines(Behaviour& behaviour) = 0;
    virtual bool GetUseGUILayout(Behaviour& behaviour) = 0;
    virtual void SetUseGUILayout(Behaviour& behaviour, bool use) = 0;
    virtual ScriptingObjectPtr StartCoroutineManaged(Behaviour& behaviour, const char* name,
                                                     ScriptingObjectPtr value) = 0;
    virtual ScriptingObjectPtr StartCoroutineManaged2(Behaviour& behaviour, ScriptingObjectPtr enumerator) = 0;
    virtual void StopCoroutineManaged(Behaviour& behaviour, void* coroutine) = 0;
    virtual void StopCoroutineFromEnumeratorManaged(Behaviour& behaviour, ScriptingObjectPtr enumerator) = 0;
    // SerializableManagedRef::GetScriptClassName.
    virtual core::string GetScriptClassName(Behaviour& behaviour) = 0;
    // Destroying the behaviour then raises the managed cancellation of its token.
    virtual void OnCancellationTokenCreated(Behaviour& behaviour) = 0;

    // Scripting::CreateEngineScriptableObject, CreateScriptableObject, CreateScriptableObjectWithType and
    // ResetAndApplyDefaultInstances.
    virtual void CreateEngineScriptableObject(ScriptingObjectPtr instance) = 0;
    virtual ScriptingObjectPtr CreateScriptableObject(const core::string& className) = 0;
    virtual ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypeObjectPtr type, bool applyDefaults,
                                                              ScriptingExceptionPtr* exception) = 0;
    virtual void ResetAndApplyDefaultInstances(Object& object) = 0;

    // IManagedObjectHost::FindOldestAncestorExtendingANativeClass: null when no class of the chain
    // extends a native class.
    virtual ScriptingClassPtr FindOldestAncestorExtendingANativeClass(ScriptingClassPtr klass) = 0;
    // MonoScriptManager::FindRuntimeScript, else CreateMonoScriptFromScriptingType.
    virtual void EnsureRuntimeScript(ScriptingClassPtr klass) = 0;
    // False when the class has no run-time script asset.
    virtual bool FindScriptOfClass(ScriptingClassPtr klass, ScriptOfClass& script) = 0;
    // AddComponent(gameObject, type, class, error): a component of the native type bound to the
    // script class; null with the error text of the refusal.
    virtual Oxlen::Component* AddComponentWithClass(GameObject& gameObject, const Oxlen::Type* nativeType,
                                                    ScriptingClassPtr klass, core::string* error) = 0;
};

inline IScriptComponent::~IScriptComponent() = default;

// Null while the script component is absent.
IScriptComponent* GetIScriptComponent();
void SetIScriptComponent(IScriptComponent* implementation);
