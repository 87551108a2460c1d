#pragma once
// Vector2f: two consecutive floats, a plain value usable on any thread.

struct Vector2f
{
    float x, y;

    constexpr Vector2f() : x(0.0f), y(0.0f) {}
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Vector2f operator+(const Vector2f& b) const { return Vector2f(x + b.x, y + b.y); }
    constexpr Vector2f operator-(const Vector2f& b) const { return Vector2f(x - b.x, y - b.y); }
    constexpr Vector2f operator-() const { return Vector2f(-x, -y); }
    constexpr Vector2f operator*(float s) const { return Vector2f(x * s, y * s); }
    constexpr bool operator==(const Vector2f& b) const { return x == b.x && y == b.y; }
    constexpr bool operator!=(const Vector2f& b) const { return !(*this == b); }

    static constexpr float epsilon = 1e-5f;
    static constexpr float infinity = __builtin_huge_valf();
    static const Vector2f zero;
    static const Vector2f one;
    static const Vector2f xAxis;
    static const Vector2f yAxis;
    static const Vector2f infinityVec;
};
static_assert(sizeof(Vector2f) == 8, "Vector2f is two packed floats");

inline constexpr Vector2f Vector2f::zero{0.0f, 0.0f};
inline constexpr Vector2f Vector2f::one{1.0f, 1.0f};
inline constexpr Vector2f Vector2f::xAxis{1.0f, 0.0f};
inline constexpr Vector2f Vector2f::yAxis{0.0f, 1.0f};
inline constexpr Vector2f Vector2f::infinityVec{Vector2f::infinity, Vector2f::infinity};
