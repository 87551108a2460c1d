#include "Runtime/Math/GradientBindings.h"

#include "Runtime/Logging/LogAssert.h"

namespace
{
bool CheckColorKeys(const Gradient::ColorKey* keys, int count)
{
    if (keys == nullptr)
    {
        ErrorString("SetKeys: Invalid input ColorKey array");
        return false;
    }
    if (count > Gradient::kMaxKeys)
    {
        ErrorStringMsg("Max number of color keys is %d (given %d)", Gradient::kMaxKeys, count);
        return false;
    }
    return true;
}

bool CheckAlphaKeys(const Gradient::AlphaKey* keys, int count)
{
    if (keys == nullptr)
    {
        ErrorString("SetKeys: Invalid input AlphaKey array");
        return false;
    }
    if (count > Gradient::kMaxKeys)
    {
        ErrorStringMsg("Max number of alpha keys is %d (given %d)", Gradient::kMaxKeys, count);
        return false;
    }
    return true;
}

// A managed array length is never negative; anything else counts as empty.
unsigned KeyCount(int count)
{
    return count > 0 ? unsigned(count) : 0u;
}
} // namespace

namespace GradientBindings
{
bool SetColorKeys(Gradient& gradient, const Gradient::ColorKey* keys, int count)
{
    if (!CheckColorKeys(keys, count))
        return false;
    gradient.SetColorKeys(keys, KeyCount(count));
    return true;
}

bool SetAlphaKeys(Gradient& gradient, const Gradient::AlphaKey* keys, int count)
{
    if (!CheckAlphaKeys(keys, count))
        return false;
    gradient.SetAlphaKeys(keys, KeyCount(count));
    return true;
}

bool SetKeys(Gradient& gradient, const Gradient::ColorKey* colorKeys, int colorCount,
             const Gradient::AlphaKey* alphaKeys, int alphaCount)
{
    if (!CheckColorKeys(colorKeys, colorCount) || !CheckAlphaKeys(alphaKeys, alphaCount))
        return false;
    gradient.SetKeys(colorKeys, KeyCount(colorCount), alphaKeys, KeyCount(alphaCount));
    return true;
}

ColorRGBAf Evaluate(const Gradient& gradient, float time)
{
    if (time != time)
    {
        ErrorString("Evaluate: time parameter is not a valid number");
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return gradient.EvaluateHDR(time < 0.0f ? 0.0f : (time > 1.0f ? 1.0f : time));
}

bool Internal_Equals(const Gradient* a, const Gradient* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return *a == *b;
}
} // namespace GradientBindings
