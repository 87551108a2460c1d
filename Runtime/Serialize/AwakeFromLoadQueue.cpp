#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectCast.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Transform/Transform.h"

class GameManager;
namespace Oxlen
{
class Component;
}

namespace
{
constexpr int kGameManagerQueue = 0;
constexpr int kGameObjectQueue = 1;
constexpr int kTransformQueue = 2;
constexpr int kTextureQueue = 3;
constexpr int kDefaultQueue = 7;
constexpr int kColliderQueue = 13;
constexpr int kComponentQueue = 17;
constexpr int kManagedObjectHostQueue = 21;

profiling::Marker s_AwakeFromLoadMarker(profiling::kProfilerCategoryLoading, "Loading.AwakeFromLoad", 0);

// The engine's types with a sub-queue of their own. Most belong to modules that may be absent: each
// is registered when a class of that name is.
struct DefaultQueue
{
    const char* namespaceName;
    const char* className;
    int queue;
};
constexpr DefaultQueue kDefaultQueues[] = {
    {"", "GameObject", kGameObjectQueue},
    {"", "Shader", 4},
    {"", "Material", 5},
    {"", "TerrainData", 6},
    {"UI", "Canvas", 8},
    {"", "Grid", 9},
    {"", "Tilemap", 10},
    {"", "Rigidbody", 11},
    {"", "Rigidbody2D", 11},
    {"", "CompositeCollider2D", 12},
    {"", "MeshFilter", 14},
    {"", "ParticleSystemForceField", 15},
    {"", "WindZone", 15},
    {"", "ParticleSystem", 16},
    {"", "Animator", 18},
    {"", "SortingGroup", 19},
};

// The bases of the type rules that belong to modules; null while no class of the name is registered.
const Oxlen::Type* s_ColliderType = nullptr;
const Oxlen::Type* s_Collider2DType = nullptr;
const Oxlen::Type* s_TextureType = nullptr;

const Oxlen::Type* FindRegisteredType(const char* namespaceName, const char* className)
{
    const Oxlen::Type* type = Oxlen::Type::FindTypeByName(className);
    return type != nullptr && std::strcmp(type->namespaceName, namespaceName) == 0 ? type : nullptr;
}

bool IsDerivedFromOptional(const Oxlen::Type* type, const Oxlen::Type* base)
{
    return base != nullptr && type->IsDerivedFrom(base);
}

// Items are found by id, in the registry or else through the persistent manager: an earlier awake
// may have destroyed an object, which is then skipped.
void InvokePersistentManagerAwake(const dynamic_array<AwakeFromLoadQueue::Item>& items, AwakeFromLoadMode mode)
{
    // Every game object read from a file computes whether it is active afresh, before any of them
    // (or a component asking about its parents) awakes.
    if (mode == kDidLoadFromDisk)
    {
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (GameObject* gameObject = dynamic_object_cast<GameObject>(InstanceIDToObject(items[i].instanceID)))
                gameObject->MarkActiveCacheUnknown();
        }
    }
    for (size_t i = 0; i < items.size(); ++i)
    {
        const int32_t instanceID = items[i].instanceID;
        if (instanceID == 0)
            continue;
        profiler_begin_instance_id(&s_AwakeFromLoadMarker, instanceID);
        if (Object* object = InstanceIDToObject(instanceID))
            object->AwakeFromLoad(mode);
        profiler_end(&s_AwakeFromLoadMarker);
    }
}
// By execution order, among equal orders the newer object (the larger id) first. Each item's order is
// looked up once.
void SortByExecutionOrder(dynamic_array<AwakeFromLoadQueue::Item>& items)
{
    struct OrderedItem
    {
        int32_t order;
        AwakeFromLoadQueue::Item item;
    };
    const ExecutionOrderManager* manager = GetExecutionOrderManager();
    dynamic_array<OrderedItem> ordered(kMemTempAlloc);
    ordered.reserve(items.size());
    for (const AwakeFromLoadQueue::Item& item : items)
    {
        const int32_t order = manager != nullptr ? manager->GetScriptExecutionOrder(item.instanceID, item.type) : 0;
        ordered.push_back(OrderedItem{order, item});
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const OrderedItem& a, const OrderedItem& b)
              { return a.order != b.order ? a.order < b.order : a.item.instanceID > b.item.instanceID; });
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = ordered[i].item;
}
} // namespace

void AwakeFromLoadQueue::InitializeClass()
{
    // Without the manager (tools that start only the types) the sub-queues come from the type rules.
    if (ExecutionOrderManager* manager = GetExecutionOrderManager())
    {
        for (const DefaultQueue& entry : kDefaultQueues)
        {
            if (const Oxlen::Type* type = FindRegisteredType(entry.namespaceName, entry.className))
                manager->SetDefaultExecutionOrderFor(type, entry.queue, 0);
        }
    }
    s_ColliderType = FindRegisteredType("", "Collider");
    s_Collider2DType = FindRegisteredType("", "Collider2D");
    s_TextureType = FindRegisteredType("", "Texture");
}

int AwakeFromLoadQueue::DetermineQueueIndex(const Oxlen::Type* type, const Object&)
{
    if (const ExecutionOrderManager* manager = GetExecutionOrderManager())
    {
        const int custom = manager->GetCustomAwakeFromLoadQueueFor(type);
        if (custom != ExecutionOrderManager::kNoCustomAwakeFromLoadQueue)
            return custom;
    }
    if (type->IsDerivedFrom(TypeOf<Transform>()))
        return kTransformQueue;
    if (HasAttribute<ManagedObjectHostAttribute>(type))
        return kManagedObjectHostQueue;
    if (IsDerivedFromOptional(type, s_Collider2DType) || IsDerivedFromOptional(type, s_ColliderType))
        return kColliderQueue;
    if (type->IsDerivedFrom(TypeOf<Oxlen::Component>()))
        return kComponentQueue;
    if (type->IsDerivedFrom(TypeOf<GameManager>()))
        return kGameManagerQueue;
    if (IsDerivedFromOptional(type, s_TextureType))
        return kTextureQueue;
    return kDefaultQueue;
}

void AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(Object& object, AwakeFromLoadMode mode)
{
    profiler_begin_object(&s_AwakeFromLoadMarker, &object);
    object.AwakeFromLoad(mode);
    profiler_end(&s_AwakeFromLoadMarker);
}

template <size_t... Index>
AwakeFromLoadQueue::AwakeFromLoadQueue(const MemLabelId& label, std::index_sequence<Index...>)
    : m_ItemArrays{((void)Index, dynamic_array<Item>(label))...}
{
}

AwakeFromLoadQueue::AwakeFromLoadQueue(const MemLabelId& label)
    : AwakeFromLoadQueue(label, std::make_index_sequence<kMaxQueues>())
{
}

void AwakeFromLoadQueue::Clear()
{
    for (dynamic_array<Item>& items : m_ItemArrays)
        items.clear_dealloc();
}

void AwakeFromLoadQueue::Reserve(unsigned count)
{
    for (int i = 1; i < kMaxQueues; ++i)
        m_ItemArrays[i].reserve(count);
}

void AwakeFromLoadQueue::Add(Object& object, const TypeTree*, bool, AwakeFromLoadMode)
{
    const Oxlen::Type* type = object.GetType();
    m_ItemArrays[DetermineQueueIndex(type, object)].push_back(Item{&object, object.GetInstanceID(), type});
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    // A loaded file registers many objects at once: the id table and the set of each type grow once,
    // not step by step.
    size_t count = 0;
    dynamic_array<uint32_t> countOfType(RTTI::kMaxRuntimeTypeCount, 0u, kMemTempAlloc);
    for (const dynamic_array<Item>& items : m_ItemArrays)
    {
        count += items.size();
        for (const Item& item : items)
        {
            const uint32_t typeIndex =
                item.type != nullptr ? item.type->GetRuntimeTypeIndex() : RTTI::kMaxRuntimeTypeCount;
            if (typeIndex < RTTI::kMaxRuntimeTypeCount)
                ++countOfType[typeIndex];
        }
    }
    AutoObjectLockForWrite lock;
    Object::ms_IDToPointer->reserve(Object::ms_IDToPointer->size() + count);
    for (uint32_t typeIndex = 0; typeIndex < RTTI::kMaxRuntimeTypeCount; ++typeIndex)
    {
        if (countOfType[typeIndex] != 0)
        {
            Object::TypeToObjectSet::ObjectSet& objects = (*Object::ms_TypeToObjectSet)[typeIndex];
            objects.reserve(objects.size() + countOfType[typeIndex]);
        }
    }
    for (const dynamic_array<Item>& items : m_ItemArrays)
    {
        for (const Item& item : items)
            Object::RegisterInstanceIDNoLock(item.object);
    }
}

void AwakeFromLoadQueue::EnsureTransformHierarchiesExist()
{
    const dynamic_array<Item>& items = m_ItemArrays[kTransformQueue];
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].instanceID == 0)
            continue;
        Transform* transform = dynamic_object_cast<Transform>(InstanceIDToObject(items[i].instanceID));
        if (transform != nullptr && !transform->HasHierarchy())
            transform->RebuildTransformHierarchy();
    }
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(int queueIndex, AwakeFromLoadMode mode, bool)
{
    dynamic_array<Item>& items = m_ItemArrays[queueIndex];
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
    // A game object's awake must not reach its components before they have awoken themselves.
    const ExecutionRestrictions previous = GetExecutionRestrictions();
    if (queueIndex == kGameObjectQueue)
        SetExecutionRestrictions(ExecutionRestrictions(previous | kRestrictSendMessage));
    InvokePersistentManagerAwake(items, mode);
    if (queueIndex == kGameObjectQueue)
        SetExecutionRestrictions(previous);
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(ErrorsAndWarningsCapture*, bool)
{
    for (int i = 0; i < kMaxQueues; ++i)
        PersistentManagerAwakeFromLoad(i, kDidLoadFromDisk, false);
}

void AwakeFromLoadQueue::AwakeFromLoadAllQueues(AwakeFromLoadMode mode, bool)
{
    SortByExecutionOrder(m_ItemArrays[kManagedObjectHostQueue]);
    for (const dynamic_array<Item>& items : m_ItemArrays)
    {
        // An awake may destroy later items: each is found again by id.
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (items[i].instanceID == 0)
                continue;
            if (Object* object = InstanceIDToObject(items[i].instanceID))
                object->AwakeFromLoad(mode);
        }
    }
}
