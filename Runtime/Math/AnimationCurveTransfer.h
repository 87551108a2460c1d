#pragma once
// How the transfer visitors see float curves: a key is its time, value, slopes, weighted mode and
// weights (version 3), a curve its key array, infinity modes and rotation order (version 2), the
// curve's fields internal.
// Readers take keys by name, whatever version the data states. Included by the sources that define
// Transfer functions, not by headers.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialize/SerializeTraits.h"

template <>
struct SerializeTraits<KeyframeTpl<float>>
{
    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction>
    static void Transfer(KeyframeTpl<float>& data, TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
        transfer.Transfer(data.weightedMode, "weightedMode");
        transfer.Transfer(data.inWeight, "inWeight");
        transfer.Transfer(data.outWeight, "outWeight");
    }
};

// The key array is aligned after its keys (a no-op in the stream: keys are 28 bytes; the type tree
// marks it).
template <>
struct SerializeTraits<dynamic_array<KeyframeTpl<float>>> : SerializeTraitsForArrays<dynamic_array<KeyframeTpl<float>>>
{
    template <class TransferFunction>
    static void Transfer(dynamic_array<KeyframeTpl<float>>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
        transfer.Align();
    }
};

// A streamed key is its seven 32-bit members: a key count claiming more than the data holds is
// refused before the keys are sized.
template <>
inline constexpr size_t kMinimumStreamedSize<KeyframeTpl<float>> = sizeof(KeyframeTpl<float>);

template <typename T>
template <class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Curve, "m_Curve", kMetaInternal);
    transfer.Transfer(m_PreInfinity, "m_PreInfinity", kMetaInternal);
    transfer.Transfer(m_PostInfinity, "m_PostInfinity", kMetaInternal);
    transfer.Transfer(m_RotationOrder, "m_RotationOrder", kMetaInternal);
    if (transfer.IsReading())
        InvalidateCache();
}
