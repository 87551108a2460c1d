#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Platform/Apple/Reachability.h"

using namespace apple;

TEST(Reachability, TheDefaultRouteDecidesTheFlags)
{
    const char* header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const struct
    {
        const char* routes;
        uint32_t flags;
    } cases[] = {
        {"", 0},
        {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", kReachabilityFlagReachable},
        {"eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", 0},
        {"eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", 0},
        {"lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", 0},
        {"wwan0\t00000000\t01000A0A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
         kReachabilityFlagReachable | kReachabilityFlagIsWWAN},
        {"wwan0\t00000000\t01000A0A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
         "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         kReachabilityFlagReachable},
    };
    for (const auto& test : cases)
    {
        uint32_t flags = 0xffffffff;
        EXPECT_TRUE(ReachabilityFlagsFromRoutes((std::string(header) + test.routes).c_str(), flags)) << test.routes;
        EXPECT_EQ(flags, test.flags) << test.routes;
    }
    uint32_t flags = 0;
    EXPECT_FALSE(ReachabilityFlagsFromRoutes("garbage", flags));
    EXPECT_FALSE(ReachabilityFlagsFromRoutes(nullptr, flags));

    ReachabilityAddress address = {};
    EXPECT_FALSE(GetReachabilityFlags(address, flags)) << "a record without its length and family";
    address.length = sizeof(address);
    address.family = kAddressFamilyIPv4;
    uint32_t machine = 0;
    if (GetReachabilityFlags(address, machine))
    {
        EXPECT_EQ(machine & ~(kReachabilityFlagReachable | kReachabilityFlagIsWWAN), 0u);
    }
}
