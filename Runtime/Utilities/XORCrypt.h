#pragma once
// A keyed XOR scrambler (not encryption) with a hexadecimal text form. Applying it twice restores
// the data. An empty key is refused with an error.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

// out[i] = data[i] XOR ((key[i mod keyLength] + i) mod 256); `out` may be `data`.
bool XORCrypt(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t dataLength, uint8_t* out);
// The scrambled text as lower-case hexadecimal, two digits per byte.
bool XOREncryptToHexString(core::string_ref key, core::string_ref text, core::string& out);
// Parses length(hex) / 2 bytes (a trailing odd digit is ignored) and unscrambles them.
bool XORDecryptFromHexString(core::string_ref key, core::string_ref hex, core::string& out);
