#include "PlatformDependent/iPhonePlayer/InternetReachability.h"

#include "Platform/Apple/Reachability.h"

int InternetReachabilityFromFlags(bool flagsRead, uint32_t flags)
{
    if (!flagsRead || (flags & apple::kReachabilityFlagReachable) == 0)
        return kNotReachable;
    const bool carrier = (flags & apple::kReachabilityFlagIsWWAN) != 0;
    // A connection that must first be made counts only when the carrier's network makes it.
    if ((flags & apple::kReachabilityFlagConnectionRequired) != 0)
        return carrier ? kReachableViaCarrierDataNetwork : kNotReachable;
    return carrier ? kReachableViaCarrierDataNetwork : kReachableViaLocalAreaNetwork;
}

int GetInternetReachability()
{
    // The address 0.0.0.0 stands for the internet at large.
    apple::ReachabilityAddress address = {};
    address.length = sizeof(address);
    address.family = apple::kAddressFamilyIPv4;
    uint32_t flags = 0;
    const bool read = apple::GetReachabilityFlags(address, flags);
    return InternetReachabilityFromFlags(read, flags);
}
