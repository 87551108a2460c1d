#include "Runtime/Utilities/ConstantString.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/CommonString.h"

namespace
{
// The heap block in front of the characters.
struct HeapHeader
{
    uint32_t referenceCount;
    uint32_t labelIdentifier;
};
static_assert(sizeof(HeapHeader) == 8, "the characters start eight bytes into the block");

HeapHeader* HeaderOf(const char* buffer)
{
    return reinterpret_cast<HeapHeader*>(const_cast<char*>(buffer) - sizeof(HeapHeader));
}

std::atomic_ref<uint32_t> ReferenceCount(const char* buffer)
{
    return std::atomic_ref<uint32_t>(HeaderOf(buffer)->referenceCount);
}

bool IsHeapBlock(const char* buffer)
{
    return buffer != nullptr && !Oxlen::CommonString::IsInBuffer(buffer);
}

// Heap copies are charged to the table's root; without a table they have none.
MemLabelId HeapLabel(MemLabelIdentifier identifier)
{
    CommonStringTable* table = GetCommonStringTable();
    return table != nullptr ? CreateMemLabel(identifier, table) : MemLabelId(identifier);
}

const char* Retain(const char* buffer)
{
    if (IsHeapBlock(buffer))
        ReferenceCount(buffer).fetch_add(1, std::memory_order_relaxed);
    return buffer;
}
} // namespace

void ConstantString::Release(const char* buffer)
{
    if (!IsHeapBlock(buffer))
        return;
    if (ReferenceCount(buffer).fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    HeapHeader* header = HeaderOf(buffer);
    OXLEN_FREE(HeapLabel(static_cast<MemLabelIdentifier>(header->labelIdentifier)), header);
}

// The new text is in place before the old one is released: `chars` may point into the old one.
// A null text leaves the handle holding none.
void ConstantString::assign(const char* chars, size_t length, const MemLabelId& label)
{
    if (chars == nullptr)
    {
        cleanup();
        return;
    }
    const CommonStringTable* table = GetCommonStringTable();
    const char* common = table != nullptr ? table->FindCommonString(chars, length) : nullptr;
    const char* buffer = common;
    if (buffer == nullptr)
    {
        HeapHeader* header = static_cast<HeapHeader*>(OXLEN_MALLOC(HeapLabel(label.identifier), length + 9));
        header->referenceCount = 1;
        header->labelIdentifier = static_cast<uint32_t>(label.identifier);
        char* characters = reinterpret_cast<char*>(header + 1);
        if (length != 0)
            memcpy(characters, chars, length);
        characters[length] = '\0';
        buffer = characters;
    }
    Release(m_Buffer);
    m_Buffer = buffer;
}

void ConstantString::assign(const char* chars, const MemLabelId& label)
{
    assign(chars, chars != nullptr ? strlen(chars) : 0, label);
}

void ConstantString::assign(const ConstantString& other)
{
    const char* buffer = Retain(other.m_Buffer);
    Release(m_Buffer);
    m_Buffer = buffer;
}

void ConstantString::create_empty()
{
    Release(m_Buffer);
    m_Buffer = Oxlen::CommonString::gStringBuffer + Oxlen::CommonString::kStringBufferSize - 1;
}

void ConstantString::cleanup()
{
    Release(m_Buffer);
    m_Buffer = nullptr;
}

bool ConstantString::owns_heap_block() const
{
    return IsHeapBlock(m_Buffer);
}

bool ConstantString::operator==(const char* text) const
{
    if (m_Buffer == nullptr || text == nullptr)
        return m_Buffer == text;
    return strcmp(m_Buffer, text) == 0;
}

bool ConstantString::operator==(const ConstantString& other) const
{
    return m_Buffer == other.m_Buffer || *this == other.m_Buffer;
}
