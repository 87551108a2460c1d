#pragma once
// RapidJSON as the JSON visitors use it. Included only by this module's sources, so that no engine
// header depends on RapidJSON.
//
// Every block comes from JSONAllocator, under kMemTempAlloc. The values of a document live in a
// pool over it that releases its blocks all at once with the document: values are never destroyed
// one by one, so releasing a document costs nothing per value and, above all, does not recurse
// through the nesting of the text (RapidJSON destroys the values of other allocators
// recursively). Texts are parsed iteratively, for the same reason.
//
// The engine's RapidJSON lives in a namespace of its own: its templates and inline functions are
// built with the engine's assertion, allocation and printer settings, and must not be merged at
// link time with those of a program that links the engine and uses RapidJSON as it comes.
#include <cstddef>

#include "Modules/JSONSerialize/JSONNode.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/Assert.h"

#define RAPIDJSON_NAMESPACE oxlen_rapidjson
// clang-format off
#define RAPIDJSON_NAMESPACE_BEGIN namespace oxlen_rapidjson {
#define RAPIDJSON_NAMESPACE_END }
// clang-format on
#define RAPIDJSON_ASSERT(condition) Assert(condition)
#define RAPIDJSON_NEW(expression) new (kMemTempAlloc, 16, __FILE__, __LINE__) expression
#define RAPIDJSON_DELETE(pointer) memorymacros::detail::DeleteInternal(pointer, kMemTempAlloc, __FILE__, __LINE__)
// The printers write non-finite numbers as the bare tokens NaN, Infinity and -Infinity. Set as the
// default: the indented printer of this RapidJSON version ignores its own flags argument.
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag

#include <rapidjson/allocators.h>
#include <rapidjson/internal/stack.h>

// The engine's RapidJSON allocator: labelled blocks of kMemTempAlloc, 16-byte aligned. Stateless.
class JSONAllocator
{
public:
    static const bool kNeedFree = true;

    void* Malloc(size_t size);
    void* Realloc(void* block, size_t oldSize, size_t newSize);
    // A null block is allowed.
    static void Free(void* block);
};

RAPIDJSON_NAMESPACE_BEGIN
namespace internal
{
// The parse, document and printer stacks over the engine's allocator, in place of RapidJSON's own
// stack, whose first push (before any block is allocated) adds to a null pointer. This one keeps
// the size and capacity in bytes and adds offsets to its block only when it has one. The same
// interface: untyped bytes pushed and popped as any type; the block is allocated at the first push.
template <>
class Stack<JSONAllocator>
{
public:
    Stack(JSONAllocator* allocator, size_t initialCapacity) : m_Allocator(allocator), m_InitialCapacity(initialCapacity)
    {
    }
    Stack(Stack&& other) noexcept { Swap(other); }
    ~Stack() { JSONAllocator::Free(m_Bytes); }
    Stack& operator=(Stack&& other) noexcept
    {
        if (&other != this)
        {
            Stack emptied(nullptr, 0);
            emptied.Swap(other);
            Swap(emptied);
        }
        return *this;
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    void Swap(Stack& other) noexcept
    {
        internal::Swap(m_Allocator, other.m_Allocator);
        internal::Swap(m_Bytes, other.m_Bytes);
        internal::Swap(m_Size, other.m_Size);
        internal::Swap(m_Capacity, other.m_Capacity);
        internal::Swap(m_InitialCapacity, other.m_InitialCapacity);
    }

    void Clear() { m_Size = 0; }
    // An empty stack gives its block back.
    void ShrinkToFit()
    {
        if (m_Size == 0)
        {
            JSONAllocator::Free(m_Bytes);
            m_Bytes = nullptr;
            m_Capacity = 0;
        }
        else
            Resize(m_Size);
    }

    template <typename T>
    void Reserve(size_t count = 1)
    {
        if (sizeof(T) * count > m_Capacity - m_Size)
            Expand(sizeof(T) * count);
    }
    template <typename T>
    T* Push(size_t count = 1)
    {
        Reserve<T>(count);
        return PushUnsafe<T>(count);
    }
    template <typename T>
    T* PushUnsafe(size_t count = 1)
    {
        RAPIDJSON_ASSERT(sizeof(T) * count <= m_Capacity - m_Size);
        T* top = At<T>(m_Size);
        m_Size += sizeof(T) * count;
        return top;
    }
    template <typename T>
    T* Pop(size_t count)
    {
        RAPIDJSON_ASSERT(m_Size >= sizeof(T) * count);
        m_Size -= sizeof(T) * count;
        return At<T>(m_Size);
    }

    template <typename T>
    T* Top() const
    {
        RAPIDJSON_ASSERT(m_Size >= sizeof(T));
        return At<T>(m_Size - sizeof(T));
    }
    template <typename T>
    T* End() const
    {
        return At<T>(m_Size);
    }
    template <typename T>
    T* Bottom() const
    {
        return At<T>(0);
    }

    bool HasAllocator() const { return m_Allocator != nullptr; }
    JSONAllocator& GetAllocator()
    {
        RAPIDJSON_ASSERT(m_Allocator != nullptr);
        return *m_Allocator;
    }

    bool Empty() const { return m_Size == 0; }
    size_t GetSize() const { return m_Size; }
    size_t GetCapacity() const { return m_Capacity; }

private:
    template <typename T>
    T* At(size_t offset) const
    {
        return reinterpret_cast<T*>(offset == 0 ? m_Bytes : m_Bytes + offset);
    }

    // Grows by half (to the initial capacity when there is no block yet), or to what is needed.
    void Expand(size_t needed)
    {
        size_t capacity = m_Bytes == nullptr ? m_InitialCapacity : m_Capacity + (m_Capacity + 1) / 2;
        if (capacity < m_Size + needed)
            capacity = m_Size + needed;
        Resize(capacity);
    }
    void Resize(size_t capacity)
    {
        // The allocator is stateless: one is as good as another.
        m_Bytes = static_cast<char*>(JSONAllocator().Realloc(m_Bytes, m_Capacity, capacity));
        m_Capacity = capacity;
    }

    JSONAllocator* m_Allocator = nullptr;
    char* m_Bytes = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    size_t m_InitialCapacity = 0;
};
} // namespace internal
RAPIDJSON_NAMESPACE_END

#include <rapidjson/document.h>

// The value of a number's text as the parser accepted it (a sign, digits, a fraction, an exponent;
// or NaN, Inf, Infinity), to the nearest double: the engine's decimal conversion, which rounds
// correctly however many digits there are.
double JSONNumberToDouble(const char* text, size_t length);

typedef oxlen_rapidjson::MemoryPoolAllocator<JSONAllocator> JSONPoolAllocator;
typedef oxlen_rapidjson::GenericValue<oxlen_rapidjson::UTF8<>, JSONPoolAllocator> JSONValue;
typedef oxlen_rapidjson::GenericDocument<oxlen_rapidjson::UTF8<>, JSONPoolAllocator, JSONAllocator> JSONDocument;

// The bytes of a pool block: RapidJSON's own default.
constexpr size_t kJSONPoolBlockSize = 64 * 1024;

// Nodes are the documents' values seen from the visitors' headers.
inline JSONValue* AsValue(JSONNode* node)
{
    return reinterpret_cast<JSONValue*>(node);
}
inline const JSONValue* AsValue(const JSONNode* node)
{
    return reinterpret_cast<const JSONValue*>(node);
}
inline JSONNode* AsNode(JSONValue* value)
{
    return reinterpret_cast<JSONNode*>(value);
}
inline const JSONNode* AsNode(const JSONValue* value)
{
    return reinterpret_cast<const JSONNode*>(value);
}
