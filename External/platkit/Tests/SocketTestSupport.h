#pragma once
// Loopback helpers for the socket tests: every socket binds to 127.0.0.1 on a port the system
// picks, and every wait is bounded.
#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_NetworkAddress.h"
#include "External/platkit/Platkit_Socket.h"

constexpr auto kNoReuse = OxlenClassic::Platkit_NetworkAddress_AddressReuse::DoNotAllow;

inline OxlenClassic::Platkit_NetworkAddress LoopbackAddress(uint16_t port = 0)
{
    using namespace OxlenClassic;
    Platkit_NetworkAddress address;
    Platkit_ErrorState errorState = {};
    Platkit_NetworkAddress_Encode(&address, Platkit_NetworkAddress_Family::IPv4, "127.0.0.1", port, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    return address;
}

inline uint16_t PortOf(const OxlenClassic::Platkit_NetworkAddress& address)
{
    return static_cast<uint16_t>(address.port[0] << 8 | address.port[1]);
}

// A socket bound to 127.0.0.1 on a free port; its address (with the port) goes to *bound.
inline OxlenClassic::Platkit_Socket_Handle BoundLoopbackSocket(OxlenClassic::Platkit_Socket_Protocol protocol,
                                                               OxlenClassic::Platkit_NetworkAddress* bound)
{
    using namespace OxlenClassic;
    Platkit_ErrorState errorState = {};
    const Platkit_Socket_Handle socket =
        Platkit_Socket_Create(Platkit_NetworkAddress_Family::IPv4, protocol, &errorState);
    const Platkit_NetworkAddress any = LoopbackAddress();
    Platkit_Socket_Bind(socket, &any, Platkit_NetworkAddress_AddressReuse::DoNotAllow, &errorState);
    Platkit_Socket_GetAddress(socket, bound, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    return socket;
}

// Polls until one of `events` shows up on `socket`, for at most five seconds; returns the result
// events (0 on time-out) and the entry's own error state in *entryError.
inline uint32_t WaitForEvents(OxlenClassic::Platkit_Socket_Handle socket, uint32_t events,
                              OxlenClassic::Platkit_ErrorState* entryError)
{
    using namespace OxlenClassic;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        *entryError = {};
        Platkit_Socket_PollFd entry = {socket, events, 0, entryError};
        Platkit_ErrorState errorState = {};
        Platkit_Socket_Poll(&entry, 1, 100, &errorState);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
        if (entry.resultEvents != 0 || entryError->code != Platkit_ErrorCode::Success)
            return entry.resultEvents;
    }
    return 0;
}
