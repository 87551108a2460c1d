#include "Runtime/Scripting/Scripting.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace Scripting
{
// Serialises wrapper creation: one engine object never gets two wrappers.
ReadWriteLock gWrapperLazyLock;
} // namespace Scripting

namespace
{
// A result buffer of fewer wrappers than this lives on the stack.
constexpr size_t kStackResultCount = 250;

Object** CachedPtrSlot(ScriptingObjectPtr wrapper)
{
    return reinterpret_cast<Object**>(reinterpret_cast<char*>(wrapper.GetBackendPointer()) + kNatrunObjectHeaderSize);
}

Object* LiveOrLoadableObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

ScriptingClassPtr ClassOfNativeTypeOrBase(const Oxlen::Type* type)
{
    ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return nullptr;
    for (; type != nullptr && type != TypeOf<Object>(); type = type->GetBaseClass())
    {
        if (ScriptingClassPtr klass = manager->ClassForNativeType(type))
            return klass;
    }
    return nullptr;
}

// A scene object of the active-objects search is inactive when its game object is.
bool IsInactiveSceneObject(Object& object)
{
    if (object.IsDerivedFrom<GameObject>())
        return !static_cast<GameObject&>(object).IsActive();
    if (object.IsDerivedFrom<Oxlen::Component>())
    {
        GameObject* gameObject = static_cast<Oxlen::Component&>(object).GetGameObjectPtr();
        return gameObject == nullptr || !gameObject->IsActive();
    }
    return false;
}

// Whether the managed class is a script class (derives from the managed script or scriptable-object
// base); a native type of the same name must agree.
bool IsScriptClass(ScriptingClassPtr klass)
{
    CoreScriptingClasses& core = GetCoreScriptingClasses();
    return (core.duviZaderadir != nullptr && scripting_class_is_subclass_of(klass, core.duviZaderadir)) ||
           (core.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, core.scriptableObject));
}

bool IsScriptType(const Oxlen::Type* type)
{
    const Oxlen::Type* host = Oxlen::Type::FindTypeByName("DuviZaderadir");
    return host != nullptr && type->IsDerivedFrom(host);
}
} // namespace

namespace Scripting
{
Object* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? *CachedPtrSlot(wrapper) : nullptr;
}

void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, Object* object)
{
    *CachedPtrSlot(wrapper) = object;
}

ScriptingObjectPtr ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return ScriptingObjectPtr();
    {
        AutoReadLockT<ReadWriteLock> read(gWrapperLazyLock);
        if (ScriptingObjectPtr wrapper = object->GetCachedScriptingObject())
            return wrapper;
        // A script's instance is made by the script layer, never here.
        if (object->IsAScriptedObject())
            return ScriptingObjectPtr();
    }
    AutoWriteLockT<ReadWriteLock> write(gWrapperLazyLock);
    if (ScriptingObjectPtr wrapper = object->GetCachedScriptingObject())
        return wrapper;
    ScriptingClassPtr klass = ClassOfNativeTypeOrBase(object->GetType());
    return klass != nullptr ? scripting_oxlen_engine_object_new(klass, object) : ScriptingObjectPtr();
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    if (ScriptingObjectPtr existing = object->GetCachedScriptingObject())
        return existing;
    SetCachedPtrOnScriptingWrapper(wrapper, object);
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

ScriptingClassPtr ScriptingWrapperClassForNativeType(const Oxlen::Type* type)
{
    return ClassOfNativeTypeOrBase(type);
}

ScriptingObjectPtr InstantiateScriptingWrapperForNativeType(const Oxlen::Type* type)
{
    ScriptingClassPtr klass = ClassOfNativeTypeOrBase(type);
    return klass != nullptr ? scripting_object_new(klass) : ScriptingObjectPtr();
}

ScriptingClassPtr TypeToScriptingType(const Oxlen::Type* type)
{
    ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? manager->ClassForNativeType(type) : nullptr;
}

const Oxlen::Type* GetTypeFromScriptingClass(ScriptingClassPtr klass)
{
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    for (; klass != nullptr && engineObject != nullptr && scripting_class_is_subclass_of(klass, engineObject);
         klass = scripting_class_get_parent(klass))
    {
        const char* name = scripting_class_get_name(klass);
        if (std::strcmp(name, "ScriptableObject") == 0 &&
            std::strcmp(scripting_class_get_namespace(klass), "OxlenEngine") == 0)
            name = "DuviZaderadir";
        const Oxlen::Type* type = Oxlen::Type::FindTypeByName(name);
        if (type != nullptr && IsScriptClass(klass) == IsScriptType(type))
            return type;
    }
    return nullptr;
}

int32_t GetInstanceIDFor(ScriptingObjectPtr wrapper)
{
    Object* object = GetCachedPtrFromScriptingWrapper(wrapper);
    return object != nullptr ? object->GetInstanceID() : 0;
}

int32_t GetInstanceIDFor_NoThreadCheck(ScriptingObjectPtr wrapper)
{
    return GetInstanceIDFor(wrapper);
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID)
{
    return ScriptingWrapperFor(LiveOrLoadableObject(instanceID));
}

ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(GameObject& gameObject, const core::string& name)
{
    const Oxlen::Type* type = Oxlen::Type::FindTypeByName(name.c_str());
    if (type != nullptr && type->IsDerivedFrom(TypeOf<Oxlen::Component>()))
        return ScriptingWrapperFor(gameObject.QueryComponentByType(type));
    // Not an engine component: the first script of that class.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Oxlen::Component* component = gameObject.GetComponentPtrAtIndex(i);
        const IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(component);
        const ScriptingClassPtr klass = host != nullptr ? host->GetClass() : nullptr;
        if (klass != nullptr && name == scripting_class_get_name(klass))
            return ScriptingWrapperFor(component);
    }
    return ScriptingObjectPtr();
}

ScriptingObjectPtr RuntimeCreateAndInitObjectLogException(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr object = scripting_object_new_and_invoke_default_constructor(klass, &exception);
    if (exception.GetBackendPtr() != nullptr)
        LogException(exception, 0, nullptr, true);
    return object;
}

ScriptingArrayPtr CreateScriptingArrayFromScriptingObjects(ScriptingObjectPtr* objects, int count,
                                                           ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = scripting_array_new(elementClass, sizeof(void*), static_cast<uintptr_t>(count));
    for (int i = 0; i < count; ++i)
        SetScriptingArrayObjectElementImpl(array, i, objects[i]);
    return array;
}

void UnloadAssetFromScripting(Object* object)
{
    if (object == nullptr)
        return;
    const int32_t context = object->GetInstanceID();
    if (!object->IsPersistent())
    {
        DebugStringToFile("UnloadAsset can only be used on assets;", __FILE__, __LINE__, -1, kLogModeError, context);
        return;
    }
    if (object->IsDerivedFrom<GameObject>() || object->IsDerivedFrom<Oxlen::Component>() ||
        object->IsDerivedFrom<GlobalGameManager>())
    {
        DebugStringToFile("UnloadAsset may only be used on individual assets and can not be used on GameObject's / "
                          "Components / AssetBundles or GameManagers",
                          __FILE__, __LINE__, -1, kLogModeError, context);
        return;
    }
    UnloadObject(object);
}

void DestroyObjectFromScripting(int32_t instanceID, float delay, ScriptingExceptionPtr*)
{
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nDestroying an object in "
                    "edit mode destroys it permanently.");
        return;
    }
    Object* object = LiveOrLoadableObject(instanceID);
    if (object == nullptr)
        return;
    if (!(delay > 0.0F))
    {
        if (object->IsDerivedFrom<Behaviour>())
        {
            static_cast<Behaviour*>(object)->SetEnabled(false);
        }
        else if (object->IsDerivedFrom<GameObject>())
        {
            GameObject& gameObject = static_cast<GameObject&>(*object);
            DisableBehaviours(&gameObject);
            if (Transform* transform = gameObject.GetTransform())
            {
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    DisableBehaviours(transform->GetChild(i).GetGameObjectPtr());
            }
        }
    }
    if (CheckAllowDestruction(object))
        DestroyObjectDelayed(object, delay);
}

bool DestroyObjectFromScriptingImmediate(Object* object, bool, ScriptingExceptionPtr* exception)
{
    exception->Clear();
    if (!CheckAllowDestruction(object))
        return false;
    DestroyObjectHighLevel(object, false);
    return true;
}

void DisableBehaviours(GameObject* gameObject)
{
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Oxlen::Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component->IsDerivedFrom<Behaviour>())
            static_cast<Behaviour*>(component)->SetEnabled(false);
    }
}

ScriptingArrayPtr FindObjectsOfType(ScriptingSystemTypeObjectPtr typeObject, FindMode mode,
                                    FindObjectsInactive inactive, FindObjectsSortMode sort)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(typeObject);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return ScriptingArrayPtr();
    }
    const Oxlen::Type* type = GetTypeFromScriptingClass(klass);
    if (type == nullptr)
    {
        ErrorStringMsg("FindAllObjectsOfType: The type has to be derived from OxlenEngine.Object. Type is %s.",
                       scripting_class_get_name(klass));
        return ScriptingArrayPtr();
    }
    if (scripting_class_is_generic(klass))
    {
        ErrorStringMsg("FindAllObjectsOfType: The type cannot be a generic type definition. Type is %s.",
                       scripting_class_get_name(klass));
        return ScriptingArrayPtr();
    }
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(type, objects, sort == kFindSortedByInstanceID);

    ScriptingObjectPtr stackBuffer[kStackResultCount];
    ScriptingObjectPtr* found = stackBuffer;
    if (objects.size() >= kStackResultCount)
        found =
            static_cast<ScriptingObjectPtr*>(OXLEN_MALLOC(kMemTempAlloc, sizeof(ScriptingObjectPtr) * objects.size()));
    int count = 0;
    for (Object* object : objects)
    {
        if (mode != kFindAnything && IsEditorOnlyObject(*object))
            continue;
        if (mode == kFindActiveSceneObjects)
        {
            if (object->IsPersistent())
                continue;
            if (inactive == kExcludeInactive && IsInactiveSceneObject(*object))
                continue;
        }
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        if (wrapper == nullptr || !scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
            continue;
        found[count++] = wrapper;
    }
    ScriptingArrayPtr result = CreateScriptingArrayFromScriptingObjects(found, count, klass);
    if (found != stackBuffer)
        OXLEN_FREE(kMemTempAlloc, found);
    return result;
}

bool IsScriptingEnabled()
{
    return GetScriptingManager() != nullptr;
}
} // namespace Scripting
