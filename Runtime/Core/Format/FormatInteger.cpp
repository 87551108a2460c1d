// Integer value formatters.
#include <type_traits>

#include "Runtime/Core/Format/FormatValue.h"
#include "Runtime/Utilities/StringParsing.h"

namespace core
{
namespace
{
template <typename T>
bool IsNegative(T value)
{
    if constexpr (std::is_signed_v<T>)
        return value < 0;
    else
        return false;
}

// Writes the decimal digits of value, most significant first; returns their count.
int DecimalDigits(unsigned long long value, char (&digits)[20])
{
    char reversed[20];
    int count = 0;
    do
    {
        reversed[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < count; ++i)
        digits[i] = reversed[count - 1 - i];
    return count;
}

void AppendDecimal(core::string& out, unsigned long long magnitude, int minDigits)
{
    char digits[20];
    const int count = DecimalDigits(magnitude, digits);
    if (minDigits > count)
        out.append(size_t(minDigits - count), '0');
    out.append(digits, size_t(count));
}

// p digits after the point (rounded half up), exponent of at least minExponentDigits digits.
void AppendScientific(core::string& out, unsigned long long magnitude, int p, int minExponentDigits, char letter)
{
    char digits[20];
    int count = DecimalDigits(magnitude, digits);
    int exponent = count - 1;
    if (count > p + 1)
    {
        const bool roundUp = digits[p + 1] >= '5';
        count = p + 1;
        int i = count - 1;
        for (; roundUp && i >= 0; --i)
        {
            if (digits[i] != '9')
            {
                ++digits[i];
                break;
            }
            digits[i] = '0';
        }
        if (roundUp && i < 0)
        {
            digits[0] = '1';
            ++exponent;
        }
    }
    out.push_back(digits[0]);
    if (p > 0)
    {
        out.push_back('.');
        out.append(digits + 1, size_t(count - 1));
        if (p > count - 1)
            out.append(size_t(p - (count - 1)), '0');
    }
    out.push_back(letter);
    out.push_back('+');
    AppendDecimal(out, (unsigned long long)exponent, minExponentDigits);
}

// Two digits per byte; all bytes of the type for negative values, the significant ones otherwise.
template <typename T>
void AppendHex(core::string& out, T value, int p, bool upper)
{
    typedef std::make_unsigned_t<T> U;
    const U bits = U(value);
    int bytes = int(sizeof(T));
    if (!IsNegative(value))
    {
        bytes = 1;
        while (bytes < int(sizeof(T)) && (bits >> (8 * bytes)) != 0)
            ++bytes;
    }
    const int digitCount = 2 * bytes;
    if (p > digitCount)
        out.append(size_t(p - digitCount), '0');
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (int i = digitCount - 1; i >= 0; --i)
        out.push_back(alphabet[(bits >> (4 * i)) & 0xF]);
}

template <typename T>
constexpr int GeneralDefaultPrecision()
{
    switch (sizeof(T))
    {
        case 1:
            return 3;
        case 2:
            return 5;
        case 4:
            return 10;
        default:
            return std::is_signed_v<T> ? 19 : 20;
    }
}

// Whether magnitude <= 10^p, exactly.
bool AtMostPowerOfTen(unsigned long long magnitude, int p)
{
    if (p >= 20)
        return true;
    unsigned long long power = 1;
    for (int i = 0; i < p; ++i)
        power *= 10;
    return magnitude <= power;
}

template <typename T>
void FormatIntegerTo(core::string& out, T value, core::basic_string_ref<char> format)
{
    typedef std::make_unsigned_t<T> U;
    const bool negative = IsNegative(value);
    const unsigned long long magnitude = negative ? (unsigned long long)(U(0) - U(value)) : (unsigned long long)value;
    const char form = format.empty() ? '\0' : format[0];
    const bool hasPrecision = format.size() > 1;
    // A negative precision means none.
    const int given = hasPrecision ? StringToInt(format.substr(1)) : 0;
    const int precision = given < 0 ? 0 : given;

    switch (form)
    {
        case '\0':
            if (negative)
                out.push_back('-');
            AppendDecimal(out, magnitude, 0);
            return;
        case 'D':
        case 'd':
            if (negative)
                out.push_back('-');
            AppendDecimal(out, magnitude, precision);
            return;
        case 'F':
        case 'f':
        {
            const int p = hasPrecision ? precision : 2;
            if (negative)
                out.push_back('-');
            AppendDecimal(out, magnitude, 0);
            if (p > 0)
            {
                out.push_back('.');
                out.append(size_t(p), '0');
            }
            return;
        }
        case 'E':
        case 'e':
            if (negative)
                out.push_back('-');
            AppendScientific(out, magnitude, hasPrecision ? precision : 6, 3, form);
            return;
        case 'X':
        case 'x':
            AppendHex(out, value, precision, form == 'X');
            return;
        case 'P':
        case 'p':
            AppendHex(out, value, 16, form == 'P');
            return;
        default:
        {
            const int p = hasPrecision ? precision : GeneralDefaultPrecision<T>();
            if (negative)
            {
                out.push_back('-');
                AppendDecimal(out, magnitude, 0);
            }
            else if (AtMostPowerOfTen(magnitude, p))
                AppendDecimal(out, magnitude, 0);
            else
                AppendScientific(out, magnitude, p, 2, form == 'G' ? 'E' : 'e');
            return;
        }
    }
}
} // namespace

// clang-format off
void FormatValueTo(core::string& out, const signed char& value, core::basic_string_ref<char> format) { FormatIntegerTo(out, value, format); }
void FormatValueTo(core::string& out, const unsigned char& value, core::basic_string_ref<char> format) { FormatIntegerTo(out, value, format); }
void FormatValueTo(core::string& out, const short& value, core::basic_string_ref<char> format) { FormatIntegerTo(out, value, format); }
void FormatValueTo(core::string& out, const unsigned short& value, core::basic_string_ref<char> format) { FormatIntegerTo(out, value, format); }
void FormatValueTo(core::string& out, const int& value, core::basic_string_ref<char> format) { FormatIntegerTo(out, value, format); }
void FormatValueTo(core::string& out, const unsigned int& value, core::basic_string_ref<char> format) { FormatIntegerTo(out, value, format); }
void FormatValueTo(core::string& out, const long& value, core::basic_string_ref<char> format) { FormatIntegerTo(out, value, format); }
void FormatValueTo(core::string& out, const unsigned long& value, core::basic_string_ref<char> format) { FormatIntegerTo(out, value, format); }
void FormatValueTo(core::string& out, const long long& value, core::basic_string_ref<char> format) { FormatIntegerTo(out, value, format); }
void FormatValueTo(core::string& out, const unsigned long long& value, core::basic_string_ref<char> format) { FormatIntegerTo(out, value, format); }
// clang-format on

void FormatValueTo(core::string& out, void* const& value, core::basic_string_ref<char> format)
{
    FormatIntegerTo(out, (unsigned long long)(uintptr_t)value, format);
}
} // namespace core
