#pragma once
// Classification and parsing of numbers in text. The StringTo parsers never fail: they return the
// value of the longest acceptable prefix, 0 when there is none; TryParseInteger refuses anything but
// one whole number. White space is the bytes 9 to 13 and 32.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

// An optional sign, at least one digit and at most one decimal separator ("." or ",").
// Value of a hexadecimal digit, or -1.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsStringNumber(const char* text);
bool IsStringNumber(const core::string& text);
// An optional sign followed by an unsigned integer ("-0" qualifies, "-01" does not).
bool IsStringInteger(const char* text);
bool IsStringInteger(const core::string& text);
// Digits only, with no leading zero unless the text is exactly "0".
bool IsStringUnsignedInteger(const char* text);
bool IsStringUnsignedInteger(const core::string& text);

// One or more letters followed by "://".
bool IsURL(core::string_ref text);
bool IsAllUnderscores(core::string_ref text);

// Decimal: leading white space, an optional sign, digits; accumulated in 64 bits and cut to the
// result width. The unsigned forms give 0 for a text whose sign is "-".
int StringToInt(core::string_ref text);
uint32_t StringToUInt32(core::string_ref text);
int64_t StringToSInt64(core::string_ref text);
uint64_t StringToUInt64(core::string_ref text);

// Checked decimal, for values that people type (boot options, command-line values, ports), where a
// prefix or a wrapped number would silently become another setting: the whole text must be one
// integer within the result's range, optionally surrounded by white space, with at most one sign
// ("-" only for the signed forms). Otherwise false, and the value is left alone.
bool TryParseInteger(core::string_ref text, int& value);
bool TryParseInteger(core::string_ref text, unsigned int& value);
bool TryParseInteger(core::string_ref text, long long& value);
bool TryParseInteger(core::string_ref text, unsigned long long& value);

// Hexadecimal: leading white space, an optional "0x" or "0X", digits of either case; overflow
// keeps the low bits; no sign.
template <typename T>
T StringToUnsignedTypeHex(core::string_ref text);
uint32_t StringToUInt32Hex(core::string_ref text);
uint64_t StringToUInt64Hex(core::string_ref text);

// An optional sign, digits and an optional "." with fraction digits (no exponent). consumed, when
// not null, receives the number of bytes read.
float SimpleStringToFloat(core::string_ref text, int* consumed = nullptr);

// Writes byteCount bytes from pairs of hexadecimal digits (high digit first). The digits are not
// validated: a byte that is not a hexadecimal digit, and any digit beyond the end of hex, counts as 0.
void HexStringToBytes(core::string_ref hex, size_t byteCount, void* out);
