#include "Runtime/Scripting/EngineObjectBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using namespace Marshalling;

// static string Object.GetName(Object obj)
ScriptingBackendNativeStringPtrOpaque* Object_CUSTOM_GetName(ScriptingBackendNativeObjectPtrOpaque* obj_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetName");
    ScriptingStringPtr result;
    {
        EngineObjectHolder<Object> obj(obj_);
        if (Object* object = obj.Resolve())
        {
            const char* name = object->GetName();
            StoreReference(result, scripting_string_new(name, static_cast<unsigned>(strlen(name))));
        }
        else
        {
            exception = Scripting::CreateArgumentNullException("obj");
        }
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// static void Object.SetName(Object obj, string name)
void Object_CUSTOM_SetName(ScriptingBackendNativeObjectPtrOpaque* obj_, ScriptingBackendNativeStringPtrOpaque* name_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("SetName");
    {
        EngineObjectHolder<Object> obj(obj_);
        StringMarshaller name(name_);
        Object* object = obj.Resolve();
        if (object == nullptr)
            exception = Scripting::CreateArgumentNullException("obj");
        else if (name.IsNull())
            exception = Scripting::CreateArgumentNullException("name");
        else
            object->SetName(name.GetCStringOrNull());
    }
    RaiseIfSet(exception);
}

// static void Object.Destroy(Object obj, float t)
void Object_CUSTOM_Destroy(ScriptingBackendNativeObjectPtrOpaque* obj_, float t)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Destroy");
    {
        EngineObjectHolder<Object> obj(obj_);
        Scripting::DestroyObjectFromScripting(Scripting::GetInstanceIDFor(obj.GetReference()), t, &exception);
    }
    RaiseIfSet(exception);
}

// static Object[] Object.FindObjectsOfType(Type type, bool includeInactive)
ScriptingBackendNativeArrayPtrOpaque* Object_CUSTOM_FindObjectsOfType(ScriptingBackendNativeObjectPtrOpaque* type,
                                                                      unsigned char includeInactive)
{
    OXLEN_SCRIPTING_GUARD("FindObjectsOfType");
    const ScriptingArrayPtr result =
        Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects,
                                     includeInactive != 0 ? Scripting::kIncludeInactive : Scripting::kExcludeInactive,
                                     Scripting::kFindSortedByInstanceID);
    return result.GetBackendPointer();
}

// bool GameObject.CompareTag(string tag)
unsigned char GameObject_CUSTOM_CompareTag(ScriptingBackendNativeObjectPtrOpaque* self_,
                                           ScriptingBackendNativeStringPtrOpaque* tag_)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("CompareTag");
    unsigned char result = 0;
    {
        EngineObjectHolder<GameObject> self(self_);
        StringMarshaller tag(tag_);
        GameObject* gameObject = self.Resolve();
        if (gameObject == nullptr)
        {
            exception = Scripting::CreateNullExceptionObject(self.GetReference());
        }
        else
        {
            const TagManager* tags = GetTagManager();
            const unsigned id = tags != nullptr ? tags->StringToTag(tag) : TagManager::kNoTagOrLayer;
            if (id == TagManager::kNoTagOrLayer)
                exception = Scripting::CreateOxlenException("Tag: %s is not defined.", tag.GetString().c_str());
            else
                result = gameObject->GetTag() == id ? 1 : 0;
        }
    }
    RaiseIfSet(exception);
    return result;
}

// Vector3 Transform.position { get; }
void Transform_CUSTOM_get_position_Injected(ScriptingBackendNativeObjectPtrOpaque* self_, Vector3__& ret)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("get_position");
    {
        EngineObjectHolder<Transform> self(self_);
        if (Transform* transform = self.Resolve())
            Unmarshal(ret, transform->GetPosition());
        else
            exception = Scripting::CreateNullExceptionObject(self.GetReference());
    }
    RaiseIfSet(exception);
}

// Vector3 Transform.position { set; }
void Transform_CUSTOM_set_position_Injected(ScriptingBackendNativeObjectPtrOpaque* self_, const Vector3__& value)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("set_position");
    {
        EngineObjectHolder<Transform> self(self_);
        if (Transform* transform = self.Resolve())
        {
            Vector3f position;
            Marshal(position, value, &exception);
            transform->SetPosition(position);
        }
        else
        {
            exception = Scripting::CreateNullExceptionObject(self.GetReference());
        }
    }
    RaiseIfSet(exception);
}

const InternalCallEntry kEngineObjectBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Object::GetName", Object_CUSTOM_GetName),
    OXLEN_INTERNAL_CALL("OxlenEngine.Object::SetName", Object_CUSTOM_SetName),
    OXLEN_INTERNAL_CALL("OxlenEngine.Object::Destroy", Object_CUSTOM_Destroy),
    OXLEN_INTERNAL_CALL("OxlenEngine.Object::FindObjectsOfType", Object_CUSTOM_FindObjectsOfType),
    OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::CompareTag", GameObject_CUSTOM_CompareTag),
    OXLEN_INTERNAL_CALL("OxlenEngine.Transform::get_position_Injected", Transform_CUSTOM_get_position_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Transform::set_position_Injected", Transform_CUSTOM_set_position_Injected),
};
} // namespace

InternalCallTable GetEngineObjectBindings()
{
    return MakeInternalCallTable(kEngineObjectBindings);
}
