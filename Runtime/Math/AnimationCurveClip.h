#pragma once
// Cutting a curve to a time range, as when an animation is cut into clips.
#include "Runtime/Math/AnimationCurve.h"

// Copies the part of `src` between `start` and `end` (each clamped to src's key range) into `dst`,
// re-based so that `start` becomes time 0, and returns whether dst ends up with keys at finite
// times. Cut points more than 0.001 from every key get in-between keys, so the clipped curve at t
// evaluates like src at t + start; keys closer than that are kept as they are. Keys with a
// non-finite time or value are dropped. dst keeps its infinity modes and rotation order; src and
// dst may be the same curve.
//
// Fails with dst untouched for an empty src, src end times that are not finite, a NaN start or end
// or an infinite start, and a clamped range no longer than 0.001.
template <typename T>
bool ClipAnimationCurve(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& dst, float start, float end);
