#pragma once
// The common string buffer: one static block of the names that serialized data and type
// descriptions repeat most (type and field names), NUL-terminated and laid end to end, closed by an
// empty string. A name is represented by a pointer into the block, or by its byte offset in it.
// CommonStringTable finds a text's copy in the block. It exists from its registered initialisation
// (order -1, before the order-0 statics) to its clean-up, is read-only in between and may be
// searched from any thread.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Utilities/DynamicArray.h"

namespace Oxlen
{
namespace CommonString
{
constexpr size_t kStringBufferSize = 1170;
extern const char gStringBuffer[kStringBufferSize];

constexpr const char* BufferBegin = gStringBuffer;
constexpr const char* BufferEnd = gStringBuffer + kStringBufferSize;

// Entries that code names directly; the offsets are checked against the list where the buffer is
// built.
constexpr const char* gLiteral_int = gStringBuffer + 222;
constexpr const char* gLiteral_SInt32 = gStringBuffer + 807;
constexpr const char* gLiteral_UInt32 = gStringBuffer + 914;
constexpr const char* gLiteral_unsigned_int = gStringBuffer + 934;

inline bool IsInBuffer(const char* text)
{
    return text >= BufferBegin && text < BufferEnd;
}
} // namespace CommonString
} // namespace Oxlen

class CommonStringTable
{
public:
    static constexpr int kBucketCount = 21;

    struct Entry
    {
        uint32_t hash;
        const char* string;
    };

    explicit CommonStringTable(const MemLabelId& label);
    CommonStringTable(const CommonStringTable&) = delete;
    CommonStringTable& operator=(const CommonStringTable&) = delete;

    // The buffer's copy of the first `length` characters, or null. A pointer into the buffer is
    // returned as it is.
    const char* FindCommonString(const char* chars, size_t length) const;

    // 32-bit FNV-1a of the bytes.
    static uint32_t Hash(const char* chars, size_t length);

    static void StaticInitialize(void* userData);
    static void StaticCleanup(void* userData);

private:
    template <size_t... Index>
    CommonStringTable(const MemLabelId& label, std::index_sequence<Index...>);

    MemLabelId m_Label;
    dynamic_array<Entry> m_Buckets[kBucketCount];
};

// Null before the table's initialisation and after its clean-up.
CommonStringTable* GetCommonStringTable();
