#pragma once
// How the binary visitors transfer an OxlenGUID: a structure "GUID" of four "unsigned int"
// children, "data[0]" to "data[3]". Included by the sources that define Transfer functions, not by
// headers.
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/OxlenGUID.h"

template <>
struct SerializeTraits<OxlenGUID>
{
    static const char* GetTypeString() { return "GUID"; }

    template <class TransferFunction>
    static void Transfer(OxlenGUID& data, TransferFunction& transfer)
    {
        static const char* const kNames[4] = {"data[0]", "data[1]", "data[2]", "data[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(data.data[i], kNames[i]);
    }
};
