#pragma once
// GameObject: the entity of a scene. It owns an ordered array of components, a layer, a tag, a name
// and its own (self) active flag. Whether it is active in the hierarchy is cached; activation and
// deactivation walk the game object and wake (through one awake queue) or deactivate its
// components, and an active game object is linked into the GameObjectManager's list of its tag.
// Each component entry keeps the component's runtime type index, so that component queries test
// type indices without touching the components. Main thread.
#include <cstdint>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ImmediatePtr.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/LinkedList.h"

class AwakeFromLoadQueue;
class MessageIdentifier;
class Transform;
struct MessageData;
namespace Oxlen
{
class Component;
}

// The layer or the tag changed; no argument.
extern const MessageIdentifier kLayerChanged;
// The argument is the component.
extern const MessageIdentifier kDidAddComponent;
extern const MessageIdentifier kDidRemoveComponent;
extern const MessageIdentifier kDidReorderComponents;

class GameObject : public EditorExtension
{
    OXLEN_DECLARE_OBJECT(GameObject, EditorExtension)
public:
    struct ComponentPair
    {
        // The component's class; RTTI::kUnassignedTypeIndex without a component.
        uint32_t typeIndex;
        ImmediatePtr<Oxlen::Component> component;

        static ComponentPair FromComponent(Oxlen::Component* component);
        static const char* GetTypeString() { return "ComponentPair"; }
        // "component"; reading recomputes typeIndex (0 without a component).
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
        Oxlen::Component* GetComponentPtr() const { return component; }
        void SetComponentPtr(Oxlen::Component* newComponent);
    };
    typedef dynamic_array<ComponentPair> Container;

    // The step in progress, one at a time; kActivationDestroying stays from WillDestroyGameObject on.
    enum ActivationState : uint32_t
    {
        kActivationIdle = 0,
        kActivationCollecting = 1,
        kActivationAwaking = 2,
        kDeactivationCollecting = 4,
        kDeactivationRunning = 8,
        kActivationDestroying = 16,
    };

    GameObject(MemLabelId label, ObjectCreationMode mode);

    // The GameObjectManager's life.
    static void InitializeClass();
    static void CleanupClass();

    // Loaded from a file (kDidLoadFromDisk) it forgets its active cache; then it recomputes its
    // message mask and joins its manager list when active.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Leaves its manager list.
    void MainThreadCleanup() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // The game object's and every component's.
    void SetHideFlags(HideFlags flags) override;

    // Active in the hierarchy (cached): self-active, not persistent, and every parent game object
    // active.
    bool IsActive() const;
    // Every game object on the parent chain self-active, without the cache and the persistent bit.
    bool IsActiveIgnoreImplicitPrefab() const;
    bool IsSelfActive() const { return m_IsActive; }
    // The next IsActive computes afresh (the loader marks every loaded game object before any awakes).
    void MarkActiveCacheUnknown() { m_IsActiveCached = -1; }
    // Refused (with an error) while the game object is being destroyed or is in an activation step.
    void Activate();
    void Deactivate(DeactivateOperation operation);
    void SetSelfActive(bool active);
    // The self-active flag of every descendant (through the transform's children) and its own.
    void MarkActiveRecursively(bool active);
    void SetActiveRecursivelyDeprecated(bool active);
    // Recomputes whether the game object and its descendants are active, children first; where
    // that changed, the components are queued for AwakeFromLoad (kActivateAwakeFromLoad), awakened
    // after the walk, or deactivated now.
    void ActivateAwakeRecursively(DeactivateOperation operation);
    // Re-evaluates the subtree after reparenting, unless nobody asked whether it is active yet.
    void TransformParentHasChanged();
    bool IsDestroying() const { return (m_ActivationState & kActivationDestroying) != 0; }
    // Activating or deactivating: its children are walked or its components processed.
    bool IsInActivationStep() const { return (m_ActivationState & kActivationStepMask) != 0; }
    // Its components are being deactivated: nothing new may start on them.
    bool IsDeactivating() const { return (m_ActivationState & (kDeactivationCollecting | kDeactivationRunning)) != 0; }

    // Appends the component, attaches it, gives it the game object's hide flags, updates the message
    // mask and awakens it (kActivateAwakeFromLoad on an active game object, else plain).
    void AddComponentInternal(Oxlen::Component* component);
    void FinalizeAddComponentInternal(Oxlen::Component* component);
    // Only appends and attaches.
    static void AddComponentInternal(GameObject& gameObject, Oxlen::Component& component);
    // The transform goes first, where every transform query looks; then as FinalizeAddComponentInternal.
    void AddFirstTransformComponentInternal(Transform* transform);
    // Another transform class takes the place of the current transform (first component): its
    // parent, sibling position, children, slot and values; the old transform is destroyed. The
    // caller then calls ResetReplacement on the new one.
    void ReplaceTransformComponentInternal(Transform* newTransform);
    // Detaches the component, closes the gap and tells the remaining components
    // (kDidRemoveComponent with the component).
    void RemoveComponentAtIndex(int index);
    // Only detaches, when the component is in its game object's array.
    static void RemoveComponentFromGameObjectInternal(Oxlen::Component& component);
    // Enabled behaviours among the two are disabled and enabled again, so that their managers see
    // the new order.
    void SwapComponents(int a, int b);

    // The first component whose class derives from (is exactly) the type; null when none.
    Oxlen::Component* QueryComponentByType(const Oxlen::Type* type) const;
    Oxlen::Component* QueryComponentByExactType(const Oxlen::Type* type) const;
    // -1 when absent.
    int GetComponentIndex(const Oxlen::Component* component) const;
    Oxlen::Component* GetComponentPtrAtIndex(int index) const { return m_Component[index].GetComponentPtr(); }
    uint32_t GetComponentTypeIndexAtIndex(int index) const { return m_Component[index].typeIndex; }
    // The first component when it is a transform (it always is when there is one); null otherwise.
    Transform* GetTransform() const;
    int GetComponentCount() const { return int(m_Component.size()); }

    int GetLayer() const { return int(m_Layer); }
    // Only 0 to 31 (else an error); sends kLayerChanged.
    void SetLayer(int layer);
    unsigned GetTag() const { return m_Tag; }
    // Moves an active game object to its tag's list; sends kLayerChanged.
    void SetTag(unsigned tag);
    bool GetIsStaticDeprecated() const { return false; }
    void SetIsStaticDeprecated(bool) {}
    bool IsStaticBatchable() const { return false; }

    // To every component whose class handles the message, in component order; stops once a handler
    // has destroyed the game object.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    // Recomputes the mask (0 while being destroyed) and tells the components when it changed.
    void SetSupportedMessagesDirty();
    void GetSupportedMessagesRecalculate();

    // Marks the game object as being destroyed and tells every component.
    void WillDestroyGameObject();
    // Layer, tag, self-active flag and name; the other's active state is recomputed when next asked.
    void CopyProperties(GameObject& other) const;
    // Into the list of its tag when active, out of every list otherwise.
    void UpdateActiveGONode();

    // "m_Component" (left out under kTransferSkipHierarchy), "m_Layer", "m_Name", "m_Tag",
    // "m_IsActive" (version 6). Components that did not resolve are dropped, with a warning.
    OXLEN_DECLARE_OBJECT_SERIALIZE()

protected:
    ~GameObject() override = default;

private:
    static constexpr uint32_t kActivationStepMask =
        kActivationCollecting | kActivationAwaking | kDeactivationCollecting | kDeactivationRunning;

    void ReportActivationInProgress() const;
    // The step, keeping the destruction mark.
    void SetActivationStep(uint32_t step) { m_ActivationState = (m_ActivationState & kActivationDestroying) | step; }
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    void RemoveUnresolvedComponents();
    // The components of a game object whose activity changed: queued to awaken or deactivated.
    void ActivateOrDeactivateComponents(bool active, DeactivateOperation operation, AwakeFromLoadQueue& queue);

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    // 0 inactive, 1 active, -1 not computed.
    mutable int8_t m_IsActiveCached;
    uint32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveGONode;
};
