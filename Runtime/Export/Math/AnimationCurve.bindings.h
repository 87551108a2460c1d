#pragma once
// The native side of the script class OxlenEngine.AnimationCurve, whose instances own a native float
// curve through their first field: creating and freeing it, evaluating it, and editing its keys,
// which cross the boundary as the managed Keyframe struct in the native key layout. No thread
// check: curves are plain values that scripts use from any thread.
#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Native mirror of the managed key struct; managed key arrays are copied as native keys.
struct Keyframe__
{
    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;
    int32_t m_WeightedMode;
    float m_InWeight;
    float m_OutWeight;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "Keyframe";
};

class ScriptingExceptionPtr;

namespace AnimationCurveBindings
{
using Curve = AnimationCurveTpl<float>;

// A new clamped curve (label kMemAnimation) holding the keys as SetKeys leaves them.
Curve* Internal_Create(const KeyframeTpl<float>* keys, int count);
// Null is ignored.
void Internal_Destroy(Curve* curve);
// The same curve, or one with equal keys, wrap modes and rotation order; false for a null other.
bool Internal_Equals(const Curve& curve, const Curve* other);
// The keys replaced, without the ones whose time or value is not finite, sorted by time.
void SetKeys(Curve& curve, const KeyframeTpl<float>* keys, int count);
ScriptingArrayPtr GetKeys(const Curve& curve);
// An index outside the keys leaves an IndexOutOfRangeException named after the member in the slot
// and the curve unchanged; GetKey then answers a default key.
KeyframeTpl<float> GetKey(const Curve& curve, int index, ScriptingExceptionPtr* exception);
int MoveKey(Curve& curve, int index, const KeyframeTpl<float>& key, ScriptingExceptionPtr* exception);
void RemoveKey(Curve& curve, int index, ScriptingExceptionPtr* exception);
void SmoothTangents(Curve& curve, int index, float weight, ScriptingExceptionPtr* exception);
} // namespace AnimationCurveBindings

InternalCallTable GetAnimationCurveBindings();
