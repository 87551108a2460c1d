#pragma once
// How the transfer visitors see the small math value types: each is its components in declaration
// order under their conventional names ("x", "y", ...; "r", "g", ...), a matrix its sixteen floats
// row by row ("e00" to "e33") and spherical harmonics their 27 coefficients in storage order. These
// names are the members of their JSON objects too. Included by the sources that define Transfer
// functions, not by headers.
#include <cstdio>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Simd/int3_storage.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"

template <>
struct SerializeTraits<Vector2f>
{
    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template <>
struct SerializeTraits<Vector3f>
{
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template <>
struct SerializeTraits<Vector4f>
{
    static const char* GetTypeString() { return "Vector4f"; }
    template <class TransferFunction>
    static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<Quaternionf>
{
    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<math::int3_storage>
{
    static const char* GetTypeString() { return "int3_storage"; }
    template <class TransferFunction>
    static void Transfer(math::int3_storage& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

// Both colour types share one type name.
template <>
struct SerializeTraits<ColorRGBAf>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};

template <>
struct SerializeTraits<ColorRGBA32>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};

template <>
struct SerializeTraits<Rectf>
{
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

// Row by row, although the floats are stored column by column: "e01" is the fifth stored float.
template <>
struct SerializeTraits<Matrix4x4f>
{
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
        }
    }
};

// "sh[ 0]" to "sh[26]": indices below ten are padded with a blank.
template <>
struct SerializeTraits<SphericalHarmonicsL2>
{
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    template <class TransferFunction>
    static void Transfer(SphericalHarmonicsL2& data, TransferFunction& transfer)
    {
        constexpr int kCount = SphericalHarmonicsL2::kCoeffCount * SphericalHarmonicsL2::kColorChannelCount;
        for (int i = 0; i < kCount; ++i)
        {
            char name[16];
            snprintf(name, sizeof(name), "sh[%2d]", i);
            transfer.Transfer(data.sh[i], name);
        }
    }
};
