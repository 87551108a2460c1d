#include "Runtime/Scripting/ScriptingGetComponent.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
// How a component is compared with the query: by native type, by script class, by interface.
enum SearchMethod
{
    kSearchNativeType = 0,
    kSearchScriptClass = 1,
    kSearchInterface = 2,
};

struct CompareParameters
{
    const Oxlen::Type* nativeType = nullptr;
    ScriptingClassPtr klass = nullptr;
};

typedef dynamic_array<Oxlen::Component*> ComponentResults;

// The engine type attached to the managed class of an engine type, or null.
const Oxlen::Type* NativeTypeOfClass(ScriptingClassPtr klass)
{
    const void* const* slot =
        reinterpret_cast<const void* const*>(reinterpret_cast<const char*>(klass) + g_NatrunClassUserDataOffset);
    return static_cast<const Oxlen::Type*>(*slot);
}

SearchMethod DetermineSearchMethod(ScriptingClassPtr klass, CompareParameters& parameters)
{
    parameters.klass = klass;
    if (const Oxlen::Type* type = NativeTypeOfClass(klass))
    {
        parameters.nativeType = type;
        return kSearchNativeType;
    }
    return scripting_class_is_interface(klass) ? kSearchInterface : kSearchScriptClass;
}

// The class of a managed-object host's instance; null for another component or a host without one.
ScriptingClassPtr HostedClassOf(Oxlen::Component& component)
{
    if (!HasAttribute<ManagedObjectHostAttribute>(component.GetType()))
        return nullptr;
    IManagedObjectHost* host = IManagedObjectHost::ReinterpretCast(&component);
    ScriptingObjectPtr instance = host != nullptr ? host->GetManagedInstance() : ScriptingObjectPtr();
    return instance != nullptr ? scripting_object_get_class(instance) : nullptr;
}

template <int Method>
bool IsMatch(Oxlen::Component& component, const CompareParameters& parameters)
{
    if constexpr (Method == kSearchNativeType)
    {
        return component.GetType()->IsDerivedFrom(parameters.nativeType);
    }
    else if constexpr (Method == kSearchScriptClass)
    {
        ScriptingClassPtr klass = HostedClassOf(component);
        return klass != nullptr && scripting_class_is_subclass_of(klass, parameters.klass);
    }
    else
    {
        ScriptingClassPtr klass = HasAttribute<ManagedObjectHostAttribute>(component.GetType())
                                      ? HostedClassOf(component)
                                      : Scripting::ScriptingWrapperClassForNativeType(component.GetType());
        return klass != nullptr && scripting_class_is_subclass_of(klass, parameters.klass);
    }
}

void Append(ComponentResults& results, Oxlen::Component* component)
{
    if (results.capacity() == 0)
        results.reserve(10);
    results.push_back(component);
}

// The game object alone: nothing when it is inactive in the hierarchy and inactive ones are not
// wanted; otherwise its components in component order.
template <bool FirstOnly, int Method>
bool GetComponentsImplementation(GameObject& gameObject, bool includeInactive, const CompareParameters& parameters,
                                 ComponentResults& results)
{
    if (!includeInactive && !gameObject.IsActive())
        return false;
    bool found = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Oxlen::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (!IsMatch<Method>(*component, parameters))
            continue;
        Append(results, component);
        found = true;
        if (FirstOnly)
            break;
    }
    return found;
}

template <bool FirstOnly, int Direction, int Method>
struct GetComponentsImplementationRecurse;

// Self, parent, grandparent: an inactive level is skipped, the walk goes on.
template <bool FirstOnly, int Method>
struct GetComponentsImplementationRecurse<FirstOnly, kGetComponentsTowardsParents, Method>
{
    static bool Search(GameObject& gameObject, bool includeInactive, const CompareParameters& parameters,
                       ComponentResults& results, ScriptingExceptionPtr*)
    {
        bool found = false;
        for (GameObject* level = &gameObject; level != nullptr;)
        {
            if (GetComponentsImplementation<FirstOnly, Method>(*level, includeInactive, parameters, results))
            {
                found = true;
                if (FirstOnly)
                    break;
            }
            Transform* transform = level->GetTransform();
            Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            level = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        }
        return found;
    }
};

// Depth first, pre-order: the game object where a step starts counts as active; a child whose own
// active flag is clear is skipped with its subtree unless inactive ones are wanted. Returns false
// once the search must end (first match found, or a child without game object).
template <bool FirstOnly, int Method>
struct GetComponentsImplementationRecurse<FirstOnly, kGetComponentsTowardsChildren, Method>
{
    static bool Search(GameObject& gameObject, bool includeInactive, const CompareParameters& parameters,
                       ComponentResults& results, ScriptingExceptionPtr* exception)
    {
        bool found = false;
        Step(gameObject, includeInactive, parameters, results, exception, found);
        return found;
    }

private:
    static bool Step(GameObject& gameObject, bool includeInactive, const CompareParameters& parameters,
                     ComponentResults& results, ScriptingExceptionPtr* exception, bool& found)
    {
        if (GetComponentsImplementation<FirstOnly, Method>(gameObject, true, parameters, results))
        {
            found = true;
            if (FirstOnly)
                return false;
        }
        Transform* transform = gameObject.GetTransform();
        if (transform == nullptr)
            return true;
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            GameObject* child = transform->GetChild(i).GetGameObjectPtr();
            if (child == nullptr)
            {
                *exception = Scripting::CreateInvalidOperationException(
                    "Accessing game object transform hiearchy before loading of scene has completed. This is not "
                    "allowed.");
                return false;
            }
            if (!includeInactive && !child->IsSelfActive())
                continue;
            if (!Step(*child, includeInactive, parameters, results, exception, found))
                return false;
        }
        return true;
    }
};

template <bool FirstOnly, int Method>
void SearchWithMethod(const ScriptingGetComponentsArgs& args, const CompareParameters& parameters,
                      ComponentResults& results, ScriptingExceptionPtr* exception)
{
    GameObject& gameObject = *args.gameObject;
    if (!args.recursive)
    {
        if (args.direction == kGetComponentsTowardsChildren || args.direction == kGetComponentsTowardsParents)
            GetComponentsImplementation<FirstOnly, Method>(gameObject, true, parameters, results);
        return;
    }
    if (args.direction == kGetComponentsTowardsChildren)
        GetComponentsImplementationRecurse<FirstOnly, kGetComponentsTowardsChildren, Method>::Search(
            gameObject, args.includeInactive, parameters, results, exception);
    else if (args.direction == kGetComponentsTowardsParents)
        GetComponentsImplementationRecurse<FirstOnly, kGetComponentsTowardsParents, Method>::Search(
            gameObject, args.includeInactive, parameters, results, exception);
}

template <bool FirstOnly>
void Search(const ScriptingGetComponentsArgs& args, SearchMethod method, const CompareParameters& parameters,
            ComponentResults& results, ScriptingExceptionPtr* exception)
{
    switch (method)
    {
        case kSearchNativeType:
            SearchWithMethod<FirstOnly, kSearchNativeType>(args, parameters, results, exception);
            break;
        case kSearchScriptClass:
            SearchWithMethod<FirstOnly, kSearchScriptClass>(args, parameters, results, exception);
            break;
        case kSearchInterface:
            SearchWithMethod<FirstOnly, kSearchInterface>(args, parameters, results, exception);
            break;
    }
}

void FillArray(ScriptingArrayPtr array, const ComponentResults& results)
{
    for (size_t i = 0; i < results.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i),
                                                      Scripting::ScriptingWrapperFor(results[i]));
}

void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const ComponentResults& results)
{
    FillArray(ResizeManagedList(list, elementClass, sizeof(void*), uint32_t(results.size())), results);
}
} // namespace

ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObject(const ScriptingGetComponentsArgs& args,
                                                              ScriptingExceptionPtr* exception)
{
    if (args.type == nullptr)
    {
        *exception = Scripting::CreateArgumentException("Type cannot be null.");
        return ScriptingObjectPtr();
    }
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(args.type);
    CompareParameters parameters;
    const SearchMethod method = DetermineSearchMethod(klass, parameters);
    ComponentResults results(kMemTempAlloc);
    if (args.firstOnly)
    {
        Search<true>(args, method, parameters, results, exception);
        return results.empty() ? ScriptingObjectPtr() : Scripting::ScriptingWrapperFor(results[0]);
    }
    Search<false>(args, method, parameters, results, exception);
    ScriptingClassPtr elementClass = args.useSearchTypeAsArrayReturnType ? klass : GetCoreScriptingClasses().component;
    if (args.resultList != nullptr)
    {
        FillList(args.resultList, elementClass, results);
        return ScriptingObjectPtr();
    }
    ScriptingArrayPtr array = scripting_array_new(elementClass, sizeof(void*), results.size());
    FillArray(array, results);
    return ScriptingObjectPtr(array.GetBackendPointer());
}

ScriptingObjectPtr ScriptingGetComponentsOfTypeFromGameObjectFastPath(GameObject* gameObject,
                                                                      ScriptingSystemTypeObjectPtr type, bool,
                                                                      ScriptingExceptionPtr* exception)
{
    ScriptingClassPtr klass = type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
    if (const Oxlen::Type* nativeType = klass != nullptr ? NativeTypeOfClass(klass) : nullptr)
    {
        Oxlen::Component* component = gameObject->QueryComponentByType(nativeType);
        if (component == nullptr)
            return ScriptingObjectPtr();
        if (ScriptingObjectPtr wrapper = component->GetCachedScriptingObject())
            return wrapper;
        return Scripting::ScriptingWrapperFor(component);
    }
    ScriptingGetComponentsArgs args;
    args.gameObject = gameObject;
    args.type = type;
    args.firstOnly = true;
    args.includeInactive = true;
    args.useSearchTypeAsArrayReturnType = true;
    return ScriptingGetComponentsOfTypeFromGameObject(args, exception);
}
