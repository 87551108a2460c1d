#pragma once
// The 16-byte header that several allocators put in front of each block: the requested size
// (shifted left by one, bit 0 set when alignment padding precedes the header) and the block's
// allocation-root word. Padding bytes are 0xAB, except the last 32-bit word, which holds
// 2 * padding + 1 (odd, so it is never mistaken for the fill).
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

// The size word, read and written bytewise: a header behind 4 or 12 bytes of padding is not
// 8-byte aligned.
struct AllocationSizeHeader
{
    unsigned char m_SizeWord[8];

    uint64_t GetSizeWord() const
    {
        uint64_t word;
        __builtin_memcpy(&word, m_SizeWord, sizeof(word));
        return word;
    }
    void SetSizeWord(uint64_t word) { __builtin_memcpy(m_SizeWord, &word, sizeof(word)); }
    size_t GetRequestedSize() const { return static_cast<size_t>(GetSizeWord() >> 1); }
    bool HasPadding() const { return (GetSizeWord() & 1) != 0; }
};
static_assert(sizeof(AllocationSizeHeader) == 8);

template <typename SizeHeader>
class AllocationHeaderBase
{
public:
    static constexpr size_t kHeaderSize = 16;
    static constexpr uint8_t kPaddingFill = 0xAB;

    // Writes padding and header into raw memory; returns the pointer handed to the caller.
    static void* Set(void* rawStart, size_t requestedSize, size_t padding)
    {
        uint8_t* raw = static_cast<uint8_t*>(rawStart);
        if (padding > 0)
        {
            __builtin_memset(raw, kPaddingFill, padding - 4);
            const uint32_t countWord = static_cast<uint32_t>(2 * padding + 1);
            __builtin_memcpy(raw + padding - 4, &countWord, sizeof(countWord));
        }
        SizeHeader* header = reinterpret_cast<SizeHeader*>(raw + padding);
        header->SetSizeWord((static_cast<uint64_t>(requestedSize) << 1) | (padding > 0 ? 1 : 0));
        void* block = raw + padding + kHeaderSize;
        *GetProfilerHeader(block) = AllocationRootWithSalt::kNoRoot;
        return block;
    }

    // Smallest padding that aligns (raw + padding + header) to the alignment (a power of two).
    static size_t CalculatePadding(const void* rawStart, size_t alignment)
    {
        const uintptr_t user = reinterpret_cast<uintptr_t>(rawStart) + kHeaderSize;
        return ((user + alignment - 1) & ~(uintptr_t(alignment) - 1)) - user;
    }

    static SizeHeader* GetHeader(const void* block)
    {
        return reinterpret_cast<SizeHeader*>(static_cast<uint8_t*>(const_cast<void*>(block)) - kHeaderSize);
    }
    static AllocationRootWithSalt* GetProfilerHeader(const void* block)
    {
        return reinterpret_cast<AllocationRootWithSalt*>(static_cast<uint8_t*>(const_cast<void*>(block)) - 8);
    }
    static size_t GetRequestedSize(const void* block) { return GetHeader(block)->GetRequestedSize(); }
    static size_t GetPadding(const void* block)
    {
        const SizeHeader* header = GetHeader(block);
        if (!header->HasPadding())
            return 0;
        uint32_t countWord;
        __builtin_memcpy(&countWord, reinterpret_cast<const uint8_t*>(header) - 4, sizeof(countWord));
        return countWord >> 1;
    }
    static void* GetRawStart(const void* block)
    {
        return static_cast<uint8_t*>(const_cast<void*>(block)) - kHeaderSize - GetPadding(block);
    }

    // Checks the padding and size words at the start of a raw block; logs and returns false
    // when the header is corrupted.
    static bool ValidateIntegrity(const void* rawStart);
};

using AllocationHeader = AllocationHeaderBase<AllocationSizeHeader>;
extern template class AllocationHeaderBase<AllocationSizeHeader>;
