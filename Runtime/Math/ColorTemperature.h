#pragma once
#include "Runtime/Math/Color.h"

// The colour of a black body at the given temperature in kelvin, from rational fits of the Planckian
// locus: alpha 1, each channel clamped to [0, 1]. Temperatures below 1000 K count as 1000 K and those
// above 40000 K as 40000 K; NaN gives NaN channels.
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin);
