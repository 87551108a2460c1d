#pragma once
// Transform: the component that places a game object in the scene graph, with a parent, an
// ordered list of children and local position, rotation and scale relative to the parent. It is
// always its game object's first component.
//
// The authoritative local values live in the transform's slot of its root's TransformHierarchy
// (TransformHierarchy.h); the component holds the slot's handle, the object links and a serialized
// copy of the local values. World values are computed on demand by walking the parent slots, and
// every setter that changes something marks the change systems interested in the transform
// (TransformChangeDispatch.h). Structural changes are reported to TransformHierarchyChangeDispatch.
//
// The storage exists from the transform's awakening until its clean-up. Without it, value
// operations do nothing: setters change nothing, local getters return the serialized copy, world
// getters identity values and conversions their input.
//
// Main thread only. Every access to the slot goes through GetTransformAccess, which first
// completes the job last scheduled on the hierarchy.
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ImmediatePtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/LinkedList.h"

class Matrix3x3f;
class OxlenScene;
class Matrix4x4f;
class MessageIdentifier;
struct MessageData;
enum TransformType : uint8_t;

// A change system's handle (TransformChangeDispatch.h).
typedef int32_t TransformChangeSystemHandle;

// The change system behind the script-visible has-changed flag: permanently interested in the world
// position, rotation and scale of every transform. -1 before Transform's class initialisation.
extern TransformChangeSystemHandle gHasChangedDeprecatedSystem;

// Sent, with empty data, to the moved transform's game object and all its descendants' before and
// after a reparenting, and to the old and the new parent when their children changed.
extern const MessageIdentifier kBeforeTransformParentChanged;
extern const MessageIdentifier kTransformParentChanged;
extern const MessageIdentifier kTransformChildrenChanged;

enum SetParentOption : uint32_t
{
    // The world position, rotation and scale stay; the local values are recomputed.
    kSetParentKeepWorld = 1,
    // Passed when world values are not kept; without kSetParentKeepWorld the local values stay anyway.
    kSetParentKeepLocal = 2,
    // Only the object links change: no messages, no storage update, no change marks, no notices.
    kSetParentLinksOnly = 8,
};

enum RemoveFromParentMode
{
    kRemoveFromParentUnlinkOnly = 0,
    // The transform and its subtree are being destroyed: their slots are freed.
    kRemoveFromParentDestroying = 1,
};

class Transform : public Oxlen::Component
{
    OXLEN_DECLARE_OBJECT(Transform, Oxlen::Component)
    // After the component's fields: "m_LocalRotation", "m_LocalPosition", "m_LocalScale", then,
    // unless kTransferSkipHierarchy, "m_Children" and "m_Father", each after alignment to 4.
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<ImmediatePtr<Transform>> TransformComList;
    typedef TransformComList::iterator iterator;

    // Hierarchies are never larger: slot indices are signed 32-bit.
    static constexpr uint32_t kMaxHierarchyCapacity = 0x7FFFFFFF;

    Transform(MemLabelId label, ObjectCreationMode mode);

    // Registers the has-changed system and the handlers of kDidAddComponent and kDidRemoveComponent.
    static void InitializeClass();
    static void CleanupClass();

    // Builds the storage when the transform has none; a plain awake (mode 0) also copies the
    // serialized values into the slot and marks the subtree changed.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Whichever transform of a hierarchy is cleaned up first frees the whole storage.
    void MainThreadCleanup() override;
    // Loaded values made usable: non-finite components become 0, the rotation a unit quaternion
    // (the identity when it is nearly zero).
    void CheckConsistency() override;
    // Identity values into the serialized copy only.
    void Reset() override;
    void SmartReset() override {}
    // Called after this transform replaced another transform class on its game object.
    virtual void ResetReplacement() {}

    // The handle of the slot, after completing the hierarchy's pending job; {null, 0} without storage.
    TransformAccess GetTransformAccess() const;
    // Without waiting, for callers that know no job runs.
    TransformAccess GetTransformAccessNoSync() const { return m_TransformAccess; }
    bool HasHierarchy() const { return m_TransformAccess.hierarchy != nullptr; }

    // Builds the storage of this transform's whole tree, from its root, out of the object links.
    // Transforms that had storage keep their slot data; the others take their serialized values.
    // Old storage is freed once none of its transforms remains in it.
    void RebuildTransformHierarchy();
    // Writes every slot of this transform's hierarchy back into its transform's serialized values
    // and frees the storage, whichever transform of the hierarchy is asked.
    void ClearTransformHierarchyAndApplyToSerializedData();
    // Binds the transforms of the subtree run starting at `first` to their slots and sets the
    // slots' parent indices; parents come before their children in the run.
    static void UpdateTransformAccessors(TransformHierarchy& hierarchy, uint32_t first);
    // For cloning: the clone transforms of the chain from `first` to its end are bound to their
    // slots and linked like their sources (sources[slot]); remap maps a source slot to a clone slot.
    static void InstantiateTransformSubhierarchyInternal(TransformHierarchy& hierarchy, Transform** sources,
                                                         const int32_t* remap, uint32_t first);

    void ApplySerializedToRuntimeData();
    void ApplyRuntimeToSerializedData();

    // Local values.
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    void GetLocalPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    // Degrees.
    Vector3f GetLocalEulerAngles(math::RotationOrder order) const;
    void SetLocalEulerAngles(const Vector3f& degrees, math::RotationOrder order);

    // World values and matrices.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldScale() const;
    // The world scale matrix's diagonal.
    Vector3f GetWorldScaleLossy() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    void GetLocalToWorldMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    TransformType GetTransformType() const;

    // Setters mark and queue only when a component changed (a NaN always counts as changed).
    // Rotations are normalised; one of squared length 1e-30 or less becomes the identity.
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    // The world position at which the local point localOffset lands on `position`.
    void SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localOffset);
    // These mark without queueing the hierarchy; `extraSystems` are marked as well.
    void SetLocalPositionWithoutNotification(const Vector3f& position, uint64_t extraSystems);
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation, uint64_t extraSystems);
    void SetLocalScaleWithoutNotification(const Vector3f& scale, uint64_t extraSystems);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    // `ignoredSystems` are not marked; the first does not queue, the second does.
    void SetLocalPositionIgnoringSpecificSystems(const Vector3f& position, uint64_t ignoredSystems);
    void SetPositionAndRotationIgnoringSpecificSystems(const Vector3f& position, const Quaternionf& rotation,
                                                       uint64_t ignoredSystems);
    // Queues the hierarchy for changes made without notification.
    void QueueChanges();

    // Conversions in the world space of this transform (its own local values included). The array
    // forms take `count` elements (none for 0 or less); out may be in.
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    void TransformPoints(const Vector3f* in, Vector3f* out, int32_t count) const;
    void InverseTransformPoints(const Vector3f* in, Vector3f* out, int32_t count) const;
    void TransformDirections(const Vector3f* in, Vector3f* out, int32_t count) const;
    void InverseTransformDirections(const Vector3f* in, Vector3f* out, int32_t count) const;
    void TransformVectors(const Vector3f* in, Vector3f* out, int32_t count) const;
    void InverseTransformVectors(const Vector3f* in, Vector3f* out, int32_t count) const;
    // point - TransformPoint(localOffset) + GetPosition().
    Vector3f TransformPointWithLocalOffset(const Vector3f& point, const Vector3f& localOffset) const;

    // Rotates the world rotation about a world axis; the position stays.
    void RotateAround(const Vector3f& worldAxis, float radians);
    // Rotates the local rotation about an axis in the parent's space; an axis of squared length up
    // to 0.00001 does nothing.
    void RotateAroundLocal(const Vector3f& axis, float radians);

    // The has-changed system's bit of the slot. Setting it also marks the hierarchy's combined mask.
    bool GetHasChangedDeprecated() const;
    void SetHasChangedDeprecated(bool changed);
    // The permanent interests of both dispatchers for this transform's class and components.
    void RegisterChangeSystemInterests();

    // Relations (object links; no storage needed).
    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return int(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[index]; }
    iterator begin() { return m_Children.begin(); }
    iterator end() { return m_Children.end(); }
    // The entry of `child` in the children, or end().
    iterator Find(const Transform* child);
    Transform* GetRoot() const;
    // No parent and not persistent.
    bool IsSceneRoot() const;
    // The scene whose root list holds this transform: roots only, null while in none. The scene
    // links and unlinks its roots (OxlenScene::AddRootToScene, RemoveRootFromScene).
    OxlenScene* GetScene() const { return m_Scene; }
    void SetScene(OxlenScene* scene) { m_Scene = scene; }
    ListNode<Transform>& GetSceneRootNode() { return m_SceneRootNode; }
    // To this transform's game object, then to every descendant's in pre-order.
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);

    // True when the transform now has `newParent` as its parent (also when it had it already);
    // false, with an error unless the new parent is this transform or one of its descendants, when
    // refused. Refused while either game object is missing or being destroyed and while the old or
    // the new parent's game object is activating or deactivating.
    bool SetParent(Transform* newParent, SetParentOption options = kSetParentKeepWorld);
    // Leaves the parent's children. Destroying, the subtree's slots are freed as well; a root's
    // storage is freed in either mode.
    void RemoveFromParent(RemoveFromParentMode mode);
    // A negative index or one past the end makes the transform the last child. Refused, with an
    // error, while the parent's game object is activating or deactivating.
    void SetSiblingIndexInternal(int32_t index, bool notify);
    // Directly after `sibling` (first for null); nothing for a sibling of another parent.
    void MoveAfterSiblingInternal(const Transform* sibling, bool notify);
    // 0 for a root; the child count when not found in the parent.
    int32_t GetSiblingIndex() const;
    // The slot of the deepest last descendant (the own slot without children): the last slot of
    // the subtree in the depth-first chain.
    uint32_t FindLastChildIndex() const;
    // This transform and all its descendants, counted through the object links.
    uint32_t CountNodesDeep() const;

    // Transforms and slots of the hierarchy this transform belongs to (0 without storage).
    uint32_t GetHierarchyCount() const;
    uint32_t GetHierarchyCapacity() const;
    // Reallocates the storage compacted into `capacity` slots. A capacity below the transform count
    // becomes the count, with a warning; one above kMaxHierarchyCapacity is refused with an error.
    void SetHierarchyCapacity(int64_t capacity);
    // Makes room for `count` more transforms, doubling the needed size when it grows.
    void EnsureCapacityIncrease(uint32_t count);

    // Takes over `old`'s parent link and sibling position, its children and its slot, for the
    // replacement of a game object's transform component. `old` keeps no link and no storage.
    void TakeOverHierarchyPlace(Transform& old);

protected:
    ~Transform() override = default;

private:
    static void OnAddComponent(void* receiver, int messageID, MessageData& data);
    static void OnRemoveComponent(void* receiver, int messageID, MessageData& data);

    // Local setters with the masks of their row: extra systems marked, ignored systems not marked.
    void ApplyLocalPosition(const Vector3f& position, uint64_t extraSystems, uint64_t ignoredSystems, bool queue);
    void ApplyLocalRotation(const Quaternionf& rotation, uint64_t extraSystems, bool queue);
    void ApplyLocalScale(const Vector3f& scale, uint64_t extraSystems, bool queue);
    void ApplyLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation, uint64_t ignoredSystems);
    // World values converted into the parent's space (unchanged for a root).
    Vector3f WorldToParentPosition(TransformAccess access, const Vector3f& position) const;
    Quaternionf WorldToParentRotation(TransformAccess access, const Quaternionf& rotation) const;

    // Loaded links are outside input: before the storage is built from them, the tree from this
    // transform's root must be one. Entries that are null, listed twice, or whose child names
    // another parent are dropped, a parent that does not list the transform and a link that closes
    // a cycle are cut, each with an error. True when the links were already sound.
    bool RefuseInconsistentLinks();

    // Unbinds every transform of the hierarchy and frees it.
    static void ReleaseHierarchy(TransformHierarchy& hierarchy);
    // Steps of SetParent.
    bool RefuseParent(const Transform* newParent) const;
    void MoveSubtreeStorage(Transform* oldParent, Transform* newParent, uint32_t insertAfter, uint32_t& notice);
    void NotifyParentChanged(Transform* oldParent, Transform* newParent, uint32_t notice);
    // After a link change: a root that gained a parent leaves its scene, a child that lost its
    // parent becomes a root of the scene its old root was in.
    void UpdateSceneRootMembership(Transform* oldParent);
    void LeaveScene();

    TransformAccess m_TransformAccess;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    TransformComList m_Children;
    ImmediatePtr<Transform> m_Father;
    ListNode<Transform> m_SceneRootNode{this};
    OxlenScene* m_Scene = nullptr;
};

// Sets the three local values from world ones without queueing; true when something changed.
bool SetGlobalMatrixLossy(TransformAccess access, const Vector3f& worldPosition, const Quaternionf& worldRotation,
                          const Matrix3x3f& worldScale);
// Rotates the slot's world rotation about a world axis without queueing; true when it changed.
bool RotateAround(TransformAccess access, const Vector3f& worldAxis, float radians);
// t is ancestor or has it on its parent chain.
bool IsChildOrSameTransform(const Transform& t, const Transform& ancestor);
// The number of parents above (0 for a root).
int32_t GetTransformDepth(const Transform& transform);
