#pragma once
// The engine's content hashes: 128 bits by SpookyHash V2, 64 bits by CityHash 1.1.
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/Hash128.h"

// SpookyHash V2 of the data with both seeds 0.
Hash128 ComputeHash128(const void* data, size_t length);
uint64_t ComputeHash64(const void* data, size_t length);
uint64_t ComputeHash64(const void* data, size_t length, uint64_t seed);
