#include "Runtime/Utilities/CommonString.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace Oxlen
{
namespace CommonString
{
// The literal's own terminator is the closing empty string.
const char gStringBuffer[kStringBufferSize] =
#define OXLEN_COMMON_STRING(text) text "\0"
#include "Runtime/Utilities/CommonStrings.def"
#undef OXLEN_COMMON_STRING
    ;
} // namespace CommonString
} // namespace Oxlen

namespace
{
using Oxlen::CommonString::gStringBuffer;
using Oxlen::CommonString::kStringBufferSize;

constexpr size_t CommonStringsLength()
{
    size_t length = 0;
#define OXLEN_COMMON_STRING(text) length += sizeof(text);
#include "Runtime/Utilities/CommonStrings.def"
#undef OXLEN_COMMON_STRING
    return length + 1;
}
static_assert(CommonStringsLength() == kStringBufferSize, "the buffer holds the common strings and an empty one");

constexpr bool SameText(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b)
    {
        if (*a == '\0')
            return true;
    }
    return false;
}

// The offset of the common string equal to `text`, or kStringBufferSize.
constexpr size_t CommonStringOffset(const char* text)
{
    size_t offset = 0;
#define OXLEN_COMMON_STRING(name)                                                                                      \
    if (SameText(name, text))                                                                                          \
        return offset;                                                                                                 \
    offset += sizeof(name);
#include "Runtime/Utilities/CommonStrings.def"
#undef OXLEN_COMMON_STRING
    return kStringBufferSize;
}

constexpr bool IsLiteral(const char* literal, const char* text)
{
    return literal - Oxlen::CommonString::BufferBegin == ptrdiff_t(CommonStringOffset(text));
}
static_assert(IsLiteral(Oxlen::CommonString::gLiteral_int, "int") &&
                  IsLiteral(Oxlen::CommonString::gLiteral_SInt32, "SInt32") &&
                  IsLiteral(Oxlen::CommonString::gLiteral_UInt32, "UInt32") &&
                  IsLiteral(Oxlen::CommonString::gLiteral_unsigned_int, "unsigned int"),
              "the named entries sit at their strings");

CommonStringTable* s_CommonStringTable = nullptr;

// Before the order-0 statics, whose constructors may already name common strings.
RegisterRuntimeInitializeAndCleanup s_CommonStringTableRegistration(&CommonStringTable::StaticInitialize,
                                                                    &CommonStringTable::StaticCleanup, -1);
} // namespace

template <size_t... Index>
CommonStringTable::CommonStringTable(const MemLabelId& label, std::index_sequence<Index...>)
    : m_Label(SetCurrentMemoryOwner(label)), m_Buckets{((void)Index, dynamic_array<Entry>(m_Label))...}
{
}

CommonStringTable::CommonStringTable(const MemLabelId& label)
    : CommonStringTable(label, std::make_index_sequence<kBucketCount>())
{
    for (const char* text = gStringBuffer; text < gStringBuffer + kStringBufferSize; text += strlen(text) + 1)
    {
        const uint32_t hash = Hash(text, strlen(text));
        m_Buckets[hash % kBucketCount].push_back(Entry{hash, text});
    }
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.shrink_to_fit();
}

uint32_t CommonStringTable::Hash(const char* chars, size_t length)
{
    uint32_t hash = 0x811C9DC5u;
    for (size_t i = 0; i < length; ++i)
    {
        hash ^= static_cast<unsigned char>(chars[i]);
        hash *= 16777619u;
    }
    return hash;
}

const char* CommonStringTable::FindCommonString(const char* chars, size_t length) const
{
    if (chars == nullptr)
        return nullptr;
    if (Oxlen::CommonString::IsInBuffer(chars))
        return chars;
    const uint32_t hash = Hash(chars, length);
    for (const Entry& entry : m_Buckets[hash % kBucketCount])
    {
        // Compares exactly `length` characters: the text need not be terminated there.
        if (entry.hash == hash && strlen(entry.string) == length && memcmp(entry.string, chars, length) == 0)
            return entry.string;
    }
    return nullptr;
}

void CommonStringTable::StaticInitialize(void*)
{
    if (s_CommonStringTable != nullptr)
        return;
    s_CommonStringTable =
        OXLEN_NEW_AUTOLABEL(CommonStringTable, kMemString, "Managers", "SharedStrings", MemLabelId(kMemStringId));
}

void CommonStringTable::StaticCleanup(void*)
{
    OXLEN_DELETE(s_CommonStringTable, kMemString);
}

CommonStringTable* GetCommonStringTable()
{
    return s_CommonStringTable;
}
