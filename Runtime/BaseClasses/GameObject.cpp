#include "Runtime/BaseClasses/GameObject.h"

#include <utility>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/GameObjectLogSource.h"
#include "Runtime/BaseClasses/GameObjectManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferConstantString.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/FormatString.h"

using Oxlen::Component;

class Behaviour;

OXLEN_IMPLEMENT_OBJECT(GameObject, 1);

const MessageIdentifier kLayerChanged("OnLayersChanged");
const MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions, TypeOf<Component>());
const MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", MessageIdentifier::kNoOptions, TypeOf<Component>());
const MessageIdentifier kDidReorderComponents("OnDidReorderComponents");

namespace
{
profiling::Marker s_ActivateMarker(profiling::kProfilerCategoryScripts, "GameObject.Activate", 0);
profiling::Marker s_DeactivateMarker(profiling::kProfilerCategoryScripts, "GameObject.Deactivate", 0);
profiling::Marker s_ActivateAwakeRecursivelyMarker(profiling::kProfilerCategoryLoading,
                                                   "GameObject.ActivateAwakeRecursively", 0);

// The component array's own marks besides the strong reference.
constexpr TransferMetaFlags kComponentArrayFlags = TransferMetaFlags(0x10000000) | kMetaStrongReference | kMetaInternal;

void LogGameObjectError(const char* message, int32_t instanceID)
{
    DebugStringToFile(message, kGameObjectLogSource, __LINE__, -1, kLogModeError, instanceID);
}

const GameObject* ParentGameObject(const GameObject& gameObject)
{
    const Transform* transform = gameObject.GetTransform();
    const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}
} // namespace

GameObject::ComponentPair GameObject::ComponentPair::FromComponent(Component* component)
{
    ComponentPair pair;
    pair.SetComponentPtr(component);
    return pair;
}

void GameObject::ComponentPair::SetComponentPtr(Component* newComponent)
{
    component = newComponent;
    typeIndex = newComponent != nullptr ? newComponent->GetType()->GetRuntimeTypeIndex() : RTTI::kUnassignedTypeIndex;
}

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_Layer(0), m_Tag(0), m_IsActive(false), m_IsActiveCached(0),
      m_ActivationState(kActivationIdle), m_SupportedMessages(0), m_ActiveGONode(this)
{
    m_Name.create_empty();
}

void GameObject::InitializeClass()
{
    GameObjectManager::StaticInitialize();
}

void GameObject::CleanupClass()
{
    GameObjectManager::StaticDestroy();
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == kDidLoadFromDisk)
        m_IsActiveCached = -1;
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::MainThreadCleanup()
{
    // The manager's list must not keep a destroyed game object.
    m_ActiveGONode.RemoveFromList();
    Super::MainThreadCleanup();
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name, GetMemoryLabel());
    if (name[0] != '\0')
        profiler_set_object_name(GetInstanceID(), name);
}

void GameObject::SetHideFlags(HideFlags flags)
{
    Super::SetHideFlags(flags);
    for (const ComponentPair& pair : m_Component)
    {
        if (Component* component = pair.GetComponentPtr())
            component->SetHideFlags(flags);
    }
}

bool GameObject::IsActive() const
{
    if (m_IsActiveCached != -1)
        return m_IsActiveCached != 0;
    // Up the parent chain until an answer is known, then down again storing it: iterating, since
    // deep hierarchies would overflow the stack. A persistent game object (an asset) is never active.
    // Loaded parent links are checked only when their transforms awake, after the game objects: the
    // ones passed are marked, so that a cycle ends the walk where it closes, as at a root.
    constexpr int8_t kActiveCacheWalking = 2;
    dynamic_array<const GameObject*> unknown(kMemTempAlloc);
    const GameObject* current = this;
    bool active;
    for (;;)
    {
        if (current->m_IsActiveCached != -1 && current->m_IsActiveCached != kActiveCacheWalking)
        {
            active = current->m_IsActiveCached != 0;
            break;
        }
        const GameObject* parent = ParentGameObject(*current);
        if (!current->m_IsActive || current->IsPersistent() || parent == nullptr ||
            current->m_IsActiveCached == kActiveCacheWalking)
        {
            active = current->m_IsActive && !current->IsPersistent();
            current->m_IsActiveCached = active;
            break;
        }
        current->m_IsActiveCached = kActiveCacheWalking;
        unknown.push_back(current);
        current = parent;
    }
    for (const GameObject* gameObject : unknown)
        gameObject->m_IsActiveCached = active;
    return m_IsActiveCached != 0;
}

bool GameObject::IsActiveIgnoreImplicitPrefab() const
{
    for (const GameObject* current = this; current != nullptr; current = ParentGameObject(*current))
    {
        if (!current->m_IsActive)
            return false;
    }
    return true;
}

void GameObject::ReportActivationInProgress() const
{
    LogGameObjectError("GameObject is already being activated or deactivated.", GetInstanceID());
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    profiler_begin_object(&s_ActivateMarker, this);
    if (IsDestroying())
        LogGameObjectError("GameObjects can not be made active when they are being destroyed.", GetInstanceID());
    else if (IsInActivationStep())
        ReportActivationInProgress();
    else
    {
        m_IsActive = true;
        ActivateAwakeRecursively(kDeactivateNormal);
    }
    profiler_end(&s_ActivateMarker);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    profiler_begin_object(&s_DeactivateMarker, this);
    if (IsInActivationStep())
        ReportActivationInProgress();
    else if (IsActive())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
        m_IsActive = false;
    profiler_end(&s_DeactivateMarker);
}

void GameObject::SetSelfActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kDeactivateNormal);
}

void GameObject::MarkActiveRecursively(bool active)
{
    dynamic_array<GameObject*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        GameObject* gameObject = pending.back();
        pending.pop_back();
        gameObject->m_IsActive = active;
        Transform* transform = gameObject->GetTransform();
        for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                pending.push_back(child);
        }
    }
}

void GameObject::SetActiveRecursivelyDeprecated(bool active)
{
    MarkActiveRecursively(active);
    ActivateAwakeRecursively(kDeactivateNormal);
}

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    profiler_begin_object(&s_ActivateAwakeRecursivelyMarker, this);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.AwakeFromLoadAllQueues(kActivateAwakeFromLoad, false);
    profiler_end(&s_ActivateAwakeRecursivelyMarker);
}

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    // Children before their parent, with an explicit stack: recursing would overflow on deep
    // hierarchies. Each frame is a game object whose children are being walked.
    struct Frame
    {
        GameObject* gameObject;
        int nextChild;
        bool active;
        bool changed;
    };
    dynamic_array<Frame> walk(kMemTempAlloc);
    GameObject* next = this;
    for (;;)
    {
        if (next != nullptr)
        {
            if (next->IsInActivationStep())
                next->ReportActivationInProgress();
            else
            {
                const int8_t previous = next->m_IsActiveCached;
                next->m_IsActiveCached = -1;
                const bool active = next->IsActive();
                next->SetActivationStep(active ? kActivationCollecting : kDeactivationCollecting);
                walk.push_back(Frame{next, 0, active, previous == -1 || (previous != 0) != active});
            }
            next = nullptr;
        }
        if (walk.empty())
            return;
        Frame& frame = walk.back();
        // The children may change meanwhile: the count is read each time.
        const Transform* transform = frame.gameObject->GetTransform();
        if (transform != nullptr && frame.nextChild < transform->GetChildrenCount())
        {
            next = transform->GetChild(frame.nextChild++).GetGameObjectPtr();
            continue;
        }
        const Frame done = frame;
        walk.pop_back();
        if (done.changed)
            done.gameObject->ActivateOrDeactivateComponents(done.active, operation, queue);
        done.gameObject->SetActivationStep(kActivationIdle);
    }
}

void GameObject::ActivateOrDeactivateComponents(bool active, DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    SetActivationStep(active ? kActivationAwaking : kDeactivationRunning);
    // A component may add or remove components meanwhile: the count is read each time.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = m_Component[i].GetComponentPtr();
        if (component == nullptr)
            continue;
        if (active)
        {
            component->SetGameObjectInternal(this);
            queue.Add(*component, nullptr, false, kActivateAwakeFromLoad);
        }
        else
            component->Deactivate(operation);
    }
    if (active)
        UpdateActiveGONode();
    else
        m_ActiveGONode.RemoveFromList();
}

void GameObject::TransformParentHasChanged()
{
    if (m_IsActiveCached != -1)
        ActivateAwakeRecursively(kDeactivateNormal);
}

void GameObject::AddComponentInternal(Component* component)
{
    m_Component.push_back(ComponentPair::FromComponent(component));
    FinalizeAddComponentInternal(component);
}

void GameObject::FinalizeAddComponentInternal(Component* component)
{
    component->SetGameObjectInternal(this);
    component->SetHideFlags(GetHideFlags());
    SetSupportedMessagesDirty();
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
}

void GameObject::AddComponentInternal(GameObject& gameObject, Component& component)
{
    gameObject.m_Component.push_back(ComponentPair::FromComponent(&component));
    component.SetGameObjectInternal(&gameObject);
}

void GameObject::AddFirstTransformComponentInternal(Transform* transform)
{
    m_Component.insert(m_Component.begin(), ComponentPair::FromComponent(transform));
    FinalizeAddComponentInternal(transform);
}

void GameObject::ReplaceTransformComponentInternal(Transform* newTransform)
{
    Transform* old = GetTransform();
    if (old == nullptr || newTransform == nullptr || newTransform == old)
        return;
    if (!old->HasHierarchy())
        old->RebuildTransformHierarchy();
    newTransform->TakeOverHierarchyPlace(*old);
    m_Component[0].SetComponentPtr(newTransform);
    old->SetGameObjectInternal(nullptr);
    newTransform->ApplyRuntimeToSerializedData();
    FinalizeAddComponentInternal(newTransform);
    DestroySingleObject(old);
    newTransform->RegisterChangeSystemInterests();
    gTransformHierarchyChangeDispatch->DispatchSelfOnly(
        newTransform->GetTransformAccess(), TransformHierarchyChangeDispatch::kHierarchyInterestReplacement);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    if (uint32_t(index) >= m_Component.size())
        return;
    Component* component = m_Component[index].GetComponentPtr();
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
    {
        component->SetGameObjectInternal(nullptr);
        MessageData data;
        data.SetData(component, TypeOf<Component>());
        SendMessageAny(kDidRemoveComponent, data);
    }
    SetSupportedMessagesDirty();
}

void GameObject::RemoveComponentFromGameObjectInternal(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const int index = gameObject->GetComponentIndex(&component);
    if (index < 0)
        return;
    gameObject->m_Component.erase(gameObject->m_Component.begin() + index);
    component.SetGameObjectInternal(nullptr);
}

void GameObject::SwapComponents(int a, int b)
{
    if (uint32_t(a) >= m_Component.size() || uint32_t(b) >= m_Component.size())
        return;
    std::swap(m_Component[a], m_Component[b]);
    for (const int index : {a, b})
    {
        const ComponentPair& pair = m_Component[index];
        Component* component = pair.GetComponentPtr();
        if (component != nullptr && RTTI::IsDerivedFromTypeIndex(pair.typeIndex, *TypeOf<Behaviour>()) &&
            component->GetEnabled())
        {
            component->SetEnabled(false);
            component->SetEnabled(true);
        }
    }
}

Component* GameObject::QueryComponentByType(const Oxlen::Type* type) const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (RTTI::IsDerivedFromTypeIndex(pair.typeIndex, *type))
            return pair.GetComponentPtr();
    }
    return nullptr;
}

Component* GameObject::QueryComponentByExactType(const Oxlen::Type* type) const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.typeIndex == type->GetRuntimeTypeIndex())
            return pair.GetComponentPtr();
    }
    return nullptr;
}

Transform* GameObject::GetTransform() const
{
    if (m_Component.empty() || !RTTI::IsDerivedFromTypeIndex(m_Component[0].typeIndex, *TypeOf<Transform>()))
        return nullptr;
    return static_cast<Transform*>(m_Component[0].GetComponentPtr());
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].GetComponentPtr() == component)
            return int(i);
    }
    return -1;
}

void GameObject::SetLayer(int layer)
{
    if (uint32_t(layer) > 31)
    {
        LogGameObjectError("A game object can only be in one layer. The layer needs to be in the range [0...31]", 0);
        return;
    }
    m_Layer = uint32_t(layer);
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetTag(unsigned tag)
{
    m_Tag = uint16_t(tag);
    UpdateActiveGONode();
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if ((GetExecutionRestrictions() & kRestrictSendMessage) != 0)
    {
        const core::string text =
            FormatString("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate (%s: %s)",
                         GetName(), message.messageName);
        DebugStringToFile(text.c_str(), kGameObjectLogSource, __LINE__, -1, kLogModeWarning, GetInstanceID());
    }
    // A handler may destroy the game object: its id then no longer leads to it.
    const int32_t instanceID = GetInstanceID();
    MessageHandler& handler = MessageHandler::Get();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const uint32_t typeIndex = m_Component[i].typeIndex;
        if (!handler.HasMessageCallback(typeIndex, message))
            continue;
        Object* receiver = m_Component[i].GetComponentPtr();
        handler.HandleMessage(receiver, typeIndex, message, data);
        if (instanceID != 0 && Object::IDToPointer(instanceID) != this)
            return;
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    MessageHandler& handler = MessageHandler::Get();
    for (const ComponentPair& pair : m_Component)
    {
        if (!handler.HasMessageCallback(pair.typeIndex, message))
            continue;
        Object* receiver = pair.GetComponentPtr();
        if (handler.WillHandleMessage(receiver, pair.typeIndex, message))
            return true;
    }
    return false;
}

void GameObject::GetSupportedMessagesRecalculate()
{
    m_SupportedMessages = 0;
    for (const ComponentPair& pair : m_Component)
    {
        if (Component* component = pair.GetComponentPtr())
            m_SupportedMessages |= component->CalculateSupportedMessages();
    }
}

void GameObject::SetSupportedMessagesDirty()
{
    const uint32_t previous = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (IsDestroying())
        return;
    GetSupportedMessagesRecalculate();
    if (m_SupportedMessages == previous)
        return;
    for (const ComponentPair& pair : m_Component)
    {
        if (Component* component = pair.GetComponentPtr())
            component->SupportedMessagesDidChange(m_SupportedMessages);
    }
}

void GameObject::WillDestroyGameObject()
{
    m_ActivationState = kActivationDestroying;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].GetComponentPtr())
            component->WillDestroyComponent();
    }
}

void GameObject::CopyProperties(GameObject& other) const
{
    other.m_Layer = m_Layer;
    other.m_Tag = m_Tag;
    other.m_IsActive = m_IsActive;
    other.m_Name = m_Name;
    other.m_IsActiveCached = -1;
}

void GameObject::UpdateActiveGONode()
{
    m_ActiveGONode.RemoveFromList();
    if (!IsActive())
        return;
    GameObjectManager& manager = GetGameObjectManager();
    if (m_Tag != 0)
        manager.AddTaggedNode(m_Tag, m_ActiveGONode);
    else
        manager.m_ActiveNodes.push_back(m_ActiveGONode);
}

template <class TransferFunction>
void GameObject::ComponentPair::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(component, "component");
    // Readers, and the reference visitor when it rewrites, may have put another component here.
    if (!transfer.IsWriting())
        typeIndex = component != nullptr ? component->GetType()->GetRuntimeTypeIndex() : 0;
}

void GameObject::RemoveUnresolvedComponents()
{
    const size_t count = m_Component.size();
    for (size_t i = count; i-- > 0;)
    {
        if (m_Component[i].GetComponentPtr() == nullptr)
            m_Component.erase(m_Component.begin() + i);
    }
    if (m_Component.size() != count)
        DebugStringToFile("GameObject contains a component type that is not recognized", kGameObjectLogSource, __LINE__,
                          -1, kLogModeWarning);
}

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    if (!transfer.HasFlag(kTransferSkipHierarchy))
    {
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            // Pairs of a class id, which is not needed, and the component. They replace the list as
            // the current form does, which leaves it as it is when nothing is stored.
            dynamic_array<std::pair<int32_t, ImmediatePtr<Component>>> pairs(kMemTempAlloc);
            for (const ComponentPair& pair : m_Component)
                pairs.push_back(std::make_pair(0, ImmediatePtr<Component>(pair.GetComponentPtr())));
            transfer.Transfer(pairs, "m_Component", kComponentArrayFlags);
            m_Component.clear();
            for (const auto& pair : pairs)
            {
                if (pair.second != nullptr)
                    m_Component.push_back(ComponentPair::FromComponent(pair.second));
            }
        }
        else
        {
            transfer.Transfer(m_Component, "m_Component", kComponentArrayFlags);
        }
        transfer.Align();
        RemoveUnresolvedComponents();
    }
    transfer.Transfer(m_Layer, "m_Layer");
    TransferConstantString(m_Name, "m_Name", kMetaNone, GetMemoryLabel(), transfer);
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    if (!m_Name.empty())
        profiler_set_object_name(GetInstanceID(), m_Name.c_str());
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(GameObject)
