#pragma once
// Editing operations on animation curves that compute tangents automatically or move keys: smooth
// tangents from a key's neighbours (also across the seam of a looping curve), straight-line
// tangents, smooth key insertion, key moves, looping frames, quaternion continuity, time scaling.
// Each invalidates the curve's own caches, except IsWeightedCurve which only reads. A curve must
// not be edited while another thread evaluates or edits it.
//
// A chord slope between keys a and b is (value_b - value_a) / (time_b - time_a), or 0 when the
// keys are no more than 0.00001 apart in time; vector and quaternion forms work per component.
#include "Runtime/Math/AnimationCurve.h"

// Smooth tangents for one key: the mean of the two chord slopes around it, leaning towards the
// incoming chord for bias 1 and the outgoing one for bias -1; first and last keys take their one
// chord. Sets the key's weights to 1/3 (on the sides it recomputes) and keeps its weightedMode.
// Curves with fewer than two keys are left alone. For float and Quaternionf.
template <typename T>
void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int key, float bias);
void RecalculateSplineSlope(AnimationCurveTpl<float>& curve, int key, float bias);

// As RecalculateSplineSlopeT for a curve that loops: the first key's incoming chord comes from the
// second-to-last key and the last key's outgoing chord goes to key 1, with their time differences
// taken as they are (not shifted by the loop's duration). Weights are kept. For float, Vector3f and
// Quaternionf.
template <typename T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int key, float bias);

// Every segment becomes a straight line: both facing slopes take the segment's chord. Keys with
// equal times and different values get infinite slopes (a stepped segment of zero duration); with
// equal values too, slope 0.
void RecalculateSplineSlopeLinear(AnimationCurveTpl<float>& curve);

// Inserts (time, value) with smooth tangents, recomputing its neighbours' tangents too. Returns the
// new key's index, or -1 when a key has exactly that time.
int AddKeySmoothTangents(AnimationCurveTpl<float>& curve, float time, float value);

// Replaces key `index` by `key`, re-sorted by time, and returns its new index. A time within
// 0.00001 of a neighbouring inner key falls back to the key's old time. A time equal to another
// key's gives -1 and leaves the curve as it was.
int MoveCurveKey(AnimationCurveTpl<float>& curve, int index, KeyframeTpl<float> key);

// Closes a loop: adds at `time` a copy of the first key's value (unless a key is already there) and
// recomputes the loop tangents of the first and last keys. Empty curves and curves with
// non-finite end times are left alone. For float, Vector3f and Quaternionf.
template <typename T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time);

// Brings every key into the hemisphere of its predecessor (the first key into that of the last
// key) so that component-wise interpolation takes the short way, then smooths every tangent.
void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveTpl<Quaternionf>& curve);
// Brings the last key into the hemisphere of the one before it and recomputes its loop tangent.
void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve);

// Stretches the curve in time by `scale`: times multiplied, slopes divided, values kept.
void ScaleCurveTime(AnimationCurveTpl<float>& curve, float scale);

// Whether any key of a curve with at least two keys uses a tangent weight.
template <typename T>
bool IsWeightedCurve(const AnimationCurveTpl<T>& curve);
