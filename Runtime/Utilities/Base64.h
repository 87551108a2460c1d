#pragma once
// Base64 with the standard alphabet and "=" padding, for the web-request, analytics, caching and
// crash-report code. Every function is reentrant and reports problems only through its size result:
// 0 for too little room or an invalid character. Nothing is written beyond `capacity` and nothing
// read beyond `length`.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

// The size of the encoding of `length` bytes: 4 characters per started group of 3 bytes and, when
// lineLength is not 0, one "\n" after every lineLength characters except at the very end. With a
// null `data`, a null `out` or capacity 0 that size is returned and nothing is written; with less
// capacity than the size, 0. Otherwise the text (no terminator) is written and its size returned.
size_t Base64Encode(const uint8_t* data, size_t length, char* out, size_t capacity, size_t lineLength);
size_t Base64Encode(core::string_ref data, char* out, size_t capacity);
// The encoding without line breaks, labelled kMemTempAlloc.
core::string Base64Encode(const uint8_t* data, size_t length);
core::string Base64Encode(core::string_ref data);

// Decodes, skipping the bytes 0, 9 to 13 and 32 wherever they stand; any other byte outside the
// alphabet and "=" makes the result 0. A "=" ends the current group of symbols early, and decoding
// goes on after it; a group of n symbols gives n - 1 bytes (none for a single symbol), a complete
// group of 4 gives 3. With a null `text` the estimate length * 3 / 4 + 3 is returned; with a null
// `out` or capacity 0 the exact decoded size; with less capacity than that, 0. Otherwise the bytes
// are written and their count returned.
size_t Base64Decode(const char* text, size_t length, uint8_t* out, size_t capacity);
size_t Base64Decode(core::string_ref text, uint8_t* out, size_t capacity);
// The decoded bytes, labelled kMemTempAlloc; empty when the text is invalid.
core::string Base64Decode(const char* text, size_t length);
core::string Base64Decode(core::string_ref text);
