#include "Runtime/Export/Math/AnimationCurve.bindings.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Scripting/ScriptingBindings.h"

static_assert(sizeof(Keyframe__) == sizeof(KeyframeTpl<float>));

namespace
{
using namespace Marshalling;
using AnimationCurveBindings::Curve;
using KeyArray = ArrayMarshaller<Keyframe__, KeyframeTpl<float>, false>;

KeyframeTpl<float> NativeKey(const Keyframe__& key)
{
    KeyframeTpl<float> native;
    native.time = key.m_Time;
    native.value = key.m_Value;
    native.inSlope = key.m_InTangent;
    native.outSlope = key.m_OutTangent;
    native.weightedMode = key.m_WeightedMode;
    native.inWeight = key.m_InWeight;
    native.outWeight = key.m_OutWeight;
    return native;
}

Keyframe__ ManagedKey(const KeyframeTpl<float>& key)
{
    return Keyframe__{key.time, key.value, key.inSlope, key.outSlope, key.weightedMode, key.inWeight, key.outWeight};
}

bool IsKeyIndexInRange(const Curve& curve, int index, const char* member, ScriptingExceptionPtr* exception)
{
    if (index >= 0 && index < curve.GetKeyCount())
        return true;
    *exception = Scripting::CreateOutOfRangeException("%s", member);
    return false;
}

// static IntPtr AnimationCurve.Internal_Create(Keyframe[] keys)
void* AnimationCurve_CUSTOM_Internal_Create(ScriptingBackendNativeArrayPtrOpaque* keys_)
{
    ScriptingExceptionPtr exception;
    void* result = nullptr;
    {
        KeyArray keys;
        keys.Marshal(keys_, &exception);
        if (!exception.IsSet())
            result = AnimationCurveBindings::Internal_Create(keys.GetArray().data(),
                                                             static_cast<int>(keys.GetArray().size()));
    }
    RaiseIfSet(exception);
    return result;
}

// static void AnimationCurve.Internal_Destroy(IntPtr ptr); the finalizer's call.
void AnimationCurve_CUSTOM_Internal_Destroy(void* ptr)
{
    AnimationCurveBindings::Internal_Destroy(static_cast<Curve*>(ptr));
}

// Runs `body` on the instance's curve; a missing curve raises for "_oxlen_self".
template <typename Body>
void WithCurve(ScriptingBackendNativeObjectPtrOpaque* self_, Body&& body)
{
    ScriptingExceptionPtr exception;
    {
        IntPtrObjectHolder<Curve> self(self_);
        if (Curve* curve = self.Resolve(exception))
            body(*curve, &exception);
    }
    RaiseIfSet(exception);
}

// bool AnimationCurve.Internal_Equals(IntPtr other)
unsigned char AnimationCurve_CUSTOM_Internal_Equals(ScriptingBackendNativeObjectPtrOpaque* self, void* other)
{
    bool result = false;
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr*)
              { result = AnimationCurveBindings::Internal_Equals(curve, static_cast<const Curve*>(other)); });
    return result ? 1 : 0;
}

// float AnimationCurve.Evaluate(float time)
float AnimationCurve_CUSTOM_Evaluate(ScriptingBackendNativeObjectPtrOpaque* self, float time)
{
    float result = 0.0f;
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr*) { result = curve.Evaluate(time); });
    return result;
}

// int AnimationCurve.AddKey(float time, float value)
int AnimationCurve_CUSTOM_AddKey(ScriptingBackendNativeObjectPtrOpaque* self, float time, float value)
{
    int result = -1;
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr*) { result = AddKeySmoothTangents(curve, time, value); });
    return result;
}

// int AnimationCurve.AddKey_Internal(Keyframe key)
int AnimationCurve_CUSTOM_AddKey_Internal_Injected(ScriptingBackendNativeObjectPtrOpaque* self, const Keyframe__& key)
{
    int result = -1;
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr*) { result = curve.AddKey(NativeKey(key)); });
    return result;
}

// int AnimationCurve.MoveKey(int index, Keyframe key)
int AnimationCurve_CUSTOM_MoveKey_Injected(ScriptingBackendNativeObjectPtrOpaque* self, int index,
                                           const Keyframe__& key)
{
    int result = -1;
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr* exception)
              { result = AnimationCurveBindings::MoveKey(curve, index, NativeKey(key), exception); });
    return result;
}

// void AnimationCurve.RemoveKey(int index)
void AnimationCurve_CUSTOM_RemoveKey(ScriptingBackendNativeObjectPtrOpaque* self, int index)
{
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr* exception)
              { AnimationCurveBindings::RemoveKey(curve, index, exception); });
}

// int AnimationCurve.length { get; }
int AnimationCurve_Get_Custom_PropLength(ScriptingBackendNativeObjectPtrOpaque* self)
{
    int result = 0;
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr*) { result = curve.GetKeyCount(); });
    return result;
}

// void AnimationCurve.SetKeys(Keyframe[] keys); the array is marshalled before the instance is
// looked at.
void AnimationCurve_CUSTOM_SetKeys(ScriptingBackendNativeObjectPtrOpaque* self_,
                                   ScriptingBackendNativeArrayPtrOpaque* keys_)
{
    ScriptingExceptionPtr exception;
    {
        KeyArray keys;
        keys.Marshal(keys_, &exception);
        IntPtrObjectHolder<Curve> self(self_);
        Curve* curve = exception.IsSet() ? nullptr : self.Resolve(exception);
        if (curve != nullptr)
            AnimationCurveBindings::SetKeys(*curve, keys.GetArray().data(), static_cast<int>(keys.GetArray().size()));
    }
    RaiseIfSet(exception);
}

// Keyframe AnimationCurve.GetKey(int index)
void AnimationCurve_CUSTOM_GetKey_Injected(ScriptingBackendNativeObjectPtrOpaque* self, int index, Keyframe__& ret)
{
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr* exception)
              { ret = ManagedKey(AnimationCurveBindings::GetKey(curve, index, exception)); });
}

// Keyframe[] AnimationCurve.GetKeys()
ScriptingBackendNativeArrayPtrOpaque* AnimationCurve_CUSTOM_GetKeys(ScriptingBackendNativeObjectPtrOpaque* self)
{
    ScriptingArrayPtr result;
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr*)
              { StoreReference(result, AnimationCurveBindings::GetKeys(curve)); });
    return result.GetBackendPointer();
}

// void AnimationCurve.SmoothTangents(int index, float weight)
void AnimationCurve_CUSTOM_SmoothTangents(ScriptingBackendNativeObjectPtrOpaque* self, int index, float weight)
{
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr* exception)
              { AnimationCurveBindings::SmoothTangents(curve, index, weight, exception); });
}

// WrapMode AnimationCurve.preWrapMode / postWrapMode { get; set; }
int AnimationCurve_Get_Custom_PropPreWrapMode(ScriptingBackendNativeObjectPtrOpaque* self)
{
    int result = 0;
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr*) { result = curve.GetPreInfinity(); });
    return result;
}

void AnimationCurve_Set_Custom_PropPreWrapMode(ScriptingBackendNativeObjectPtrOpaque* self, int value)
{
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr*) { curve.SetPreInfinity(static_cast<WrapMode>(value)); });
}

int AnimationCurve_Get_Custom_PropPostWrapMode(ScriptingBackendNativeObjectPtrOpaque* self)
{
    int result = 0;
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr*) { result = curve.GetPostInfinity(); });
    return result;
}

void AnimationCurve_Set_Custom_PropPostWrapMode(ScriptingBackendNativeObjectPtrOpaque* self, int value)
{
    WithCurve(self, [&](Curve& curve, ScriptingExceptionPtr*) { curve.SetPostInfinity(static_cast<WrapMode>(value)); });
}

const InternalCallEntry kAnimationCurveBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::Internal_Create", AnimationCurve_CUSTOM_Internal_Create),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::Internal_Destroy", AnimationCurve_CUSTOM_Internal_Destroy),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::Internal_Equals", AnimationCurve_CUSTOM_Internal_Equals),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::Evaluate", AnimationCurve_CUSTOM_Evaluate),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::AddKey", AnimationCurve_CUSTOM_AddKey),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::AddKey_Internal_Injected",
                        AnimationCurve_CUSTOM_AddKey_Internal_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::MoveKey_Injected", AnimationCurve_CUSTOM_MoveKey_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::RemoveKey", AnimationCurve_CUSTOM_RemoveKey),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::get_length", AnimationCurve_Get_Custom_PropLength),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::SetKeys", AnimationCurve_CUSTOM_SetKeys),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::GetKey_Injected", AnimationCurve_CUSTOM_GetKey_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::GetKeys", AnimationCurve_CUSTOM_GetKeys),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::SmoothTangents", AnimationCurve_CUSTOM_SmoothTangents),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::get_preWrapMode", AnimationCurve_Get_Custom_PropPreWrapMode),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::set_preWrapMode", AnimationCurve_Set_Custom_PropPreWrapMode),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::get_postWrapMode", AnimationCurve_Get_Custom_PropPostWrapMode),
    OXLEN_INTERNAL_CALL("OxlenEngine.AnimationCurve::set_postWrapMode", AnimationCurve_Set_Custom_PropPostWrapMode),
};
} // namespace

namespace AnimationCurveBindings
{
Curve* Internal_Create(const KeyframeTpl<float>* keys, int count)
{
    Curve* curve = OXLEN_NEW(Curve, kMemAnimation)(kMemDynamicArray);
    SetKeys(*curve, keys, count);
    return curve;
}

void Internal_Destroy(Curve* curve)
{
    if (curve != nullptr)
        OXLEN_DELETE(curve, kMemAnimation);
}

bool Internal_Equals(const Curve& curve, const Curve* other)
{
    if (&curve == other)
        return true;
    if (other == nullptr)
        return false;
    return curve.GetKeyCount() == other->GetKeyCount() &&
           std::equal(curve.GetKeys().begin(), curve.GetKeys().end(), other->GetKeys().begin()) &&
           curve.GetPreInfinity() == other->GetPreInfinity() && curve.GetPostInfinity() == other->GetPostInfinity() &&
           curve.GetRotationOrder() == other->GetRotationOrder();
}

void SetKeys(Curve& curve, const KeyframeTpl<float>* keys, int count)
{
    curve.Assign(keys, keys + count);
    auto& stored = curve.GetKeys();
    std::sort(stored.begin(), stored.end(),
              [](const KeyframeTpl<float>& a, const KeyframeTpl<float>& b) { return a.time < b.time; });
    curve.InvalidateCache();
}

ScriptingArrayPtr GetKeys(const Curve& curve)
{
    return ArrayUnmarshaller<Keyframe__, KeyframeTpl<float>, false>::UnmarshalArray(curve.GetKeys());
}

KeyframeTpl<float> GetKey(const Curve& curve, int index, ScriptingExceptionPtr* exception)
{
    if (!IsKeyIndexInRange(curve, index, "GetKey", exception))
        return KeyframeTpl<float>();
    return curve.GetKey(index);
}

int MoveKey(Curve& curve, int index, const KeyframeTpl<float>& key, ScriptingExceptionPtr* exception)
{
    if (!IsKeyIndexInRange(curve, index, "MoveKey", exception))
        return -1;
    return MoveCurveKey(curve, index, key);
}

void RemoveKey(Curve& curve, int index, ScriptingExceptionPtr* exception)
{
    if (!IsKeyIndexInRange(curve, index, "RemoveKey", exception))
        return;
    const KeyframeTpl<float>* key = curve.GetKeys().begin() + index;
    curve.RemoveKeys(key, key + 1);
}

void SmoothTangents(Curve& curve, int index, float weight, ScriptingExceptionPtr* exception)
{
    if (IsKeyIndexInRange(curve, index, "SmoothTangents", exception))
        RecalculateSplineSlope(curve, index, weight);
}
} // namespace AnimationCurveBindings

InternalCallTable GetAnimationCurveBindings()
{
    return MakeInternalCallTable(kAnimationCurveBindings);
}
