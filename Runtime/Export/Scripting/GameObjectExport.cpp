#include "Runtime/Export/Scripting/GameObjectExport.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/IScriptComponent.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
using namespace Marshalling;

void LogWithInstanceID(const char* message, int mode, int32_t instanceID)
{
    DebugStringToFile(message, __FILE__, __LINE__, -1, mode, instanceID);
}

ScriptingObjectPtr WrapperOrLoggedRefusal(Oxlen::Component* component, const core::string& error, int32_t gameObjectID)
{
    if (component != nullptr)
        return Scripting::ScriptingWrapperFor(component);
    if (!error.empty())
    {
        // The game object may have gone while the component was refused.
        LogWithInstanceID(error.c_str(), kLogModeLog, Object::IDToPointer(gameObjectID) != nullptr ? gameObjectID : 0);
    }
    return ScriptingObjectPtr();
}

// static void GameObject.Internal_CreateGameObject(GameObject self, string name)
void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingBackendNativeObjectPtrOpaque* self,
                                                 ScriptingBackendNativeStringPtrOpaque* name_)
{
    OXLEN_SCRIPTING_GUARD("Internal_CreateGameObject");
    StringMarshaller name(name_);
    MonoCreateGameObjectAndConnectWrapper(ScriptingObjectPtr(self), name.GetCStringOrNull());
}

// Component GameObject.AddComponentInternal(string className)
ScriptingBackendNativeObjectPtrOpaque*
GameObject_CUSTOM_AddComponentInternal(ScriptingBackendNativeObjectPtrOpaque* self_,
                                       ScriptingBackendNativeStringPtrOpaque* className_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("AddComponentInternal");
    ScriptingObjectPtr result;
    {
        EngineObjectHolder<GameObject> self(self_);
        StringMarshaller className(className_);
        if (GameObject* gameObject = self.Resolve())
            StoreReference(result, MonoAddComponent(*gameObject, className.GetCStringOrNull()));
        else
            exception = Scripting::CreateNullExceptionObject(self.GetReference());
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// Component GameObject.Internal_AddComponentWithType(Type componentType)
ScriptingBackendNativeObjectPtrOpaque*
GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingBackendNativeObjectPtrOpaque* self_,
                                                ScriptingBackendNativeObjectPtrOpaque* componentType)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Internal_AddComponentWithType");
    ScriptingObjectPtr result;
    {
        EngineObjectHolder<GameObject> self(self_);
        if (GameObject* gameObject = self.Resolve())
            StoreReference(result, MonoAddComponentWithType(*gameObject, componentType, &exception));
        else
            exception = Scripting::CreateNullExceptionObject(self.GetReference());
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

const InternalCallEntry kGameObjectExportBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::Internal_CreateGameObject",
                        GameObject_CUSTOM_Internal_CreateGameObject),
    OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::AddComponentInternal", GameObject_CUSTOM_AddComponentInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::Internal_AddComponentWithType",
                        GameObject_CUSTOM_Internal_AddComponentWithType),
};
} // namespace

core::string GameObjectNameOrDefault(const char* name)
{
    return core::string(name != nullptr ? name : "New Game Object");
}

GameObject* MonoCreateGameObjectAndConnectWrapper(ScriptingObjectPtr managed, const char* name)
{
    GameObject* gameObject = CreateGameObject(GameObjectNameOrDefault(name), "Transform", nullptr);
    if (gameObject != nullptr && managed != nullptr)
        Scripting::ConnectScriptingWrapperToObject(managed, gameObject);
    return gameObject;
}

ScriptingObjectPtr MonoAddComponent(GameObject& gameObject, const char* className)
{
    core::string error;
    const int32_t gameObjectID = gameObject.GetInstanceID();
    Oxlen::Component* component = AddComponent(gameObject, className != nullptr ? className : "", &error);
    return WrapperOrLoggedRefusal(component, error, gameObjectID);
}

ScriptingObjectPtr MonoAddComponentWithType(GameObject& gameObject, ScriptingSystemTypeObjectPtr type,
                                            ScriptingExceptionPtr* exception)
{
    const int32_t gameObjectID = gameObject.GetInstanceID();
    ScriptingClassPtr klass = type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
    if (klass == nullptr)
    {
        LogWithInstanceID("AddComponent asking for invalid type", kLogModeWarning, gameObjectID);
        return ScriptingObjectPtr();
    }
    ScriptingClassPtr duviZaderadir = GetCoreScriptingClasses().duviZaderadir;
    if (klass == duviZaderadir)
    {
        LogWithInstanceID("AddComponent with DuviZaderadir is not allowed. Create a class that derives from "
                          "DuviZaderadir and add it instead.",
                          kLogModeError, gameObjectID);
        return ScriptingObjectPtr();
    }

    core::string error;
    Oxlen::Component* component = nullptr;
    IScriptComponent* scripts = GetIScriptComponent();
    ScriptingClassPtr extended = scripts != nullptr ? scripts->FindOldestAncestorExtendingANativeClass(klass) : nullptr;
    if (extended != nullptr)
    {
        scripts->EnsureRuntimeScript(klass);
        const Oxlen::Type* nativeType = Oxlen::Type::FindTypeByName(scripting_class_get_name(extended));
        if (nativeType == nullptr)
        {
            LogWithInstanceID("AddComponent asking for invalid type using [ExtensionOfNativeClass] in its ancestor "
                              "but cannot be found in the assembly",
                              kLogModeWarning, gameObjectID);
            return ScriptingObjectPtr();
        }
        component = scripts->AddComponentWithClass(gameObject, nativeType, klass, &error);
    }
    else
    {
        // A script class needs the script component to know its native ancestor and to host it.
        if (scripts == nullptr && duviZaderadir != nullptr && scripting_class_is_subclass_of(klass, duviZaderadir))
        {
            *exception = Scripting::CreateUnavailableOperationException("GameObject.AddComponent of a script class");
            return ScriptingObjectPtr();
        }
        const Oxlen::Type* nativeType = Oxlen::Type::FindTypeByName(scripting_class_get_name(klass));
        if (nativeType == nullptr)
        {
            LogWithInstanceID(Format("AddComponent asking for \"%s\" which is not a Oxlen engine type.",
                                     scripting_class_get_name(klass))
                                  .c_str(),
                              kLogModeWarning, gameObjectID);
            return ScriptingObjectPtr();
        }
        component = AddComponent(gameObject, nativeType, &error);
    }
    return WrapperOrLoggedRefusal(component, error, gameObjectID);
}

namespace ScriptingRuntime
{
dynamic_array<core::string> GetAllUserAssemblies()
{
    dynamic_array<core::string> names(kMemDynamicArray);
    ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return names;
    for (int i = 0; i < manager->GetAssemblyCount(); ++i)
    {
        core::string name = manager->GetAssemblyName(i);
        if (manager->GetAssemblyType(i) == ScriptingAssemblies::kUserAssembly && !name.empty())
            names.push_back(name);
    }
    return names;
}
} // namespace ScriptingRuntime

InternalCallTable GetGameObjectExportBindings()
{
    return MakeInternalCallTable(kGameObjectExportBindings);
}
