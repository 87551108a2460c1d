#pragma once
#include <cstddef>
#include <cstdint>

// Fills `buffer` with `size` random bytes from the operating system; true when all were read.
bool GetSystemEntropy(uint8_t* buffer, size_t size);
