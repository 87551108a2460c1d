#include "Runtime/Diagnostics/TempTextBuffer.h"

#include <cstring>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr size_t kMinimumCapacity = 63;
}

TempTextBuffer::~TempTextBuffer()
{
    if (m_Data)
        OXLEN_FREE(kMemTempAlloc, m_Data);
}

TempTextBuffer::TempTextBuffer(TempTextBuffer&& other) noexcept
    : m_Data(std::exchange(other.m_Data, nullptr)), m_Size(std::exchange(other.m_Size, 0)),
      m_Capacity(std::exchange(other.m_Capacity, 0))
{
}

TempTextBuffer& TempTextBuffer::operator=(TempTextBuffer&& other) noexcept
{
    if (this != &other)
    {
        if (m_Data)
            OXLEN_FREE(kMemTempAlloc, m_Data);
        m_Data = std::exchange(other.m_Data, nullptr);
        m_Size = std::exchange(other.m_Size, 0);
        m_Capacity = std::exchange(other.m_Capacity, 0);
    }
    return *this;
}

void TempTextBuffer::Reserve(size_t capacity)
{
    if (capacity <= m_Capacity && m_Data)
        return;
    size_t newCapacity = m_Capacity < kMinimumCapacity ? kMinimumCapacity : m_Capacity;
    while (newCapacity < capacity)
        newCapacity = newCapacity * 2 + 1;
    m_Data = static_cast<char*>(OXLEN_REALLOC(kMemTempAlloc, m_Data, newCapacity + 1));
    m_Capacity = newCapacity;
    m_Data[m_Size] = '\0';
}

void TempTextBuffer::Append(const char* text, size_t length)
{
    if (length == 0)
        return;
    Reserve(m_Size + length);
    memcpy(m_Data + m_Size, text, length);
    m_Size += length;
    m_Data[m_Size] = '\0';
}

void TempTextBuffer::Append(const char* text)
{
    Append(text, strlen(text));
}

void TempTextBuffer::Assign(const char* text)
{
    Clear();
    Append(text);
}
