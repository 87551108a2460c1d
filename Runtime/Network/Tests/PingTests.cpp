#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Network/Ping.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Unprivileged datagram ICMP sockets depend on net.ipv4.ping_group_range.
bool CanOpenICMPSocket()
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

// Runs the job as the background queue would: with its own reference.
void RunJob(Ping* ping)
{
    ping->Retain();
    PingImpl(ping);
}
} // namespace

TEST(Ping, AnEmptyAddressStaysNotDoneWithoutTime)
{
    Ping* ping = Ping::Create("");
    {
        LogCapture log;
        log.Expect(LogType_Error, "No IP present in PingTime structure.");
        RunJob(ping);
    }
    EXPECT_FALSE(ping->GetIsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    ping->Release();
}

TEST(Ping, AnIPv4MappedAddressIsRefused)
{
    Ping* ping = Ping::Create("::ffff:127.0.0.1");
    EXPECT_STREQ(ping->GetIP().c_str(), "::ffff:127.0.0.1");
    {
        LogCapture log;
        log.Expect(LogType_Error, "Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses.");
        RunJob(ping);
    }
    EXPECT_FALSE(ping->GetIsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    ping->Release();
}

TEST(Ping, LoopbackAnswersWithASmallTime)
{
    if (!CanOpenICMPSocket())
        GTEST_SKIP() << "unprivileged ICMP datagram sockets are not allowed here (net.ipv4.ping_group_range)";
    Ping* ping = Ping::Create("127.0.0.1");
    RunJob(ping);
    EXPECT_TRUE(ping->GetIsDone());
    EXPECT_GE(ping->GetTime(), 0);
    EXPECT_LT(ping->GetTime(), 1000);
    ping->Release();
}

TEST(Ping, TheLastReleaseFreesIt)
{
    Ping* ping = Ping::Create("127.0.0.1");
    ping->Retain();
    ping->SetTime(12);
    ping->SetIsDone(true);
    ping->Release();
    EXPECT_EQ(ping->GetTime(), 12);
    EXPECT_TRUE(ping->GetIsDone());
    ping->Release();
}
