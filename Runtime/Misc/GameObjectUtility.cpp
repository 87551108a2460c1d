#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/ComponentScripts.h"
#include "Runtime/Misc/GameObjectUtilityLog.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/IScriptComponent.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
using Oxlen::Component;
using Oxlen::Type;
// One addition of a plan: the native type and, for a script host, the script class it is bound to.
struct PlannedComponent
{
    const Type* type;
    ScriptingClassPtr scriptClass;
};
using Plan = dynamic_array<PlannedComponent>;

profiling::Marker s_AddComponentMarker(profiling::kProfilerCategoryLoading, "GameObject.AddComponent", 0);

void SetError(core::string* error, const core::string& text)
{
    if (error != nullptr)
        *error = text;
}

bool AnyDerivesFrom(const Plan& plan, const Type* base)
{
    for (const PlannedComponent& entry : plan)
    {
        if (entry.type->IsDerivedFrom(base))
            return true;
    }
    return false;
}

bool HasDerivedComponent(const GameObject& go, const Type* type)
{
    return go.QueryComponentByType(type) != nullptr;
}

bool CheckForAbstractClass(GameObject& go, const Type* type, core::string* error)
{
    if (!type->isAbstract)
        return true;
    if (error != nullptr)
    {
        dynamic_array<const Type*, 0> concrete(kMemTempAlloc);
        type->FindAllDerivedClasses(concrete, Oxlen::kOnlyNonAbstract);
        core::string list;
        for (const Type* candidate : concrete)
        {
            if (!list.empty())
                list += " or ";
            list += Format("'%s'", candidate->GetName());
        }
        *error = Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                        list.c_str(), go.GetName());
    }
    return false;
}

bool CollectAllComponentsWithoutAdding(GameObject& go, const Type* type, ScriptingClassPtr scriptClass, Plan& toAdd,
                                       Plan& working, core::string* error);

// The script checks of a script host bound to scriptClass: its script, the single-instance rule and
// its managed requirements, planned before it.
bool PlanHasManagedClass(const Plan& plan, ScriptingClassPtr klass)
{
    for (const PlannedComponent& entry : plan)
    {
        if (IsClassOrSubclass(ManagedClassOf(entry.type, entry.scriptClass), klass))
            return true;
    }
    return false;
}

bool CollectScriptRequirements(GameObject& go, ScriptingClassPtr scriptClass, Plan& toAdd, Plan& working,
                               core::string* error)
{
    ScriptOfClass script;
    const bool hasScript = FindScriptOfClass(scriptClass, script);
    if (hasScript && !ValidateScriptComponent(script, error))
        return false;
    const char* scriptName = hasScript ? script.className.c_str() : "<NULL>";
    if (!CanAddScript(go, scriptClass, scriptName, error))
        return false;
    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    ManagedAttributeManager::GetRequiredComponents(scriptClass, required);
    for (ScriptingClassPtr requirement : required)
    {
        if (PlanHasManagedClass(working, requirement) || HasComponentOfManagedClass(go, requirement))
            continue;
        PlannedComponent resolved;
        if (!ResolveManagedRequirement(requirement, resolved.type, resolved.scriptClass))
            continue;
        if (!CheckForAbstractClass(go, resolved.type, error) ||
            !CollectAllComponentsWithoutAdding(go, resolved.type, resolved.scriptClass, toAdd, working, error))
            return false;
    }
    return true;
}

// Plans the additions, requirements before the components that need them; nothing is added.
bool CollectAllComponentsWithoutAdding(GameObject& go, const Type* type, ScriptingClassPtr scriptClass, Plan& toAdd,
                                       Plan& working, core::string* error)
{
    const char* typeName = type->GetName();
    if (go.IsDestroying())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!type->IsDerivedFrom(TypeOf<Component>()))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", typeName));
        return false;
    }
    if (Component* existing = FindConflictingComponent(go, type))
    {
        SetError(error,
                 Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                        typeName, go.GetName(), existing->GetType()->GetName()));
        return false;
    }
    for (const Type* conflict : FindConflictingComponents(type))
    {
        if (AnyDerivesFrom(working, conflict))
        {
            SetError(error,
                     Format("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                            typeName, go.GetName(), conflict->GetName()));
            return false;
        }
    }
    const Transform* transform = go.GetTransform();
    const bool replacesTransform =
        transform != nullptr && type->IsDerivedFrom(TypeOf<Transform>()) && type != transform->GetType();
    if (!replacesTransform && !DoesComponentAllowMultipleInclusion(type) && HasDerivedComponent(go, type))
    {
        SetError(error,
                 Format("Can't add component '%s' to %s because such a component is already added to the game object!",
                        typeName, go.GetName()));
        return false;
    }
    if (type->isAbstract)
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that "
                               "is derived from '%s' instead.",
                               typeName, typeName));
        return false;
    }
    working.push_back({type, scriptClass});
    for (const Type* required : FindRequiredComponentsForComponent(type))
    {
        if (HasDerivedComponent(go, required) || AnyDerivesFrom(working, required))
            continue;
        if (!CheckForAbstractClass(go, required, error) ||
            !CollectAllComponentsWithoutAdding(go, required, nullptr, toAdd, working, error))
            return false;
    }
    if (scriptClass != nullptr && HostsManagedScript(type) &&
        !CollectScriptRequirements(go, scriptClass, toAdd, working, error))
        return false;
    toAdd.push_back({type, scriptClass});
    return true;
}

Component* ProduceComponent(const Type* type, core::string* error)
{
    Object* object = Object::Produce(TypeOf<Component>(), type, 0, kMemBaseObject, kCreateRegistered);
    if (object == nullptr)
    {
        SetError(error, Format("Failure to create component of type '%s' (0x%08X)", type->GetName(),
                               uint32_t(type->persistentTypeID)));
        return nullptr;
    }
    object->Reset();
    return static_cast<Component*>(object);
}

// The component's callbacks may destroy it (a script destroying itself while it is set up): the
// pointer is only trusted while its id is still registered.
Component* StillAlive(int32_t instanceID)
{
    return static_cast<Component*>(Object::IDToPointer(instanceID));
}

Component* AddComponentUnchecked(GameObject& go, const Type* type, ScriptingClassPtr scriptClass, core::string* error)
{
    Component* component = nullptr;
    if (type->IsDerivedFrom(TypeOf<Transform>()))
    {
        Transform* existing = go.GetTransform();
        if (existing != nullptr && (GetExecutionRestrictions(existing->GetInstanceID()) & kRestrictInSetParent) != 0)
        {
            SetError(error, Format("Can't replace the existing %s with a %s while executing SetParent.",
                                   existing->GetType()->GetName(), type->GetName()));
            return nullptr;
        }
        Transform* transform = static_cast<Transform*>(ProduceComponent(type, error));
        if (transform == nullptr)
            return nullptr;
        const int32_t id = transform->GetInstanceID();
        if (existing != nullptr)
        {
            go.ReplaceTransformComponentInternal(transform);
            if (StillAlive(id) == nullptr)
                return nullptr;
            transform->ResetReplacement();
        }
        else
        {
            go.AddFirstTransformComponentInternal(transform);
            if (StillAlive(id) == nullptr)
                return nullptr;
            transform->Reset();
            transform->SmartReset();
        }
        component = transform;
    }
    else
    {
        component = ProduceComponent(type, error);
        if (component == nullptr)
            return nullptr;
        const int32_t id = component->GetInstanceID();
        go.AddComponentInternal(component);
        if (StillAlive(id) == nullptr)
            return nullptr;
        if (scriptClass != nullptr)
        {
            AssignScript(*component, scriptClass);
            if (StillAlive(id) == nullptr)
                return nullptr;
        }
        component->Reset();
        component->SmartReset();
        if (StillAlive(id) == nullptr)
            return nullptr;
    }

    const int32_t id = component->GetInstanceID();
    MessageData data;
    data.SetData(component, TypeOf<Component>());
    go.SendMessageAny(kDidAddComponent, data);
    if (StillAlive(id) == nullptr)
        return nullptr;
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return StillAlive(id);
}

void LogUtilityError(const core::string& text)
{
    DebugStringToFile(text.c_str(), kGameObjectUtilityLogSource, __LINE__, -1, kLogModeError);
}
} // namespace

Component* AddComponent(GameObject& go, const Type* type, core::string* error, dynamic_array<Component*>* added)
{
    return AddComponent(go, type, nullptr, error, added);
}

Component* AddComponent(GameObject& go, const Type* type, ScriptingClassPtr scriptClass, core::string* error,
                        dynamic_array<Component*>* added)
{
    if (type == nullptr)
        return nullptr;
    profiler_begin_object(&s_AddComponentMarker, &go);
    Plan toAdd(kMemTempAlloc);
    Plan working(kMemTempAlloc);
    Component* result = nullptr;
    if (CollectAllComponentsWithoutAdding(go, type, scriptClass, toAdd, working, error))
    {
        for (const PlannedComponent& entry : toAdd)
        {
            core::string itemError;
            result = AddComponentUnchecked(go, entry.type, entry.scriptClass, error != nullptr ? &itemError : nullptr);
            if (error != nullptr)
                *error += itemError;
            if (added != nullptr)
                added->push_back(result);
        }
    }
    profiler_end(&s_AddComponentMarker);
    return result;
}

Component* AddComponent(GameObject& go, const char* className, core::string* error, dynamic_array<Component*>* added)
{
    constexpr char kPrefix[] = "OxlenEngine.";
    const char* name =
        strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0 ? className + sizeof(kPrefix) - 1 : className;
    const Type* type = Type::FindTypeByName(name);
    if (type != nullptr && type->IsDerivedFrom(TypeOf<Component>()))
        return AddComponent(go, type, error, added);
    if (type != nullptr)
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", name));
    else
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", name));
    return nullptr;
}

void AddComponentsFromVAList(GameObject& go, const char* firstName, va_list names)
{
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
    {
        core::string error;
        if (AddComponent(go, name, &error) == nullptr)
            LogUtilityError(error);
    }
}

void AddComponents(GameObject& go, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsFromVAList(go, firstName, names);
    va_end(names);
}

int CountDerivedComponents(const GameObject& go, const Type* type)
{
    int count = 0;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        const Component* component = go.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->GetType()->IsDerivedFrom(type))
            ++count;
    }
    return count;
}

Component* FindConflictingComponent(const GameObject& go, const Type* type)
{
    const ComponentTypeSet& conflicts = FindConflictingComponents(type);
    if (conflicts.empty())
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* component = go.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        for (const Type* conflict : conflicts)
        {
            if (component->GetType()->IsDerivedFrom(conflict))
                return component;
        }
    }
    return nullptr;
}

bool CanAddComponent(GameObject& go, const Type* type)
{
    if (type == nullptr)
        return false;
    if (!DoesComponentAllowMultipleInclusion(type) && HasDerivedComponent(go, type))
        return false;
    return FindConflictingComponent(go, type) == nullptr;
}

void ActivateGameObject(GameObject& go, const core::string& name)
{
    go.Reset();
    go.SetName(name.c_str());
    go.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    go.Activate();
}

namespace
{
GameObject* ProduceGameObject()
{
    Object* object = Object::Produce(TypeOf<GameObject>(), TypeOf<GameObject>(), 0, kMemBaseObject, kCreateRegistered);
    return static_cast<GameObject*>(object);
}
} // namespace

GameObject* CreateGameObjectWithVAList(const core::string& name, const char* firstComponent, va_list components)
{
    GameObject* go = ProduceGameObject();
    if (go == nullptr)
        return nullptr;
    ActivateGameObject(*go, name);
    AddComponentsFromVAList(*go, firstComponent, components);
    return go;
}

GameObject* CreateGameObject(const core::string& name, const char* firstComponent, ...)
{
    va_list components;
    va_start(components, firstComponent);
    GameObject* go = CreateGameObjectWithVAList(name, firstComponent, components);
    va_end(components);
    return go;
}

GameObject* CreateGameObjectWithHideFlags(const core::string& name, bool activate, uint32_t hideFlags,
                                          const char* firstComponent, ...)
{
    GameObject* go = ProduceGameObject();
    if (go == nullptr)
        return nullptr;
    go->SetHideFlags(Object::HideFlags(hideFlags));
    if (activate)
        ActivateGameObject(*go, name);
    else
    {
        go->Reset();
        go->SetName(name.c_str());
        go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    va_list components;
    va_start(components, firstComponent);
    AddComponentsFromVAList(*go, firstComponent, components);
    va_end(components);
    return go;
}
