#pragma once
// The runtime's native memory: everything that holds no managed reference (class, method and field
// records, names, tables) goes through the memory callbacks that the host installs. Each block
// remembers the table that allocated it, so a block is always freed through the table it came from,
// even when the host replaces the table in between. Shutdown frees every block the runtime made.
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct NatrunMemoryCallbacks;

namespace natrun
{
void SetMemoryCallbacks(const NatrunMemoryCallbacks* callbacks);
// Null when the installed table refuses (after the host destroyed its allocator).
void* Allocate(size_t size);
void* AllocateZeroed(size_t size);
void Free(void* block);
// A copy of the text, or null for null.
char* DuplicateText(const char* text);

template <typename T, typename... Arguments>
T* New(Arguments&&... arguments)
{
    void* block = Allocate(sizeof(T));
    return block != nullptr ? new (block) T(std::forward<Arguments>(arguments)...) : nullptr;
}

template <typename T>
void Delete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    Free(object);
}

// The standard containers' allocator over the callbacks.
template <typename T>
struct Allocator
{
    typedef T value_type;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        void* block = Allocate(count * sizeof(T));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { Free(block); }
    template <typename U>
    bool operator==(const Allocator<U>&) const
    {
        return true;
    }
};

template <typename T>
using Vector = std::vector<T, Allocator<T>>;
using String = std::basic_string<char, std::char_traits<char>, Allocator<char>>;
template <typename Key, typename Value, typename Hash = std::hash<Key>>
using HashMap = std::unordered_map<Key, Value, Hash, std::equal_to<Key>, Allocator<std::pair<const Key, Value>>>;

struct StringHash
{
    size_t operator()(const String& text) const { return std::hash<std::string_view>()(text); }
};
} // namespace natrun

namespace natrun
{
// A text for the host, which releases it with natrun_free.
char* HostText(const char* text, size_t length);
} // namespace natrun
