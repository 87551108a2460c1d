#pragma once
// In-between keys: a key inserted inside a segment so that the two new segments reproduce the old
// one exactly. Hermite segments get a key with the segment's value and derivative; weighted
// (Bezier) segments are split with de Casteljau, which also rewrites the facing weights of the two
// neighbours. Clipping, combining and conversion (AnimationCurveClip.h, AnimationCurveCombine.h)
// rest on these. The templates exist for float, Vector3f and Quaternionf; vector and quaternion
// keys are split per component.
//
// A time outside the segment (by more than 0.00001 of its duration) gives a flat key holding the
// nearer end's value. The split weights divide by the split position inside the segment, so a time
// on a key gives non-finite weights: AddInbetweenKey refuses such times.
#include "Runtime/Math/AnimationCurve.h"

// The key splitting the unweighted segment lhs -> rhs at `time`. `out`'s weightedMode and weights
// are left as the caller set them, except for a flat key (a flat segment or a time outside it).
template <typename T>
void HermiteCalculateInbetweenKey(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time,
                                  KeyframeTpl<T>& out);

// The key splitting the weighted segment lhs -> rhs at `time`, and the two neighbours with the
// weights that face the new key rewritten (their slopes are kept). A flat segment gives a copy of
// lhs at `time` with zero slopes.
template <typename T>
void BezierCalculateInbetweenKey(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time, KeyframeTpl<T>& out,
                                 KeyframeTpl<T>& newLhs, KeyframeTpl<T>& newRhs);

// The per-component de Casteljau split behind BezierCalculateInbetweenKey: fills out's time, value,
// slopes, weights and weightedMode, and the new outWeight of lhs and inWeight of rhs. `time` must
// lie inside the segment.
template <typename T>
void BezierSplit(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time, KeyframeTpl<T>& out, T& leftWeight,
                 T& rightWeight);

// Inserts an in-between key at `time` and returns its index, or -1 when nothing was inserted: the
// time is not finite, is within 0.000002 of a key of its segment or equals a key's time. Curves
// with at most one key get a flat key with the existing key's value (zero for an empty curve).
// `cache` (or a local one when null) is the key search hint; it is left unable to hit, and on
// success reset. A caller adding many keys in time order passes one cache for all of them.
template <typename T>
int AddInbetweenKey(AnimationCurveTpl<T>& curve, float time, typename AnimationCurveTpl<T>::Cache* cache = nullptr);
