#include "Runtime/Export/Math/Mathf.bindings.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorTemperature.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/HtmlColor.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// The noise's range, about [-0.69, 0.79], mapped onto about [0, 1].
float ScriptNoise(float noise)
{
    return (noise + 0.69f) / 1.483f;
}

int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    return Mathf_Bindings::ClosestPowerOfTwo(value);
}

unsigned char Mathf_CUSTOM_IsPowerOfTwo(int value)
{
    return Mathf_Bindings::IsPowerOfTwo(value) ? 1 : 0;
}

int Mathf_CUSTOM_NextPowerOfTwo(int value)
{
    return Mathf_Bindings::NextPowerOfTwo(value);
}

float Mathf_CUSTOM_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

float Mathf_CUSTOM_LinearToGammaSpace(float value)
{
    return LinearToGammaSpace(value);
}

// static Color Mathf.CorrelatedColorTemperatureToRGB(float kelvin)
void Mathf_CUSTOM_CorrelatedColorTemperatureToRGB_Injected(float kelvin, ColorRGBAf& ret)
{
    ret = CorrelatedColorTemperatureToRGB(kelvin);
}

uint16_t Mathf_CUSTOM_FloatToHalf(float value)
{
    return FloatToHalfConverter::Convert(value);
}

float Mathf_CUSTOM_HalfToFloat(uint16_t value)
{
    return HalfToFloat(value);
}

float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    return ScriptNoise(PerlinNoise::Noise(x, y));
}

float Mathf_CUSTOM_PerlinNoise1D(float x)
{
    return ScriptNoise(PerlinNoise::Noise1(x));
}

// static bool ColorUtility.DoTryParseHtmlColor(string htmlString, out Color32 color): opaque white
// and false for a text that is not a colour.
unsigned char ColorUtility_CUSTOM_DoTryParseHtmlColor(ScriptingBackendNativeStringPtrOpaque* htmlString_,
                                                      ColorRGBA32& color)
{
    Marshalling::StringMarshaller htmlString(htmlString_);
    return TryParseHtmlColor(htmlString, color) ? 1 : 0;
}

const InternalCallEntry kMathfBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Mathf::ClosestPowerOfTwo", Mathf_CUSTOM_ClosestPowerOfTwo),
    OXLEN_INTERNAL_CALL("OxlenEngine.Mathf::IsPowerOfTwo", Mathf_CUSTOM_IsPowerOfTwo),
    OXLEN_INTERNAL_CALL("OxlenEngine.Mathf::NextPowerOfTwo", Mathf_CUSTOM_NextPowerOfTwo),
    OXLEN_INTERNAL_CALL("OxlenEngine.Mathf::GammaToLinearSpace", Mathf_CUSTOM_GammaToLinearSpace),
    OXLEN_INTERNAL_CALL("OxlenEngine.Mathf::LinearToGammaSpace", Mathf_CUSTOM_LinearToGammaSpace),
    OXLEN_INTERNAL_CALL("OxlenEngine.Mathf::CorrelatedColorTemperatureToRGB_Injected",
                        Mathf_CUSTOM_CorrelatedColorTemperatureToRGB_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Mathf::FloatToHalf", Mathf_CUSTOM_FloatToHalf),
    OXLEN_INTERNAL_CALL("OxlenEngine.Mathf::HalfToFloat", Mathf_CUSTOM_HalfToFloat),
    OXLEN_INTERNAL_CALL("OxlenEngine.Mathf::PerlinNoise", Mathf_CUSTOM_PerlinNoise),
    OXLEN_INTERNAL_CALL("OxlenEngine.Mathf::PerlinNoise1D", Mathf_CUSTOM_PerlinNoise1D),
};

const InternalCallEntry kColorUtilityBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.ColorUtility::DoTryParseHtmlColor", ColorUtility_CUSTOM_DoTryParseHtmlColor),
};
} // namespace

namespace Mathf_Bindings
{
int32_t NextPowerOfTwo(int32_t v)
{
    uint32_t n = static_cast<uint32_t>(v) - 1;
    n |= n >> 16;
    n |= n >> 8;
    n |= n >> 4;
    n |= n >> 2;
    n |= n >> 1;
    // Negative inputs wrap through n = 0xFFFFFFFF back to 0.
    return static_cast<int32_t>(n + 1);
}

int32_t ClosestPowerOfTwo(int32_t v)
{
    const uint32_t next = static_cast<uint32_t>(NextPowerOfTwo(v));
    const uint32_t previous = next / 2;
    const int64_t below = static_cast<int64_t>(v) - previous;
    const int64_t above = static_cast<int64_t>(next) - v;
    return static_cast<int32_t>(below < above ? previous : next);
}

bool IsPowerOfTwo(int32_t v)
{
    const uint32_t bits = static_cast<uint32_t>(v);
    return (bits & (bits - 1)) == 0;
}
} // namespace Mathf_Bindings

InternalCallTable GetMathfBindings()
{
    return MakeInternalCallTable(kMathfBindings);
}

InternalCallTable GetColorUtilityBindings()
{
    return MakeInternalCallTable(kColorUtilityBindings);
}
