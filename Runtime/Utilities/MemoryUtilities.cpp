#include "Runtime/Utilities/MemoryUtilities.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr size_t kMaxBytesPerLine = 128;
constexpr char kHexDigits[] = "0123456789abcdef";

MemoryManager& GetOrCreateMemoryManager()
{
    MemoryManager* manager = GetMemoryManagerPtr();
    return manager != nullptr ? *manager : *MemoryManager::InitializeMemoryLazily();
}
} // namespace

void print_memory(const void* data, size_t size, size_t bytesPerLine, size_t groupSize)
{
    if (groupSize == 0 || bytesPerLine == 0)
    {
        ErrorString("print_memory: the group size and the bytes per line must not be 0");
        return;
    }
    size -= size % groupSize;
    if (size == 0)
        return;
    size_t lineWidth = bytesPerLine < kMaxBytesPerLine ? bytesPerLine : kMaxBytesPerLine;
    lineWidth = (lineWidth + groupSize - 1) / groupSize * groupSize;

    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    core::string line(kMemTempAlloc);
    line.reserve(lineWidth * 3 + lineWidth / groupSize + 2);
    for (size_t lineStart = 0; lineStart < size; lineStart += lineWidth)
    {
        const size_t lineBytes = size - lineStart < lineWidth ? size - lineStart : lineWidth;
        line.clear();
        for (size_t group = 0; group < lineWidth; group += groupSize)
        {
            // Bytes in reverse order: a little-endian word reads as a number.
            for (size_t i = groupSize; i-- > 0;)
            {
                const size_t offset = group + i;
                if (offset < lineBytes)
                {
                    const unsigned char byte = bytes[lineStart + offset];
                    line.push_back(kHexDigits[byte >> 4]);
                    line.push_back(kHexDigits[byte & 0xF]);
                }
                else
                {
                    line.append("..");
                }
            }
            line.push_back(' ');
        }
        line.push_back(' ');
        for (size_t i = 0; i < lineBytes; ++i)
        {
            const unsigned char byte = bytes[lineStart + i];
            line.push_back(byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '.');
        }
        LogString(line.c_str());
    }
}

void memset32(void* destination, uint32_t pattern, uint64_t size)
{
    unsigned char patternBytes[4];
    memcpy(patternBytes, &pattern, sizeof(patternBytes));
    unsigned char* out = static_cast<unsigned char*>(destination);
    uint64_t i = 0;
    for (; i + 4 <= size; i += 4)
        memcpy(out + i, patternBytes, 4);
    for (uint64_t tail = 0; i < size; ++i, ++tail)
        out[i] = patternBytes[tail];
}

size_t GetUsedHeapSize()
{
    return GetOrCreateMemoryManager().GetTotalAllocatedMemory();
}

size_t GetReservedHeapSize()
{
    return GetOrCreateMemoryManager().GetTotalReservedMemory();
}
