#pragma once
// Conversions between the engine's UTF-8 text and UTF-16. Destinations are sized once in advance
// (one UTF-16 unit per UTF-8 byte, four UTF-8 bytes per UTF-16 unit, three bytes per byte when
// repairing). No conversion fails: broken input is repaired and the results are always true.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

// `destination` must hold `length` units. Decoding never reads past `source + length`: an invalid
// sequence becomes U+FFFD and a sequence cut off by the end of the input is dropped.
bool ConvertUTF8toUTF16(const uint8_t* source, size_t length, uint16_t* destination, size_t& outLength);
bool ConvertUTF8toUTF16(const core::string& source, dynamic_array<uint16_t>& destination);

// `destination` must hold 4 bytes per unit. A surrogate outside a pair becomes U+FFFD and the unit
// after it is converted on its own.
bool ConvertUTF16toUTF8(const uint16_t* source, size_t count, uint8_t* destination, size_t& outLength);
bool ConvertUTF16toUTF8(const uint16_t* source, size_t count, core::string& destination);

// Copies `source` with every invalid sequence replaced by U+FFFD; a sequence cut off by the end of
// the input is dropped and ends the conversion.
void ReplaceInvalidUTF8(const uint8_t* source, size_t length, core::string& destination);

bool IsUtf16InAsciiRange(const uint16_t* text, int count);

// Copies units as bytes while they are below 128; false at the first unit that is not (the bytes
// copied so far stay written).
bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* source, int count);
