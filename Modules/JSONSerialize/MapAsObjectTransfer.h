#pragma once
// MapAsObjectTransfer<Map>: a map that the JSON visitors transfer as one object whose member names
// are the key texts ({"aaa": 1, "bbb": 2}) instead of an array of {"first", "second"} pairs; the
// other visitors transfer it as the map it wraps. Keys are strings or integers. A type chooses the
// form in its Transfer:
//
//     MapAsObjectTransfer<std::map<core::string, int>> scores(m_Scores);
//     transfer.Transfer(scores, "m_Scores");
//
// Included by the sources that define Transfer functions, not by headers.
#include "Runtime/Serialize/SerializeTraits.h"

template <class Map>
struct MapAsObjectTransfer
{
    explicit MapAsObjectTransfer(Map& map) : map(map) {}

    Map& map;
};

template <class Map>
struct SerializeTraits<MapAsObjectTransfer<Map>>
{
    static const char* GetTypeString() { return "map"; }

    template <class TransferFunction>
    static void Transfer(MapAsObjectTransfer<Map>& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.TransferSTLStyleMapAsObject(data.map); })
            transfer.TransferSTLStyleMapAsObject(data.map);
        else
            transfer.TransferSTLStyleMap(data.map);
    }
};
