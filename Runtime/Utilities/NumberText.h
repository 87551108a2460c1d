#pragma once
// Numbers to text. Each function returns a new string labelled kMemTempAlloc joined to the
// current allocation root.
#include <cstddef>

#include "Runtime/Core/Containers/String.h"

core::string IntToString(int value);
core::string UnsignedIntToString(unsigned int value);
core::string Int64ToString(long long value);
core::string UnsignedInt64ToString(unsigned long long value);

// "%f": six digits after the point, in full for every finite value.
core::string DoubleToString(double value);

// "NaN", "Infinity" and "-Infinity" for the special values; otherwise the value (as double)
// printed with the printf format, cut to at most 254 characters.
core::string FloatToString(float value, const char* format);

// Decimal units, digits truncated: "1 Byte", "999 Bytes", "1.50 kB", "99.9 kB", "100 kB", "18.4 EB".
core::string UnsignedInt64ToSIByteUnitString(unsigned long long bytes);

// Binary units: "Unknown" for negative values, then "%lld B", "%01.1f KB", "%01.1f MB", "%01.2f GB".
core::string FormatBytes(long long bytes);

// Two lower-case hexadecimal digits per byte, high digit first.
core::string BytesToHexString(const void* data, size_t length);
// Writes the 2 x length digits into out, without a terminator.
void BytesToHexString(const void* data, size_t length, char* out);
