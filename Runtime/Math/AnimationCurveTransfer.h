#pragma once
// How the transfer visitors see float curves: a key is its time, value, slopes, weighted mode and
// weights (version 3), a curve its key array, infinity modes and rotation order (version 2).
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

template <typename T>
template <class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Curve, "m_Curve");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    transfer.Transfer(m_RotationOrder, "m_RotationOrder");
    if (transfer.IsReading())
        InvalidateCache();
}
