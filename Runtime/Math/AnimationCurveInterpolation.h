#pragma once
// The value of one curve segment between two keys, without any cache: a cubic Hermite spline in
// time, or, when one of the two facing tangents is weighted, a 2D cubic Bezier curve in
// (time, value) whose time polynomial is inverted in closed form. An infinite slope on either side
// makes the segment stepped. Pure functions, callable from any thread.
#include "Runtime/Math/Keyframe.h"

// The Bezier parameter s at which x(s) = 3(1-s)^2 s p1x + 3(1-s) s^2 p2x + s^3 equals t (t in
// [0, 1], the time since the left key over the segment's duration). Falls back to 0 below t = 0.5
// and to 1 above when no root lies in [0, 1].
float BezierExtractU(float t, float p1x, float p2x);

// The cubic Bezier curve with control values p0..p3 at parameter s.
float BezierInterpolate(float s, float p0, float p1, float p2, float p3);

// Segment value at `time` in the Hermite form; a segment of zero duration gives lhs.value.
template <typename T>
T HermiteInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time);

// Segment value at `time` in the weighted form; a tangent without its weight bit counts as 1/3.
template <typename T>
T BezierInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time);

// Stepped segments: +infinity on lhs.outSlope or rhs.inSlope holds lhs.value, otherwise -infinity
// on either takes rhs.value. Decided per component for float and Vector3f, and for the whole
// rotation for Quaternionf (a rotation cannot hold some components and blend the others).
// SetupStepped turns the stepped components of a segment polynomial c0..c3 into constants;
// ApplySteppedValue overrides the stepped components of an interpolated value.
// The templates are instantiated for float, Vector3f and Quaternionf.
template <typename T>
void SetupStepped(T coeff[4], const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs);
template <typename T>
void ApplySteppedValue(T& value, const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs);
