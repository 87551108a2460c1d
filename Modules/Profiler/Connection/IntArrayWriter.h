#pragma once
// Appending to the 32-bit word arrays that the legacy statistics and the object memory profile are
// sent as.
#include "Runtime/Utilities/DynamicArray.h"

// Appends count words.
void WriteIntArray(dynamic_array<int>& out, const int* values, int count);
// Appends the text with its terminating zero, padded with zero bytes to whole words: length / 4 + 1
// words.
void WriteString(dynamic_array<int>& out, const char* text);
