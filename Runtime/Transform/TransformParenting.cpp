// Reparenting: the object links and the storage change together. A subtree is a run of slots in
// depth-first order; within one hierarchy the run is relinked, between hierarchies it is copied
// into free slots of the new one (which grows first when it has no room) and freed in the old.
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformChangeMarks.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformInternal.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
typedef TransformHierarchyChangeDispatch HierarchyDispatch;

profiling::Marker s_SetParentMarker(profiling::kProfilerCategoryScripts, "Transform.SetParent", 0);

class ObjectSample
{
public:
    ObjectSample(profiling::Marker& marker, const Object* object) : m_Marker(marker)
    {
        profiler_begin_object(&m_Marker, object);
    }
    ~ObjectSample() { profiler_end(&m_Marker); }

private:
    profiling::Marker& m_Marker;
};

// The transform carries kRestrictInSetParent while it is reparented.
class SetParentRestriction
{
public:
    explicit SetParentRestriction(int32_t instanceID) : m_InstanceID(instanceID)
    {
        m_Previous = GetExecutionRestrictions(instanceID);
        SetExecutionRestrictions(instanceID, ExecutionRestrictions(m_Previous | kRestrictInSetParent));
    }
    ~SetParentRestriction() { SetExecutionRestrictions(m_InstanceID, m_Previous); }

private:
    int32_t m_InstanceID;
    ExecutionRestrictions m_Previous;
};

void LogParentError(const core::string& message, int32_t instanceID)
{
    DebugStringToFile(message.c_str(), __FILE__, __LINE__, -1, kLogModeError, instanceID);
}

// A handler may have destroyed the transform meanwhile.
void SendToTransformIfAlive(Transform* transform, int32_t instanceID, const MessageIdentifier& message)
{
    if (transform == nullptr || (instanceID != 0 && Object::IDToPointer(instanceID) != transform))
        return;
    MessageData data;
    transform->SendMessageAny(message, data);
}

int32_t InstanceIDOf(const Transform* transform)
{
    return transform != nullptr ? transform->GetInstanceID() : 0;
}
} // namespace

bool Transform::RefuseParent(const Transform* newParent) const
{
    const GameObject* own = GetGameObjectPtr();
    const GameObject* adopter = newParent != nullptr ? newParent->GetGameObjectPtr() : nullptr;
    if (own == nullptr || (newParent != nullptr && adopter == nullptr))
    {
        LogParentError("Cannot set Transform parent during initialization or destruction.", GetInstanceID());
        return true;
    }
    if (own->IsDestroying())
    {
        LogParentError(
            FormatString("Cannot set the parent of the GameObject '%s' while it is being destroyed.", own->GetName()),
            GetInstanceID());
        return true;
    }
    if (adopter != nullptr && adopter->IsDestroying())
    {
        LogParentError(FormatString("Cannot set the parent of the GameObject '%s' while its new parent '%s' is being "
                                    "destroyed",
                                    own->GetName(), adopter->GetName()),
                       GetInstanceID());
        return true;
    }
    const GameObject* parent = m_Father != nullptr ? m_Father->GetGameObjectPtr() : nullptr;
    const bool parentBusy = parent != nullptr && parent->IsInActivationStep();
    if (parentBusy || (adopter != nullptr && adopter->IsInActivationStep()))
    {
        LogParentError(FormatString("Cannot set the parent of the GameObject '%s' while activating or deactivating the "
                                    "parent GameObject '%s'.",
                                    own->GetName(), (parent != nullptr ? parent : adopter)->GetName()),
                       GetInstanceID());
        return true;
    }
    return false;
}

bool Transform::SetParent(Transform* newParent, SetParentOption options)
{
    ObjectSample sample(s_SetParentMarker, this);
    GetTransformAccess();
    if (newParent != nullptr)
        newParent->GetTransformAccess();
    if (newParent == m_Father)
        return true;
    if (RefuseParent(newParent))
        return false;
    // A transform cannot become its own ancestor.
    if (newParent != nullptr && IsChildOrSameTransform(*newParent, *this))
        return false;

    const bool linksOnly = (options & kSetParentLinksOnly) != 0;
    const bool keepWorld = (options & kSetParentKeepWorld) != 0;
    if (!linksOnly)
    {
        // Transforms not awakened yet get their storage now, so that it follows the move.
        if (!HasHierarchy())
            RebuildTransformHierarchy();
        if (newParent != nullptr && !newParent->HasHierarchy())
            newParent->RebuildTransformHierarchy();
    }
    SetParentRestriction restriction(GetInstanceID());
    if (!linksOnly)
    {
        MessageData data;
        BroadcastMessageAny(kBeforeTransformParentChanged, data);
    }

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    if (keepWorld && !linksOnly)
    {
        GetPositionAndRotation(worldPosition, worldRotation);
        worldScale = GetWorldScale();
    }

    Transform* oldParent = m_Father;
    if (oldParent != nullptr)
    {
        const iterator entry = oldParent->Find(this);
        if (entry != oldParent->end())
            oldParent->m_Children.erase(entry);
    }
    uint32_t insertAfter = 0;
    if (newParent != nullptr)
    {
        if (!linksOnly)
        {
            const bool sameHierarchy =
                oldParent != nullptr && oldParent->m_TransformAccess.hierarchy == newParent->m_TransformAccess.hierarchy;
            if (!sameHierarchy)
                newParent->EnsureCapacityIncrease(m_TransformAccess.hierarchy->deepChildCount[m_TransformAccess.index]);
            insertAfter = newParent->FindLastChildIndex();
        }
        newParent->m_Children.push_back(this);
    }
    m_Father = newParent;
    UpdateSceneRootMembership(oldParent);
    if (linksOnly)
        return true;

    uint32_t notice = 0;
    MoveSubtreeStorage(oldParent, newParent, insertAfter, notice);

    TransformChangeDispatch& dispatch = *TransformChangeDispatch::gTransformChangeDispatch;
    const TransformAccess access = GetTransformAccess();
    const uint64_t moved = dispatch.GetChangeMaskForInterest(TransformChangeDispatch::InterestType(
        TransformChangeDispatch::kInterestGlobalTRS | TransformChangeDispatch::kInterestParent));
    TransformInternal::MarkChanged(access, moved, moved);
    dispatch.QueueTransformChangeIfHasChanged(access);
    if (keepWorld)
    {
        SetGlobalMatrixLossy(access, worldPosition, worldRotation, worldScale);
        dispatch.QueueTransformChangeIfHasChanged(access);
    }
    NotifyParentChanged(oldParent, newParent, notice);
    return true;
}

void Transform::MoveSubtreeStorage(Transform* oldParent, Transform* newParent, uint32_t insertAfter, uint32_t& notice)
{
    using namespace TransformInternal;
    TransformHierarchy& from = *m_TransformAccess.hierarchy;
    const uint32_t first = m_TransformAccess.index;
    const uint32_t last = FindLastChildIndex();
    const int32_t count = static_cast<int32_t>(from.deepChildCount[first]);
    const uint64_t interests = GetCloneChangeSystemInterestsMask();
    const uint32_t hierarchyInterests = GetCloneHierarchyChangeSystemInterestsMask();
    notice = HierarchyDispatch::kHierarchyInterestTransformAccess | HierarchyDispatch::kHierarchyInterestParentHierarchy;

    if (newParent == nullptr)
    {
        // The subtree becomes a hierarchy of its own, exactly its size.
        TransformHierarchy& to = *CreateTransformHierarchy(static_cast<uint32_t>(count), GetMemoryLabel());
        CopyTransformSubhierarchy(from, first, to, interests, 0, hierarchyInterests, false);
        FreeTransformSubhierarchy(from, first, last);
        UpdateTransformAccessors(to, 0);
        return;
    }
    TransformHierarchy& to = *newParent->m_TransformAccess.hierarchy;
    const int32_t newParentSlot = static_cast<int32_t>(newParent->m_TransformAccess.index);
    if (&to == &from)
    {
        UnlinkTransformThread(from, first, last);
        UpdateDeepChildCountUpwards(from, static_cast<int32_t>(oldParent->m_TransformAccess.index), -count);
        InsertTransformThreadAfter(from, insertAfter, first, last);
        UpdateDeepChildCountUpwards(from, newParentSlot, count);
        UpdateTransformAccessors(from, first);
        notice = HierarchyDispatch::kHierarchyInterestParentHierarchy;
        return;
    }
    uint32_t copiedFirst, copiedLast;
    AddTransformSubhierarchy(from, first, to, copiedFirst, copiedLast, interests, 0, hierarchyInterests, false);
    InsertTransformThreadAfter(to, insertAfter, copiedFirst, copiedLast);
    UpdateDeepChildCountUpwards(to, newParentSlot, count);
    UpdateTransformAccessors(to, copiedFirst);
    // A root leaves its whole hierarchy behind; a child only its run of slots.
    if (oldParent == nullptr)
        DestroyTransformHierarchy(&from);
    else
        FreeTransformSubhierarchy(from, first, last);
}

void Transform::NotifyParentChanged(Transform* oldParent, Transform* newParent, uint32_t notice)
{
    HierarchyDispatch& hierarchyDispatch = *gTransformHierarchyChangeDispatch;
    hierarchyDispatch.DispatchSelfAndAllChildren(GetTransformAccess(), HierarchyDispatch::InterestType(notice));
    if (oldParent != nullptr)
        hierarchyDispatch.DispatchSelfAndParents(oldParent->GetTransformAccess(),
                                                 HierarchyDispatch::kHierarchyInterestChildHierarchy);
    if (newParent != nullptr)
        hierarchyDispatch.DispatchSelfAndParents(newParent->GetTransformAccess(),
                                                 HierarchyDispatch::kHierarchyInterestChildHierarchy);

    // Activation and the handlers below may destroy the parents.
    const int32_t oldParentID = InstanceIDOf(oldParent), newParentID = InstanceIDOf(newParent);
    GetGameObject().TransformParentHasChanged();
    MessageData data;
    BroadcastMessageAny(kTransformParentChanged, data);
    SendToTransformIfAlive(oldParent, oldParentID, kTransformChildrenChanged);
    SendToTransformIfAlive(newParent, newParentID, kTransformChildrenChanged);
}

void Transform::RemoveFromParent(RemoveFromParentMode mode)
{
    const TransformAccess access = GetTransformAccess();
    const bool destroying = mode == kRemoveFromParentDestroying;
    if (destroying && access.hierarchy != nullptr)
        gTransformHierarchyChangeDispatch->DispatchSelfAndAllChildren(access,
                                                                      HierarchyDispatch::kHierarchyInterestDestruction);
    Transform* parent = m_Father;
    if (parent == nullptr)
    {
        if (access.hierarchy != nullptr)
            ReleaseHierarchy(*access.hierarchy);
        return;
    }
    const iterator entry = parent->Find(this);
    if (entry != parent->end())
        parent->m_Children.erase(entry);
    if (!destroying || access.hierarchy == nullptr)
        return;

    TransformHierarchy& hierarchy = *access.hierarchy;
    const uint32_t last = FindLastChildIndex();
    int32_t slot = static_cast<int32_t>(access.index);
    for (uint32_t i = hierarchy.deepChildCount[access.index]; i-- > 0; slot = hierarchy.nextIndices[slot])
    {
        if (Transform* transform = hierarchy.transforms[slot])
            transform->m_TransformAccess = TransformAccess{nullptr, 0};
        hierarchy.transforms[slot] = nullptr;
    }
    TransformInternal::FreeTransformSubhierarchy(hierarchy, access.index, last);
    gTransformHierarchyChangeDispatch->DispatchSelfAndParents(parent->GetTransformAccess(),
                                                              HierarchyDispatch::kHierarchyInterestChildHierarchy);
    MessageData data;
    parent->SendMessageAny(kTransformChildrenChanged, data);
}
