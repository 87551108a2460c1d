#include "Runtime/Transform/RectTransform.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

OXLEN_IMPLEMENT_NAMESPACED_OBJECT(UI, RectTransform, 224);

const MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange",
                                                         MessageIdentifier::kMessageToScripts);
const MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", MessageIdentifier::kMessageToScripts);

TransformChangeSystemHandle gRectTransformGlobalTChangeSystem = -1;
TransformChangeSystemHandle gRectTransformLocalTChangeSystem = -1;
int32_t gRectTransformParentHierarchyChangeSystem = -1;

namespace UI
{
int32_t RectTransform::s_EnterCounter = 0;

namespace
{
class EnterScope
{
public:
    EnterScope() { ++RectTransform::s_EnterCounter; }
    ~EnterScope() { --RectTransform::s_EnterCounter; }
    EnterScope(const EnterScope&) = delete;
    EnterScope& operator=(const EnterScope&) = delete;
};

Vector2f Scale(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x * b.x, a.y * b.y);
}

// Floats as integers ordered like the floats, so that their distance counts units in the last place.
int64_t OrderedBits(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits < 0 ? int64_t(INT32_MIN) - bits : bits;
}

bool CompareFloatRobust(float a, float b, int64_t maxUlps)
{
    if (a == b)
        return true;
    if (std::isnan(a) || std::isnan(b))
        return false;
    const int64_t distance = OrderedBits(a) - OrderedBits(b);
    return (distance < 0 ? -distance : distance) <= maxUlps;
}

bool CompareVector2fRobust(const Vector2f& a, const Vector2f& b)
{
    return CompareFloatRobust(a.x, b.x, 10) && CompareFloatRobust(a.y, b.y, 10);
}

uint64_t SystemBit(TransformChangeSystemHandle handle)
{
    return handle >= 0 ? uint64_t(1) << handle : 0;
}

void OnBeforeParentChanged(void*, int, MessageData&)
{
    RectTransform::UpdateIfTransformDispatchIsDirty();
}
} // namespace

RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Transform(label, mode), m_Rect(), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f), m_AnchoredPosition(),
      m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f), m_PositionFromAnchorsPending(false), m_RectDirty(true)
{
}

void RectTransform::InitializeClass()
{
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::gTransformChangeDispatch;
    gRectTransformGlobalTChangeSystem = dispatch.RegisterPermanentInterestSystem(
        "gRectTransformGlobalTChangeSystem", TypeOf<RectTransform>(), TransformChangeDispatch::kInterestGlobalT);
    gRectTransformLocalTChangeSystem = dispatch.RegisterPermanentInterestSystem(
        "gRectTransformLocalTChangeSystem", TypeOf<RectTransform>(), TransformChangeDispatch::kInterestLocalT);
    gRectTransformParentHierarchyChangeSystem = gTransformHierarchyChangeDispatch->RegisterPermanentInterestSystem(
        "gRectTransformParentHierarchyChangeSystem", TypeOf<RectTransform>(),
        TransformHierarchyChangeDispatch::kHierarchyInterestParentHierarchy, &HandleParentHierarchyChanges);
    MessageHandler::Get().RegisterMessageCallback(TypeOf<RectTransform>(), kBeforeTransformParentChanged,
                                                  &OnBeforeParentChanged, nullptr);
    RegisterAllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
}

void RectTransform::CleanupClass()
{
    TransformChangeDispatch::gTransformChangeDispatch->UnregisterSystem(gRectTransformGlobalTChangeSystem);
    TransformChangeDispatch::gTransformChangeDispatch->UnregisterSystem(gRectTransformLocalTChangeSystem);
    gTransformHierarchyChangeDispatch->UnregisterSystem(gRectTransformParentHierarchyChangeSystem);
}

template <class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
    if constexpr (TransferFunction::IsReading())
        m_RectDirty = true;
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(UI::RectTransform)

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Transform::AwakeFromLoad(mode);
    const EnterScope enter;
    if ((mode & kActivateAwakeFromLoad) != 0)
        UpdateAnchorPositionIfTransformChanged(true);
    m_PositionFromAnchorsPending = true;
    UpdatePosAndRectRecursive((mode & 13) == 0, nullptr);
    m_PositionFromAnchorsPending = false;
}

void RectTransform::Reset()
{
    Transform::Reset();
    m_Rect = Rectf();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f();
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = true;
    m_PositionFromAnchorsPending = false;
}

void RectTransform::ResetReplacement()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = true;
    SmartReset();
}

void RectTransform::Deactivate(DeactivateOperation operation)
{
    Transform::Deactivate(operation);
    if (operation == kDeactivateComponentRemoval)
    {
        MessageData data;
        BroadcastMessageAny(kOnRectTransformRemoved, data);
    }
}

void RectTransform::GetWorldSpace(Vector3f& position, Vector2f& size)
{
    const Rectf rect = GetRect();
    size = Vector2f(rect.width, rect.height);
    position = GetPosition();
}

void RectTransform::SetWorldSpace(const Vector3f& position, const Vector2f& size, bool sendMessages)
{
    const EnterScope enter;
    const Rectf parentSpace = CalculateRectInParentSpace();
    m_SizeDelta = m_SizeDelta + size - Vector2f(parentSpace.width, parentSpace.height);
    UpdatePosAndRect();
    const Vector3f d = position - GetPosition();
    const Transform* space = GetParent() != nullptr ? GetParent() : this;
    const Matrix4x4f m = space->GetWorldToLocalMatrix();
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    UpdatePosAndRectRecursive(sendMessages, nullptr);
}

void RectTransform::SetLocalPositionZ(float z)
{
    const Vector3f local = GetLocalPosition();
    if (local.z == z)
        return;
    SetLocalPositionWithoutNotification(Vector3f(local.x, local.y, z), 0);
    AwakeFromLoad(AwakeFromLoadMode(16));
}

RectTransform* RectTransform::GetParentRectTransform() const
{
    Transform* parent = GetParent();
    return parent != nullptr && parent->IsDerivedFrom<RectTransform>() ? static_cast<RectTransform*>(parent) : nullptr;
}

void RectTransform::CalculateRefMinMax(Vector2f& refMin, Vector2f& refMax)
{
    Rectf parentRect;
    if (RectTransform* parent = GetParentRectTransform())
    {
        if (parent->m_RectDirty)
            parent->UpdatePosAndRectRecursive(false, nullptr);
        parentRect = parent->m_Rect;
    }
    const Vector2f origin(parentRect.x, parentRect.y);
    const Vector2f size(parentRect.width, parentRect.height);
    refMin = Scale(m_AnchorMin, size) + origin;
    refMax = Scale(m_AnchorMax, size) + origin;
}

Vector2f RectTransform::CalculateLocalPosition2()
{
    Vector2f refMin, refMax;
    CalculateRefMinMax(refMin, refMax);
    return refMin + m_AnchoredPosition + Scale(refMax - refMin, m_Pivot);
}

Vector3f RectTransform::CalculateLocalPosition3()
{
    const Vector2f xy = CalculateLocalPosition2();
    return Vector3f(xy.x, xy.y, GetLocalPosition().z);
}

Rectf RectTransform::CalculateRectInParentSpace()
{
    Vector2f refMin, refMax;
    CalculateRefMinMax(refMin, refMax);
    const Vector2f position = refMin + m_AnchoredPosition - Scale(m_Pivot, m_SizeDelta);
    const Vector2f size = refMax - refMin + m_SizeDelta;
    return Rectf(position.x, position.y, size.x, size.y);
}

Rectf RectTransform::GetRect()
{
    const EnterScope enter;
    UpdateAnchorPositionIfTransformChanged(true);
    if (m_RectDirty)
        UpdatePosAndRectRecursive(false, nullptr);
    return m_Rect;
}

Vector2f RectTransform::GetAnchoredPosition()
{
    const EnterScope enter;
    UpdateAnchorPositionIfTransformChanged(true);
    return m_AnchoredPosition;
}

bool RectTransform::SetValue(Vector2f& field, const Vector2f& value)
{
    const EnterScope enter;
    UpdateAnchorPositionIfTransformChanged(true);
    if (CompareVector2fRobust(field, value))
        return false;
    field = value;
    UpdatePosAndRectRecursive(true, nullptr);
    return true;
}

bool RectTransform::SetAnchorMin(const Vector2f& value)
{
    return SetValue(m_AnchorMin, value);
}

bool RectTransform::SetAnchorMax(const Vector2f& value)
{
    return SetValue(m_AnchorMax, value);
}

bool RectTransform::SetSizeDelta(const Vector2f& value)
{
    return SetValue(m_SizeDelta, value);
}

bool RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    return SetValue(m_AnchoredPosition, value);
}

bool RectTransform::SetPivot(const Vector2f& value)
{
    return SetValue(m_Pivot, value);
}

uint32_t RectTransform::UpdatePosAndRect()
{
    uint32_t changed = 0;
    const Vector3f position = CalculateLocalPosition3();
    const Vector3f current = GetLocalPosition();
    // Written as inequalities so that a NaN counts as a change.
    if (!(position.x == current.x) || !(position.y == current.y) || !(position.z == current.z))
    {
        SetLocalPositionIgnoringSpecificSystems(position, 0);
        QueueChanges();
        changed |= 1;
    }
    const Rectf parentSpace = CalculateRectInParentSpace();
    const Rectf rect(-m_Pivot.x * parentSpace.width, -m_Pivot.y * parentSpace.height, parentSpace.width,
                     parentSpace.height);
    if (rect != m_Rect)
    {
        m_Rect = rect;
        changed |= 2;
    }
    m_RectDirty = false;
    return changed;
}

void RectTransform::UpdatePosAndRectRecursive(bool sendMessages, const Rectf* rect)
{
    if (rect != nullptr)
    {
        if (*rect == m_Rect)
            return;
        m_Rect = *rect;
    }
    else if ((UpdatePosAndRect() & 2) == 0)
        return;
    for (Transform* child : *this)
    {
        if (child != nullptr && child->IsDerivedFrom<RectTransform>())
            static_cast<RectTransform*>(child)->UpdatePosAndRectRecursive(sendMessages, nullptr);
    }
    if (sendMessages)
    {
        MessageData data;
        SendMessageAny(kOnRectTransformDimensionsChange, data);
    }
}

void RectTransform::UpdateRectTransform(RectTransform* rectTransform, bool notify)
{
    RectTransform& rt = *rectTransform;
    Vector3f local = rt.GetLocalPosition();
    if (rt.m_PositionFromAnchorsPending)
    {
        const Vector2f xy = rt.CalculateLocalPosition2();
        local = Vector3f(xy.x, xy.y, local.z);
        rt.SetLocalPositionIgnoringSpecificSystems(local, SystemBit(gRectTransformGlobalTChangeSystem));
        rt.m_PositionFromAnchorsPending = false;
    }
    Vector2f refMin, refMax;
    rt.CalculateRefMinMax(refMin, refMax);
    const Vector2f anchored = Vector2f(local.x, local.y) - (refMin + Scale(refMax - refMin, rt.m_Pivot));
    if (notify)
        rt.SetAnchoredPosition(anchored);
    else
        rt.m_AnchoredPosition = anchored;
}

void RectTransform::UpdateAnchorPositionIfTransformChanged(bool notify)
{
    if (s_EnterCounter > 1 || !HasHierarchy())
        return;
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& hierarchy = *access.hierarchy;
    const uint64_t globalT = SystemBit(gRectTransformGlobalTChangeSystem);
    const uint64_t localT = SystemBit(gRectTransformLocalTChangeSystem);
    int32_t top = int32_t(access.index);
    while (hierarchy.parentIndices[top] != -1 && (hierarchy.systemChanged[hierarchy.parentIndices[top]] & globalT) != 0)
        top = hierarchy.parentIndices[top];

    int32_t slot = top;
    for (uint32_t i = hierarchy.deepChildCount[top]; i-- > 0; slot = hierarchy.nextIndices[slot])
    {
        uint64_t& changed = hierarchy.systemChanged[slot];
        const bool wasChanged = (changed & globalT) != 0;
        changed &= ~globalT;
        if (!wasChanged)
            continue;
        changed &= ~localT;
        Transform* transform = hierarchy.transforms[slot];
        if (transform != nullptr && transform->GetType() == TypeOf<RectTransform>())
            UpdateRectTransform(static_cast<RectTransform*>(transform), notify);
    }
    QueueChanges();
}

void RectTransform::UpdateIfTransformDispatchIsDirty()
{
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::gTransformChangeDispatch;
    dynamic_array<TransformAccessReadOnly> changed(kMemTempAlloc);
    dispatch.GetAndClearChangedTransforms(gRectTransformLocalTChangeSystem, changed);
    dispatch.ClearChangedForMultipleSystems(SystemBit(gRectTransformGlobalTChangeSystem));
    for (const TransformAccessReadOnly& access : changed)
    {
        Transform* transform = access.hierarchy->transforms[access.index];
        if (transform == nullptr || !transform->IsDerivedFrom<RectTransform>())
            continue;
        UpdateRectTransform(static_cast<RectTransform*>(transform), true);
        transform->QueueChanges();
    }
}

void RectTransform::HandleParentHierarchyChanges(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->transforms[transforms[i].index];
        if (transform == nullptr || !transform->IsDerivedFrom<RectTransform>())
            continue;
        const EnterScope enter;
        static_cast<RectTransform*>(transform)->UpdatePosAndRectRecursive(true, nullptr);
    }
}
} // namespace UI
