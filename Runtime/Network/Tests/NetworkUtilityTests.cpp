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
        bool read;
        const char* ip;
        uint16_t port;
    };
    const Case cases[] = {
        {"", true, "10.0.0.1", 1234},
        {"192.168.1.2", true, "192.168.1.2", 1234},
        {":56000", true, "10.0.0.1", 56000},
        {":0", true, "10.0.0.1", 0},
        {"127.0.0.1:55001", true, "127.0.0.1", 55001},
        {"127.0.0.1:65535", true, "127.0.0.1", 65535},
        {"host:", true, "host", 1234},
        // A port that does not fit 16 bits, or is no whole number, changes nothing.
        {"127.0.0.1:65536", false, "10.0.0.1", 1234},
        {"127.0.0.1:99999", false, "10.0.0.1", 1234},
        {":4294967297", false, "10.0.0.1", 1234},
        {":-1", false, "10.0.0.1", 1234},
        {"127.0.0.1:80x", false, "10.0.0.1", 1234},
        {":", false, "10.0.0.1", 1234},
    };
    for (const Case& c : cases)
    {
        core::string ip("10.0.0.1");
        uint16_t port = 1234;
        EXPECT_EQ(GetIPAndPort(c.text, ip, port), c.read) << c.text;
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
    EXPECT_TRUE(GetIPAndPort("fe80::1:2", ip, port));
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
