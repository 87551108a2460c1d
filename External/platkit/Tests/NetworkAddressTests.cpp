#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_NetworkAddress.h"

using namespace OxlenClassic;

namespace
{
constexpr auto kIPv4 = Platkit_NetworkAddress_Family::IPv4;
constexpr auto kIPv6 = Platkit_NetworkAddress_Family::IPv6;

std::string Decode(const Platkit_NetworkAddress& address)
{
    char text[100] = {};
    Platkit_ErrorState errorState = {};
    Platkit_NetworkAddress_Decode(&address, nullptr, text, sizeof(text), nullptr, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    return text;
}

TEST(NetworkAddress, EncodesIPv4WithPortInNetworkOrder)
{
    Platkit_NetworkAddress address;
    memset(&address, 0xAA, sizeof(address));
    Platkit_ErrorState errorState = {};
    Platkit_NetworkAddress_Encode(&address, kIPv4, "127.0.0.1", 8080, &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);

    const uint8_t expected[24] = {127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x90, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(&address, expected, sizeof(expected)), 0);

    Platkit_NetworkAddress_Family family = Platkit_NetworkAddress_Family::Invalid;
    uint16_t port = 0;
    char text[16];
    Platkit_NetworkAddress_Decode(&address, &family, text, sizeof(text), &port, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    EXPECT_STREQ(text, "127.0.0.1");
    EXPECT_EQ(port, 8080);
    EXPECT_EQ(family, kIPv4);
}

struct MalformedCase
{
    Platkit_NetworkAddress_Family family;
    const char* text;
};

void PrintTo(const MalformedCase& param, std::ostream* stream)
{
    *stream << '"' << param.text << '"';
}

class NetworkAddressMalformed : public testing::TestWithParam<MalformedCase>
{
};

TEST_P(NetworkAddressMalformed, IsRefusedAsInvalidArgumentAndLeavesZeros)
{
    Platkit_NetworkAddress address;
    memset(&address, 0xAA, sizeof(address));
    Platkit_ErrorState errorState = {};
    Platkit_NetworkAddress_Encode(&address, GetParam().family, GetParam().text, 80, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    const Platkit_NetworkAddress zero = {};
    EXPECT_EQ(memcmp(&address, &zero, sizeof(address)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkAddressMalformed,
    testing::Values(MalformedCase{kIPv4, "127.0.0.01"}, MalformedCase{kIPv4, "256.1.1.1"},
                    MalformedCase{kIPv4, "1.2.3"}, MalformedCase{kIPv4, "1.2.3.4x"}, MalformedCase{kIPv4, "1.2.3.4.5"},
                    MalformedCase{kIPv4, "1..2.3"}, MalformedCase{kIPv4, ""}, MalformedCase{kIPv4, "::1"},
                    MalformedCase{kIPv6, "127.0.0.1"}, MalformedCase{kIPv6, ":1"}, MalformedCase{kIPv6, "1::2::3"},
                    MalformedCase{kIPv6, "12345::"}, MalformedCase{kIPv6, "1:2:3:4:5:6:7:8:9"},
                    MalformedCase{kIPv6, "1:2:3:4:5:6:7:1.2.3.4"}, MalformedCase{kIPv6, "::ffff:1.2.3.04"},
                    MalformedCase{kIPv6, "::1 "}, MalformedCase{kIPv6, "g::"},
                    MalformedCase{Platkit_NetworkAddress_Family::Invalid, "127.0.0.1"}));

struct RoundTripCase
{
    const char* text;
    const char* decoded;
};

void PrintTo(const RoundTripCase& param, std::ostream* stream)
{
    *stream << '"' << param.text << '"';
}

class NetworkAddressIPv6 : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(NetworkAddressIPv6, DecodesWithLongestZeroRunCompressed)
{
    Platkit_NetworkAddress address;
    Platkit_ErrorState errorState = {};
    Platkit_NetworkAddress_Encode(&address, kIPv6, GetParam().text, 0, &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
    EXPECT_EQ(address.family, kIPv6);
    EXPECT_EQ(Decode(address), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkAddressIPv6,
    testing::Values(RoundTripCase{"::1", "::1"}, RoundTripCase{"::", "::"}, RoundTripCase{"1:0:0:0:0:0:0:1", "1::1"},
                    RoundTripCase{"1:0:2:3:4:5:6:7", "1:0:2:3:4:5:6:7"}, RoundTripCase{"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
                    RoundTripCase{"1:0:0:2:3:0:0:4", "1::2:3:0:0:4"}, RoundTripCase{"1:2:3:4:5:6:0:0", "1:2:3:4:5:6::"},
                    RoundTripCase{"0:0:3:4:5:6:7:8", "::3:4:5:6:7:8"},
                    RoundTripCase{"FE80:0000:0000:0000:0202:B3FF:FE1E:8329", "fe80::202:b3ff:fe1e:8329"},
                    RoundTripCase{"::ffff:192.168.1.10", "::ffff:192.168.1.10"},
                    RoundTripCase{"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304"},
                    RoundTripCase{"10:100:1000::1", "10:100:1000::1"}));

TEST(NetworkAddress, DecodeNeedsRoomForTheTerminatingZero)
{
    Platkit_NetworkAddress address;
    Platkit_ErrorState errorState = {};
    Platkit_NetworkAddress_Encode(&address, kIPv4, "10.20.30.40", 9, &errorState);

    char text[12];
    memset(text, 'x', sizeof(text));
    Platkit_NetworkAddress_Family family = Platkit_NetworkAddress_Family::Invalid;
    uint16_t port = 0;
    Platkit_NetworkAddress_Decode(&address, &family, text, 11, &port, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidBufferSize);
    EXPECT_EQ(memchr(text, 0, sizeof(text)), nullptr) << "nothing is written past a refused length";
    EXPECT_EQ(port, 9);
    EXPECT_EQ(family, kIPv4);

    errorState = {};
    Platkit_NetworkAddress_Decode(&address, nullptr, text, 12, nullptr, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    EXPECT_STREQ(text, "10.20.30.40");
}

TEST(NetworkAddress, DecodeWithoutBufferGivesPortAndFamily)
{
    Platkit_NetworkAddress address;
    Platkit_ErrorState errorState = {};
    Platkit_NetworkAddress_Encode(&address, kIPv6, "::1", 65535, &errorState);
    char text[4] = "abc";
    Platkit_NetworkAddress_Family family = Platkit_NetworkAddress_Family::Invalid;
    uint16_t port = 0;
    Platkit_NetworkAddress_Decode(&address, &family, text, 0, &port, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(port, 65535);
    EXPECT_EQ(family, kIPv6);
}

TEST(NetworkAddress, DecodeOfUnsetFamilyIsInvalidArgumentButWritesOutputs)
{
    const Platkit_NetworkAddress address = {};
    Platkit_ErrorState errorState = {};
    char text[64] = {};
    auto family = static_cast<Platkit_NetworkAddress_Family>(7);
    uint16_t port = 1;
    Platkit_NetworkAddress_Decode(&address, &family, text, sizeof(text), &port, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(port, 0);
    EXPECT_EQ(family, Platkit_NetworkAddress_Family::Invalid);
}

TEST(NetworkAddress, NullPointersAndHeldErrorsAreRespected)
{
    Platkit_NetworkAddress address = {};
    Platkit_ErrorState errorState = {};
    Platkit_NetworkAddress_Encode(nullptr, kIPv4, "1.2.3.4", 1, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    Platkit_NetworkAddress_Encode(&address, kIPv4, nullptr, 1, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    Platkit_NetworkAddress_Decode(nullptr, nullptr, nullptr, 0, nullptr, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);

    errorState = {};
    errorState.code = Platkit_ErrorCode::Timeout;
    Platkit_NetworkAddress_Encode(&address, kIPv4, "1.2.3.4", 1, &errorState);
    EXPECT_EQ(address.family, Platkit_NetworkAddress_Family::Invalid);
    uint16_t port = 5;
    Platkit_NetworkAddress_Decode(&address, nullptr, nullptr, 0, &port, &errorState);
    EXPECT_EQ(port, 5);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Timeout);
}
} // namespace
