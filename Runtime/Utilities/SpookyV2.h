#pragma once
// SpookyHash V2, the 128-bit non-cryptographic hash by Bob Jenkins. `hash1` and `hash2` are the
// two seeds on entry and the two halves of the result on exit.
#include <cstddef>
#include <cstdint>

class SpookyHash
{
public:
    static void Hash128(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2);
    // The path for messages shorter than kBufferSize bytes.
    static void Short(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2);

    static const size_t kVariableCount = 12;
    static const size_t kBlockSize = kVariableCount * 8;
    static const size_t kBufferSize = 2 * kBlockSize;
    static const uint64_t kConstant = 0xDEADBEEFDEADBEEFull;
};
