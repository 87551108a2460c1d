#include "Runtime/Math/ColorTemperature.h"

namespace
{
// The fits switch at 6570 K; the comparisons are strict, so exactly 6570 K takes the upper red and
// green fits and the lower blue one.
constexpr float kSwitch = 6.57000017f;

// NaN stays NaN.
float Saturate(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin)
{
    // Thousands of kelvin; NaN fails both comparisons and stays NaN.
    const float t = kelvin < 1000.0f ? 1.0f : (kelvin > 40000.0f ? 40000.0f : kelvin) / 1000.0f;
    const float t2 = t * t;

    const float red =
        t < kSwitch ? 1.0f : (0.000633715f * t2 + (1.35651f + 0.216422f * t)) / (-3.24223f + 0.918711f * t);
    const float green = t < kSwitch
                            ? (111.543f * t2 + (414.271f * t - 399.809f)) / (84.7356f * t2 + (164.143f * t + 2779.24f))
                            : (0.689955f * t2 + (734.616f * t + 1370.38f)) / (1699.87f * t + (-4625.69f));
    const float blue =
        t > kSwitch ? 1.0f : (183.62f * t2 + (-523.53f * t + 348.963f)) / (78.8614f * t2 + (-214.52f * t + 2848.82f));
    return ColorRGBAf(Saturate(red), Saturate(green), Saturate(blue), 1.0f);
}
