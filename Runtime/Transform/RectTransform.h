#pragma once
// UI::RectTransform: the transform of user-interface elements. It places its object by a
// rectangle anchored to its parent's rectangle: the anchors are reference points inside the parent
// rectangle as fractions of its size, and the anchored position, size delta and pivot place the
// own rectangle relative to them. The local x and y follow these values at once when they are set;
// the other way round (a script moving the transform), the anchored position catches up lazily,
// when a value is read, before a reparenting and once per frame (UpdateIfTransformDispatchIsDirty).
// A parent that is not a rect transform counts as a zero rectangle at the origin. Main thread.
#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

// Sent to the components of a rect transform whose rectangle changed, after its subtree's.
extern const MessageIdentifier kOnRectTransformDimensionsChange;
extern const MessageIdentifier kOnRectTransformRemoved;

extern TransformChangeSystemHandle gRectTransformGlobalTChangeSystem;
extern TransformChangeSystemHandle gRectTransformLocalTChangeSystem;
extern int32_t gRectTransformParentHierarchyChangeSystem;

namespace UI
{
class RectTransform : public Transform
{
    OXLEN_DECLARE_OBJECT(RectTransform, Transform)
    // After the transform's fields: "m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition",
    // "m_SizeDelta", "m_Pivot".
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    RectTransform(MemLabelId label, ObjectCreationMode mode);

    // Registers the two change systems, the parent-hierarchy system and the handler that catches
    // up before a reparenting.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetReplacement() override;
    // Before the component is removed, the transform and its children hear kOnRectTransformRemoved.
    void Deactivate(DeactivateOperation operation) override;

    // The anchor reference points in the parent's space.
    void CalculateRefMinMax(Vector2f& refMin, Vector2f& refMax);
    Vector2f CalculateLocalPosition2();
    Vector3f CalculateLocalPosition3();
    Rectf CalculateRectInParentSpace();

    Rectf GetRect();
    Vector2f GetAnchoredPosition();
    Vector2f GetAnchorMin() const { return m_AnchorMin; }
    Vector2f GetAnchorMax() const { return m_AnchorMax; }
    Vector2f GetSizeDelta() const { return m_SizeDelta; }
    Vector2f GetPivot() const { return m_Pivot; }
    // True when the value changed (by more than 10 units in the last place); the rectangle, the
    // local position and the rect-transform children follow at once.
    bool SetAnchorMin(const Vector2f& value);
    bool SetAnchorMax(const Vector2f& value);
    bool SetSizeDelta(const Vector2f& value);
    bool SetAnchoredPosition(const Vector2f& value);
    bool SetPivot(const Vector2f& value);
    void SetAnchoredPositionWithoutNotification(const Vector2f& value) { m_AnchoredPosition = value; }
    // The world position and the rectangle's size.
    void GetWorldSpace(Vector3f& position, Vector2f& size);
    // Resizes to `size` and moves the pivot to the world `position` through the anchored position.
    void SetWorldSpace(const Vector3f& position, const Vector2f& size, bool sendMessages);
    // The local z, which the rectangle does not place, as animation writes it.
    void SetLocalPositionZ(float z);

    // Nothing drives the rectangle's values here: the setters ignore their argument.
    void SetDrivenByObject(Object*) {}
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenProperties(uint32_t) {}
    uint32_t GetDrivenProperties() const { return 0; }

    // Bit 0: the local position changed; bit 1: the rectangle changed.
    uint32_t UpdatePosAndRect();
    void UpdatePosAndRectRecursive(bool sendMessages, const Rectf* rect);
    void UpdateAnchorPositionIfTransformChanged(bool notify);
    static void UpdateRectTransform(RectTransform* rectTransform, bool notify);
    // The anchored positions of every rect transform moved since the last call.
    static void UpdateIfTransformDispatchIsDirty();
    static void HandleParentHierarchyChanges(const TransformAccess* transforms, uint32_t count);

    // Nesting of rect-transform operations; the lazy catch-up runs only at the outermost.
    static int32_t s_EnterCounter;

private:
    bool SetValue(Vector2f& field, const Vector2f& value);
    RectTransform* GetParentRectTransform() const;

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    bool m_PositionFromAnchorsPending;
    bool m_RectDirty;
};
} // namespace UI
