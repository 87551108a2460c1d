#pragma once
// The LZ4 library counts in int: larger sizes are refused before they reach it.
#include <cstddef>

constexpr size_t kLz4MaxBufferSize = 0x7FFFFFFE;
