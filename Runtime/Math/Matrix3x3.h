#pragma once
// Matrix3x3f: a 3x3 float matrix, column-major (row r, column c at index r + 3c), transforming
// column vectors. A plain value usable on any thread.
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    // The identity.
    constexpr Matrix3x3f() : m_Data{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}
    constexpr Matrix3x3f(float m00, float m10, float m20, float m01, float m11, float m21, float m02, float m12,
                         float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22}
    {
    }
    // The upper-left 3x3 of m.
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + 3 * column]; }
    float Get(int row, int column) const { return m_Data[row + 3 * column]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }

    Vector3f GetColumn(int column) const
    {
        return Vector3f(m_Data[3 * column], m_Data[3 * column + 1], m_Data[3 * column + 2]);
    }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }

    void SetIdentity() { *this = identity; }
    // Column c times s.x, s.y, s.z.
    void Scale(const Vector3f& s);
    float GetDeterminant() const;
    // Both widen to 4x4, invert with InvertMatrix4x4_Full and copy back; on failure the matrix becomes
    // all zeros and false is returned.
    bool Invert();
    bool InvertTranspose();
    Matrix3x3f& operator*=(const Matrix3x3f& rhs);

    // Rotation by angle radians about axis, which must be unit length (it is not normalised).
    void SetAxisAngle(const Vector3f& axis, float angle);
    // The rotation turning unit vector from into unit vector to (Möller and Hughes); non-unit input
    // gives a scaled matrix that is no rotation.
    void SetFromToRotation(const Vector3f& from, const Vector3f& to);

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};
static_assert(sizeof(Matrix3x3f) == 36, "Matrix3x3f is nine packed floats");

inline constexpr Matrix3x3f Matrix3x3f::identity{};
inline constexpr Matrix3x3f Matrix3x3f::zero{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
