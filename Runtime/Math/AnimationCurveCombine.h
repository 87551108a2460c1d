#pragma once
// Merging a float curve into one component of a vector or quaternion curve, as when an animation
// clip receives its position, scale or rotation one component curve at a time.
#include "Runtime/Math/AnimationCurve.h"

// Makes component `component` of dst evaluate like src at every time, keeping the other components'
// values: each curve first gets in-between keys at the other's key times, so that their keys
// correspond one to one. Combining component 0 also takes src's infinity modes (codes above 3
// become clamp). An empty dst gets one key per src key, its other components `defaultValue`, and
// src's rotation order. A src without two finite end keys sets the component to its only key's
// value, or 0.
//
// For Vector3f (components 0-2) and Quaternionf (0-3); another component is an error, logged, and
// returns false with dst untouched. Stepped quaternion segments step the whole rotation, so a
// stepped src segment steps the other components of a quaternion dst too.
template <typename T>
bool CombineCurve(const AnimationCurveTpl<float>& src, int component, AnimationCurveTpl<T>& dst, const T& defaultValue);
