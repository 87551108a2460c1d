#pragma once
// Matrix4x4f: a 4x4 float matrix, column-major (row r, column c at index r + 4c), transforming
// column vectors: a point p maps to M·(p, 1), the translation sits at indices 12, 13, 14. A plain
// value usable on any thread; the builders change *this in place.
//
// Projections use a right-handed view space looking down -z with clip depth from -1 at the near
// plane to +1 at the far plane. They do not guard their divisions: equal planes, a zero aspect or a
// zero field of view give infinities or NaNs.
#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
struct Quaternionf;

// A view volume in view space.
struct FrustumPlanes
{
    float left, right, bottom, top, zNear, zFar;
};

// Scale-kind flags. Matrices are classified into the first three; transforms use the flag names,
// where 4 marks an odd number of negative scale axes and always comes with 2.
enum TransformType : uint8_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,

    kTransformTypeNoScale = 0,
    kTransformTypeUniformScale = 1,
    kTransformTypeNonUniformScale = 2,
    kTransformTypeOddNegativeScale = 4,
};

class Matrix4x4f
{
public:
    float m_Data[16];

    // The identity.
    constexpr Matrix4x4f()
        : m_Data{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
    {
    }
    // Sixteen floats in memory (column-major) order.
    explicit Matrix4x4f(const float data[16]);
    // Upper-left 3x3 from m, translation 0, bottom row (0, 0, 0, 1).
    explicit Matrix4x4f(const Matrix3x3f& m);
    Matrix4x4f& operator=(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + 4 * column]; }
    float Get(int row, int column) const { return m_Data[row + 4 * column]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }

    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }

    // M₃·p + translation, without division by w: each row as ((m_r0·x + m_r1·y) + m_r2·z) + m_r3.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // M₃·v, without translation.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    // Columns 0..2 = x, y, z; translation 0; bottom row (0, 0, 0, 1).
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Rows 0..2 of the 3x3 part = x, y, z; translation 0; bottom row (0, 0, 0, 1).
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y,
                                               const Vector3f& z);
    // Diagonal (s.x, s.y, s.z, 1).
    Matrix4x4f& SetScale(const Vector3f& s);
    // M = M·S(s).
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // M = M·T(t), all four rows included.
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    // T(pos)·R(q)·S(s).
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    // The inverse of T(pos)·R(q).
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);

    // fovy in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    // cotan: the cotangent of half the vertical field of view.
    Matrix4x4f& SetPerspectiveCotan(float cotan, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // Rewrites only m22 and m23 for new clip distances; a bottom row of exactly (0, 0, 0, 1) marks
    // an orthographic projection.
    void AdjustDepthRange(float zNear, float zFar);
    // The view volume a projection builder was given.
    FrustumPlanes DecomposeProjection() const;

    // Evaluated in double, so badly scaled matrices neither overflow nor underflow on the way.
    float GetDeterminant() const;
    bool IsIdentity(float epsilon = Vector3f::epsilon) const;
    Matrix4x4f& Transpose();
    Matrix4x4f& operator*=(const Matrix4x4f& rhs);
    // Column lengths, the x one negated when the 3x3 part mirrors.
    Vector3f GetLossyScale() const;
    // The bottom row is exactly (0, 0, 0, ±1).
    bool ValidTRS() const;
    // The normalised rotation of the 3x3 part. Orthonormal and uniformly scaled bases are read
    // directly; near-singular, mirrored or sheared ones go through the singular value
    // decomposition (a mirror becomes a half turn).
    Quaternionf GetRotation() const;

    static const Matrix4x4f identity;
};
static_assert(sizeof(Matrix4x4f) == 64, "Matrix4x4f is sixteen packed floats");

inline constexpr Matrix4x4f Matrix4x4f::identity{};

// out = lhs·rhs, summing each element as ((l_i0·r_0j + l_i1·r_1j) + l_i2·r_2j) + l_i3·r_3j. Vectorised;
// out may be lhs or rhs.
void MultiplyMatrices4x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);
// The same product element by element: the plain reference, out must not alias an input.
void MultiplyMatrices4x4REF(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);
// Affine product: both bottom rows taken as (0, 0, 0, 1), out's bottom row set to it.
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);
// out[i] = (base·a[i])·b[i].
void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b,
                                       Matrix4x4f* out, size_t count);

// Gauss-Jordan elimination with partial pivoting; in and out may be the same matrix. A zero pivot
// writes the zero matrix and returns false.
bool InvertMatrix4x4_Full(const float* in, float* out);
// Inverse of an affine matrix, whose bottom row is ignored and taken as (0, 0, 0, 1). A 3x3
// determinant whose square is below 1e-25 writes the zero matrix and returns false.
bool InvertMatrix4x4_General3D(const float* in, float* out);

// Every element within dist.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float dist = Vector3f::epsilon);
// Classifies the scale of the 3x3 part from its squared column lengths; mirroring does not count.
TransformType ComputeTransformType(const Matrix4x4f& m, float epsilon = Vector3f::epsilon);
// The length of column 0.
float ComputeUniformScale(const Matrix4x4f& m);

// out[i] = M₃·in[i] (3x3) or M₃·in[i] + translation (3x4), four points per step when the ranges do
// not overlap; the results equal the one-by-one evaluation.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
// The same over points stepped by their own byte strides.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count);
