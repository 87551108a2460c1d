#include "Runtime/Export/Scripting/Object.bindings.h"

#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Export/SceneManager/SceneServices.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/InstanceCall.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using namespace Marshalling;
using Self = ScriptingBackendNativeObjectPtrOpaque*;
using ManagedString = ScriptingBackendNativeStringPtrOpaque*;

// The transform behind a parent argument; null, with the null-object exception for it, when gone.
Transform* ParentOrRefusal(Self parent, ScriptingExceptionPtr& exception)
{
    Transform* transform = CachedObjectOfType<Transform>(ScriptingObjectPtr(parent));
    if (transform == nullptr)
        exception = Scripting::CreateNullExceptionObject(ScriptingObjectPtr(parent));
    return transform;
}

// static void Destroy(Object obj, float t): by the instance id the wrapper keeps.
void Object_CUSTOM_Destroy(Self obj, float t)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Destroy");
    Scripting::DestroyObjectFromScripting(Scripting::GetInstanceIDFor(ScriptingObjectPtr(obj)), t, &exception);
    RaiseIfSet(exception);
}

// static void DestroyImmediate(Object obj, bool allowDestroyingAssets)
void Object_CUSTOM_DestroyImmediate(Self obj, unsigned char allowDestroyingAssets)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("DestroyImmediate");
    Scripting::DestroyObjectFromScriptingImmediate(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(obj)),
                                                   allowDestroyingAssets != 0, &exception);
    RaiseIfSet(exception);
}

ScriptingBackendNativeArrayPtrOpaque* Find(const char* member, Self type, Scripting::FindMode mode, bool inactive,
                                           bool sorted)
{
    OXLEN_SCRIPTING_GUARD(member);
    return Scripting::FindObjectsOfType(type, mode,
                                        inactive ? Scripting::kIncludeInactive : Scripting::kExcludeInactive,
                                        sorted ? Scripting::kFindSortedByInstanceID : Scripting::kFindUnsorted)
        .GetBackendPointer();
}

// static Object[] FindObjectsOfType(Type type, bool includeInactive): scene objects, by instance id.
ScriptingBackendNativeArrayPtrOpaque* Object_CUSTOM_FindObjectsOfType(Self type, unsigned char includeInactive)
{
    return Find("FindObjectsOfType", type, Scripting::kFindActiveSceneObjects, includeInactive != 0, true);
}

// static Object[] FindObjectsByType(Type type, FindObjectsInactive findObjectsInactive,
//                                   FindObjectsSortMode sortMode)
ScriptingBackendNativeArrayPtrOpaque* Object_CUSTOM_FindObjectsByType(Self type, int findObjectsInactive, int sortMode)
{
    return Find("FindObjectsByType", type, Scripting::kFindActiveSceneObjects,
                findObjectsInactive == Scripting::kIncludeInactive, sortMode == Scripting::kFindSortedByInstanceID);
}

// static Object[] FindObjectsOfTypeIncludingAssets(Type type)
ScriptingBackendNativeArrayPtrOpaque* Object_CUSTOM_FindObjectsOfTypeIncludingAssets(Self type)
{
    return Find("FindObjectsOfTypeIncludingAssets", type, Scripting::kFindAssets, false, true);
}

// static void DontDestroyOnLoad(Object target)
void Object_CUSTOM_DontDestroyOnLoad(Self target)
{
    CallOnInstance<Object>("DontDestroyOnLoad", target,
                           [&](Object& object, ScriptingExceptionPtr& exception)
                           {
                               if (ISceneManager* scenes = GetISceneManager())
                                   scenes->DontDestroyOnLoad(object);
                               else
                                   exception = Scripting::CreateUnavailableOperationException("Object.DontDestroyOnLoad");
                           });
}

// HideFlags hideFlags { get; set; }
int Object_CUSTOM_get_hideFlags(Self self)
{
    return CallOnInstance<Object>("get_hideFlags", self,
                                  [&](Object& object, ScriptingExceptionPtr&)
                                  { return static_cast<int>(object.GetHideFlags()); });
}
void Object_CUSTOM_set_hideFlags(Self self, int value)
{
    CallOnInstance<Object>("set_hideFlags", self,
                           [&](Object& object, ScriptingExceptionPtr&)
                           { object.SetHideFlags(Object::HideFlags(static_cast<uint32_t>(value))); });
}

// static int GetOffsetOfInstanceIDInCPlusPlusObject(), static bool CurrentThreadIsMainThread(): any
// thread.
int Object_CUSTOM_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return static_cast<int>(Object::GetOffsetOfInstanceIdMember());
}
unsigned char Object_CUSTOM_CurrentThreadIsMainThread()
{
    return CurrentThreadIsMainThread();
}

// static Object Internal_CloneSingle(Object data)
ScriptingBackendNativeObjectPtrOpaque* Object_CUSTOM_Internal_CloneSingle(Self data)
{
    return CallOnInstance<Object>("Internal_CloneSingle", data,
                                  [&](Object& source, ScriptingExceptionPtr&)
                                  { return Scripting::ScriptingWrapperFor(CloneObject(source)); });
}

// static Object Internal_CloneSingleWithParent(Object data, Transform parent, bool worldPositionStays)
ScriptingBackendNativeObjectPtrOpaque* Object_CUSTOM_Internal_CloneSingleWithParent(Self data, Self parent_,
                                                                                    unsigned char worldPositionStays)
{
    return CallOnInstance<Object>("Internal_CloneSingleWithParent", data,
                                  [&](Object& source, ScriptingExceptionPtr& exception)
                                  {
                                      Transform* parent = ParentOrRefusal(parent_, exception);
                                      return parent != nullptr ? Scripting::ScriptingWrapperFor(CloneObject(
                                                                     source, *parent, worldPositionStays != 0))
                                                               : ScriptingObjectPtr();
                                  });
}

// static Object Internal_InstantiateSingle(Object data, Vector3 pos, Quaternion rot)
ScriptingBackendNativeObjectPtrOpaque*
Object_CUSTOM_Internal_InstantiateSingle_Injected(Self data, const Vector3__& position, const Quaternion__& rotation)
{
    return CallOnInstance<Object>(
        "Internal_InstantiateSingle", data,
        [&](Object& source, ScriptingExceptionPtr&)
        {
            return Scripting::ScriptingWrapperFor(
                InstantiateObject(source, MarshalValue<Vector3f>(position), MarshalValue<Quaternionf>(rotation)));
        });
}

// static Object Internal_InstantiateSingleWithParent(Object data, Transform parent, Vector3 pos, Quaternion rot)
ScriptingBackendNativeObjectPtrOpaque*
Object_CUSTOM_Internal_InstantiateSingleWithParent_Injected(Self data, Self parent_, const Vector3__& position,
                                                            const Quaternion__& rotation)
{
    return CallOnInstance<Object>("Internal_InstantiateSingleWithParent", data,
                                  [&](Object& source, ScriptingExceptionPtr& exception)
                                  {
                                      Transform* parent = ParentOrRefusal(parent_, exception);
                                      if (parent == nullptr)
                                          return ScriptingObjectPtr();
                                      return Scripting::ScriptingWrapperFor(
                                          InstantiateObject(source, *parent, MarshalValue<Vector3f>(position),
                                                            MarshalValue<Quaternionf>(rotation)));
                                  });
}

ScriptingBackendNativeStringPtrOpaque* NewString(const char* text)
{
    return scripting_string_new(text, static_cast<unsigned>(strlen(text))).GetBackendPointer();
}

// static string ToString(Object obj): also for a destroyed object.
ScriptingBackendNativeStringPtrOpaque* Object_CUSTOM_ToString(Self obj)
{
    OXLEN_SCRIPTING_GUARD("ToString");
    const core::string text = OxlenObjectToString(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(obj)));
    return NewString(text.c_str());
}

// static string GetName(Object obj)
ScriptingBackendNativeStringPtrOpaque* Object_CUSTOM_GetName(Self obj)
{
    return CallOnInstance<Object>("GetName", obj,
                                  [&](Object& object, ScriptingExceptionPtr&)
                                  {
                                      const char* name = object.GetName();
                                      return ScriptingStringPtr(NewString(name != nullptr ? name : ""));
                                  });
}

// static void SetName(Object obj, string name)
void Object_CUSTOM_SetName(Self obj, ManagedString name_)
{
    CallOnInstance<Object>("SetName", obj,
                           [&](Object& object, ScriptingExceptionPtr& exception)
                           {
                               StringMarshaller name(name_);
                               if (name.IsNull())
                                   exception = Scripting::CreateArgumentNullException("name");
                               else
                                   object.SetName(name.GetCStringOrNull());
                           });
}

// static bool IsPersistent(Object obj)
unsigned char Object_CUSTOM_IsPersistent(Self obj)
{
    return CallOnInstance<Object>("IsPersistent", obj,
                                  [&](Object& object, ScriptingExceptionPtr&) -> unsigned char
                                  { return object.IsPersistent(); });
}

// static bool DoesObjectWithInstanceIDExist(int instanceID): any thread; never loads.
unsigned char Object_CUSTOM_DoesObjectWithInstanceIDExist(int instanceID)
{
    if (instanceID == 0)
        return 0;
    bool registered = false;
    if (CurrentThreadIsMainThread())
        registered = Object::IDToPointer(instanceID) != nullptr;
    else
    {
        AutoObjectLockForRead lock;
        registered = Object::IDToPointer(instanceID) != nullptr;
    }
    if (registered)
        return 1;
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr && persistent->IsObjectAvailable(instanceID);
}

// static Object FindObjectFromInstanceID(int instanceID): never loads.
ScriptingBackendNativeObjectPtrOpaque* Object_CUSTOM_FindObjectFromInstanceID(int instanceID)
{
    OXLEN_SCRIPTING_GUARD("FindObjectFromInstanceID");
    return Scripting::ScriptingWrapperFor(Object::IDToPointer(instanceID)).GetBackendPointer();
}

// static Object ForceLoadFromInstanceID(int instanceID)
ScriptingBackendNativeObjectPtrOpaque* Object_CUSTOM_ForceLoadFromInstanceID(int instanceID)
{
    OXLEN_SCRIPTING_GUARD("ForceLoadFromInstanceID");
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    return Scripting::ScriptingWrapperFor(object).GetBackendPointer();
}

#define OXLEN_OBJECT_CALL(name) OXLEN_INTERNAL_CALL("OxlenEngine.Object::" #name, Object_CUSTOM_##name)

const InternalCallEntry kObjectBindings[] = {
    OXLEN_OBJECT_CALL(GetName),
    OXLEN_OBJECT_CALL(SetName),
    OXLEN_OBJECT_CALL(Destroy),
    OXLEN_OBJECT_CALL(DestroyImmediate),
    OXLEN_OBJECT_CALL(FindObjectsOfType),
    OXLEN_OBJECT_CALL(FindObjectsByType),
    OXLEN_OBJECT_CALL(FindObjectsOfTypeIncludingAssets),
    OXLEN_OBJECT_CALL(DontDestroyOnLoad),
    OXLEN_OBJECT_CALL(get_hideFlags),
    OXLEN_OBJECT_CALL(set_hideFlags),
    OXLEN_OBJECT_CALL(GetOffsetOfInstanceIDInCPlusPlusObject),
    OXLEN_OBJECT_CALL(CurrentThreadIsMainThread),
    OXLEN_OBJECT_CALL(Internal_CloneSingle),
    OXLEN_OBJECT_CALL(Internal_CloneSingleWithParent),
    OXLEN_OBJECT_CALL(Internal_InstantiateSingle_Injected),
    OXLEN_OBJECT_CALL(Internal_InstantiateSingleWithParent_Injected),
    OXLEN_OBJECT_CALL(ToString),
    OXLEN_OBJECT_CALL(IsPersistent),
    OXLEN_OBJECT_CALL(DoesObjectWithInstanceIDExist),
    OXLEN_OBJECT_CALL(FindObjectFromInstanceID),
    OXLEN_OBJECT_CALL(ForceLoadFromInstanceID),
};
static_assert(sizeof(kObjectBindings) / sizeof(kObjectBindings[0]) == 21);

#undef OXLEN_OBJECT_CALL
} // namespace

InternalCallTable GetObjectBindings()
{
    return MakeInternalCallTable(kObjectBindings);
}
