#include "Runtime/Allocator/AllocationHeader.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"

template <typename SizeHeader>
void* AllocationHeaderBase<SizeHeader>::Set(void* rawStart, size_t requestedSize, size_t padding)
{
    uint8_t* raw = static_cast<uint8_t*>(rawStart);
    if (padding > 0)
    {
        memset(raw, kPaddingFill, padding - 4);
        const uint32_t countWord = static_cast<uint32_t>(2 * padding + 1);
        memcpy(raw + padding - 4, &countWord, sizeof(countWord));
    }
    SizeHeader* header = reinterpret_cast<SizeHeader*>(raw + padding);
    header->SetSizeWord((static_cast<uint64_t>(requestedSize) << 1) | (padding > 0 ? 1 : 0));
    void* block = raw + padding + kHeaderSize;
    *GetProfilerHeader(block) = AllocationRootWithSalt::kNoRoot;
    return block;
}

template <typename SizeHeader>
size_t AllocationHeaderBase<SizeHeader>::GetPadding(const void* block)
{
    const SizeHeader* header = GetHeader(block);
    if (!header->HasPadding())
        return 0;
    uint32_t countWord;
    memcpy(&countWord, reinterpret_cast<const uint8_t*>(header) - 4, sizeof(countWord));
    return countWord >> 1;
}

template <typename SizeHeader>
bool AllocationHeaderBase<SizeHeader>::ValidateIntegrity(const void* rawStart)
{
    if (reinterpret_cast<uintptr_t>(rawStart) % 4 != 0)
    {
        ErrorString("Unaligned memory is passed to ValidateIntegrity!");
        return false;
    }
    const uint32_t* word = static_cast<const uint32_t*>(rawStart); // 4-byte aligned, checked above
    if ((word[0] & 1) == 0)
        return true;

    const uint32_t kFillWord = 0xABABABABu;
    size_t countIndex = 0;
    if (word[0] == kFillWord)
    {
        while (word[countIndex] == kFillWord)
            ++countIndex;
    }
    const uint32_t countWord = word[countIndex];
    const size_t paddingBytes = (countIndex + 1) * 4;
    const SizeHeader* header = reinterpret_cast<const SizeHeader*>(word + countIndex + 1);
    if (!header->HasPadding())
    {
        ErrorString("Padded allocation doesn't has a padding flag. Header is corrupted!");
        return false;
    }
    if ((countWord >> 1) != paddingBytes)
    {
        ErrorString("Header have invalid padding count. Header is corrupted!");
        return false;
    }
    return true;
}

template class AllocationHeaderBase<AllocationSizeHeader>;
