#pragma once
// The native side of the script class "OxlenEngine.Gradient": the checks its members make on what
// scripts pass before they reach the Gradient, with their error messages. Arrays arrive already
// marshalled as a pointer and a length (null for a null managed array). Callable from any thread.
#include "Runtime/Math/Gradient.h"

namespace GradientBindings
{
// Logs "SetKeys: Invalid input ColorKey array" for null keys and "Max number of color keys is 8
// (given n)" for more than 8, leaving the gradient unchanged (false); otherwise SetColorKeys.
bool SetColorKeys(Gradient& gradient, const Gradient::ColorKey* keys, int count);
// The same with the alpha key texts.
bool SetAlphaKeys(Gradient& gradient, const Gradient::AlphaKey* keys, int count);
// Both arrays checked, colour keys first; nothing changes when either is refused.
bool SetKeys(Gradient& gradient, const Gradient::ColorKey* colorKeys, int colorCount,
             const Gradient::AlphaKey* alphaKeys, int alphaCount);

// EvaluateHDR at time clamped to [0, 1]. A NaN time logs "Evaluate: time parameter is not a valid
// number" and gives (0, 0, 0, 0).
ColorRGBAf Evaluate(const Gradient& gradient, float time);

// True for the same gradient, false when either is null, else operator==.
bool Internal_Equals(const Gradient* a, const Gradient* b);
} // namespace GradientBindings
