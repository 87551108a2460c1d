// Value formatters of integers, reals and the other argument types.
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/Format/FormatValue.h"

namespace
{
template <typename T>
std::string Formatted(T value, const char* format)
{
    core::string out(kMemTempAlloc);
    core::FormatValueTo(out, value, core::string_ref(format));
    return std::string(out.data(), out.size());
}

struct Case
{
    std::string actual;
    const char* expected;
};

void ExpectAll(const std::initializer_list<Case>& cases)
{
    int row = 0;
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.actual, c.expected) << "row " << row;
        ++row;
    }
}

TEST(FormatValue, IntegerForms)
{
    ExpectAll({
        {Formatted(47, "X"), "2F"},
        {Formatted(439041101, "x8"), "1a2b3c4d"},
        {Formatted(6699, "X4"), "1A2B"},
        {Formatted(-100, "X9"), "0FFFFFF9C"},
        {Formatted(0, "x4"), "0000"},
        {Formatted(0, "X"), "00"},
        {Formatted(1, "X"), "01"},
        {Formatted(256, "X"), "0100"},
        {Formatted(-1, "X10"), "00FFFFFFFF"},
        {Formatted(-2, "X0"), "FFFFFFFE"},
        {Formatted(-2, "X1"), "FFFFFFFE"},
        {Formatted((signed char)-1, "X"), "FF"},
        {Formatted(-1LL, "x"), "ffffffffffffffff"},
        {Formatted((unsigned char)1, "P"), "0000000000000001"},
        {Formatted(255, "p"), "00000000000000ff"},
        {Formatted(123, "F0"), "123"},
        {Formatted(123, "F2"), "123.00"},
        {Formatted(123, "F"), "123.00"},
        {Formatted(-7, "f1"), "-7.0"},
        {Formatted(-1, "D4"), "-0001"},
        {Formatted(-12345, "D4"), "-12345"},
        {Formatted(42, "D"), "42"},
        {Formatted(12345, "G5"), "12345"},
        {Formatted(12345, "G3"), "1.235E+04"},
        {Formatted(12345, "g3"), "1.235e+04"},
        {Formatted(1000, "G3"), "1000"},
        {Formatted(1001, "G3"), "1.001E+03"},
        {Formatted(-12345, "G3"), "-12345"},
        {Formatted(99999, "G1"), "1.0E+05"},
        {Formatted(123456, "E3"), "1.235E+005"},
        {Formatted(0, "E3"), "0.000E+000"},
        {Formatted(-128, "e"), "-1.280000e+002"},
        {Formatted(999, "E1"), "1.0E+003"},
        {Formatted(5, "E0"), "5E+000"},
        {Formatted(123, "E5"), "1.23000E+002"},
        {Formatted(INT_MIN, ""), "-2147483648"},
        {Formatted(LLONG_MIN, ""), "-9223372036854775808"},
        {Formatted(ULLONG_MAX, ""), "18446744073709551615"},
        {Formatted(ULLONG_MAX, "G"), "18446744073709551615"},
        {Formatted(LLONG_MAX, "G"), "9223372036854775807"},
        {Formatted((unsigned char)255, "Q"), "255"},
        {Formatted(77, "D-3"), "77"},
    });
}

TEST(FormatValue, PointersPrintAsUnsigned)
{
    void* pointer = reinterpret_cast<void*>(uintptr_t(0x1A2B));
    EXPECT_EQ(Formatted(pointer, ""), "6699");
    EXPECT_EQ(Formatted(pointer, "X"), "1A2B");
    EXPECT_EQ(Formatted(pointer, "P"), "0000000000001A2B");
}

TEST(FormatValue, RealForms)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    ExpectAll({
        {Formatted(1.3f, ""), "1.3"},
        {Formatted(1.234f, "F8"), "1.23399997"},
        {Formatted(1.234, "E8"), "1.23400000E+000"},
        {Formatted(-1.234f, "E2"), "-1.23E+000"},
        {Formatted(0.0, "E"), "0.000000E+000"},
        {Formatted(0.0, "F"), "0.00"},
        {Formatted(1.234f, "G8"), "1.234"},
        {Formatted(-1.234, "G2"), "-1.2"},
        {Formatted(1.234, "G"), "1.234"},
        {Formatted(1.234, "G2"), "1.2"},
        {Formatted(0.0, "G"), "0"},
        {Formatted(-0.0, ""), "-0"},
        {Formatted(1.5e-7, "e2"), "1.50e-7"},
        {Formatted(123456.0, "G3"), "1.235E+05"},
        {Formatted(123456.0, "g3"), "1.235e+05"},
        {Formatted(2.5, "F0"), "3"},
        {Formatted(1e70, "F"), ""},
        {Formatted(nan, ""), "NaN"},
        {Formatted(infinity, ""), "Infinity"},
        {Formatted(-infinity, ""), "-Infinity"},
        {Formatted(100.0, "G2"), "100"},
    });
}

TEST(FormatValue, OtherTypesIgnoreTheFormat)
{
    EXPECT_EQ(Formatted(true, "X"), "True");
    EXPECT_EQ(Formatted(false, ""), "False");
    EXPECT_EQ(Formatted((const char*)"text", "D5"), "text");
    EXPECT_EQ(Formatted(core::string("owned"), "X"), "owned");
}

TEST(FormatValue, AppendsWithoutClearing)
{
    core::string out("n=", kMemTempAlloc);
    core::FormatValueTo(out, 5, core::string_ref());
    core::FormatValueTo(out, 0.5, core::string_ref("F1"));
    EXPECT_EQ(std::string(out.c_str()), "n=50.5");
}
} // namespace
