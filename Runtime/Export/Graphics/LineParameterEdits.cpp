#include "Runtime/Export/Graphics/LineParameterEdits.h"

void SetLineEndWidth(AnimationCurveTpl<float>& widthCurve, float width)
{
    if (widthCurve.GetKeyCount() >= 2)
    {
        widthCurve.GetKey(widthCurve.GetKeyCount() - 1).value = width;
        widthCurve.InvalidateCache();
        return;
    }
    widthCurve.AddKey(AnimationCurveTpl<float>::Keyframe(1.0f, width));
}

void SetLineEndColor(Gradient& colorGradient, const ColorRGBA32& color)
{
    if (colorGradient.m_NumColorKeys < 2)
    {
        colorGradient.m_NumColorKeys = 2;
        colorGradient.m_ColorKeyTimes[1] = 65535;
    }
    if (colorGradient.m_NumAlphaKeys < 2)
    {
        colorGradient.m_NumAlphaKeys = 2;
        colorGradient.m_AlphaKeyTimes[1] = 65535;
    }
    ColorRGBAf& colorKey = colorGradient.m_Keys[colorGradient.m_NumColorKeys - 1];
    colorKey.r = float(color.r) / 255.0f;
    colorKey.g = float(color.g) / 255.0f;
    colorKey.b = float(color.b) / 255.0f;
    colorGradient.m_Keys[colorGradient.m_NumAlphaKeys - 1].a = float(color.a) / 255.0f;
}
