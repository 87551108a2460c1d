#pragma once
// Storage policy of the engine string: short texts live inside the object, longer ones in a heap
// block allocated under the string's memory label, and an external string refers to characters
// it does not own until it is first modified. All storage decisions are made here.
#include <cstdint>
#include <cstring>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"

namespace core
{
enum StringRepresentation : uint8_t
{
    kStringHeap = 0,     // owns an allocated block
    kStringEmbedded = 1, // characters in place
    kStringExternal = 2, // refers to characters owned by someone else
};

namespace detail
{
struct StringStorageLayout;

// 24 characters for char and 7 code units for wchar_t: the embedded area plus its
// remaining-capacity element spans the three words of the heap form (rounded up for wchar_t).
template <typename Char>
constexpr size_t string_embedded_capacity()
{
    return sizeof(Char) == 1 ? 24 : 32 / sizeof(Char) - 1;
}

// Copy of a replacement source taken before the string moves its own characters: on the stack
// up to 1,999 bytes, otherwise in a temporary block.
template <typename Char>
class string_scratch_copy
{
public:
    string_scratch_copy(const Char* source, size_t n)
    {
        const size_t bytes = n * sizeof(Char);
        m_Data =
            bytes <= sizeof(m_Stack)
                ? reinterpret_cast<Char*>(m_Stack)
                : static_cast<Char*>(malloc_internal(bytes, 1, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
        memcpy(m_Data, source, bytes);
    }
    ~string_scratch_copy()
    {
        if (m_Data != reinterpret_cast<Char*>(m_Stack))
            free_alloc_internal(m_Data, kMemTempAlloc, __FILE__, __LINE__);
    }
    string_scratch_copy(const string_scratch_copy&) = delete;
    string_scratch_copy& operator=(const string_scratch_copy&) = delete;

    const Char* data() const { return m_Data; }

private:
    alignas(Char) char m_Stack[1999];
    Char* m_Data;
};
} // namespace detail

template <typename Char>
class StringStorageDefault
{
public:
    static constexpr size_t kEmbeddedCapacity = detail::string_embedded_capacity<Char>();

    explicit StringStorageDefault(const MemLabelId& label)
        : m_Mode(kStringEmbedded), m_Label(SetCurrentMemoryOwner(label))
    {
        set_embedded_empty();
    }
    ~StringStorageDefault() { release(); }

    StringStorageDefault(const StringStorageDefault&) = delete;
    StringStorageDefault& operator=(const StringStorageDefault&) = delete;

    const Char* data() const { return m_Mode == kStringEmbedded ? m_Embedded : m_Heap.data; }
    size_t size() const { return m_Mode == kStringEmbedded ? embedded_size() : m_Heap.size; }
    size_t capacity() const
    {
        switch (m_Mode)
        {
            case kStringEmbedded:
                return kEmbeddedCapacity;
            case kStringHeap:
                return m_Heap.capacity;
            default:
                return m_Heap.size;
        }
    }
    StringRepresentation get_data_representation() const { return StringRepresentation(m_Mode); }
    bool owns_data() const { return m_Mode != kStringExternal; }
    const MemLabelId& get_memory_label() const { return m_Label; }

    // Ensures room for n characters; the only place where storage is obtained or enlarged.
    Char* grow(size_t n)
    {
        switch (m_Mode)
        {
            case kStringEmbedded:
            {
                if (n <= kEmbeddedCapacity)
                    return m_Embedded;
                const size_t count = embedded_size();
                Char* block = allocate(n);
                memcpy(block, m_Embedded, (count + 1) * sizeof(Char));
                set_heap(block, n, count);
                return block;
            }
            case kStringHeap:
                if (m_Heap.capacity < n)
                {
                    m_Heap.data =
                        static_cast<Char*>(realloc_internal(m_Heap.data, block_bytes(n), kBlockAlignment, m_Label,
                                                            kAllocateOptionNone, __FILE__, __LINE__));
                    m_Heap.capacity = n;
                }
                return m_Heap.data;
            default:
                // The capacity word of an external string is 0: any n of at least 1 takes ownership.
                if (n == 0)
                    return m_Heap.data;
                return take_ownership(n > m_Heap.size ? n : m_Heap.size);
        }
    }

    // Writable characters: an external string copies its characters first.
    Char* mutable_data()
    {
        if (m_Mode == kStringExternal)
        {
            if (m_Heap.size == 0)
                set_embedded_empty();
            else
                take_ownership(m_Heap.size);
        }
        return owned_data();
    }

    void assign(const Char* source, size_t n)
    {
        if (m_Mode == kStringExternal)
            set_embedded_empty();
        if (lies_inside(source))
        {
            move_chars(owned_data(), source, n);
            set_size(n);
            return;
        }
        set_size(0);
        Char* buffer = grow(n);
        copy_chars(buffer, source, n);
        set_size(n);
    }

    // Copying an external string never copies characters: the copy refers to them as well.
    void assign(const StringStorageDefault& other)
    {
        if (this == &other)
            return;
        if (other.m_Mode == kStringExternal)
        {
            assign_external(other.m_Heap.data, other.m_Heap.size);
            return;
        }
        assign(other.data(), other.size());
    }

    // Each string keeps its label: the block changes hands only between equal label numbers.
    void assign(StringStorageDefault&& other)
    {
        if (this == &other)
            return;
        release();
        set_embedded_empty();
        switch (other.m_Mode)
        {
            case kStringExternal:
                m_Heap = other.m_Heap;
                m_Mode = kStringExternal;
                break;
            case kStringEmbedded:
                memcpy(m_Embedded, other.m_Embedded, sizeof(m_Embedded));
                break;
            default:
                if (m_Label.identifier == other.m_Label.identifier)
                {
                    if (!(m_Label.rootReference == other.m_Label.rootReference))
                        transfer_ownership(other.m_Heap.data, other.m_Label, m_Label.rootReference);
                    m_Heap = other.m_Heap;
                    m_Mode = kStringHeap;
                }
                else
                {
                    assign(other.m_Heap.data, other.m_Heap.size);
                    other.release();
                }
                break;
        }
        other.set_embedded_empty();
    }

    void assign_external(const Char* source, size_t n)
    {
        release();
        m_Heap.data = const_cast<Char*>(source); // never written: every modification copies first
        m_Heap.capacity = 0;
        m_Heap.size = n;
        m_Mode = kStringExternal;
    }

    // A null source leaves n characters at the end for the caller to fill.
    void append(const Char* source, size_t n)
    {
        if (n == 0)
            return;
        const size_t count = size();
        const size_t newSize = count + n;
        const bool inside = lies_inside(source);
        const size_t offset = inside ? size_t(source - data()) : 0;
        Char* buffer;
        switch (m_Mode)
        {
            case kStringEmbedded:
                buffer = newSize <= kEmbeddedCapacity ? m_Embedded : grow(max(newSize, 2 * kEmbeddedCapacity));
                break;
            case kStringHeap:
                buffer = newSize <= m_Heap.capacity ? m_Heap.data : grow(max(newSize, 2 * m_Heap.capacity));
                break;
            default:
                buffer = grow(newSize);
                break;
        }
        if (inside)
            source = buffer + offset;
        if (source != nullptr)
            move_chars(buffer + count, source, n);
        set_size(newSize);
    }

    void push_back(Char c)
    {
        const size_t count = size();
        const size_t room = m_Mode == kStringEmbedded ? kEmbeddedCapacity : m_Heap.capacity;
        Char* buffer = count + 1 > room ? grow(2 * (count + 1)) : owned_data();
        buffer[count] = c;
        set_size(count + 1);
    }

    // New characters are left unwritten; the block never shrinks.
    void resize(size_t n)
    {
        if (m_Mode == kStringExternal && n == 0)
        {
            set_embedded_empty();
            return;
        }
        const size_t room = m_Mode == kStringEmbedded ? kEmbeddedCapacity : m_Heap.capacity;
        if (room < n)
            grow(n);
        set_size(n);
    }

    void erase(size_t pos, size_t n)
    {
        if (n == 0)
            return;
        const size_t count = size();
        if (m_Mode == kStringExternal && count == n)
        {
            set_embedded_empty();
            return;
        }
        Char* buffer = mutable_data();
        move_chars(buffer + pos, buffer + pos + n, count - pos - n);
        set_size(count - n);
    }

    // Replaces len characters at pos by n characters of source; a null source opens a gap of n
    // characters for the caller to fill. A source overlapping the string is safe.
    void replace(size_t pos, size_t len, const Char* source, size_t n)
    {
        const size_t count = size();
        const size_t newSize = count - len + n;
        const size_t tail = count - pos - len;
        if (m_Mode == kStringExternal && newSize == 0)
        {
            set_embedded_empty();
            return;
        }
        if (m_Mode != kStringExternal && newSize <= capacity())
        {
            Char* buffer = owned_data();
            if (source != nullptr && n != 0)
            {
                const detail::string_scratch_copy<Char> scratch(source, n);
                move_chars(buffer + pos + n, buffer + pos + len, tail);
                copy_chars(buffer + pos, scratch.data(), n);
            }
            else
                move_chars(buffer + pos + n, buffer + pos + len, tail);
            set_size(newSize);
            return;
        }

        size_t newCapacity = newSize;
        if (m_Mode == kStringEmbedded && newSize < 2 * kEmbeddedCapacity)
            newCapacity = 2 * newSize;
        else if (m_Mode == kStringHeap && newSize < 2 * m_Heap.capacity)
            newCapacity = 2 * newSize;

        if (m_Mode != kStringExternal && lies_inside(source))
        {
            const Char* old = data();
            Char* block = allocate(newCapacity);
            copy_chars(block, old, pos);
            copy_chars(block + pos, source, n);
            copy_chars(block + pos + n, old + pos + len, tail);
            block[newSize] = Char(0);
            release();
            set_heap(block, newCapacity, newSize);
            return;
        }
        Char* buffer = grow(newCapacity);
        move_chars(buffer + pos + n, buffer + pos + len, tail);
        if (source != nullptr)
            copy_chars(buffer + pos, source, n);
        set_size(newSize);
    }

    // A heap string keeps its block; any other string becomes an empty embedded one.
    void clear()
    {
        if (m_Mode == kStringHeap)
            set_size(0);
        else
            set_embedded_empty();
    }

    void swap(StringStorageDefault& other)
    {
        if (this == &other)
            return;
        if (m_Mode == kStringExternal && other.m_Mode == kStringExternal)
        {
            std::swap(m_Heap, other.m_Heap);
        }
        else if (m_Mode == kStringHeap && other.m_Mode == kStringHeap && m_Label.identifier == other.m_Label.identifier)
        {
            if (!(m_Label.rootReference == other.m_Label.rootReference))
            {
                transfer_ownership(m_Heap.data, m_Label, other.m_Label.rootReference);
                transfer_ownership(other.m_Heap.data, other.m_Label, m_Label.rootReference);
            }
            std::swap(m_Heap, other.m_Heap);
        }
        else if (m_Mode == kStringEmbedded && other.m_Mode == kStringEmbedded)
        {
            Char bytes[kEmbeddedCapacity + 1];
            memcpy(bytes, m_Embedded, sizeof(bytes));
            memcpy(m_Embedded, other.m_Embedded, sizeof(bytes));
            memcpy(other.m_Embedded, bytes, sizeof(bytes));
        }
        else
        {
            // Mixed forms: differing label numbers lead to copies through the move rules.
            StringStorageDefault temporary(m_Label);
            temporary.assign(std::move(*this));
            assign(std::move(other));
            other.assign(std::move(temporary));
        }
    }

private:
    friend struct detail::StringStorageLayout;

    static constexpr size_t kBlockAlignment = 16;

    struct HeapData
    {
        Char* data;
        size_t capacity; // characters that fit, terminator not counted; 0 for external strings
        size_t size;
    };

    static size_t max(size_t a, size_t b) { return a > b ? a : b; }

    // Saturates instead of wrapping, so an impossible size fails in the allocator.
    static size_t block_bytes(size_t n)
    {
        return n < ~size_t(0) / sizeof(Char) - 1 ? (n + 1) * sizeof(Char) : ~size_t(0);
    }

    static void copy_chars(Char* dest, const Char* source, size_t n)
    {
        if (n != 0)
            memcpy(dest, source, n * sizeof(Char));
    }
    static void move_chars(Char* dest, const Char* source, size_t n)
    {
        if (n != 0)
            memmove(dest, source, n * sizeof(Char));
    }

    Char* allocate(size_t n)
    {
        return static_cast<Char*>(
            malloc_internal(block_bytes(n), kBlockAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    }

    void release()
    {
        if (m_Mode == kStringHeap)
            free_alloc_internal(m_Heap.data, m_Label, __FILE__, __LINE__);
        m_Mode = kStringEmbedded;
    }

    size_t embedded_size() const
    {
        return kEmbeddedCapacity - size_t(std::make_unsigned_t<Char>(m_Embedded[kEmbeddedCapacity]));
    }

    Char* owned_data() { return m_Mode == kStringEmbedded ? m_Embedded : m_Heap.data; }

    bool lies_inside(const Char* p) const
    {
        const uintptr_t begin = reinterpret_cast<uintptr_t>(data());
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        return at >= begin && at < begin + size() * sizeof(Char);
    }

    void set_embedded_empty()
    {
        m_Mode = kStringEmbedded;
        m_Embedded[0] = Char(0);
        m_Embedded[kEmbeddedCapacity] = Char(kEmbeddedCapacity);
    }

    void set_heap(Char* block, size_t capacity, size_t count)
    {
        m_Heap.data = block;
        m_Heap.capacity = capacity;
        m_Heap.size = count;
        m_Mode = kStringHeap;
    }

    // Terminates and records the size of owned characters. With 24 embedded characters the
    // remaining-capacity element is 0 and doubles as the terminator.
    void set_size(size_t n)
    {
        if (m_Mode == kStringEmbedded)
        {
            // n never exceeds the embedded capacity here; the clamp keeps the write in the object anyway.
            const size_t count = n < kEmbeddedCapacity ? n : kEmbeddedCapacity;
            m_Embedded[count] = Char(0);
            m_Embedded[kEmbeddedCapacity] = Char(kEmbeddedCapacity - count);
        }
        else
        {
            m_Heap.data[n] = Char(0);
            m_Heap.size = n;
        }
    }

    // Copies the referenced characters of an external string into owned storage of at least
    // capacity characters; the referenced characters are not touched.
    Char* take_ownership(size_t capacity)
    {
        const Char* source = m_Heap.data;
        const size_t count = m_Heap.size;
        if (capacity <= kEmbeddedCapacity)
        {
            m_Mode = kStringEmbedded;
            copy_chars(m_Embedded, source, count);
            set_size(count);
            return m_Embedded;
        }
        Char* block = allocate(capacity);
        copy_chars(block, source, count);
        block[count] = Char(0);
        set_heap(block, capacity, count);
        return block;
    }

    union
    {
        HeapData m_Heap;
        Char m_Embedded[kEmbeddedCapacity + 1]; // characters, then kEmbeddedCapacity - size
    };
    uint8_t m_Mode;
    MemLabelId m_Label;
};
} // namespace core
