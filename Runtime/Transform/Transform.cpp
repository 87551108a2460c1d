#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <utility>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformChangeMarks.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformInternal.h"
#include "Runtime/Transform/TransformSceneRoots.h"
#include "Runtime/Transform/TransformTypeCalculation.h"

OXLEN_IMPLEMENT_OBJECT(Transform, 4);

TransformChangeSystemHandle gHasChangedDeprecatedSystem = -1;

const MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged",
                                                      MessageIdentifier::kMessageToScripts);
const MessageIdentifier kTransformParentChanged("OnTransformParentChanged", MessageIdentifier::kMessageToScripts);
const MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", MessageIdentifier::kMessageToScripts);

using TransformInternal::GetChangeMask;

namespace
{
TransformChangeDispatch& ChangeDispatch()
{
    return *TransformChangeDispatch::gTransformChangeDispatch;
}

void CompleteFence(TransformHierarchy& hierarchy)
{
    if (hierarchy.fence.handle != 0)
        CompleteFenceInternal(hierarchy.fence);
}

// Whether a transform uses a slot of the subtree of `first`; `last` becomes its last slot.
bool SubtreeHoldsTransforms(const TransformHierarchy& hierarchy, int32_t first, int32_t& last)
{
    bool holds = false;
    last = first;
    for (uint32_t i = 0; i < hierarchy.deepChildCount[first]; ++i)
    {
        if (i != 0)
            last = hierarchy.nextIndices[last];
        holds = holds || hierarchy.transforms[last] != nullptr;
    }
    return holds;
}

// After transforms left a storage that others still use: the subtrees none of them uses any more
// go back to the free chain, so that the slots in use are again exactly the transforms'.
void FreeUnusedSubtrees(TransformHierarchy& hierarchy)
{
    for (int32_t slot = hierarchy.nextIndices[0]; slot != -1;)
    {
        int32_t last;
        if (hierarchy.transforms[slot] != nullptr || SubtreeHoldsTransforms(hierarchy, slot, last))
        {
            slot = hierarchy.nextIndices[slot];
            continue;
        }
        const int32_t after = hierarchy.nextIndices[last];
        TransformInternal::FreeTransformSubhierarchy(hierarchy, static_cast<uint32_t>(slot),
                                                     static_cast<uint32_t>(last));
        slot = after;
    }
}

// The receiving transform's handle and the class of the component the message is about; nothing
// without storage.
template <typename Update>
void ForComponentOfMessage(void* receiver, const MessageData& data, Update update)
{
    const Transform& transform = *static_cast<Transform*>(static_cast<Object*>(receiver));
    const TransformAccess access = transform.GetTransformAccess();
    const Oxlen::Component* component = data.GetData<Oxlen::Component*>();
    if (access.hierarchy != nullptr && component != nullptr)
        update(access, component->GetType());
}
} // namespace

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Oxlen::Component(label, mode), m_TransformAccess{nullptr, 0}, m_Children(label), m_Father(nullptr)
{
}

void Transform::InitializeClass()
{
    gHasChangedDeprecatedSystem = ChangeDispatch().RegisterPermanentInterestSystem(
        "gHasChangedDeprecatedSystem", TypeOf<Transform>(), TransformChangeDispatch::kInterestGlobalTRS);
    if (gHasChangedDeprecatedSystem != -1)
        ChangeDispatch().SetHasChangedSystemMask(uint64_t(1) << gHasChangedDeprecatedSystem);
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterMessageCallback(TypeOf<Transform>(), kDidAddComponent, &Transform::OnAddComponent,
                                    TypeOf<Oxlen::Component>());
    handler.RegisterMessageCallback(TypeOf<Transform>(), kDidRemoveComponent, &Transform::OnRemoveComponent,
                                    TypeOf<Oxlen::Component>());
}

void Transform::CleanupClass()
{
    ChangeDispatch().UnregisterSystem(gHasChangedDeprecatedSystem);
    ChangeDispatch().SetHasChangedSystemMask(0);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!HasHierarchy())
    {
        // Loaded links are untrusted.
        (void)RefuseInconsistentLinks();
        RebuildTransformHierarchy();
    }
    const TransformAccess access = GetTransformAccess();
    const TransformSceneRootHooks* sceneRoots = GetTransformSceneRootHooks();
    if (sceneRoots != nullptr && m_Scene == nullptr && IsSceneRoot())
        sceneRoots->placeNewRoot(*this);
    if (mode != kDefaultAwakeFromLoad)
        return;
    // The serialized values may have been changed behind the slot's back.
    ApplySerializedToRuntimeData();
    const uint64_t world = GetChangeMask(TransformInternal::kChangeGlobalT) |
                           GetChangeMask(TransformInternal::kChangeGlobalR) |
                           GetChangeMask(TransformInternal::kChangeGlobalS);
    const uint64_t local = GetChangeMask(TransformInternal::kChangeLocalT) |
                           GetChangeMask(TransformInternal::kChangeLocalR) |
                           GetChangeMask(TransformInternal::kChangeLocalS);
    TransformInternal::MarkChanged(access, local | world, world);
    ChangeDispatch().QueueTransformChangeIfHasChanged(access);
}

void Transform::MainThreadCleanup()
{
    LeaveScene();
    if (TransformHierarchy* hierarchy = m_TransformAccess.hierarchy)
    {
        CompleteFence(*hierarchy);
        gTransformHierarchyChangeDispatch->DispatchSelfAndAllChildren(TransformAccess{hierarchy, 0},
                                                                      TransformHierarchyChangeDispatch::kHierarchyInterestDestruction);
        ReleaseHierarchy(*hierarchy);
    }
    Super::MainThreadCleanup();
}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
}

TransformAccess Transform::GetTransformAccess() const
{
    if (m_TransformAccess.hierarchy != nullptr)
        CompleteFence(*m_TransformAccess.hierarchy);
    return m_TransformAccess;
}

void Transform::ReleaseHierarchy(TransformHierarchy& hierarchy)
{
    // Slots whose component was detached already hold null.
    int32_t slot = 0;
    for (uint32_t i = 0; i < hierarchy.deepChildCount[0]; ++i, slot = hierarchy.nextIndices[slot])
    {
        if (Transform* transform = hierarchy.transforms[slot])
            transform->m_TransformAccess = TransformAccess{nullptr, 0};
        hierarchy.transforms[slot] = nullptr;
    }
    TransformInternal::DestroyTransformHierarchy(&hierarchy);
}

void Transform::RebuildTransformHierarchy()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;

    // Exactly full: the fresh free chain 0, 1, ..., count - 1 becomes the chain in use, which
    // depth-first pre-order fills in slot order.
    const uint32_t count = root->CountNodesDeep();
    TransformHierarchy& hierarchy = *TransformInternal::CreateTransformHierarchy(count, root->GetMemoryLabel());
    hierarchy.firstFreeIndex = -1;
    const uint64_t hasChanged = ChangeDispatch().GetHasChangedSystemMask();

    // The storage the transforms had: usually the root's alone, but links changed without the
    // storage (kSetParentLinksOnly) may have brought in transforms of other hierarchies.
    dynamic_array<TransformHierarchy*> previousHierarchies(kMemTempAlloc);
    // An explicit stack: recursing would overflow on deep chains.
    dynamic_array<std::pair<Transform*, int32_t>> pending(kMemTempAlloc);
    pending.emplace_back(root, -1);
    for (uint32_t slot = 0; !pending.empty(); ++slot)
    {
        auto [transform, parent] = pending.back();
        pending.pop_back();
        const TransformAccess previous = transform->m_TransformAccess;
        transform->m_TransformAccess = TransformAccess{&hierarchy, slot};
        hierarchy.parentIndices[slot] = parent;
        hierarchy.transforms[slot] = transform;
        hierarchy.deepChildCount[slot] = 1;
        if (previous.hierarchy != nullptr)
        {
            TransformHierarchy& from = *previous.hierarchy;
            CompleteFence(from);
            hierarchy.localTransforms[slot] = from.localTransforms[previous.index];
            hierarchy.transformTypes[slot] = from.transformTypes[previous.index];
            hierarchy.systemChanged[slot] = from.systemChanged[previous.index];
            hierarchy.systemInterested[slot] = from.systemInterested[previous.index];
            hierarchy.hierarchySystemInterested[slot] = from.hierarchySystemInterested[previous.index];
            from.transforms[previous.index] = nullptr;
            previousHierarchies.push_back(&from);
        }
        else
        {
            transform->ApplySerializedToRuntimeData();
            hierarchy.systemChanged[slot] = hasChanged;
            hierarchy.systemInterested[slot] = hasChanged;
            hierarchy.hierarchySystemInterested[slot] = 0;
            transform->RegisterChangeSystemInterests();
        }
        hierarchy.combinedSystemChanged |= hierarchy.systemChanged[slot];
        hierarchy.combinedSystemInterest |= hierarchy.systemInterested[slot];
        for (size_t c = transform->m_Children.size(); c-- > 0;)
        {
            if (Transform* child = transform->m_Children[c])
                pending.emplace_back(child, static_cast<int32_t>(slot));
        }
    }
    // Parents precede their children, so summing from the back counts every subtree.
    for (uint32_t slot = count; slot-- > 1;)
        hierarchy.deepChildCount[hierarchy.parentIndices[slot]] += hierarchy.deepChildCount[slot];

    ChangeDispatch().QueueTransformChangeIfHasChanged(hierarchy);
    // An old storage goes once no transform uses it any more; one still used by transforms outside
    // this tree stays theirs.
    std::sort(previousHierarchies.begin(), previousHierarchies.end());
    const auto distinct = std::unique(previousHierarchies.begin(), previousHierarchies.end());
    for (auto it = previousHierarchies.begin(); it != distinct; ++it)
    {
        int32_t last;
        if (SubtreeHoldsTransforms(**it, 0, last))
            FreeUnusedSubtrees(**it);
        else
            TransformInternal::DestroyTransformHierarchy(*it);
    }
    gTransformHierarchyChangeDispatch->DispatchSelfAndAllChildren(
        TransformAccess{&hierarchy, 0}, TransformHierarchyChangeDispatch::kHierarchyInterestTransformAccess);
}

void Transform::UpdateTransformAccessors(TransformHierarchy& hierarchy, uint32_t first)
{
    int32_t slot = static_cast<int32_t>(first);
    for (uint32_t i = 0; i < hierarchy.deepChildCount[first]; ++i, slot = hierarchy.nextIndices[slot])
    {
        Transform* transform = hierarchy.transforms[slot];
        if (transform == nullptr)
            continue;
        transform->m_TransformAccess = TransformAccess{&hierarchy, static_cast<uint32_t>(slot)};
        const Transform* parent = transform->m_Father;
        hierarchy.parentIndices[slot] =
            slot == 0 || parent == nullptr ? -1 : static_cast<int32_t>(parent->m_TransformAccess.index);
    }
}

void Transform::InstantiateTransformSubhierarchyInternal(TransformHierarchy& hierarchy, Transform** sources,
                                                         const int32_t* remap, uint32_t first)
{
    for (int32_t slot = static_cast<int32_t>(first); slot != -1; slot = hierarchy.nextIndices[slot])
    {
        Transform& clone = *hierarchy.transforms[slot];
        const Transform& source = *sources[slot];
        clone.m_TransformAccess = TransformAccess{&hierarchy, static_cast<uint32_t>(slot)};
        const int32_t parent = hierarchy.parentIndices[slot];
        clone.m_Father = parent == -1 ? nullptr : hierarchy.transforms[parent];
        clone.m_Children.resize_initialized(source.m_Children.size());
        for (size_t k = 0; k < source.m_Children.size(); ++k)
            clone.m_Children[k] = hierarchy.transforms[remap[source.m_Children[k]->m_TransformAccess.index]];
    }
}

void Transform::ApplySerializedToRuntimeData()
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    access.hierarchy->localTransforms[access.index] =
        TransformTRS{m_LocalPosition, 0.0f, m_LocalRotation, m_LocalScale, 0.0f};
    OnScaleChangedCalculateTransformType(access);
}

void Transform::ApplyRuntimeToSerializedData()
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const TransformTRS& trs = access.hierarchy->localTransforms[access.index];
    m_LocalPosition = trs.position;
    m_LocalRotation = trs.rotation;
    m_LocalScale = trs.scale;
}

bool Transform::GetHasChangedDeprecated() const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr &&
           (access.hierarchy->systemChanged[access.index] & ChangeDispatch().GetHasChangedSystemMask()) != 0;
}

void Transform::SetHasChangedDeprecated(bool changed)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const uint64_t bit = ChangeDispatch().GetHasChangedSystemMask();
    if (changed)
    {
        access.hierarchy->systemChanged[access.index] |= bit;
        access.hierarchy->combinedSystemChanged |= bit;
    }
    else
        access.hierarchy->systemChanged[access.index] &= ~bit;
}

void Transform::RegisterChangeSystemInterests()
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    ChangeDispatch().RecalculatePermanentInterests(access);
    gTransformHierarchyChangeDispatch->RecalculatePermanentInterests(access);
}

void Transform::OnAddComponent(void* receiver, int, MessageData& data)
{
    ForComponentOfMessage(receiver, data,
                          [](TransformAccess access, const Oxlen::Type* type)
                          {
                              ChangeDispatch().AddPermanentInterests(access, type);
                              gTransformHierarchyChangeDispatch->AddPermanentInterests(access, type);
                          });
}

void Transform::OnRemoveComponent(void* receiver, int, MessageData& data)
{
    ForComponentOfMessage(receiver, data,
                          [](TransformAccess access, const Oxlen::Type* type)
                          {
                              ChangeDispatch().RemovePermanentInterests(access, type);
                              gTransformHierarchyChangeDispatch->RemovePermanentInterests(access, type);
                          });
}

Transform::iterator Transform::Find(const Transform* child)
{
    iterator it = m_Children.begin();
    while (it != m_Children.end() && *it != child)
        ++it;
    return it;
}

Transform* Transform::GetRoot() const
{
    if (m_TransformAccess.hierarchy != nullptr)
        return m_TransformAccess.hierarchy->transforms[0];
    const Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return const_cast<Transform*>(root);
}

bool Transform::IsSceneRoot() const
{
    return m_Father == nullptr && !IsPersistent();
}

void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    // Collected first: a handler may reparent or destroy transforms of the subtree, and a destroyed
    // one must not be reached through a stale pointer.
    struct Receiver
    {
        Transform* transform;
        int32_t instanceID;
    };
    dynamic_array<Receiver> receivers(kMemTempAlloc);
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        receivers.push_back(Receiver{transform, transform->GetInstanceID()});
        for (size_t c = transform->m_Children.size(); c-- > 0;)
        {
            if (Transform* child = transform->m_Children[c])
                pending.push_back(child);
        }
    }
    for (const Receiver& receiver : receivers)
    {
        if (receiver.instanceID != 0 && Object::IDToPointer(receiver.instanceID) != receiver.transform)
            continue;
        if (GameObject* gameObject = receiver.transform->GetGameObjectPtr())
            gameObject->SendMessageAny(message, data);
    }
}

void Transform::TakeOverHierarchyPlace(Transform& old)
{
    if (Transform* parent = old.m_Father)
    {
        const iterator entry = parent->Find(&old);
        if (entry != parent->end())
            *entry = this;
        m_Father = parent;
        old.m_Father = nullptr;
    }
    m_Children.swap(old.m_Children);
    for (Transform* child : m_Children)
    {
        if (child != nullptr)
            child->m_Father = this;
    }
    m_TransformAccess = old.m_TransformAccess;
    if (m_TransformAccess.hierarchy != nullptr)
        m_TransformAccess.hierarchy->transforms[m_TransformAccess.index] = this;
    old.m_TransformAccess = TransformAccess{nullptr, 0};
    const TransformSceneRootHooks* sceneRoots = GetTransformSceneRootHooks();
    if (OxlenScene* scene = old.m_Scene; scene != nullptr && sceneRoots != nullptr)
        sceneRoots->addRoot(*scene, *this);
    old.LeaveScene();
}

bool IsChildOrSameTransform(const Transform& t, const Transform& ancestor)
{
    for (const Transform* current = &t; current != nullptr; current = current->GetParent())
    {
        if (current == &ancestor)
            return true;
    }
    return false;
}

int32_t GetTransformDepth(const Transform& transform)
{
    int32_t depth = 0;
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}
