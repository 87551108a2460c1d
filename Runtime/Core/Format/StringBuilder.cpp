// Block-chained text builder.
#include "Runtime/Core/Format/StringBuilder.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/NumberText.h"

namespace core
{
namespace
{
constexpr size_t kDefaultBlockSize = 512;
constexpr size_t kBlockAlignment = 16;

// With blocks of 0 bytes an append would allocate empty blocks forever.
size_t ValidBlockSize(size_t blockSize)
{
    if (blockSize != 0)
        return blockSize;
    ErrorString("StringBuilder block size must be at least 1; using 1");
    return 1;
}
} // namespace

StringBuilder::StringBuilder() : m_SizeBeforeLast(0), m_BlockSize(kDefaultBlockSize), m_Blocks(kMemTempAlloc) {}

StringBuilder::StringBuilder(const char* text, const MemLabelId& label, size_t blockSize)
    : m_SizeBeforeLast(0), m_BlockSize(ValidBlockSize(blockSize)), m_Blocks(SetCurrentMemoryOwner(label))
{
    append(text);
}

StringBuilder::StringBuilder(const core::string& text, const MemLabelId& label, size_t blockSize)
    : m_SizeBeforeLast(0), m_BlockSize(ValidBlockSize(blockSize)), m_Blocks(SetCurrentMemoryOwner(label))
{
    append(text.data(), text.size());
}

StringBuilder::~StringBuilder()
{
    FreeBlocks();
}

void StringBuilder::FreeBlocks()
{
    for (const Block& block : m_Blocks)
    {
        if (block.capacity != 0)
            free_alloc_internal(block.data, m_Blocks.get_memory_label(), __FILE__, __LINE__);
    }
}

void StringBuilder::clear()
{
    FreeBlocks();
    m_Blocks.clear();
    m_SizeBeforeLast = 0;
}

char* StringBuilder::UpdateWritePtr(char*& cursor, bool needSpace)
{
    if (!m_Blocks.empty())
    {
        Block& last = m_Blocks.back();
        if (cursor != nullptr)
            last.used = uint64_t(cursor - last.data);
        if (!needSpace || (last.capacity != 0 && last.capacity != last.used))
        {
            cursor = last.data + last.capacity;
            return last.data + last.used;
        }
    }
    char* data = static_cast<char*>(malloc_internal(size_t(m_BlockSize), kBlockAlignment, m_Blocks.get_memory_label(),
                                                    kAllocateOptionNone, __FILE__, __LINE__));
    if (!m_Blocks.empty())
        m_SizeBeforeLast += m_Blocks.back().used;
    m_Blocks.push_back(Block{data, 0, m_BlockSize});
    cursor = data + m_BlockSize;
    return data;
}

StringBuilder& StringBuilder::append(const char* data, size_t length)
{
    if (length == 0)
        return *this;
    char* end = nullptr;
    char* position = UpdateWritePtr(end, true);
    while (length != 0)
    {
        const size_t count = std::min(size_t(end - position), length);
        memcpy(position, data, count);
        position += count;
        data += count;
        length -= count;
        if (position == end)
            position = UpdateWritePtr(end, length != 0);
    }
    UpdateWritePtr(position, false);
    return *this;
}

StringBuilder& StringBuilder::append(const char* text)
{
    if (*text == '\0')
        return *this;
    char* end = nullptr;
    char* position = UpdateWritePtr(end, true);
    while (*text != '\0')
    {
        *position++ = *text++;
        if (position == end)
            position = UpdateWritePtr(end, *text != '\0');
    }
    UpdateWritePtr(position, false);
    return *this;
}

StringBuilder& StringBuilder::append(signed char value)
{
    return append(IntToString(value).c_str());
}

StringBuilder& StringBuilder::append(short value)
{
    return append(IntToString(value).c_str());
}

StringBuilder& StringBuilder::append(int value)
{
    return append(IntToString(value).c_str());
}

StringBuilder& StringBuilder::append(long long value)
{
    return append(Int64ToString(value).c_str());
}

StringBuilder& StringBuilder::append(unsigned char value)
{
    return append(UnsignedIntToString(value).c_str());
}

StringBuilder& StringBuilder::append(unsigned short value)
{
    return append(UnsignedIntToString(value).c_str());
}

StringBuilder& StringBuilder::append(unsigned int value)
{
    return append(UnsignedIntToString(value).c_str());
}

StringBuilder& StringBuilder::append(unsigned long long value)
{
    return append(UnsignedInt64ToString(value).c_str());
}

StringBuilder& StringBuilder::append(float value)
{
    return append(DoubleToString(double(value)).c_str());
}

StringBuilder& StringBuilder::append(double value)
{
    return append(DoubleToString(value).c_str());
}

size_t StringBuilder::size() const
{
    return size_t(m_SizeBeforeLast + (m_Blocks.empty() ? 0 : m_Blocks.back().used));
}

core::string StringBuilder::ToString() const
{
    core::string result(SetCurrentMemoryOwner(m_Blocks.get_memory_label()));
    result.resize(size());
    char* out = result.data();
    for (const Block& block : m_Blocks)
    {
        memcpy(out, block.data, size_t(block.used));
        out += block.used;
    }
    return result;
}
} // namespace core
