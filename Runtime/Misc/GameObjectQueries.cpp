// Component searches through the hierarchy, paths and display strings, tags from text and resets.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectManager.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/ObjectCast.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GameObjectUtilityLog.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
using Oxlen::Component;
using Oxlen::Type;

constexpr uint32_t kUndefinedTag = 0xFFFFFFFFu;

void AppendDerivedComponents(const GameObject& go, const Type* type, dynamic_array<Component*>& out)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* component = go.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->GetType()->IsDerivedFrom(type))
            out.push_back(component);
    }
}

const GameObject* GameObjectOf(const Object* object)
{
    if (const GameObject* go = dynamic_object_cast<GameObject>(object))
        return go;
    const Component* component = dynamic_object_cast<Component>(object);
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}
const GameObjectManager::GameObjectList* TaggedList(unsigned tag)
{
    const GameObjectManager& manager = GetGameObjectManager();
    const auto found = manager.m_TaggedNodes.find(tag);
    return found != manager.m_TaggedNodes.end() ? found->second : nullptr;
}
} // namespace

void SendMessageToEveryone(const MessageIdentifier& message, MessageData data)
{
    dynamic_array<Object*, 0> gameObjects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<GameObject>(), gameObjects, false);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (const Object* object : gameObjects)
        ids.push_back(object->GetInstanceID());
    for (int32_t id : ids)
    {
        auto* go = static_cast<GameObject*>(Object::IDToPointer(id));
        if (go != nullptr && go->IsActive())
            go->SendMessageAny(message, data);
    }
}

GameObject* FindGameObjectWithTag(unsigned tag)
{
    const GameObjectManager::GameObjectList* list = TaggedList(tag);
    return list != nullptr && !list->empty() ? *list->begin() : nullptr;
}

void FindGameObjectsWithTag(unsigned tag, dynamic_array<GameObject*>& out)
{
    if (const GameObjectManager::GameObjectList* list = TaggedList(tag))
    {
        for (GameObject* go : *list)
            out.push_back(go);
    }
}

void GetComponentsInChildren(const GameObject& go, bool includeInactive, const Type* type,
                             dynamic_array<Component*>& out)
{
    if (includeInactive || go.IsActive())
        AppendDerivedComponents(go, type, out);
    const Transform* transform = go.GetTransform();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (const GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            GetComponentsInChildren(*child, includeInactive, type, out);
    }
}

Component* FindAncestorComponentImpl(GameObject& go, const Type* type)
{
    for (const Transform* transform = go.GetTransform(); transform != nullptr; transform = transform->GetParent())
    {
        if (const GameObject* owner = transform->GetGameObjectPtr())
        {
            if (Component* found = owner->QueryComponentByType(type))
                return found;
        }
    }
    return go.GetTransform() == nullptr ? go.QueryComponentByType(type) : nullptr;
}

Transform* GetTransformFromComponentOrGameObject(const Object* object)
{
    const GameObject* go = GameObjectOf(object);
    return go != nullptr ? go->GetTransform() : nullptr;
}

core::string GetSceneHierarchyPath(const Object* object)
{
    const GameObject* go = GameObjectOf(object);
    if (go == nullptr || go->GetTransform() == nullptr)
        return core::string();
    core::string path;
    for (const Transform* transform = go->GetTransform(); transform != nullptr; transform = transform->GetParent())
    {
        const core::string name = transform->GetName();
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

core::string GetSceneHierarchyPathDescriptive(const Object* object)
{
    const core::string path = GetSceneHierarchyPath(object);
    return path.empty() ? path : "Scene hierarchy path \"" + path + "\"";
}

core::string OxlenObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    return Format("%s (OxlenEngine.%s)", object->GetName(), object->GetType()->GetName());
}

uint32_t ExtractTagErroringObject(const core::string& name, Object* object)
{
    const int32_t instanceID = object != nullptr ? object->GetInstanceID() : 0;
    if (name.empty())
    {
        DebugStringToFile("Tag: tag name is null or empty.", kGameObjectUtilityLogSource, __LINE__, -1, kLogModeError,
                          instanceID);
        return kUndefinedTag;
    }
    const TagManager* tags = GetTagManager();
    const uint32_t tag = tags != nullptr ? tags->StringToTag(name) : kUndefinedTag;
    if (tag == kUndefinedTag)
    {
        const core::string text = Format("Tag: %s is not defined.", name.c_str());
        DebugStringToFile(text.c_str(), kGameObjectUtilityLogSource, __LINE__, -1, kLogModeError, instanceID);
    }
    return tag;
}

void SmartResetObject(Object& object)
{
    const Object::HideFlags flags = object.GetHideFlags();
    object.SetHideFlags(Object::HideFlags(flags | kHideFlagDontAllowDestruction));
    object.Reset();
    object.SmartReset();
    object.SetHideFlags(flags);
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}
