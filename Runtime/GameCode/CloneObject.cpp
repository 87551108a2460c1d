#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>
#include <utility>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/ObjectCast.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformInternal.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
using Oxlen::Component;

// (source id, clone id), sorted by source id once the island is produced.
using RemapTable = dynamic_array<std::pair<int32_t, int32_t>>;

constexpr char kCloneLogSource[] = "./Runtime/GameCode/CloneObject";
constexpr TransferInstructionFlags kCloneWriteFlags = TransferInstructionFlags(0x100004000);
constexpr TransferInstructionFlags kCloneReadFlags = TransferInstructionFlags(0x110004080);
constexpr TransferInstructionFlags kCloneRemapFlags = TransferInstructionFlags(0x100004080);

profiling::Marker s_InstantiateMarker(profiling::kProfilerCategoryLoading, "Instantiate", 0x1000);
profiling::Marker s_ProduceMarker(profiling::kProfilerCategoryLoading, "Instantiate.Produce", 0);
profiling::Marker s_CopyMarker(profiling::kProfilerCategoryLoading, "Instantiate.Copy", 0);
profiling::Marker s_AwakeMarker(profiling::kProfilerCategoryLoading, "Instantiate.Awake", 0);

int32_t FindClone(const RemapTable& table, int32_t source)
{
    const auto found = std::lower_bound(table.begin(), table.end(), std::make_pair(source, INT32_MIN));
    return found != table.end() && found->first == source ? found->second : 0;
}

// Points each reference into the island at the clone; the rest stay.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const RemapTable& table) : m_Table(table) {}

    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        const int32_t clone = FindClone(m_Table, oldInstanceID);
        return clone != 0 ? clone : oldInstanceID;
    }

private:
    const RemapTable& m_Table;
};

void LogCloneError(const char* text, int32_t instanceID)
{
    DebugStringToFile(text, kCloneLogSource, __LINE__, -1, kLogModeError, instanceID);
}

Object* ProduceClone(Object& source)
{
    return Object::Produce(TypeOf<Object>(), source.GetType(), 0, kMemBaseObject, kCreateRegisteredNoLock);
}

// Copies the subtree's slots in one block into a storage of their own, produces a game object with
// cloned components for each slot and binds the clone transforms like their sources. The clone
// root is a root; a parent is given afterwards with SetParent.
void CollectAndProduceGameObjectHierarchy(Transform& sourceRoot, RemapTable& table)
{
    if (!sourceRoot.HasHierarchy())
        sourceRoot.RebuildTransformHierarchy();
    const TransformAccess source = sourceRoot.GetTransformAccess();
    const TransformHierarchy& sourceHierarchy = *source.hierarchy;
    const uint32_t count = sourceHierarchy.deepChildCount[source.index];
    TransformHierarchy* destination = TransformInternal::CreateTransformHierarchy(count, kMemTransform);
    TransformInternal::CopyTransformSubhierarchy(*source.hierarchy, source.index, *destination,
                                                 TransformInternal::GetCloneChangeSystemInterestsMask(),
                                                 TransformInternal::GetCloneChangeSystemChangesMask(),
                                                 TransformInternal::GetCloneHierarchyChangeSystemInterestsMask(), true);

    dynamic_array<Transform*> sources(kMemTempAlloc);
    sources.resize_initialized(count, nullptr);
    dynamic_array<int32_t> newIndexOfSource(kMemTempAlloc);
    newIndexOfSource.resize_initialized(sourceHierarchy.capacity, -1);
    // The copied slots still point at the source transforms.
    for (int32_t slot = 0; slot != -1; slot = destination->nextIndices[slot])
    {
        Transform& sourceTransform = *destination->transforms[slot];
        sources[slot] = &sourceTransform;
        newIndexOfSource[sourceTransform.GetTransformAccessNoSync().index] = slot;

        GameObject& sourceGO = sourceTransform.GetGameObject();
        auto* cloneGO = static_cast<GameObject*>(ProduceClone(sourceGO));
        table.push_back(std::make_pair(sourceGO.GetInstanceID(), cloneGO->GetInstanceID()));
        sourceGO.CopyProperties(*cloneGO);
        for (int i = 0; i < sourceGO.GetComponentCount(); ++i)
        {
            Component* sourceComponent = sourceGO.GetComponentPtrAtIndex(i);
            if (sourceComponent == nullptr)
                continue;
            auto* cloneComponent = static_cast<Component*>(ProduceClone(*sourceComponent));
            GameObject::AddComponentInternal(*cloneGO, *cloneComponent);
            table.push_back(std::make_pair(sourceComponent->GetInstanceID(), cloneComponent->GetInstanceID()));
        }
        destination->transforms[slot] = cloneGO->GetTransform();
    }

    destination->parentIndices[0] = -1;
    for (int32_t slot = destination->nextIndices[0]; slot != -1; slot = destination->nextIndices[slot])
    {
        const int32_t sourceParent = sourceHierarchy.parentIndices[sources[slot]->GetTransformAccessNoSync().index];
        destination->parentIndices[slot] = newIndexOfSource[sourceParent];
    }
    Transform::InstantiateTransformSubhierarchyInternal(*destination, sources.data(), newIndexOfSource.data(), 0);
    TransformChangeDispatch::gTransformChangeDispatch->QueueTransformChangeIfHasChanged(*destination);
}

// Produces the clones and fills the sorted remap table.
void CollectAndProduceClonedIsland(Object& source, RemapTable& table)
{
    profiler_begin_object(&s_ProduceMarker, &source);
    table.reserve(64);
    GameObject* sourceGO = dynamic_object_cast<GameObject>(&source);
    if (Component* component = dynamic_object_cast<Component>(&source))
        sourceGO = component->GetGameObjectPtr();
    SetObjectLockForWrite();
    if (sourceGO != nullptr && sourceGO->GetTransform() != nullptr)
        CollectAndProduceGameObjectHierarchy(*sourceGO->GetTransform(), table);
    else if (Object* clone = ProduceClone(source))
        table.push_back(std::make_pair(source.GetInstanceID(), clone->GetInstanceID()));
    ReleaseObjectLock();
    std::sort(table.begin(), table.end());
    profiler_end(&s_ProduceMarker);
}

// Copies every cloned object's state except the transforms' and game objects', which the hierarchy
// step produced, then points the references into the island at the clones.
Object* CloneObjectImpl(Object& source, RemapTable& table)
{
    CollectAndProduceClonedIsland(source, table);
    profiler_begin_object(&s_CopyMarker, &source);
    RemapFunctorTempRemapTable functor(table);
    RemapPPtrTransfer remap(kCloneRemapFlags, true, true);
    remap.SetGenerateIDFunctor(&functor);
    for (const auto& [sourceID, cloneID] : table)
    {
        Object* original = Object::IDToPointer(sourceID);
        Object* clone = Object::IDToPointer(cloneID);
        if (original == nullptr || clone == nullptr)
            continue;
        const Oxlen::Type* type = original->GetType();
        if (type != TypeOf<Transform>() && type != TypeOf<GameObject>())
        {
            dynamic_array<uint8_t> buffer(kMemTempAlloc);
            MemoryCacheWriter sink(buffer);
            StreamedBinaryWrite write;
            write.Init(kCloneWriteFlags, BuildTargetSelection(), nullptr).InitWrite(sink);
            original->VirtualRedirectTransfer(write);
            if (!write.GetCachedWriter().CompleteWriting())
            {
                LogCloneError("The state of an object could not be copied into its clone.", sourceID);
                continue;
            }

            MemoryCacheReader bytes(buffer);
            StreamedBinaryRead read;
            read.SetFlags(kCloneReadFlags);
            read.GetCachedReader().InitRead(bytes, 0, buffer.size());
            clone->VirtualRedirectTransfer(read);
        }
        clone->VirtualRedirectTransfer(remap);
    }
    profiler_end(&s_CopyMarker);
    return Object::IDToPointer(FindClone(table, source.GetInstanceID()));
}

void NameClone(Object& clone)
{
    const core::string name = core::string(clone.GetName()) + "(Clone)";
    clone.SetName(name.c_str());
}

// Awakens every clone for instantiation; null when the clone destroyed itself meanwhile. A
// transform clone gives its game object's current transform, which a script may have replaced.
Object* AwakeAndActivateClonedObjects(Object* clone, const RemapTable& table)
{
    ProfilerMarkerScope sample(s_AwakeMarker);
    const int32_t cloneID = clone != nullptr ? clone->GetInstanceID() : 0;
    GameObject* transformOwner = nullptr;
    if (Transform* transform = dynamic_object_cast<Transform>(clone))
        transformOwner = transform->GetGameObjectPtr();
    const int32_t ownerID = transformOwner != nullptr ? transformOwner->GetInstanceID() : 0;
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (const auto& entry : table)
    {
        if (Object* object = Object::IDToPointer(entry.second))
        {
            object->SetHideFlags(Object::HideFlags(0));
            queue.Add(*object, nullptr, false, kInstantiateOrCreateFromCodeAwakeFromLoad);
        }
    }
    queue.AwakeFromLoadAllQueues(kInstantiateOrCreateFromCodeAwakeFromLoad, false);
    Object* result = cloneID != 0 ? Object::IDToPointer(cloneID) : nullptr;
    if (result != nullptr && ownerID != 0)
    {
        auto* owner = static_cast<GameObject*>(Object::IDToPointer(ownerID));
        result = owner != nullptr ? owner->GetTransform() : nullptr;
    }
    return result;
}

void SetParentOfClone(Object* clone, Transform& parent)
{
    if (Transform* transform = GetTransformFromComponentOrGameObject(clone))
        transform->SetParent(&parent, kSetParentKeepLocal);
}

void CopyWorldSpaceTransformDataWithoutNotifications(const Object& from, Object& to)
{
    const Transform* source = GetTransformFromComponentOrGameObject(&from);
    Transform* destination = GetTransformFromComponentOrGameObject(&to);
    if (source == nullptr || destination == nullptr)
        return;
    SetGlobalMatrixLossy(destination->GetTransformAccess(), source->GetPosition(), source->GetRotation(),
                         source->GetWorldScale());
}

void NotifyParentOfNewChild(Transform& parent)
{
    gTransformHierarchyChangeDispatch->DispatchSelfAndParents(
        parent.GetTransformAccess(), TransformHierarchyChangeDispatch::kHierarchyInterestChildHierarchy);
    MessageData data;
    parent.SendMessageAny(kTransformChildrenChanged, data);
}

Object* InstantiateInternal(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation,
                            RemapTable& table)
{
    Object* clone = CloneObjectImpl(source, table);
    if (clone == nullptr)
        return nullptr;
    NameClone(*clone);
    if (parent != nullptr)
        SetParentOfClone(clone, *parent);
    if (Transform* transform = GetTransformFromComponentOrGameObject(clone))
    {
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    return clone;
}

constexpr char kPersistentParent[] =
    "Cannot instantiate objects with a parent which is persistent. New object will be created without a parent.";
} // namespace

Object* CloneObject(Object& source)
{
    profiler_begin_object(&s_InstantiateMarker, &source);
    RemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, table);
    if (clone != nullptr)
        NameClone(*clone);
    clone = AwakeAndActivateClonedObjects(clone, table);
    profiler_end(&s_InstantiateMarker);
    return clone;
}

Object* CloneObject(Object& source, Transform& parent, bool worldPositionStays)
{
    if (parent.IsPersistent())
    {
        LogCloneError(kPersistentParent, 0);
        return CloneObject(source);
    }
    profiler_begin_object(&s_InstantiateMarker, &source);
    RemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, table);
    if (clone != nullptr)
    {
        NameClone(*clone);
        SetParentOfClone(clone, parent);
        if (worldPositionStays)
            CopyWorldSpaceTransformDataWithoutNotifications(source, *clone);
    }
    clone = AwakeAndActivateClonedObjects(clone, table);
    NotifyParentOfNewChild(parent);
    profiler_end(&s_InstantiateMarker);
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    profiler_begin_object(&s_InstantiateMarker, &source);
    RemapTable table(kMemTempAlloc);
    Object* clone = InstantiateInternal(source, nullptr, position, rotation, table);
    clone = AwakeAndActivateClonedObjects(clone, table);
    profiler_end(&s_InstantiateMarker);
    return clone;
}

Object* InstantiateObject(Object& source, Transform& parent, const Vector3f& position, const Quaternionf& rotation)
{
    GameObject* parentGO = parent.GetGameObjectPtr();
    if (parentGO != nullptr && parentGO->IsDestroying())
    {
        LogCloneError("Cannot instantiate objects with a parent which is being destroyed. New object will be created "
                      "without a parent.",
                      parentGO->GetInstanceID());
        return InstantiateObject(source, position, rotation);
    }
    if (parent.IsPersistent())
    {
        LogCloneError(kPersistentParent, 0);
        return InstantiateObject(source, position, rotation);
    }
    profiler_begin_object(&s_InstantiateMarker, &source);
    RemapTable table(kMemTempAlloc);
    Object* clone = InstantiateInternal(source, &parent, position, rotation, table);
    clone = AwakeAndActivateClonedObjects(clone, table);
    NotifyParentOfNewChild(parent);
    profiler_end(&s_InstantiateMarker);
    return clone;
}
