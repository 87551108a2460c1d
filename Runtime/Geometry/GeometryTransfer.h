#pragma once
// How the transfer visitors see the bounding boxes: an AABB is its centre and extent, a BoundsInt
// its position and size. Included by the sources that define Transfer functions, not by headers.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/BoundsInt.h"
#include "Runtime/Math/MathTransfer.h"

template <>
struct SerializeTraits<AABB>
{
    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};

template <>
struct SerializeTraits<BoundsInt>
{
    static const char* GetTypeString() { return "BoundsInt"; }
    template <class TransferFunction>
    static void Transfer(BoundsInt& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.position, "m_Position");
        transfer.Transfer(data.size, "m_Size");
    }
};
