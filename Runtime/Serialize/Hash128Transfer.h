#pragma once
// How the binary visitors transfer a Hash128: a structure "Hash128" of sixteen "UInt8" children,
// "bytes[0]" to "bytes[15]", in memory order. The JSON visitors have a text form of their own
// (JSONSerializeTraits). Included by the sources that define Transfer functions, not by headers.
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/Hash128.h"

template <>
struct SerializeTraits<Hash128>
{
    static const char* GetTypeString() { return "Hash128"; }

    template <class TransferFunction>
    static void Transfer(Hash128& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(data.bytes[i], kNames[i]);
    }
};
