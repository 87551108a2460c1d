#pragma once
// Whether the internet can be reached, and how: 0 not reachable, 1 through the carrier's data
// network, 2 through a local area network. Main thread.
#include <cstdint>

enum NetworkReachability
{
    kNotReachable = 0,
    kReachableViaCarrierDataNetwork = 1,
    kReachableViaLocalAreaNetwork = 2,
};

int GetInternetReachability();
// The answer for the platform's reachability flags; `flagsRead` false when they could not be read.
int InternetReachabilityFromFlags(bool flagsRead, uint32_t flags);
