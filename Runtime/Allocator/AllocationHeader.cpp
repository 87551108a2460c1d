#include "Runtime/Allocator/AllocationHeader.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"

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
