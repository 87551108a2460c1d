// The removal checks and the destruction of components and whole game objects.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectCast.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GameObjectUtilityLog.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
using Oxlen::Component;
using Oxlen::Type;

profiling::Marker s_DestroyMarker(profiling::kProfilerCategoryLoading, "Destroy", 0);

constexpr char kDestroyingTwice[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
constexpr char kDestroyingWhileActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";

void LogDestructionError(const char* text, int32_t instanceID)
{
    DebugStringToFile(text, kGameObjectUtilityLogSource, __LINE__, -1, kLogModeError, instanceID);
}

bool CanDestroyComponent(Component& component, bool force)
{
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr)
        return true;
    if ((GetExecutionRestrictions() & kRestrictImmediateDestroy) != 0)
    {
        LogDestructionError(
            "Destroying components immediately is not permitted during physics trigger/contact, animation event "
            "callbacks, rendering callbacks or OnValidate. You must use Destroy instead.",
            component.GetInstanceID());
        return false;
    }
    if (go->IsDestroying())
    {
        LogDestructionError(kDestroyingTwice, 0);
        return false;
    }
    if (go->IsInActivationStep())
    {
        LogDestructionError("Cannot destroy Component while GameObject is being activated or deactivated.",
                            go->GetInstanceID());
        return false;
    }
    core::string error;
    if (!force && !CanRemoveComponent(component, &error))
    {
        LogDestructionError(error.c_str(), component.GetInstanceID());
        return false;
    }
    if (component.GetType()->IsDerivedFrom(TypeOf<Transform>()))
    {
        const char* className = component.GetType()->GetName();
        const core::string text =
            Format("Can't destroy %s component of '%s'. If you want to destroy the game object, please call 'Destroy' "
                   "on the game object instead. Destroying the %s component is not allowed.",
                   className, go->GetName(), className);
        LogDestructionError(text.c_str(), component.GetInstanceID());
        return false;
    }
    return true;
}

bool CanDestroyGameObject(GameObject& go)
{
    if ((GetExecutionRestrictions() & kRestrictImmediateDestroy) != 0)
    {
        LogDestructionError(
            "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
            "callbacks, rendering callbacks or OnValidate. You must use Destroy instead.",
            go.GetInstanceID());
        return false;
    }
    if (go.IsDestroying())
    {
        LogDestructionError(kDestroyingTwice, 0);
        return false;
    }
    if (go.IsInActivationStep())
    {
        LogDestructionError(kDestroyingWhileActivating, go.GetInstanceID());
        return false;
    }
    const Transform* transform = go.GetTransform();
    const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    if (parent != nullptr && parent->GetGameObjectPtr() != nullptr && parent->GetGameObjectPtr()->IsInActivationStep())
    {
        LogDestructionError("Cannot destroy GameObject while it's parent is being activated or deactivated.",
                            go.GetInstanceID());
        return false;
    }
    return true;
}

// Marks the subtree as being destroyed and counts its objects; a game object caught in an
// activation step keeps its subtree out.
void WillDestroyGameObjectsRecursive(GameObject& go, size_t& count)
{
    if (go.IsInActivationStep())
    {
        LogDestructionError(kDestroyingWhileActivating, go.GetInstanceID());
        return;
    }
    go.WillDestroyGameObject();
    count += size_t(go.GetComponentCount()) + 1;
    if (Transform* transform = go.GetTransform())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                WillDestroyGameObjectsRecursive(*child, count);
        }
    }
}

void DestroyComponent(Component& component)
{
    const int32_t id = component.GetInstanceID();
    GameObject* go = component.GetGameObjectPtr();
    // A script may destroy its own component from these callbacks: after each, only the id is
    // trusted.
    if (go != nullptr && go->IsActive())
    {
        component.Deactivate(kDeactivateComponentRemoval);
        if (Object::IDToPointer(id) == nullptr)
            return;
    }
    component.WillDestroyComponent();
    if (Object::IDToPointer(id) == nullptr)
        return;
    go = component.GetGameObjectPtr();
    if (go != nullptr)
    {
        const int index = go->GetComponentIndex(&component);
        if (index == -1)
            LogDestructionError("Component Removing internal failure", 0);
        else
            go->RemoveComponentAtIndex(index);
    }
    if (Object::IDToPointer(id) != nullptr)
        DestroySingleObject(&component);
}

void DestroyGameObject(GameObject& go)
{
    const int32_t id = go.GetInstanceID();
    go.Deactivate(kDeactivateGameObjectDestruction);
    if (Object::IDToPointer(id) == nullptr)
        return;
    size_t count = 0;
    WillDestroyGameObjectsRecursive(go, count);
    if (Transform* transform = go.GetTransform())
        transform->RemoveFromParent(kRemoveFromParentDestroying);
    if (count == 0)
        return;
    BatchDelete batch;
    CreateBatchDelete(batch, count);
    DestroyGameObjectRecursive(go, batch);
    CommitBatchDelete(batch);
}
} // namespace

bool CanReplaceComponent(Component& component, const Type* replacement, core::string* error)
{
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr || go->GetComponentIndex(&component) == -1)
        return false;
    const Type* removedType = component.GetType();
    if (removedType == TypeOf<Transform>())
    {
        if (error != nullptr)
            *error =
                Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call "
                       "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                       go->GetName());
        return false;
    }
    core::string dependants;
    int sameKind = 0;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Component* other = go->GetComponentPtrAtIndex(i);
        if (other == nullptr)
            continue;
        if (other->GetType() == removedType)
            ++sameKind;
        for (const Type* required : FindRequiredComponentsForComponent(other->GetType()))
        {
            if (replacement != nullptr && replacement->IsDerivedFrom(required))
                continue;
            if (removedType->IsDerivedFrom(required))
            {
                if (!dependants.empty())
                    dependants += ", ";
                dependants += other->GetType()->GetName();
                break;
            }
        }
    }
    if (!dependants.empty() && sameKind <= 1)
    {
        if (error != nullptr)
            *error = Format("Can't remove %s because %s depends on it", GetComponentOrScriptName(component).c_str(),
                            dependants.c_str());
        return false;
    }
    if (error != nullptr)
        error->clear();
    return true;
}

bool CanRemoveComponent(Component& component, core::string* error)
{
    const Type* replacement = component.GetType()->IsDerivedFrom(TypeOf<Transform>()) ? TypeOf<Transform>() : nullptr;
    return CanReplaceComponent(component, replacement, error);
}

core::string GetComponentOrScriptName(Component& component)
{
    return component.GetType()->GetName();
}

bool CheckAllowDestruction(Object* object)
{
    if (object == nullptr || (object->GetHideFlags() & kHideFlagDontAllowDestruction) == 0)
        return true;
    const core::string text = Format("Destroying object \"%s\" is not allowed at this time.", object->GetName());
    LogDestructionError(text.c_str(), object->GetInstanceID());
    return false;
}

bool CanDestroyObject(Object* object, bool force)
{
    if (object == nullptr)
        return true;
    if (Component* component = dynamic_object_cast<Component>(object))
        return CanDestroyComponent(*component, force);
    if (GameObject* go = dynamic_object_cast<GameObject>(object))
        return CanDestroyGameObject(*go);
    return true;
}

void DestroyObjectHighLevel(Object* object, bool force)
{
    ProfilerMarkerScope sample(s_DestroyMarker);
    if (CanDestroyObject(object, force))
        DestroyObjectHighLevel_Internal(object, false);
}

void DestroyObjectHighLevel_Internal(Object* object, bool)
{
    if (object == nullptr)
        return;
    if (Component* component = dynamic_object_cast<Component>(object))
        DestroyComponent(*component);
    else if (GameObject* go = dynamic_object_cast<GameObject>(object))
        DestroyGameObject(*go);
    else
        DestroySingleObject(object);
}

void DestroyGameObjectRecursive(GameObject& go, BatchDelete& batch)
{
    if (Transform* transform = go.GetTransform())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                DestroyGameObjectRecursive(*child, batch);
        }
    }
    if (go.IsInActivationStep())
    {
        LogDestructionError(kDestroyingWhileActivating, go.GetInstanceID());
        return;
    }
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (Component* component = go.GetComponentPtrAtIndex(i))
            AddToBatchDeleteAndMakeUnpersistent(*component, batch);
    }
    AddToBatchDeleteAndMakeUnpersistent(go, batch);
}

void AddToBatchDeleteAndMakeUnpersistent(Object& object, BatchDelete& batch)
{
    // A destroyed file object is gone from its file too, so that it is not read back.
    if (object.IsPersistent())
        MakeObjectUnpersistent(object.GetInstanceID(), true);
    if (batch.count == batch.capacity)
    {
        CommitBatchDelete(batch);
        CreateBatchDelete(batch, BatchDelete::kMaxBatchSize);
    }
    batch.entries[batch.count++] = &object;
}
