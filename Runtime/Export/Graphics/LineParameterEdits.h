#pragma once
// The end width and end colour that scripts set on a line or trail: how the shared line settings
// apply them to their width curve and colour gradient. The line settings record itself (reference
// counted, copied on write) belongs to the renderers; it calls these on its own curve and gradient.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

// Two keys or more: the last key takes the width (the curve's cache is invalidated); fewer: a key
// at time 1 is added.
void SetLineEndWidth(AnimationCurveTpl<float>& widthCurve, float width);
// The gradient is given at least two colour and two alpha keys (a second key at time 1); the last
// colour key takes the colour's red, green and blue, the last alpha key its alpha.
void SetLineEndColor(Gradient& colorGradient, const ColorRGBA32& color);
