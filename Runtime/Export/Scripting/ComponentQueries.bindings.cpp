#include "Runtime/Export/Scripting/ComponentQueries.bindings.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"

namespace
{
using namespace Marshalling;

// The query on the instance's game object; a null or destroyed instance is refused.
template <typename Self>
ScriptingObjectPtr QueryOnInstance(ScriptingBackendNativeObjectPtrOpaque* self_, ScriptingGetComponentsArgs args,
                                   ScriptingExceptionPtr& exception)
{
    EngineObjectHolder<Self> self(self_);
    Self* instance = self.Resolve();
    GameObject* gameObject = nullptr;
    if constexpr (std::is_same_v<Self, GameObject>)
        gameObject = instance;
    else
        gameObject = instance != nullptr ? instance->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
    {
        exception = Scripting::CreateNullExceptionObject(self.GetReference());
        return ScriptingObjectPtr();
    }
    args.gameObject = gameObject;
    return ScriptingGetComponentsOfTypeFromGameObject(args, &exception);
}

template <typename Self>
ScriptingBackendNativeObjectPtrOpaque* Query(const char* memberName, ScriptingBackendNativeObjectPtrOpaque* self,
                                             const ScriptingGetComponentsArgs& args)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    ScriptingObjectPtr result;
    StoreReference(result, QueryOnInstance<Self>(self, args, exception));
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

ScriptingGetComponentsArgs FirstOf(ScriptingBackendNativeObjectPtrOpaque* type, bool recursive, bool includeInactive,
                                   int32_t direction)
{
    ScriptingGetComponentsArgs args;
    args.type = type;
    args.recursive = recursive;
    args.firstOnly = true;
    args.includeInactive = includeInactive;
    args.direction = direction;
    args.useSearchTypeAsArrayReturnType = true;
    return args;
}

// Component GameObject.GetComponent(Type type)
ScriptingBackendNativeObjectPtrOpaque* GameObject_CUSTOM_GetComponent(ScriptingBackendNativeObjectPtrOpaque* self,
                                                                      ScriptingBackendNativeObjectPtrOpaque* type)
{
    return Query<GameObject>("GetComponent", self, FirstOf(type, false, true, kGetComponentsTowardsChildren));
}

// Component GameObject.GetComponentInChildren(Type type, bool includeInactive)
ScriptingBackendNativeObjectPtrOpaque*
GameObject_CUSTOM_GetComponentInChildren(ScriptingBackendNativeObjectPtrOpaque* self,
                                         ScriptingBackendNativeObjectPtrOpaque* type, unsigned char includeInactive)
{
    return Query<GameObject>("GetComponentInChildren", self,
                             FirstOf(type, true, includeInactive != 0, kGetComponentsTowardsChildren));
}

// Component GameObject.GetComponentInParent(Type type, bool includeInactive)
ScriptingBackendNativeObjectPtrOpaque*
GameObject_CUSTOM_GetComponentInParent(ScriptingBackendNativeObjectPtrOpaque* self,
                                       ScriptingBackendNativeObjectPtrOpaque* type, unsigned char includeInactive)
{
    return Query<GameObject>("GetComponentInParent", self,
                             FirstOf(type, true, includeInactive != 0, kGetComponentsTowardsParents));
}

// Array GameObject.GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive,
//                                        bool includeInactive, bool reverse, object resultList)
ScriptingBackendNativeArrayPtrOpaque* GameObject_CUSTOM_GetComponentsInternal(
    ScriptingBackendNativeObjectPtrOpaque* self, ScriptingBackendNativeObjectPtrOpaque* type,
    unsigned char useSearchTypeAsArrayReturnType, unsigned char recursive, unsigned char includeInactive,
    unsigned char reverse, ScriptingBackendNativeObjectPtrOpaque* resultList)
{
    ScriptingGetComponentsArgs args;
    args.type = type;
    StoreReference(args.resultList, ScriptingObjectPtr(resultList));
    args.recursive = recursive != 0;
    args.includeInactive = includeInactive != 0;
    args.direction = reverse != 0 ? kGetComponentsTowardsParents : kGetComponentsTowardsChildren;
    args.useSearchTypeAsArrayReturnType = useSearchTypeAsArrayReturnType != 0;
    args.reverse = reverse != 0;
    return Query<GameObject>("GetComponentsInternal", self, args);
}

// Component GameObject.TryGetComponentInternal(Type type)
ScriptingBackendNativeObjectPtrOpaque*
GameObject_CUSTOM_TryGetComponentInternal(ScriptingBackendNativeObjectPtrOpaque* self,
                                          ScriptingBackendNativeObjectPtrOpaque* type)
{
    return Query<GameObject>("TryGetComponentInternal", self,
                             FirstOf(type, false, true, kGetComponentsTowardsChildren));
}

// void Component.GetComponentsForListInternal(Type searchType, object resultList)
void Component_CUSTOM_GetComponentsForListInternal(ScriptingBackendNativeObjectPtrOpaque* self,
                                                   ScriptingBackendNativeObjectPtrOpaque* searchType,
                                                   ScriptingBackendNativeObjectPtrOpaque* resultList)
{
    ScriptingGetComponentsArgs args;
    args.type = searchType;
    StoreReference(args.resultList, ScriptingObjectPtr(resultList));
    args.includeInactive = true;
    args.useSearchTypeAsArrayReturnType = true;
    Query<Oxlen::Component>("GetComponentsForListInternal", self, args);
}

// The fast paths: the first component of an engine type, else the general first-only search. The
// script passes the address one pointer past its result slot; the slot is written (null when nothing
// is found, and before the exception of a missing instance) through the write barrier.
static_assert(sizeof(ScriptingObjectPtr) == sizeof(void*), "a managed result slot holds one reference");

template <typename Self>
void FastPath(const char* memberName, ScriptingBackendNativeObjectPtrOpaque* self_,
              ScriptingBackendNativeObjectPtrOpaque* type, void* oneFurtherThanResultValue)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    if (oneFurtherThanResultValue == nullptr)
        scripting_raise_exception(Scripting::CreateArgumentNullException("oneFurtherThanResultValue"));
    ScriptingObjectPtr& slot = reinterpret_cast<ScriptingObjectPtr*>(oneFurtherThanResultValue)[-1];
    {
        EngineObjectHolder<Self> self(self_);
        Self* instance = self.Resolve();
        GameObject* gameObject = nullptr;
        if constexpr (std::is_same_v<Self, GameObject>)
            gameObject = instance;
        else
            gameObject = instance != nullptr ? instance->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
        {
            StoreReference(slot, ScriptingObjectPtr());
            exception = Scripting::CreateNullExceptionObject(self.GetReference());
        }
        else
            StoreReference(slot,
                           ScriptingGetComponentsOfTypeFromGameObjectFastPath(gameObject, type, true, &exception));
    }
    RaiseIfSet(exception);
}

// void GameObject.GetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue)
void GameObject_CUSTOM_GetComponentFastPath(ScriptingBackendNativeObjectPtrOpaque* self,
                                            ScriptingBackendNativeObjectPtrOpaque* type,
                                            void* oneFurtherThanResultValue)
{
    FastPath<GameObject>("GetComponentFastPath", self, type, oneFurtherThanResultValue);
}

// void GameObject.TryGetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue)
void GameObject_CUSTOM_TryGetComponentFastPath(ScriptingBackendNativeObjectPtrOpaque* self,
                                               ScriptingBackendNativeObjectPtrOpaque* type,
                                               void* oneFurtherThanResultValue)
{
    FastPath<GameObject>("TryGetComponentFastPath", self, type, oneFurtherThanResultValue);
}

// void Component.GetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue)
void Component_CUSTOM_GetComponentFastPath(ScriptingBackendNativeObjectPtrOpaque* self,
                                           ScriptingBackendNativeObjectPtrOpaque* type, void* oneFurtherThanResultValue)
{
    FastPath<Oxlen::Component>("GetComponentFastPath", self, type, oneFurtherThanResultValue);
}

const InternalCallEntry kComponentQueriesBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::GetComponent", GameObject_CUSTOM_GetComponent),
    OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::GetComponentInChildren", GameObject_CUSTOM_GetComponentInChildren),
    OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::GetComponentInParent", GameObject_CUSTOM_GetComponentInParent),
    OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::GetComponentsInternal", GameObject_CUSTOM_GetComponentsInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::TryGetComponentInternal", GameObject_CUSTOM_TryGetComponentInternal),
    OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::GetComponentFastPath", GameObject_CUSTOM_GetComponentFastPath),
    OXLEN_INTERNAL_CALL("OxlenEngine.GameObject::TryGetComponentFastPath", GameObject_CUSTOM_TryGetComponentFastPath),
    OXLEN_INTERNAL_CALL("OxlenEngine.Component::GetComponentFastPath", Component_CUSTOM_GetComponentFastPath),
    OXLEN_INTERNAL_CALL("OxlenEngine.Component::GetComponentsForListInternal",
                        Component_CUSTOM_GetComponentsForListInternal),
};
} // namespace

InternalCallTable GetComponentQueriesBindings()
{
    return MakeInternalCallTable(kComponentQueriesBindings);
}
