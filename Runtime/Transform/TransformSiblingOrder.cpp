// Sibling order, subtree extents and the capacity of a transform's hierarchy storage.
#include "Runtime/Transform/Transform.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformChangeMarks.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformInternal.h"

namespace
{
typedef TransformHierarchyChangeDispatch HierarchyDispatch;

profiling::Marker s_SetHierarchyCapacityMarker(profiling::kProfilerCategoryScripts, "Transform.SetHierarchyCapacity",
                                               0);
} // namespace

void Transform::SetSiblingIndexInternal(int32_t index, bool notify)
{
    const TransformAccess access = GetTransformAccess();
    Transform* parent = m_Father;
    if (parent == nullptr)
        return;
    const GameObject* parentObject = parent->GetGameObjectPtr();
    if (parentObject != nullptr && parentObject->IsInActivationStep())
    {
        const GameObject* own = GetGameObjectPtr();
        ErrorStringMsg("Cannot change the sibling position of GameObject '%s' while activating or deactivating the "
                       "parent GameObject %s",
                       own != nullptr ? own->GetName() : "", parentObject->GetName());
        return;
    }
    const uint32_t count = static_cast<uint32_t>(parent->m_Children.size());
    if (count == 0)
        index = 0;
    else if (static_cast<uint32_t>(index) > count - 1)
        index = static_cast<int32_t>(count - 1);
    // A transform its parent no longer lists (removed without destruction) is not put back.
    const iterator entry = parent->Find(this);
    if (entry == parent->end() || (static_cast<uint32_t>(index) < count && parent->m_Children[index] == this))
        return;
    parent->m_Children.erase(entry);
    parent->m_Children.insert(parent->m_Children.begin() + index, ImmediatePtr<Transform>(this));

    if (access.hierarchy != nullptr)
    {
        const uint32_t last = FindLastChildIndex();
        const uint32_t after =
            index == 0 ? parent->m_TransformAccess.index : parent->m_Children[index - 1]->FindLastChildIndex();
        TransformInternal::UnlinkTransformThread(*access.hierarchy, access.index, last);
        TransformInternal::InsertTransformThreadAfter(*access.hierarchy, after, access.index, last);
    }
    if (!notify)
        return;
    if (parent->HasHierarchy())
        gTransformHierarchyChangeDispatch->DispatchSelfAndParents(parent->GetTransformAccess(),
                                                                  HierarchyDispatch::kHierarchyInterestChildHierarchy);
    if (access.hierarchy != nullptr)
    {
        TransformChangeDispatch& dispatch = *TransformChangeDispatch::gTransformChangeDispatch;
        const uint64_t reordered = dispatch.GetChangeMaskForInterest(TransformChangeDispatch::kInterestSiblingOrder);
        TransformInternal::MarkChanged(access, reordered, reordered);
        dispatch.QueueTransformChangeIfHasChanged(access);
    }
    MessageData data;
    parent->SendMessageAny(kTransformChildrenChanged, data);
}

void Transform::MoveAfterSiblingInternal(const Transform* sibling, bool notify)
{
    if (sibling == nullptr)
        return SetSiblingIndexInternal(0, notify);
    if (sibling->m_Father != m_Father || IsChildOrSameTransform(*sibling, *this))
        return;
    if (m_Father == nullptr)
        return SetSiblingIndexInternal(0, notify);
    const int32_t siblingIndex = sibling->GetSiblingIndex();
    const int32_t ownIndex = GetSiblingIndex();
    SetSiblingIndexInternal(siblingIndex + (siblingIndex < ownIndex ? 1 : 0), notify);
}

int32_t Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
        return 0;
    const TransformComList& siblings = m_Father->m_Children;
    return static_cast<int32_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

uint32_t Transform::FindLastChildIndex() const
{
    const Transform* last = this;
    while (!last->m_Children.empty() && last->m_Children.back() != nullptr)
        last = last->m_Children.back();
    return last->m_TransformAccess.index;
}

uint32_t Transform::CountNodesDeep() const
{
    // An explicit stack: recursing would overflow on deep chains.
    uint32_t count = 0;
    dynamic_array<const Transform*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        const Transform* transform = pending.back();
        pending.pop_back();
        ++count;
        for (const Transform* child : transform->m_Children)
        {
            if (child != nullptr)
                pending.push_back(child);
        }
    }
    return count;
}

uint32_t Transform::GetHierarchyCount() const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? access.hierarchy->deepChildCount[0] : 0;
}

uint32_t Transform::GetHierarchyCapacity() const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? access.hierarchy->capacity : 0;
}

void Transform::SetHierarchyCapacity(int64_t capacity)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    TransformHierarchy& old = *access.hierarchy;
    const uint32_t count = old.deepChildCount[0];
    // Fewer slots than transforms would cut the copy below.
    if (capacity < count)
    {
        WarningStringMsg("Changing desired transform hierarchy capacity (%lld) to the current transform count (%u)",
                         static_cast<long long>(capacity), count);
        capacity = count;
    }
    if (capacity > kMaxHierarchyCapacity)
    {
        ErrorStringMsg("Cannot change the transform hierarchy capacity to %lld: at most %u slots are supported",
                       static_cast<long long>(capacity), kMaxHierarchyCapacity);
        return;
    }
    if (capacity == old.capacity)
        return;

    profiler_begin_object(&s_SetHierarchyCapacityMarker, this);
    const Transform* root = old.transforms[0];
    TransformHierarchy& resized = *TransformInternal::CreateTransformHierarchy(
        static_cast<uint32_t>(capacity), root != nullptr ? root->GetMemoryLabel() : old.memLabel);
    TransformInternal::CopyTransformSubhierarchy(old, 0, resized, TransformInternal::GetCloneChangeSystemInterestsMask(),
                                                 0, TransformInternal::GetCloneHierarchyChangeSystemInterestsMask(),
                                                 false);
    UpdateTransformAccessors(resized, 0);
    TransformInternal::DestroyTransformHierarchy(&old);
    TransformChangeDispatch::gTransformChangeDispatch->QueueTransformChangeIfHasChanged(resized);
    gTransformHierarchyChangeDispatch->DispatchSelfAndAllChildren(TransformAccess{&resized, 0},
                                                                  HierarchyDispatch::kHierarchyInterestTransformAccess);
    profiler_end(&s_SetHierarchyCapacityMarker);
}

void Transform::EnsureCapacityIncrease(uint32_t count)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const uint64_t total = uint64_t(access.hierarchy->deepChildCount[0]) + count;
    if (total <= access.hierarchy->capacity)
        return;
    // Doubling over the needed size keeps repeated additions cheap; past the largest capacity only
    // the needed size is asked for (and refused when even that is too large).
    const uint64_t doubled = 2 * total <= kMaxHierarchyCapacity ? 2 * total : total;
    SetHierarchyCapacity(static_cast<int64_t>(doubled));
}
