#pragma once
// Vector3f: three consecutive floats, the engine's point and direction type. A plain value: every
// operation is pure and may run on any thread. Compiler builtins stand in for <cmath> so that this
// header, included nearly everywhere, stays cheap to parse.

struct Vector3f
{
    float x, y, z;

    constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Vector3f operator+(const Vector3f& b) const { return Vector3f(x + b.x, y + b.y, z + b.z); }
    constexpr Vector3f operator-(const Vector3f& b) const { return Vector3f(x - b.x, y - b.y, z - b.z); }
    constexpr Vector3f operator-() const { return Vector3f(-x, -y, -z); }
    constexpr Vector3f operator*(float s) const { return Vector3f(x * s, y * s, z * s); }
    constexpr Vector3f operator/(float s) const { return Vector3f(x / s, y / s, z / s); }
    Vector3f& operator+=(const Vector3f& b) { return *this = *this + b; }
    Vector3f& operator-=(const Vector3f& b) { return *this = *this - b; }
    Vector3f& operator*=(float s) { return *this = *this * s; }
    Vector3f& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector3f& b) const { return x == b.x && y == b.y && z == b.z; }
    constexpr bool operator!=(const Vector3f& b) const { return !(*this == b); }

    // The default tolerance of the math code (bits 0x3727C5AC).
    static constexpr float epsilon = 1e-5f;
    static constexpr float infinity = __builtin_huge_valf();
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
    static const Vector3f infinityVec;
};
static_assert(sizeof(Vector3f) == 12, "Vector3f is three packed floats");

inline constexpr Vector3f Vector3f::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3f Vector3f::xAxis{1.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::yAxis{0.0f, 1.0f, 0.0f};
inline constexpr Vector3f Vector3f::zAxis{0.0f, 0.0f, 1.0f};
inline constexpr Vector3f Vector3f::infinityVec{Vector3f::infinity, Vector3f::infinity, Vector3f::infinity};

inline constexpr Vector3f operator*(float s, const Vector3f& v)
{
    return v * s;
}

inline constexpr float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline constexpr float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}

inline float Magnitude(const Vector3f& v)
{
    return __builtin_sqrtf(SqrMagnitude(v));
}

// Divides by the length without a guard: callers check the length first where it may be 0.
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}

inline constexpr Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

inline constexpr Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

inline constexpr Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t)
{
    return from * (1.0f - t) + to * t;
}

// Normalisation that neither overflows nor underflows for any finite input: components whose
// magnitude is at most epsilon count as 0 and the others are divided by the largest one first.
// A vector with no component above epsilon gives (0, 1, 0) and invLength 0; otherwise invLength is
// the reciprocal of the input's length.
Vector3f NormalizeRobust(const Vector3f& v, float& invLength, float epsilon = Vector3f::epsilon);

// Gram-Schmidt in place: u is normalised, v made perpendicular to u and normalised. Lengths below
// 1e-5 are never divided by: u falls back to (1, 0, 0), v to a unit vector perpendicular to u.
void OrthoNormalize(Vector3f& u, Vector3f& v);
// As above, then w made perpendicular to both (falling back to cross(u, v)) and normalised.
void OrthoNormalize(Vector3f& u, Vector3f& v, Vector3f& w);

// A unit vector perpendicular to the unit vector n, built from its two largest components.
Vector3f OrthoNormalVector(const Vector3f& n);
