// Numbers to text.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Utilities/NumberText.h"

namespace
{
void ExpectTemporaryText(const core::string& s, const std::string& expected)
{
    EXPECT_EQ(std::string(s.c_str(), s.size()), expected);
    EXPECT_EQ(s.get_memory_label().identifier, kMemTempAllocId);
}

TEST(NumberText, Integers)
{
    ExpectTemporaryText(IntToString(0), "0");
    ExpectTemporaryText(IntToString(INT_MIN), "-2147483648");
    ExpectTemporaryText(UnsignedIntToString(UINT_MAX), "4294967295");
    ExpectTemporaryText(Int64ToString(LLONG_MIN), "-9223372036854775808");
    ExpectTemporaryText(UnsignedInt64ToString(ULLONG_MAX), "18446744073709551615");
}

TEST(NumberText, Doubles)
{
    ExpectTemporaryText(DoubleToString(1.5), "1.500000");
    ExpectTemporaryText(DoubleToString(-0.25), "-0.250000");
    const core::string largest = DoubleToString(-DBL_MAX);
    EXPECT_EQ(largest.size(), 1 + 309 + 7u);
    EXPECT_EQ(std::string(largest.c_str()).substr(largest.size() - 7), ".000000");
}

TEST(NumberText, Floats)
{
    ExpectTemporaryText(FloatToString(std::nanf(""), "%f"), "NaN");
    ExpectTemporaryText(FloatToString(std::numeric_limits<float>::infinity(), "%f"), "Infinity");
    ExpectTemporaryText(FloatToString(-std::numeric_limits<float>::infinity(), "%f"), "-Infinity");
    ExpectTemporaryText(FloatToString(0.5f, "%.2f"), "0.50");
    ExpectTemporaryText(FloatToString(3.0f, "%g"), "3");
    // Output is cut to 254 characters even when the format asks for more.
    const core::string wide = FloatToString(1.0f, "%300.0f");
    EXPECT_EQ(wide.size(), 254u);
    EXPECT_EQ(wide.c_str()[0], ' ');
}

TEST(NumberText, SIByteUnits)
{
    struct Case
    {
        unsigned long long bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 Bytes"},
        {1, "1 Byte"},
        {2, "2 Bytes"},
        {999, "999 Bytes"},
        {1000, "1.00 kB"},
        {1500, "1.50 kB"},
        {1999, "1.99 kB"},
        {10500, "10.5 kB"},
        {99900, "99.9 kB"},
        {99999, "99.9 kB"},
        {100000, "100 kB"},
        {999999, "999 kB"},
        {1000000, "1.00 MB"},
        {1100000, "1.10 MB"},
        {2500000000ull, "2.50 GB"},
        {1000000000000ull, "1.00 TB"},
        {1000000000000000ull, "1.00 PB"},
        {1000000000000000000ull, "1.00 EB"},
        {ULLONG_MAX, "18.4 EB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        ExpectTemporaryText(UnsignedInt64ToSIByteUnitString(c.bytes), c.text);
    }
}

TEST(NumberText, BinaryByteUnits)
{
    struct Case
    {
        long long bytes;
        const char* text;
    };
    const Case cases[] = {
        {-1, "Unknown"},
        {LLONG_MIN, "Unknown"},
        {0, "0 B"},
        {511, "511 B"},
        {512, "0.5 KB"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {524287, "512.0 KB"},
        {524288, "0.5 MB"},
        {1048576, "1.0 MB"},
        {1049599, "1.0 MB"}, // the KB count is truncated before dividing
        {536870911, "512.0 MB"},
        {536870912, "0.50 GB"},
        {1073741824, "1.00 GB"},
        {1610612736, "1.50 GB"},
        {LLONG_MAX, "8589934592.00 GB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        ExpectTemporaryText(FormatBytes(c.bytes), c.text);
    }
}

TEST(NumberText, BytesToHex)
{
    const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
    ExpectTemporaryText(BytesToHexString(bytes, sizeof(bytes)), "000fa0ff5c");
    ExpectTemporaryText(BytesToHexString(bytes, 0), "");

    char out[12];
    memset(out, '#', sizeof(out));
    BytesToHexString(bytes, 2, out);
    EXPECT_EQ(std::string(out, 5), "000f#"); // no terminator written
}
} // namespace
