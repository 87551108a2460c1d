#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Testing/LogCapture.h"

TEST(NetworkUtility, GetIPAndPortSetsWhatTheTextNames)
{
    struct Case
    {
        const char* text;
        const char* ip;
        uint16_t port;
    };
    const Case cases[] = {
        {"", "10.0.0.1", 1234},
        {"192.168.1.2", "192.168.1.2", 1234},
        {":56000", "10.0.0.1", 56000},
        {"127.0.0.1:55001", "127.0.0.1", 55001},
        {"127.0.0.1:70000", "127.0.0.1", static_cast<uint16_t>(70000)},
        {"host:", "host", 1234},
    };
    for (const Case& c : cases)
    {
        core::string ip("10.0.0.1");
        uint16_t port = 1234;
        GetIPAndPort(c.text, ip, port);
        EXPECT_STREQ(ip.c_str(), c.ip) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(NetworkUtility, GetIPAndPortTakesAnUnsupportedFormAsTheAddress)
{
    core::string ip("10.0.0.1");
    uint16_t port = 1234;
    LogCapture log;
    log.Expect(LogType_Error, "Unsupported address format: fe80::1:2");
    GetIPAndPort("fe80::1:2", ip, port);
    EXPECT_STREQ(ip.c_str(), "fe80::1:2");
    EXPECT_EQ(port, 1234);
}

TEST(NetworkUtility, GetIPsListsUpInterfacesWithoutLoopback)
{
    LocalIPTable ips;
    memset(ips, 'x', sizeof(ips));
    const int count = GetIPs(ips);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kMaxLocalIPs);
    for (int i = 0; i < kMaxLocalIPs; ++i)
    {
        if (i >= count)
        {
            EXPECT_EQ(ips[i][0], '\0') << i;
            continue;
        }
        EXPECT_STRNE(ips[i], "127.0.0.1");
        in_addr address;
        EXPECT_EQ(inet_pton(AF_INET, ips[i], &address), 1) << ips[i];
    }
}

TEST(NetworkUtility, LocalIPAndHostNameAreAlwaysAnswered)
{
    const core::string ip = GetLocalIP();
    in_addr address;
    EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &address), 1) << ip.c_str();
    EXPECT_FALSE(GetHostName().empty());
    EXPECT_LE(GetHostName().size(), 128u);
    EXPECT_TRUE(NetworkInitialize());
    EXPECT_TRUE(GetNetworkStackReady());
}

TEST(NetworkUtility, InAddrToIPGivesTheDottedForm)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "10.1.2.3", &address.sin_addr);
    EXPECT_STREQ(InAddrToIP(address).c_str(), "10.1.2.3");
}
