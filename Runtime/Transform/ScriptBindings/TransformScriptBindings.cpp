#include "Runtime/Transform/ScriptBindings/TransformScriptBindings.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Scripting/InstanceCall.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Scripting/ScriptingSpan.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPath.h"
#include "Runtime/Transform/TransformUtility.h"

namespace
{
using namespace Marshalling;
using Self = ScriptingBackendNativeObjectPtrOpaque*;

// Vector getters and setters: (self, out) and (self, in).
template <Vector3f (Transform::*Get)() const>
void GetVector(const char* member, Self self, Vector3__& ret)
{
    CallOnInstance<Transform>(member, self, [&](Transform& t, ScriptingExceptionPtr&) { Unmarshal(ret, (t.*Get)()); });
}
template <void (Transform::*Set)(const Vector3f&)>
void SetVector(const char* member, Self self, const Vector3__& value)
{
    CallOnInstance<Transform>(member, self,
                              [&](Transform& t, ScriptingExceptionPtr&) { (t.*Set)(MarshalValue<Vector3f>(value)); });
}
template <Quaternionf (Transform::*Get)() const>
void GetRotation(const char* member, Self self, Quaternion__& ret)
{
    CallOnInstance<Transform>(member, self, [&](Transform& t, ScriptingExceptionPtr&) { Unmarshal(ret, (t.*Get)()); });
}
template <void (Transform::*Set)(const Quaternionf&)>
void SetRotation(const char* member, Self self, const Quaternion__& value)
{
    CallOnInstance<Transform>(
        member, self, [&](Transform& t, ScriptingExceptionPtr&) { (t.*Set)(MarshalValue<Quaternionf>(value)); });
}
template <Matrix4x4f (Transform::*Get)() const>
void GetMatrix(const char* member, Self self, Matrix4x4__& ret)
{
    CallOnInstance<Transform>(member, self, [&](Transform& t, ScriptingExceptionPtr&) { Unmarshal(ret, (t.*Get)()); });
}

// One value converted: (self, in, out).
template <Vector3f (Transform::*Convert)(const Vector3f&) const>
void ConvertOne(const char* member, Self self, const Vector3__& value, Vector3__& ret)
{
    CallOnInstance<Transform>(member, self,
                              [&](Transform& t, ScriptingExceptionPtr&)
                              { Unmarshal(ret, (t.*Convert)(MarshalValue<Vector3f>(value))); });
}

// Arrays converted: one output per input. An output shorter than the input would be written past
// its end, so the call is refused before anything is converted.
template <void (Transform::*Convert)(const Vector3f*, Vector3f*, int32_t) const>
void ConvertMany(const char* member, Self self, ScriptingReadOnlySpan<Vector3f> in, ScriptingSpan<Vector3f> out)
{
    CallOnInstance<Transform>(member, self,
                              [&](Transform& t, ScriptingExceptionPtr& exception)
                              {
                                  if (in.length <= 0)
                                      return;
                                  if (in.data == nullptr || out.data == nullptr || out.length < in.length)
                                  {
                                      exception = Scripting::CreateArgumentException(
                                          "%s: the output holds %d elements but the input %d; it needs at least as "
                                          "many as the input",
                                          member, out.data != nullptr ? out.length : 0, in.length);
                                      return;
                                  }
                                  (t.*Convert)(in.data, out.data, in.length);
                              });
}

// A rotation order from a script; false (with the exception set) outside the six orders.
bool IsRotationOrder(int order, ScriptingExceptionPtr& exception)
{
    if (order >= math::kOrderXYZ && order <= math::kOrderZYX)
        return true;
    exception = Scripting::CreateArgumentException("Invalid rotation order %d", order);
    return false;
}

Transform* TransformArgument(ScriptingBackendNativeObjectPtrOpaque* reference)
{
    return CachedObjectOfType<Transform>(ScriptingObjectPtr(reference));
}

#define OXLEN_VECTOR_GETTER(name, member, getter)                                                                      \
    void Transform_CUSTOM_##name(Self self, Vector3__& ret)                                                            \
    {                                                                                                                  \
        GetVector<&Transform::getter>(member, self, ret);                                                              \
    }
#define OXLEN_VECTOR_SETTER(name, member, setter)                                                                      \
    void Transform_CUSTOM_##name(Self self, const Vector3__& value)                                                    \
    {                                                                                                                  \
        SetVector<&Transform::setter>(member, self, value);                                                            \
    }
#define OXLEN_ROTATION_GETTER(name, member, getter)                                                                    \
    void Transform_CUSTOM_##name(Self self, Quaternion__& ret)                                                         \
    {                                                                                                                  \
        GetRotation<&Transform::getter>(member, self, ret);                                                            \
    }
#define OXLEN_ROTATION_SETTER(name, member, setter)                                                                    \
    void Transform_CUSTOM_##name(Self self, const Quaternion__& value)                                                 \
    {                                                                                                                  \
        SetRotation<&Transform::setter>(member, self, value);                                                          \
    }
#define OXLEN_MATRIX_GETTER(name, member, getter)                                                                      \
    void Transform_CUSTOM_##name(Self self, Matrix4x4__& ret)                                                          \
    {                                                                                                                  \
        GetMatrix<&Transform::getter>(member, self, ret);                                                              \
    }
#define OXLEN_CONVERT_ONE(name)                                                                                        \
    void Transform_CUSTOM_##name##_Injected(Self self, const Vector3__& value, Vector3__& ret)                         \
    {                                                                                                                  \
        ConvertOne<&Transform::name>(#name, self, value, ret);                                                         \
    }
#define OXLEN_CONVERT_MANY(name)                                                                                       \
    void Transform_CUSTOM_##name(Self self, ScriptingReadOnlySpan<Vector3f> in, ScriptingSpan<Vector3f> out)           \
    {                                                                                                                  \
        ConvertMany<&Transform::name>(#name, self, in, out);                                                           \
    }

OXLEN_VECTOR_GETTER(get_position_Injected, "get_position", GetPosition)
OXLEN_VECTOR_SETTER(set_position_Injected, "set_position", SetPosition)
OXLEN_VECTOR_GETTER(get_localPosition_Injected, "get_localPosition", GetLocalPosition)
OXLEN_VECTOR_SETTER(set_localPosition_Injected, "set_localPosition", SetLocalPosition)
OXLEN_ROTATION_GETTER(get_rotation_Injected, "get_rotation", GetRotation)
OXLEN_ROTATION_SETTER(set_rotation_Injected, "set_rotation", SetRotation)
OXLEN_ROTATION_GETTER(get_localRotation_Injected, "get_localRotation", GetLocalRotation)
OXLEN_ROTATION_SETTER(set_localRotation_Injected, "set_localRotation", SetLocalRotation)
OXLEN_VECTOR_GETTER(get_localScale_Injected, "get_localScale", GetLocalScale)
OXLEN_VECTOR_SETTER(set_localScale_Injected, "set_localScale", SetLocalScale)
OXLEN_VECTOR_GETTER(get_lossyScale_Injected, "get_lossyScale", GetWorldScaleLossy)
OXLEN_MATRIX_GETTER(get_worldToLocalMatrix_Injected, "get_worldToLocalMatrix", GetWorldToLocalMatrix)
OXLEN_MATRIX_GETTER(get_localToWorldMatrix_Injected, "get_localToWorldMatrix", GetLocalToWorldMatrix)
OXLEN_CONVERT_ONE(TransformDirection)
OXLEN_CONVERT_ONE(InverseTransformDirection)
OXLEN_CONVERT_ONE(TransformVector)
OXLEN_CONVERT_ONE(InverseTransformVector)
OXLEN_CONVERT_ONE(TransformPoint)
OXLEN_CONVERT_ONE(InverseTransformPoint)
OXLEN_CONVERT_MANY(TransformDirections)
OXLEN_CONVERT_MANY(InverseTransformDirections)
OXLEN_CONVERT_MANY(TransformVectors)
OXLEN_CONVERT_MANY(InverseTransformVectors)
OXLEN_CONVERT_MANY(TransformPoints)
OXLEN_CONVERT_MANY(InverseTransformPoints)

#undef OXLEN_VECTOR_GETTER
#undef OXLEN_VECTOR_SETTER
#undef OXLEN_ROTATION_GETTER
#undef OXLEN_ROTATION_SETTER
#undef OXLEN_MATRIX_GETTER
#undef OXLEN_CONVERT_ONE
#undef OXLEN_CONVERT_MANY

// Vector3 GetLocalEulerAngles(RotationOrder order)
void Transform_CUSTOM_GetLocalEulerAngles_Injected(Self self, int order, Vector3__& ret)
{
    CallOnInstance<Transform>("GetLocalEulerAngles", self,
                              [&](Transform& t, ScriptingExceptionPtr& exception)
                              {
                                  if (IsRotationOrder(order, exception))
                                      Unmarshal(ret, t.GetLocalEulerAngles(math::RotationOrder(order)));
                              });
}

// void SetLocalEulerAngles(Vector3 euler, RotationOrder order)
void Transform_CUSTOM_SetLocalEulerAngles_Injected(Self self, const Vector3__& euler, int order)
{
    CallOnInstance<Transform>("SetLocalEulerAngles", self,
                              [&](Transform& t, ScriptingExceptionPtr& exception)
                              {
                                  if (IsRotationOrder(order, exception))
                                      t.SetLocalEulerAngles(MarshalValue<Vector3f>(euler), math::RotationOrder(order));
                              });
}

// void SetPositionAndRotation(Vector3 position, Quaternion rotation)
void Transform_CUSTOM_SetPositionAndRotation_Injected(Self self, const Vector3__& position,
                                                      const Quaternion__& rotation)
{
    CallOnInstance<Transform>(
        "SetPositionAndRotation", self,
        [&](Transform& t, ScriptingExceptionPtr&)
        { t.SetPositionAndRotation(MarshalValue<Vector3f>(position), MarshalValue<Quaternionf>(rotation)); });
}

// void SetLocalPositionAndRotation(Vector3 localPosition, Quaternion localRotation)
void Transform_CUSTOM_SetLocalPositionAndRotation_Injected(Self self, const Vector3__& position,
                                                           const Quaternion__& rotation)
{
    CallOnInstance<Transform>(
        "SetLocalPositionAndRotation", self,
        [&](Transform& t, ScriptingExceptionPtr&)
        { t.SetLocalPositionAndRotation(MarshalValue<Vector3f>(position), MarshalValue<Quaternionf>(rotation)); });
}

// void GetPositionAndRotation(out Vector3 position, out Quaternion rotation)
void Transform_CUSTOM_GetPositionAndRotation(Self self, Vector3__& position, Quaternion__& rotation)
{
    CallOnInstance<Transform>("GetPositionAndRotation", self,
                              [&](Transform& t, ScriptingExceptionPtr&)
                              {
                                  Vector3f p;
                                  Quaternionf q;
                                  t.GetPositionAndRotation(p, q);
                                  Unmarshal(position, p);
                                  Unmarshal(rotation, q);
                              });
}

// void GetLocalPositionAndRotation(out Vector3 localPosition, out Quaternion localRotation)
void Transform_CUSTOM_GetLocalPositionAndRotation(Self self, Vector3__& position, Quaternion__& rotation)
{
    CallOnInstance<Transform>("GetLocalPositionAndRotation", self,
                              [&](Transform& t, ScriptingExceptionPtr&)
                              {
                                  Vector3f p;
                                  Quaternionf q;
                                  t.GetLocalPositionAndRotation(p, q);
                                  Unmarshal(position, p);
                                  Unmarshal(rotation, q);
                              });
}

// void RotateAroundInternal(Vector3 axis, float angle); the obsolete RotateAround(axis, angle) alike.
void Transform_CUSTOM_RotateAroundInternal_Injected(Self self, const Vector3__& axis, float angle)
{
    CallOnInstance<Transform>("RotateAroundInternal", self,
                              [&](Transform& t, ScriptingExceptionPtr&)
                              { t.RotateAround(MarshalValue<Vector3f>(axis), angle); });
}
void Transform_CUSTOM_RotateAround_Injected(Self self, const Vector3__& axis, float angle)
{
    CallOnInstance<Transform>("RotateAround", self,
                              [&](Transform& t, ScriptingExceptionPtr&)
                              { t.RotateAround(MarshalValue<Vector3f>(axis), angle); });
}

// void RotateAroundLocal(Vector3 axis, float angle)
void Transform_CUSTOM_RotateAroundLocal_Injected(Self self, const Vector3__& axis, float angle)
{
    CallOnInstance<Transform>("RotateAroundLocal", self,
                              [&](Transform& t, ScriptingExceptionPtr&)
                              { t.RotateAroundLocal(MarshalValue<Vector3f>(axis), angle); });
}

// void Internal_LookAt(Vector3 worldPosition, Vector3 worldUp)
void Transform_CUSTOM_Internal_LookAt_Injected(Self self, const Vector3__& worldPosition, const Vector3__& worldUp)
{
    CallOnInstance<Transform>(
        "Internal_LookAt", self,
        [&](Transform& t, ScriptingExceptionPtr&)
        { Internal_LookAt(&t, MarshalValue<Vector3f>(worldPosition), MarshalValue<Vector3f>(worldUp)); });
}

// Transform GetParent()
ScriptingBackendNativeObjectPtrOpaque* Transform_CUSTOM_GetParent(Self self)
{
    return CallOnInstance<Transform>("GetParent", self,
                                     [&](Transform& t, ScriptingExceptionPtr&)
                                     { return Scripting::ScriptingWrapperFor(t.GetParent()); });
}

// bool SetParent(Transform parent, bool worldPositionStays); a destroyed parent is no parent.
unsigned char Transform_CUSTOM_SetParent(Self self, ScriptingBackendNativeObjectPtrOpaque* parent,
                                         unsigned char worldPositionStays)
{
    return CallOnInstance<Transform>("SetParent", self,
                                     [&](Transform& t, ScriptingExceptionPtr&) -> unsigned char
                                     { return SetParent(&t, TransformArgument(parent), worldPositionStays != 0); });
}

// Transform GetRoot()
ScriptingBackendNativeObjectPtrOpaque* Transform_CUSTOM_GetRoot(Self self)
{
    return CallOnInstance<Transform>("GetRoot", self,
                                     [&](Transform& t, ScriptingExceptionPtr&)
                                     { return Scripting::ScriptingWrapperFor(t.GetRoot()); });
}

// int childCount { get; }, and the obsolete GetChildCount().
int Transform_CUSTOM_get_childCount(Self self)
{
    return CallOnInstance<Transform>("get_childCount", self,
                                     [&](Transform& t, ScriptingExceptionPtr&) { return t.GetChildrenCount(); });
}
int Transform_CUSTOM_GetChildCount(Self self)
{
    return CallOnInstance<Transform>("GetChildCount", self,
                                     [&](Transform& t, ScriptingExceptionPtr&) { return t.GetChildrenCount(); });
}

// Transform GetChild(int index)
ScriptingBackendNativeObjectPtrOpaque* Transform_CUSTOM_GetChild(Self self, int index)
{
    return CallOnInstance<Transform>("GetChild", self,
                                     [&](Transform& t, ScriptingExceptionPtr& exception)
                                     {
                                         const char* message = nullptr;
                                         Transform* child = GetChild(&t, index, &message);
                                         if (message != nullptr)
                                             exception = Scripting::CreateOxlenException("%s", message);
                                         return Scripting::ScriptingWrapperFor(child);
                                     });
}

// void DetachChildren()
void Transform_CUSTOM_DetachChildren(Self self)
{
    CallOnInstance<Transform>("DetachChildren", self,
                              [&](Transform& t, ScriptingExceptionPtr&) { DetachChildren(&t); });
}

// void SetAsFirstSibling(), SetAsLastSibling(), SetSiblingIndex(int index); the last sibling's index
// is clamped by the transform.
void Transform_CUSTOM_SetAsFirstSibling(Self self)
{
    CallOnInstance<Transform>("SetAsFirstSibling", self,
                              [&](Transform& t, ScriptingExceptionPtr&) { t.SetSiblingIndexInternal(0, true); });
}
void Transform_CUSTOM_SetAsLastSibling(Self self)
{
    CallOnInstance<Transform>("SetAsLastSibling", self,
                              [&](Transform& t, ScriptingExceptionPtr&)
                              { t.SetSiblingIndexInternal(2147483647, true); });
}
void Transform_CUSTOM_SetSiblingIndex(Self self, int index)
{
    CallOnInstance<Transform>("SetSiblingIndex", self,
                              [&](Transform& t, ScriptingExceptionPtr&) { t.SetSiblingIndexInternal(index, true); });
}

// void MoveAfterSibling(Transform transform, bool notifyEditorAndMarkDirty)
void Transform_CUSTOM_MoveAfterSibling(Self self, ScriptingBackendNativeObjectPtrOpaque* sibling, unsigned char notify)
{
    CallOnInstance<Transform>("MoveAfterSibling", self,
                              [&](Transform& t, ScriptingExceptionPtr&)
                              { t.MoveAfterSiblingInternal(TransformArgument(sibling), notify != 0); });
}

// int GetSiblingIndex()
int Transform_CUSTOM_GetSiblingIndex(Self self)
{
    return CallOnInstance<Transform>("GetSiblingIndex", self,
                                     [&](Transform& t, ScriptingExceptionPtr&) { return t.GetSiblingIndex(); });
}

// Transform FindRelativeTransformWithPath(string path, bool isActiveOnly)
ScriptingBackendNativeObjectPtrOpaque*
Transform_CUSTOM_FindRelativeTransformWithPath(Self self, ScriptingBackendNativeStringPtrOpaque* path_,
                                               unsigned char isActiveOnly)
{
    return CallOnInstance<Transform>("FindRelativeTransformWithPath", self,
                                     [&](Transform& t, ScriptingExceptionPtr&)
                                     {
                                         StringMarshaller path(path_);
                                         return Scripting::ScriptingWrapperFor(FindRelativeTransformWithPath(
                                             t, path.GetString().c_str(), isActiveOnly != 0));
                                     });
}

// bool IsChildOf(Transform parent)
unsigned char Transform_CUSTOM_IsChildOf(Self self, ScriptingBackendNativeObjectPtrOpaque* parent_)
{
    return CallOnInstance<Transform>("IsChildOf", self,
                                     [&](Transform& t, ScriptingExceptionPtr& exception) -> unsigned char
                                     {
                                         Transform* parent = TransformArgument(parent_);
                                         if (parent == nullptr)
                                         {
                                             exception = Scripting::CreateArgumentNullException("parent");
                                             return 0;
                                         }
                                         return IsChildOrSameTransform(t, *parent);
                                     });
}

// bool hasChanged { get; set; }
unsigned char Transform_CUSTOM_get_hasChanged(Self self)
{
    return CallOnInstance<Transform>("get_hasChanged", self,
                                     [&](Transform& t, ScriptingExceptionPtr&) -> unsigned char
                                     { return t.GetHasChangedDeprecated(); });
}
void Transform_CUSTOM_set_hasChanged(Self self, unsigned char value)
{
    CallOnInstance<Transform>("set_hasChanged", self,
                              [&](Transform& t, ScriptingExceptionPtr&) { t.SetHasChangedDeprecated(value != 0); });
}

// int hierarchyCapacity { get; set; }, int hierarchyCount { get; }; a capacity below the count is
// raised to it by the transform, with its warning.
int Transform_CUSTOM_internal_getHierarchyCapacity(Self self)
{
    return CallOnInstance<Transform>("internal_getHierarchyCapacity", self,
                                     [&](Transform& t, ScriptingExceptionPtr&)
                                     { return static_cast<int>(t.GetHierarchyCapacity()); });
}
int Transform_CUSTOM_internal_getHierarchyCount(Self self)
{
    return CallOnInstance<Transform>("internal_getHierarchyCount", self,
                                     [&](Transform& t, ScriptingExceptionPtr&)
                                     { return static_cast<int>(t.GetHierarchyCount()); });
}
void Transform_CUSTOM_internal_setHierarchyCapacity(Self self, int capacity)
{
    CallOnInstance<Transform>("internal_setHierarchyCapacity", self,
                              [&](Transform& t, ScriptingExceptionPtr&) { t.SetHierarchyCapacity(capacity); });
}

// Editor-only members: nothing to do in the player, so neither guard nor instance.
void Transform_CUSTOM_SetLocalEulerHint_Injected(Self, const Vector3__&) {}
void Transform_CUSTOM_SetRotationOrderInternal(Self, int) {}
void Transform_CUSTOM_SendTransformChangedScale(Self) {}
void Transform_CUSTOM_SetConstrainProportionsScale(Self, unsigned char) {}
int Transform_CUSTOM_GetRotationOrderInternal(Self)
{
    return math::kOrderXYZ;
}
unsigned char Transform_CUSTOM_IsNonUniformScaleTransform(Self)
{
    return 0;
}
unsigned char Transform_CUSTOM_IsConstrainProportionsScale(Self)
{
    return 0;
}

#define OXLEN_TRANSFORM_CALL(name) OXLEN_INTERNAL_CALL("OxlenEngine.Transform::" #name, Transform_CUSTOM_##name)

const InternalCallEntry kTransformBindings[] = {
    OXLEN_TRANSFORM_CALL(get_position_Injected),
    OXLEN_TRANSFORM_CALL(set_position_Injected),
    OXLEN_TRANSFORM_CALL(get_localPosition_Injected),
    OXLEN_TRANSFORM_CALL(set_localPosition_Injected),
    OXLEN_TRANSFORM_CALL(GetLocalEulerAngles_Injected),
    OXLEN_TRANSFORM_CALL(SetLocalEulerAngles_Injected),
    OXLEN_TRANSFORM_CALL(get_rotation_Injected),
    OXLEN_TRANSFORM_CALL(set_rotation_Injected),
    OXLEN_TRANSFORM_CALL(get_localRotation_Injected),
    OXLEN_TRANSFORM_CALL(set_localRotation_Injected),
    OXLEN_TRANSFORM_CALL(get_localScale_Injected),
    OXLEN_TRANSFORM_CALL(set_localScale_Injected),
    OXLEN_TRANSFORM_CALL(get_lossyScale_Injected),
    OXLEN_TRANSFORM_CALL(get_worldToLocalMatrix_Injected),
    OXLEN_TRANSFORM_CALL(get_localToWorldMatrix_Injected),
    OXLEN_TRANSFORM_CALL(SetPositionAndRotation_Injected),
    OXLEN_TRANSFORM_CALL(SetLocalPositionAndRotation_Injected),
    OXLEN_TRANSFORM_CALL(GetPositionAndRotation),
    OXLEN_TRANSFORM_CALL(GetLocalPositionAndRotation),
    OXLEN_TRANSFORM_CALL(RotateAroundInternal_Injected),
    OXLEN_TRANSFORM_CALL(RotateAround_Injected),
    OXLEN_TRANSFORM_CALL(RotateAroundLocal_Injected),
    OXLEN_TRANSFORM_CALL(Internal_LookAt_Injected),
    OXLEN_TRANSFORM_CALL(TransformDirection_Injected),
    OXLEN_TRANSFORM_CALL(InverseTransformDirection_Injected),
    OXLEN_TRANSFORM_CALL(TransformVector_Injected),
    OXLEN_TRANSFORM_CALL(InverseTransformVector_Injected),
    OXLEN_TRANSFORM_CALL(TransformPoint_Injected),
    OXLEN_TRANSFORM_CALL(InverseTransformPoint_Injected),
    OXLEN_TRANSFORM_CALL(TransformDirections),
    OXLEN_TRANSFORM_CALL(InverseTransformDirections),
    OXLEN_TRANSFORM_CALL(TransformVectors),
    OXLEN_TRANSFORM_CALL(InverseTransformVectors),
    OXLEN_TRANSFORM_CALL(TransformPoints),
    OXLEN_TRANSFORM_CALL(InverseTransformPoints),
    OXLEN_TRANSFORM_CALL(GetParent),
    OXLEN_TRANSFORM_CALL(SetParent),
    OXLEN_TRANSFORM_CALL(GetRoot),
    OXLEN_TRANSFORM_CALL(get_childCount),
    OXLEN_TRANSFORM_CALL(GetChildCount),
    OXLEN_TRANSFORM_CALL(GetChild),
    OXLEN_TRANSFORM_CALL(DetachChildren),
    OXLEN_TRANSFORM_CALL(SetAsFirstSibling),
    OXLEN_TRANSFORM_CALL(SetAsLastSibling),
    OXLEN_TRANSFORM_CALL(SetSiblingIndex),
    OXLEN_TRANSFORM_CALL(MoveAfterSibling),
    OXLEN_TRANSFORM_CALL(GetSiblingIndex),
    OXLEN_TRANSFORM_CALL(FindRelativeTransformWithPath),
    OXLEN_TRANSFORM_CALL(IsChildOf),
    OXLEN_TRANSFORM_CALL(get_hasChanged),
    OXLEN_TRANSFORM_CALL(set_hasChanged),
    OXLEN_TRANSFORM_CALL(internal_getHierarchyCapacity),
    OXLEN_TRANSFORM_CALL(internal_getHierarchyCount),
    OXLEN_TRANSFORM_CALL(internal_setHierarchyCapacity),
    OXLEN_TRANSFORM_CALL(SetLocalEulerHint_Injected),
    OXLEN_TRANSFORM_CALL(SetRotationOrderInternal),
    OXLEN_TRANSFORM_CALL(SendTransformChangedScale),
    OXLEN_TRANSFORM_CALL(SetConstrainProportionsScale),
    OXLEN_TRANSFORM_CALL(GetRotationOrderInternal),
    OXLEN_TRANSFORM_CALL(IsNonUniformScaleTransform),
    OXLEN_TRANSFORM_CALL(IsConstrainProportionsScale),
};
static_assert(sizeof(kTransformBindings) / sizeof(kTransformBindings[0]) == 61);

#undef OXLEN_TRANSFORM_CALL
} // namespace

InternalCallTable GetTransformBindings()
{
    return MakeInternalCallTable(kTransformBindings);
}
