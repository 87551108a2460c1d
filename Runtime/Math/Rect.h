#pragma once
// Rectf: an axis-aligned rectangle by its corner with the smallest coordinates and its size; a
// plain value usable on any thread.

struct Rectf
{
    float x, y, width, height;

    constexpr Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    constexpr float GetXMax() const { return x + width; }
    constexpr float GetYMax() const { return y + height; }

    constexpr bool operator==(const Rectf& b) const
    {
        return x == b.x && y == b.y && width == b.width && height == b.height;
    }
    constexpr bool operator!=(const Rectf& b) const { return !(*this == b); }
};
static_assert(sizeof(Rectf) == 16, "Rectf is four packed floats");
