#pragma once
// How the transfer visitors stream the math value types the transform classes serialize: each is
// its float components in declaration order. Included by the sources that define Transfer
// functions, not by headers.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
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
