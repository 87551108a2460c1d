#pragma once
// The immediate-mode GUI's style records as far as serialization sees them: RectOffset (the four
// edge distances of borders, margins, paddings and overflows), GUIStyleState (the background and
// text colour of one state) and GUIStyle (a named style: its eight states, four offsets, font, text
// layout and sizing). Plain values; their Transfer names the fields in their serialized order.
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class Font;
class Texture2D;

struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct GUIStyleState
{
    PPtr<Texture2D> background;
    ColorRGBAf textColor;

    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct GUIStyle
{
    core::string name;
    GUIStyleState normal;
    GUIStyleState hover;
    GUIStyleState active;
    GUIStyleState focused;
    GUIStyleState onNormal;
    GUIStyleState onHover;
    GUIStyleState onActive;
    GUIStyleState onFocused;
    RectOffset border;
    RectOffset margin;
    RectOffset padding;
    RectOffset overflow;
    PPtr<Font> font;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0;
    bool wordWrap = false;
    bool richText = false;
    int32_t textClipping = 0;
    int32_t imagePosition = 0;
    Vector2f contentOffset;
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    bool stretchWidth = false;
    bool stretchHeight = false;

    static const char* GetTypeString() { return "GUIStyle"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
