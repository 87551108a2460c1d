#pragma once
// Replacing weighted (Bezier) segments by Hermite keys, as when an animation clip is compiled into
// its runtime form, which evaluates Hermite segments only.
#include "Runtime/Math/AnimationCurve.h"

// Appends to `dst` (normally empty) a copy of `src` in which every weighted segment becomes
// straight lines between samples of src at the frame times (multiples of 1 / sampleRate) strictly
// inside it; other keys and segments are copied unchanged and stepped segments stay stepped.
// Returns whether a segment was converted; with fewer than two keys or no weighted segment dst is
// left alone and the result is false.
//
// A sample rate that is not positive and finite, and a weighted segment reaching beyond frame 2^24
// (where floats stop counting every integer; non-finite key times included) or more than 2^24
// samples in all are errors: logged, false, dst untouched.
template <typename T>
bool ConvertToHermiteCurve(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& dst, float sampleRate);
