#include "Runtime/Allocator/AllocatorReporting.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"

StatisticsIndent::StatisticsIndent(int indent)
{
    const int length = indent <= 0 ? 0 : (indent * 4 < 127 ? indent * 4 : 127);
    memset(m_Text, ' ', length);
    m_Text[length] = '\0';
}

void* FindBlockFromRawStart(const void* rawStart, size_t& padding)
{
    const uint8_t* raw = static_cast<const uint8_t*>(rawStart);
    uint32_t word;
    memcpy(&word, raw, sizeof(word));
    padding = 0;
    if ((word & 1) != 0)
    {
        const uint32_t kFillWord = 0xABABABABu;
        while (word == kFillWord)
        {
            padding += sizeof(word);
            memcpy(&word, raw + padding, sizeof(word));
        }
        padding += sizeof(word); // the padding count word
    }
    return const_cast<uint8_t*>(raw) + padding + AllocationHeader::kHeaderSize;
}
