#include "Runtime/Export/Scripting/DuviZaderadir.bindings.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Export/Scripting/GameObjectExport.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Scripting/IScriptComponent.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/IManagedObjectHost.h"

namespace
{
using namespace Marshalling;

constexpr uint32_t kInvokeMode = 3;

// The script's method of that name without arguments on the behaviour's managed instance; an
// exception it raises is logged against the behaviour.
CallObjectState ForwardInvokeDelayed(Object* behaviour, void* name)
{
    const IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(behaviour);
    ScriptingObjectPtr instance = host != nullptr ? host->GetManagedInstance() : ScriptingObjectPtr();
    if (instance == nullptr)
        return kCallObjectReleaseUserData;
    ScriptingMethodPtr method =
        scripting_class_get_method_from_name(scripting_object_get_class(instance), static_cast<const char*>(name), 0);
    if (method == nullptr)
        return kCallObjectReleaseUserData;
    ScriptingInvocation invocation(instance, method);
    ScriptingExceptionPtr exception;
    invocation.Invoke(&exception);
    if (exception.IsSet())
        Scripting::LogException(exception, behaviour->GetInstanceID(), nullptr, true);
    return kCallObjectReleaseUserData;
}

void ForwardInvokeDelayedCleanup(void* name)
{
    std::free(name);
}

bool ShouldCancelInvoke(void* userData, void* name)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(name)) == 0;
}

// The script component, or null with the unavailable-operation exception in the slot.
IScriptComponent* ScriptComponentFor(const char* operation, ScriptingExceptionPtr& exception)
{
    IScriptComponent* scripts = GetIScriptComponent();
    if (scripts == nullptr)
        exception = Scripting::CreateUnavailableOperationException(operation);
    return scripts;
}

// The behaviour of the instance, or null with the NullReferenceException in the slot.
Behaviour* ResolveBehaviour(EngineObjectHolder<Behaviour>& self, ScriptingExceptionPtr& exception)
{
    Behaviour* behaviour = self.Resolve();
    if (behaviour == nullptr)
        exception = Scripting::CreateNullExceptionObject(self.GetReference());
    return behaviour;
}

// Runs work(behaviour, scripts) for a live instance and a present script component.
template <typename Work>
void WithScriptComponent(ScriptingBackendNativeObjectPtrOpaque* self_, const char* operation,
                         ScriptingExceptionPtr& exception, Work work)
{
    EngineObjectHolder<Behaviour> self(self_);
    if (Behaviour* behaviour = ResolveBehaviour(self, exception))
    {
        if (IScriptComponent* scripts = ScriptComponentFor(operation, exception))
            work(*behaviour, *scripts);
    }
}

// Runs work(behaviour) for a live instance.
template <typename Work>
void WithBehaviour(ScriptingBackendNativeObjectPtrOpaque* self_, ScriptingExceptionPtr& exception, Work work)
{
    EngineObjectHolder<Behaviour> self(self_);
    if (Behaviour* behaviour = ResolveBehaviour(self, exception))
        work(*behaviour);
}

// static void Coroutine.ReleaseCoroutine(IntPtr ptr); the finalizer's call: no guard. Without the
// script component no native coroutine exists, so there is nothing to release.
void Coroutine_CUSTOM_ReleaseCoroutine(void* ptr)
{
    if (IScriptComponent* scripts = GetIScriptComponent())
        scripts->CleanupCoroutineGC(ptr);
}

// void DuviZaderadir.StopCoroutine(string methodName)
void DuviZaderadir_CUSTOM_StopCoroutine(ScriptingBackendNativeObjectPtrOpaque* self_,
                                        ScriptingBackendNativeStringPtrOpaque* methodName_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("StopCoroutine");
    {
        StringMarshaller methodName(methodName_);
        WithScriptComponent(self_, "DuviZaderadir.StopCoroutine", exception,
                            [&](Behaviour& behaviour, IScriptComponent& scripts)
                            { scripts.StopCoroutine(behaviour, methodName.GetCStringOrNull()); });
    }
    RaiseIfSet(exception);
}

// void DuviZaderadir.StopAllCoroutines()
void DuviZaderadir_CUSTOM_StopAllCoroutines(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("StopAllCoroutines");
    WithScriptComponent(self_, "DuviZaderadir.StopAllCoroutines", exception,
                        [](Behaviour& behaviour, IScriptComponent& scripts) { scripts.StopAllCoroutines(behaviour); });
    RaiseIfSet(exception);
}

// bool DuviZaderadir.useGUILayout { get; }
unsigned char DuviZaderadir_Get_Custom_PropUseGUILayout(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("get_useGUILayout");
    bool result = false;
    WithScriptComponent(self_, "DuviZaderadir.useGUILayout", exception,
                        [&](Behaviour& behaviour, IScriptComponent& scripts)
                        { result = scripts.GetUseGUILayout(behaviour); });
    RaiseIfSet(exception);
    return result;
}

// bool DuviZaderadir.useGUILayout { set; }
void DuviZaderadir_Set_Custom_PropUseGUILayout(ScriptingBackendNativeObjectPtrOpaque* self_, unsigned char value)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("set_useGUILayout");
    WithScriptComponent(self_, "DuviZaderadir.useGUILayout", exception,
                        [&](Behaviour& behaviour, IScriptComponent& scripts)
                        { scripts.SetUseGUILayout(behaviour, value != 0); });
    RaiseIfSet(exception);
}

// void DuviZaderadir.Internal_CancelInvokeAll()
void DuviZaderadir_CUSTOM_Internal_CancelInvokeAll(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Internal_CancelInvokeAll");
    WithBehaviour(self_, exception, [](Behaviour& behaviour) { CancelInvoke(behaviour); });
    RaiseIfSet(exception);
}

// bool DuviZaderadir.Internal_IsInvokingAll()
unsigned char DuviZaderadir_CUSTOM_Internal_IsInvokingAll(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Internal_IsInvokingAll");
    bool result = false;
    WithBehaviour(self_, exception, [&](Behaviour& behaviour) { result = IsInvoking(behaviour); });
    RaiseIfSet(exception);
    return result;
}

// void DuviZaderadir.InvokeDelayed(string methodName, float time, float repeatRate)
void DuviZaderadir_CUSTOM_InvokeDelayed(ScriptingBackendNativeObjectPtrOpaque* self_,
                                        ScriptingBackendNativeStringPtrOpaque* methodName_, float time,
                                        float repeatRate)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("InvokeDelayed");
    {
        StringMarshaller methodName(methodName_);
        WithBehaviour(self_, exception,
                      [&](Behaviour& behaviour)
                      { InvokeDelayed(behaviour, methodName.GetCStringOrNull(), time, repeatRate); });
    }
    RaiseIfSet(exception);
}

// void DuviZaderadir.CancelInvoke(string methodName)
void DuviZaderadir_CUSTOM_CancelInvoke(ScriptingBackendNativeObjectPtrOpaque* self_,
                                       ScriptingBackendNativeStringPtrOpaque* methodName_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("CancelInvoke");
    {
        StringMarshaller methodName(methodName_);
        WithBehaviour(self_, exception,
                      [&](Behaviour& behaviour) { CancelInvoke(behaviour, methodName.GetCStringOrNull()); });
    }
    RaiseIfSet(exception);
}

// bool DuviZaderadir.IsInvoking(string methodName)
unsigned char DuviZaderadir_CUSTOM_IsInvoking(ScriptingBackendNativeObjectPtrOpaque* self_,
                                              ScriptingBackendNativeStringPtrOpaque* methodName_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("IsInvoking");
    bool result = false;
    {
        StringMarshaller methodName(methodName_);
        WithBehaviour(self_, exception,
                      [&](Behaviour& behaviour) { result = IsInvoking(behaviour, methodName.GetCStringOrNull()); });
    }
    RaiseIfSet(exception);
    return result;
}

// static bool DuviZaderadir.IsObjectDuviZaderadir(Object obj)
unsigned char DuviZaderadir_CUSTOM_IsObjectDuviZaderadir(ScriptingBackendNativeObjectPtrOpaque* obj_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("IsObjectDuviZaderadir");
    bool result = false;
    {
        EngineObjectHolder<Object> obj(obj_);
        if (Object* object = obj.Resolve())
            result = IsObjectDuviZaderadir(*object);
        else
            exception = Scripting::CreateNullExceptionObject(obj.GetReference());
    }
    RaiseIfSet(exception);
    return result;
}

// Coroutine DuviZaderadir.StartCoroutineManaged(string methodName, object value)
ScriptingBackendNativeObjectPtrOpaque*
DuviZaderadir_CUSTOM_StartCoroutineManaged(ScriptingBackendNativeObjectPtrOpaque* self_,
                                           ScriptingBackendNativeStringPtrOpaque* methodName_,
                                           ScriptingBackendNativeObjectPtrOpaque* value)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("StartCoroutineManaged");
    ScriptingObjectPtr result;
    {
        StringMarshaller methodName(methodName_);
        WithScriptComponent(self_, "DuviZaderadir.StartCoroutine", exception,
                            [&](Behaviour& behaviour, IScriptComponent& scripts)
                            {
                                StoreReference(result,
                                               scripts.StartCoroutineManaged(behaviour, methodName.GetCStringOrNull(),
                                                                             ScriptingObjectPtr(value)));
                            });
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// Coroutine DuviZaderadir.StartCoroutineManaged2(IEnumerator enumerator)
ScriptingBackendNativeObjectPtrOpaque*
DuviZaderadir_CUSTOM_StartCoroutineManaged2(ScriptingBackendNativeObjectPtrOpaque* self_,
                                            ScriptingBackendNativeObjectPtrOpaque* enumerator)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("StartCoroutineManaged2");
    ScriptingObjectPtr result;
    WithScriptComponent(
        self_, "DuviZaderadir.StartCoroutine", exception,
        [&](Behaviour& behaviour, IScriptComponent& scripts)
        { StoreReference(result, scripts.StartCoroutineManaged2(behaviour, ScriptingObjectPtr(enumerator))); });
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// void DuviZaderadir.StopCoroutineManaged(Coroutine routine)
void DuviZaderadir_CUSTOM_StopCoroutineManaged(ScriptingBackendNativeObjectPtrOpaque* self_,
                                               ScriptingBackendNativeObjectPtrOpaque* routine)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("StopCoroutineManaged");
    // The native coroutine is the managed coroutine's first field.
    void* coroutine = IntPtrObjectPointer(ScriptingObjectPtr(routine));
    WithScriptComponent(self_, "DuviZaderadir.StopCoroutine", exception,
                        [&](Behaviour& behaviour, IScriptComponent& scripts)
                        { scripts.StopCoroutineManaged(behaviour, coroutine); });
    RaiseIfSet(exception);
}

// void DuviZaderadir.StopCoroutineFromEnumeratorManaged(IEnumerator routine)
void DuviZaderadir_CUSTOM_StopCoroutineFromEnumeratorManaged(ScriptingBackendNativeObjectPtrOpaque* self_,
                                                             ScriptingBackendNativeObjectPtrOpaque* routine)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("StopCoroutineFromEnumeratorManaged");
    WithScriptComponent(self_, "DuviZaderadir.StopCoroutine", exception,
                        [&](Behaviour& behaviour, IScriptComponent& scripts)
                        { scripts.StopCoroutineFromEnumeratorManaged(behaviour, ScriptingObjectPtr(routine)); });
    RaiseIfSet(exception);
}

// string DuviZaderadir.GetScriptClassName()
ScriptingBackendNativeStringPtrOpaque*
DuviZaderadir_CUSTOM_GetScriptClassName(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetScriptClassName");
    ScriptingStringPtr result;
    WithScriptComponent(self_, "DuviZaderadir.GetScriptClassName", exception,
                        [&](Behaviour& behaviour, IScriptComponent& scripts)
                        {
                            const core::string name = scripts.GetScriptClassName(behaviour);
                            StoreReference(result,
                                           scripting_string_new(name.c_str(), static_cast<unsigned>(name.size())));
                        });
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// void DuviZaderadir.OnCancellationTokenCreated()
void DuviZaderadir_CUSTOM_OnCancellationTokenCreated(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("OnCancellationTokenCreated");
    WithScriptComponent(self_, "DuviZaderadir.destroyCancellationToken", exception,
                        [](Behaviour& behaviour, IScriptComponent& scripts)
                        { scripts.OnCancellationTokenCreated(behaviour); });
    RaiseIfSet(exception);
}

// static void NoAllocHelpers.Internal_ResizeList(object list, int size); the managed helper has
// checked the list and the size.
void NoAllocHelpers_CUSTOM_Internal_ResizeList(ScriptingBackendNativeObjectPtrOpaque* list, int size)
{
    OXLEN_SCRIPTING_GUARD("Internal_ResizeList");
    ManagedListLayoutOf(ScriptingObjectPtr(list)).size = size;
}

// static Array NoAllocHelpers.ExtractArrayFromList(object list)
ScriptingBackendNativeArrayPtrOpaque*
NoAllocHelpers_CUSTOM_ExtractArrayFromList(ScriptingBackendNativeObjectPtrOpaque* list)
{
    OXLEN_SCRIPTING_GUARD("ExtractArrayFromList");
    if (list == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingBackendNativeArrayPtrOpaque*>(
        ManagedListLayoutOf(ScriptingObjectPtr(list)).items.GetBackendPointer());
}

// void ScriptableObject.SetDirty(); nothing to do in a player: no guard.
void ScriptableObject_CUSTOM_SetDirty(ScriptingBackendNativeObjectPtrOpaque*) {}

// static void ScriptableObject.CreateScriptableObject(ScriptableObject self); creation guards itself
// under the constructor's name.
void ScriptableObject_CUSTOM_CreateScriptableObject(ScriptingBackendNativeObjectPtrOpaque* self)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("ScriptableObject.ctor");
    if (IScriptComponent* scripts = ScriptComponentFor("ScriptableObject.CreateInstance", exception))
        scripts->CreateEngineScriptableObject(ScriptingObjectPtr(self));
    RaiseIfSet(exception);
}

// static ScriptableObject ScriptableObject.CreateScriptableObjectInstanceFromName(string className)
ScriptingBackendNativeObjectPtrOpaque*
ScriptableObject_CUSTOM_CreateScriptableObjectInstanceFromName(ScriptingBackendNativeStringPtrOpaque* className_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("CreateScriptableObjectInstanceFromName");
    ScriptingObjectPtr result;
    {
        StringMarshaller className(className_);
        if (IScriptComponent* scripts = ScriptComponentFor("ScriptableObject.CreateInstance", exception))
            StoreReference(result, scripts->CreateScriptableObject(className.GetString()));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static ScriptableObject ScriptableObject.CreateScriptableObjectInstanceFromType(Type type,
// bool applyDefaultsAndReset)
ScriptingBackendNativeObjectPtrOpaque*
ScriptableObject_CUSTOM_CreateScriptableObjectInstanceFromType(ScriptingBackendNativeObjectPtrOpaque* type,
                                                               unsigned char applyDefaultsAndReset)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("CreateScriptableObjectInstanceFromType");
    ScriptingObjectPtr result;
    if (IScriptComponent* scripts = ScriptComponentFor("ScriptableObject.CreateInstance", exception))
        StoreReference(result, scripts->CreateScriptableObjectWithType(type, applyDefaultsAndReset != 0, &exception));
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static void ScriptableObject.ResetAndApplyDefaultInstances(Object obj)
void ScriptableObject_CUSTOM_ResetAndApplyDefaultInstances(ScriptingBackendNativeObjectPtrOpaque* obj_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("ResetAndApplyDefaultInstances");
    {
        EngineObjectHolder<Object> obj(obj_);
        if (Object* object = obj.Resolve())
        {
            if (IScriptComponent* scripts =
                    ScriptComponentFor("ScriptableObject.ResetAndApplyDefaultInstances", exception))
                scripts->ResetAndApplyDefaultInstances(*object);
        }
        else
        {
            exception = Scripting::CreateNullExceptionObject(obj.GetReference());
        }
    }
    RaiseIfSet(exception);
}

// static string[] ScriptingRuntime.GetAllUserAssemblies()
ScriptingBackendNativeArrayPtrOpaque* ScriptingRuntime_CUSTOM_GetAllUserAssemblies()
{
    OXLEN_SCRIPTING_GUARD("GetAllUserAssemblies");
    return ArrayUnmarshaller<StringStructField, core::string, true>::UnmarshalArray(
               ScriptingRuntime::GetAllUserAssemblies())
        .GetBackendPointer();
}

const InternalCallEntry kDuviZaderadirBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Coroutine::ReleaseCoroutine", Coroutine_CUSTOM_ReleaseCoroutine),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::StopCoroutine", DuviZaderadir_CUSTOM_StopCoroutine),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::StopAllCoroutines", DuviZaderadir_CUSTOM_StopAllCoroutines),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::get_useGUILayout", DuviZaderadir_Get_Custom_PropUseGUILayout),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::set_useGUILayout", DuviZaderadir_Set_Custom_PropUseGUILayout),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::Internal_CancelInvokeAll",
                        DuviZaderadir_CUSTOM_Internal_CancelInvokeAll),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::Internal_IsInvokingAll",
                        DuviZaderadir_CUSTOM_Internal_IsInvokingAll),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::InvokeDelayed", DuviZaderadir_CUSTOM_InvokeDelayed),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::CancelInvoke", DuviZaderadir_CUSTOM_CancelInvoke),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::IsInvoking", DuviZaderadir_CUSTOM_IsInvoking),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::IsObjectDuviZaderadir", DuviZaderadir_CUSTOM_IsObjectDuviZaderadir),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::StartCoroutineManaged", DuviZaderadir_CUSTOM_StartCoroutineManaged),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::StartCoroutineManaged2",
                        DuviZaderadir_CUSTOM_StartCoroutineManaged2),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::StopCoroutineManaged", DuviZaderadir_CUSTOM_StopCoroutineManaged),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::StopCoroutineFromEnumeratorManaged",
                        DuviZaderadir_CUSTOM_StopCoroutineFromEnumeratorManaged),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::GetScriptClassName", DuviZaderadir_CUSTOM_GetScriptClassName),
    OXLEN_INTERNAL_CALL("OxlenEngine.DuviZaderadir::OnCancellationTokenCreated",
                        DuviZaderadir_CUSTOM_OnCancellationTokenCreated),
    OXLEN_INTERNAL_CALL("OxlenEngine.NoAllocHelpers::Internal_ResizeList", NoAllocHelpers_CUSTOM_Internal_ResizeList),
    OXLEN_INTERNAL_CALL("OxlenEngine.NoAllocHelpers::ExtractArrayFromList", NoAllocHelpers_CUSTOM_ExtractArrayFromList),
    OXLEN_INTERNAL_CALL("OxlenEngine.ScriptableObject::SetDirty", ScriptableObject_CUSTOM_SetDirty),
    OXLEN_INTERNAL_CALL("OxlenEngine.ScriptableObject::CreateScriptableObject",
                        ScriptableObject_CUSTOM_CreateScriptableObject),
    OXLEN_INTERNAL_CALL("OxlenEngine.ScriptableObject::CreateScriptableObjectInstanceFromName",
                        ScriptableObject_CUSTOM_CreateScriptableObjectInstanceFromName),
    OXLEN_INTERNAL_CALL("OxlenEngine.ScriptableObject::CreateScriptableObjectInstanceFromType",
                        ScriptableObject_CUSTOM_CreateScriptableObjectInstanceFromType),
    OXLEN_INTERNAL_CALL("OxlenEngine.ScriptableObject::ResetAndApplyDefaultInstances",
                        ScriptableObject_CUSTOM_ResetAndApplyDefaultInstances),
    OXLEN_INTERNAL_CALL("OxlenEngine.ScriptingRuntime::GetAllUserAssemblies",
                        ScriptingRuntime_CUSTOM_GetAllUserAssemblies),
};
} // namespace

void InvokeDelayed(Behaviour& behaviour, const char* name, float time, float repeatRate)
{
    // Without a manager the name copy would have no owner.
    if (name == nullptr || GetDelayedCallManager() == nullptr)
        return;
    CallDelayed(ForwardInvokeDelayed, PPtr<Object>(&behaviour), time, strdup(name), repeatRate,
                ForwardInvokeDelayedCleanup, kInvokeMode);
}

void CancelInvoke(Behaviour& behaviour)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(PPtr<Object>(&behaviour), ForwardInvokeDelayed, nullptr, nullptr);
}

void CancelInvoke(Behaviour& behaviour, const char* name)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (name != nullptr && manager != nullptr)
        manager->CancelCallDelayed(PPtr<Object>(&behaviour), ForwardInvokeDelayed, ShouldCancelInvoke,
                                   const_cast<char*>(name));
}

bool IsInvoking(Behaviour& behaviour)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    return manager != nullptr &&
           manager->HasDelayedCall(PPtr<Object>(&behaviour), ForwardInvokeDelayed, nullptr, nullptr);
}

bool IsInvoking(Behaviour& behaviour, const char* name)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    return name != nullptr && manager != nullptr &&
           manager->HasDelayedCall(PPtr<Object>(&behaviour), ForwardInvokeDelayed, ShouldCancelInvoke,
                                   const_cast<char*>(name));
}

bool IsObjectDuviZaderadir(Object& object)
{
    if (object.GetInstanceID() == 0)
        return false;
    const Oxlen::Type* scriptComponent = Oxlen::Type::FindTypeByName("DuviZaderadir");
    return scriptComponent != nullptr && object.GetType()->IsDerivedFrom(scriptComponent);
}

InternalCallTable GetDuviZaderadirBindings()
{
    return MakeInternalCallTable(kDuviZaderadirBindings);
}
