#include <cstdint>
#include <limits>

#include <double-conversion/strtod.h>

#include "Modules/JSONSerialize/JSONDocument.h"

namespace
{
// The decimal conversion looks at this many significant digits and whether any digit after them
// is not zero; a longer number keeps them and a final 1 that stands for the rest.
constexpr size_t kSignificantDigits = 780;
// Past these powers of ten every double is zero or infinite.
constexpr int64_t kLargestPower = 400;
constexpr int64_t kSmallestPower = -400;
// Exponents stop growing here, far past both.
constexpr int64_t kExponentLimit = 1000000000;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

double JSONNumberToDouble(const char* text, size_t length)
{
    const char* end = text + length;
    const bool negative = text != end && *text == '-';
    if (negative)
        ++text;
    if (text != end && *text == 'N')
        return std::numeric_limits<double>::quiet_NaN();
    if (text != end && *text == 'I')
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // The value is digits[0, count) times ten to power.
    char digits[kSignificantDigits + 1];
    size_t count = 0;
    int64_t power = 0;
    bool pastPoint = false;
    bool droppedNonZero = false;
    for (; text != end; ++text)
    {
        const char c = *text;
        if (c == '.')
        {
            pastPoint = true;
            continue;
        }
        if (!IsDigit(c))
            break;
        if (count == kSignificantDigits)
        {
            droppedNonZero |= c != '0';
            if (!pastPoint)
                ++power;
            continue;
        }
        if (pastPoint)
            --power;
        // Leading zeros are not kept.
        if (count != 0 || c != '0')
            digits[count++] = c;
    }
    if (droppedNonZero)
    {
        digits[count++] = '1';
        --power;
    }
    if (text != end && (*text == 'e' || *text == 'E'))
    {
        ++text;
        const bool negativeExponent = text != end && *text == '-';
        if (text != end && (*text == '-' || *text == '+'))
            ++text;
        int64_t exponent = 0;
        for (; text != end && IsDigit(*text); ++text)
        {
            if (exponent < kExponentLimit)
                exponent = exponent * 10 + (*text - '0');
        }
        power += negativeExponent ? -exponent : exponent;
    }

    double value;
    if (count == 0)
        value = 0.0;
    // The number lies in [10^(count + power - 1), 10^(count + power)).
    else if (int64_t(count) + power - 1 > kLargestPower)
        value = std::numeric_limits<double>::infinity();
    else if (int64_t(count) + power < kSmallestPower)
        value = 0.0;
    else
        value = double_conversion::Strtod(double_conversion::Vector<const char>(digits, int(count)), int(power));
    return negative ? -value : value;
}
