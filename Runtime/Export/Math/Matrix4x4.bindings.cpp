#include "Runtime/Export/Math/Matrix4x4.bindings.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/QuaternionRotations.h"

namespace
{
// Quaternion Matrix4x4.rotation { get; }
void Matrix4x4_CUSTOM_GetRotation_Injected(const Matrix4x4f& self, Quaternionf& ret)
{
    ret = self.GetRotation();
}

// Vector3 Matrix4x4.lossyScale { get; }
void Matrix4x4_CUSTOM_GetLossyScale_Injected(const Matrix4x4f& self, Vector3f& ret)
{
    ret = self.GetLossyScale();
}

// bool Matrix4x4.isIdentity { get; }
unsigned char Matrix4x4_CUSTOM_IsIdentity_Injected(const Matrix4x4f& self)
{
    return self.IsIdentity(Vector3f::epsilon) ? 1 : 0;
}

// float Matrix4x4.determinant { get; }
float Matrix4x4_CUSTOM_GetDeterminant_Injected(const Matrix4x4f& self)
{
    return self.GetDeterminant();
}

// FrustumPlanes Matrix4x4.decomposeProjection { get; }
void Matrix4x4_CUSTOM_DecomposeProjection_Injected(const Matrix4x4f& self, FrustumPlanes& ret)
{
    ret = self.DecomposeProjection();
}

// bool Matrix4x4.ValidTRS()
unsigned char Matrix4x4_CUSTOM_ValidTRS_Injected(const Matrix4x4f& self)
{
    return self.ValidTRS() ? 1 : 0;
}

// static Matrix4x4 Matrix4x4.TRS(Vector3 pos, Quaternion q, Vector3 s)
void Matrix4x4_CUSTOM_TRS_Injected(const Vector3f& pos, const Quaternionf& q, const Vector3f& s, Matrix4x4f& ret)
{
    Matrix4x4f result;
    result.SetTRS(pos, q, s);
    ret = result;
}

// static bool Matrix4x4.Inverse3DAffine(Matrix4x4 input, ref Matrix4x4 result): the zero matrix
// when the 3x3 part is singular.
unsigned char Matrix4x4_CUSTOM_Inverse3DAffine_Injected(const Matrix4x4f& input, Matrix4x4f& result)
{
    Matrix4x4f inverse;
    const bool invertible = InvertMatrix4x4_General3D(input.m_Data, inverse.m_Data);
    result = inverse;
    return invertible ? 1 : 0;
}

// static Matrix4x4 Matrix4x4.Inverse(Matrix4x4 m): the zero matrix when m is singular.
void Matrix4x4_CUSTOM_Inverse_Injected(const Matrix4x4f& m, Matrix4x4f& ret)
{
    Matrix4x4f inverse = m;
    InvertMatrix4x4_Full(inverse.m_Data, inverse.m_Data);
    ret = inverse;
}

// static Matrix4x4 Matrix4x4.Transpose(Matrix4x4 m)
void Matrix4x4_CUSTOM_Transpose_Injected(const Matrix4x4f& m, Matrix4x4f& ret)
{
    Matrix4x4f transposed = m;
    ret = transposed.Transpose();
}

// static Matrix4x4 Matrix4x4.Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
void Matrix4x4_CUSTOM_Ortho_Injected(float left, float right, float bottom, float top, float zNear, float zFar,
                                     Matrix4x4f& ret)
{
    Matrix4x4f result;
    ret = result.SetOrtho(left, right, bottom, top, zNear, zFar);
}

// static Matrix4x4 Matrix4x4.Perspective(float fov, float aspect, float zNear, float zFar); fov in degrees.
void Matrix4x4_CUSTOM_Perspective_Injected(float fov, float aspect, float zNear, float zFar, Matrix4x4f& ret)
{
    Matrix4x4f result;
    ret = result.SetPerspective(fov, aspect, zNear, zFar);
}

// static Matrix4x4 Matrix4x4.LookAt(Vector3 from, Vector3 to, Vector3 up): the rotation looking from
// `from` to `to` (the identity when it cannot be built), placed at `from`.
void Matrix4x4_CUSTOM_LookAt_Injected(const Vector3f& from, const Vector3f& to, const Vector3f& up, Matrix4x4f& ret)
{
    Matrix3x3f rotation;
    if (!LookRotationToMatrix(to - from, up, &rotation))
        rotation = Matrix3x3f();
    Matrix4x4f result(rotation);
    result.Get(0, 3) = from.x;
    result.Get(1, 3) = from.y;
    result.Get(2, 3) = from.z;
    ret = result;
}

// static Matrix4x4 Matrix4x4.Frustum(float left, float right, float bottom, float top, float zNear, float zFar)
void Matrix4x4_CUSTOM_Frustum_Injected(float left, float right, float bottom, float top, float zNear, float zFar,
                                       Matrix4x4f& ret)
{
    Matrix4x4f result;
    ret = result.SetFrustum(left, right, bottom, top, zNear, zFar);
}

const InternalCallEntry kMatrix4x4Bindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::GetRotation_Injected", Matrix4x4_CUSTOM_GetRotation_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::GetLossyScale_Injected", Matrix4x4_CUSTOM_GetLossyScale_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::IsIdentity_Injected", Matrix4x4_CUSTOM_IsIdentity_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::GetDeterminant_Injected", Matrix4x4_CUSTOM_GetDeterminant_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::DecomposeProjection_Injected",
                        Matrix4x4_CUSTOM_DecomposeProjection_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::ValidTRS_Injected", Matrix4x4_CUSTOM_ValidTRS_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::TRS_Injected", Matrix4x4_CUSTOM_TRS_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::Inverse3DAffine_Injected", Matrix4x4_CUSTOM_Inverse3DAffine_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::Inverse_Injected", Matrix4x4_CUSTOM_Inverse_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::Transpose_Injected", Matrix4x4_CUSTOM_Transpose_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::Ortho_Injected", Matrix4x4_CUSTOM_Ortho_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::Perspective_Injected", Matrix4x4_CUSTOM_Perspective_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::LookAt_Injected", Matrix4x4_CUSTOM_LookAt_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Matrix4x4::Frustum_Injected", Matrix4x4_CUSTOM_Frustum_Injected),
};
} // namespace

InternalCallTable GetMatrix4x4Bindings()
{
    return MakeInternalCallTable(kMatrix4x4Bindings);
}
