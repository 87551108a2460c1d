// Real value formatters, built on double-conversion.
#include <cmath>
#include <cstring>

#include <double-conversion/double-to-string.h>

#include "Runtime/Core/Format/FormatValue.h"
#include "Runtime/Utilities/StringParsing.h"

namespace core
{
namespace
{
using double_conversion::DoubleToStringConverter;
using double_conversion::StringBuilder;

const DoubleToStringConverter& Converter(char exponentLetter)
{
    static const DoubleToStringConverter lower(DoubleToStringConverter::EMIT_POSITIVE_EXPONENT_SIGN, "Infinity", "NaN",
                                               'e', -9, 9, 0, 0);
    static const DoubleToStringConverter upper(DoubleToStringConverter::EMIT_POSITIVE_EXPONENT_SIGN, "Infinity", "NaN",
                                               'E', -9, 9, 0, 0);
    return exponentLetter == 'E' ? upper : lower;
}

// Pads a positive exponent ("e+5") with zeros to minDigits digits; negative exponents stay.
void AppendPaddingExponent(core::string& out, const char* text, int length, char letter, int minDigits)
{
    const char* sign = static_cast<const char*>(memchr(text, letter, size_t(length)));
    if (sign == nullptr || sign + 1 >= text + length || sign[1] != '+')
    {
        out.append(text, size_t(length));
        return;
    }
    const char* digits = sign + 2;
    const int digitCount = int(text + length - digits);
    out.append(text, size_t(digits - text));
    if (digitCount < minDigits)
        out.append(size_t(minDigits - digitCount), '0');
    out.append(digits, size_t(digitCount));
}

void AppendExponential(core::string& out, double value, int digits, char letter, int minExponentDigits)
{
    char buffer[1024];
    StringBuilder builder(buffer, sizeof(buffer));
    if (!Converter(letter).ToExponential(value, digits, &builder))
        return;
    const int length = builder.position();
    AppendPaddingExponent(out, builder.Finalize(), length, letter, minExponentDigits);
}

// Appends nothing when the converter refuses (magnitude of 10^60 or more, more than 60 digits).
void AppendFixed(core::string& out, double value, int digits, bool trimZeros)
{
    char buffer[1024];
    StringBuilder builder(buffer, sizeof(buffer));
    if (!Converter('e').ToFixed(value, digits, &builder))
        return;
    int length = builder.position();
    const char* text = builder.Finalize();
    if (trimZeros && memchr(text, '.', size_t(length)) != nullptr)
    {
        while (text[length - 1] == '0')
            --length;
        if (text[length - 1] == '.')
            --length;
    }
    out.append(text, size_t(length));
}

void FormatRealToString(core::string& out, double value, core::basic_string_ref<char> format, int generalPrecision)
{
    const char form = format.empty() ? '\0' : format[0];
    const bool hasPrecision = format.size() > 1;
    // A negative precision means none.
    const int given = hasPrecision ? StringToInt(format.substr(1)) : 0;
    const int precision = given < 0 ? 0 : given;

    switch (form)
    {
        case 'E':
        case 'e':
            AppendExponential(out, value, hasPrecision ? precision : 6, form, 3);
            return;
        case 'F':
        case 'f':
            AppendFixed(out, value, hasPrecision ? precision : 2, false);
            return;
        default:
        {
            const int p = hasPrecision ? precision : generalPrecision;
            if (value > std::pow(10.0, p))
                AppendExponential(out, value, p, form == 'G' ? 'E' : 'e', 2);
            else
                AppendFixed(out, value, p > 0 ? p - 1 : 0, true);
            return;
        }
    }
}
} // namespace

void FormatValueTo(core::string& out, const float& value, core::basic_string_ref<char> format)
{
    FormatRealToString(out, double(value), format, 7);
}

void FormatValueTo(core::string& out, const double& value, core::basic_string_ref<char> format)
{
    FormatRealToString(out, value, format, 15);
}
} // namespace core
