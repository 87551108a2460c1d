#pragma once
// The interface registry native plug-ins receive when they load: interfaces are found by a 128-bit
// GUID (two 64-bit halves) and a plug-in may publish its own. This header is the plug-ins' side of
// the contract: plain C-compatible records and function pointers, no engine types.
#include <cstdint>

struct OxlenInterfaceGUID
{
    uint64_t high;
    uint64_t low;
};

inline bool operator==(const OxlenInterfaceGUID& a, const OxlenInterfaceGUID& b)
{
    return a.high == b.high && a.low == b.low;
}

// The base every interface derives from; it carries nothing.
struct IOxlenInterface
{
};

struct IOxlenInterfaces
{
    // The interface of a GUID, or null when none is registered.
    IOxlenInterface*(*GetInterface)(OxlenInterfaceGUID guid);
    // Publishes (or with null withdraws) the interface of a GUID.
    void (*RegisterInterface)(OxlenInterfaceGUID guid, IOxlenInterface* ptr);
    // The same with the GUID's halves passed one by one, for callers without 128-bit records.
    IOxlenInterface*(*GetInterfaceSplit)(uint64_t guidHigh, uint64_t guidLow);
    void (*RegisterInterfaceSplit)(uint64_t guidHigh, uint64_t guidLow, IOxlenInterface* ptr);
};
