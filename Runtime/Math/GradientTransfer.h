#pragma once
// How the transfer visitors see a gradient (version 2): its eight key colours "key0" to "key7",
// the 16-bit colour-key and alpha-key times, the mode, the colour space and the two key counts,
// all internal.
// Version 1 stored the key colours as bytes. Reading repairs a kind with fewer than two keys.
// Included by the sources that define Transfer functions, not by headers.
#include <cstdint>

#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"

namespace gradient_transfer_detail
{
inline constexpr const char* kKeyNames[Gradient::kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                              "key4", "key5", "key6", "key7"};
inline constexpr const char* kColorTimeNames[Gradient::kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                    "ctime4", "ctime5", "ctime6", "ctime7"};
inline constexpr const char* kAlphaTimeNames[Gradient::kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                    "atime4", "atime5", "atime6", "atime7"};

inline uint8_t ChannelToByte(float channel)
{
    const float scaled = channel * 255.0f + 0.5f;
    return scaled >= 255.0f ? 255 : scaled >= 0.0f ? uint8_t(scaled) : 0;
}

// A version-1 key: four bytes, each channel c standing for c / 255. A key the data does not hold
// keeps its colour.
template <class TransferFunction>
void TransferByteKey(ColorRGBAf& key, const char* name, TransferFunction& transfer)
{
    ColorRGBA32 bytes(ChannelToByte(key.r), ChannelToByte(key.g), ChannelToByte(key.b), ChannelToByte(key.a));
    transfer.Transfer(bytes, name, kMetaInternal);
    if constexpr (requires { transfer.DidReadLastProperty(); })
    {
        if (!transfer.DidReadLastProperty())
            return;
    }
    key = ColorRGBAf(bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, bytes.a / 255.0f);
}
} // namespace gradient_transfer_detail

template <>
struct SerializeTraits<Gradient>
{
    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction>
    static void Transfer(Gradient& data, TransferFunction& transfer)
    {
        using namespace gradient_transfer_detail;
        transfer.SetVersion(2);
        const bool byteKeys = transfer.IsOldVersion(1);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            if (byteKeys)
                TransferByteKey(data.m_Keys[i], kKeyNames[i], transfer);
            else
                transfer.Transfer(data.m_Keys[i], kKeyNames[i], kMetaInternal);
        }
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_ColorKeyTimes[i], kColorTimeNames[i], kMetaInternal);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_AlphaKeyTimes[i], kAlphaTimeNames[i], kMetaInternal);
        transfer.Transfer(data.m_Mode, "m_Mode", kMetaInternal);
        transfer.Transfer(data.m_ColorSpace, "m_ColorSpace", kMetaInternal);
        transfer.Transfer(data.m_NumColorKeys, "m_NumColorKeys", kMetaInternal);
        transfer.Transfer(data.m_NumAlphaKeys, "m_NumAlphaKeys", kMetaInternal);
        transfer.Align();
        if (transfer.IsReading())
        {
            data.ValidateColorKeys();
            data.ValidateAlphaKeys();
        }
    }
};
