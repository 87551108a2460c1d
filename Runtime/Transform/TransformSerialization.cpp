// The serialized form of a transform, the sanitizing of loaded values and links, and the clearing
// of the storage back into the serialized values.
#include "Runtime/Transform/Transform.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformInternal.h"

namespace
{
constexpr TransferMetaFlags kChildrenFlags = kMetaStrongReference | kMetaInternal;

float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

Vector3f FiniteOrZero(const Vector3f& value)
{
    return Vector3f(FiniteOrZero(value.x), FiniteOrZero(value.y), FiniteOrZero(value.z));
}

void LogLinkError(const Transform& transform, const char* format, const char* otherName)
{
    ErrorStringMsg(format, transform.GetName(), otherName);
}
} // namespace

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The slot holds the current values; the serialized copy may be stale.
    if constexpr (TransferFunction::IsWriting())
        ApplyRuntimeToSerializedData();
    transfer.Transfer(m_LocalRotation, "m_LocalRotation");
    transfer.Transfer(m_LocalPosition, "m_LocalPosition");
    transfer.Transfer(m_LocalScale, "m_LocalScale");
    transfer.Align();
    if (!transfer.HasFlag(kTransferSkipHierarchy))
    {
        transfer.Transfer(m_Children, "m_Children", kChildrenFlags);
        transfer.Align();
        transfer.Transfer(m_Father, "m_Father", kMetaInternal);
    }
    if constexpr (TransferFunction::IsReading())
        ApplySerializedToRuntimeData();
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(Transform)

void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    Quaternionf& q = m_LocalRotation;
    q = Quaternionf(FiniteOrZero(q.x), FiniteOrZero(q.y), FiniteOrZero(q.z), FiniteOrZero(q.w));
    m_LocalPosition = FiniteOrZero(m_LocalPosition);
    m_LocalScale = FiniteOrZero(m_LocalScale);

    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 0.00001f)
        q = Quaternionf::identity;
    else if (std::fabs(length - 1.0f) >= 0.00001f)
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

void Transform::ClearTransformHierarchyAndApplyToSerializedData()
{
    TransformHierarchy* hierarchy = m_TransformAccess.hierarchy;
    if (hierarchy == nullptr)
        return;
    if (hierarchy->fence.handle != 0)
        CompleteFenceInternal(hierarchy->fence);
    gTransformHierarchyChangeDispatch->DispatchSelfAndAllChildren(
        TransformAccess{hierarchy, 0}, TransformHierarchyChangeDispatch::kHierarchyInterestHierarchyClear);
    for (int32_t slot = 0; slot != -1; slot = hierarchy->nextIndices[slot])
    {
        Transform* transform = hierarchy->transforms[slot];
        if (transform == nullptr)
            continue;
        const TransformTRS& trs = hierarchy->localTransforms[slot];
        transform->m_LocalPosition = trs.position;
        transform->m_LocalRotation = trs.rotation;
        transform->m_LocalScale = trs.scale;
        transform->m_TransformAccess = TransformAccess{nullptr, 0};
    }
    TransformInternal::DestroyTransformHierarchy(hierarchy);
}

bool Transform::RefuseInconsistentLinks()
{
    bool sound = true;
    // Walks over game objects go down through each one's transform (its first component). A
    // transform that is not its game object's transform is kept out of hierarchies, and a game
    // object that does not list it at all would leave it pointing at a destroyed game object.
    if (GameObject* owner = GetGameObjectPtr(); owner != nullptr && owner->GetTransform() != this)
    {
        if (Transform* father = m_Father)
        {
            LogLinkError(*this, "Transform '%s' is not the transform of its game object; its link to the parent "
                                "'%s' is cut.",
                         father->GetName());
            for (iterator it = father->Find(this); it != father->end(); it = father->Find(this))
                father->m_Children.erase(it);
            m_Father = nullptr;
        }
        if (owner->GetComponentIndex(this) == -1)
        {
            ErrorStringMsg("Transform '%s' names a game object that does not list it; it is detached from it.",
                           GetName());
            SetGameObjectInternal(nullptr);
        }
        sound = false;
    }
    // A cycle of parents would make every upward walk endless: find one (the two walkers meet only
    // inside a cycle) and cut the link where they met.
    for (Transform *slow = this, *fast = this; fast != nullptr && fast->m_Father != nullptr;)
    {
        slow = slow->m_Father;
        fast = fast->m_Father->m_Father;
        if (slow != fast)
            continue;
        Transform& father = *slow->m_Father;
        LogLinkError(*slow, "The parents of Transform '%s' form a cycle; its link to the parent '%s' is cut.",
                     father.GetName());
        for (iterator it = father.Find(slow); it != father.end(); it = father.Find(slow))
            father.m_Children.erase(it);
        slow->m_Father = nullptr;
        sound = false;
        break;
    }
    Transform* root = this;
    while (Transform* father = root->m_Father)
    {
        if (father->Find(root) == father->end())
        {
            LogLinkError(*root, "Transform '%s' names '%s' as its parent, which does not list it; it becomes a root.",
                         father->GetName());
            root->m_Father = nullptr;
            sound = false;
            break;
        }
        root = father;
    }
    // A tree with storage was built from sound links, and its entries must stay as its slots are.
    if (root->HasHierarchy())
        return sound;

    // Downwards every kept entry names a child whose parent is the lister, so the walk follows the
    // parent links backwards and cannot cycle; the set catches an entry listed twice.
    core::hash_set<const Transform*> reached(kMemTempAlloc);
    reached.insert(root);
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        size_t kept = 0;
        for (size_t i = 0; i < transform->m_Children.size(); ++i)
        {
            Transform* child = transform->m_Children[i];
            if (child == nullptr)
                continue;
            if (child->m_Father != transform)
            {
                LogLinkError(*transform, "Transform '%s' lists the child '%s', whose parent is another transform; "
                                         "the entry is dropped.",
                             child->GetName());
                sound = false;
                continue;
            }
            // A child whose game object's transform is another one would lead a walk over game
            // objects back up, maybe in a loop.
            const GameObject* owner = child->GetGameObjectPtr();
            if (owner != nullptr && owner->GetTransform() != child)
            {
                LogLinkError(*transform, "Transform '%s' lists the child '%s', which is not the transform of its "
                                         "game object; the child becomes a root.",
                             child->GetName());
                child->m_Father = nullptr;
                sound = false;
                continue;
            }
            if (!reached.insert(child).second)
            {
                LogLinkError(*transform, "Transform '%s' lists the child '%s' more than once; the repeated entry is "
                                         "dropped.",
                             child->GetName());
                sound = false;
                continue;
            }
            transform->m_Children[kept++] = child;
            pending.push_back(child);
        }
        transform->m_Children.resize_initialized(kept);
    }
    return sound;
}
