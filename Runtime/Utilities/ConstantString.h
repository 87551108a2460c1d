#pragma once
// ConstantString: an immutable string handle of one pointer. A text found in the common string
// buffer is referenced there and owns nothing; any other text is copied once into a heap block
// {32-bit reference count, 32-bit label number, characters, NUL} that every copy of the handle
// shares. Reference counts change atomically, so handles may be shared between threads; a single
// handle is used by one thread at a time.
#include <cstddef>

#include "Runtime/Allocator/MemLabel.h"

class ConstantString
{
public:
    ConstantString() = default;
    ConstantString(const ConstantString& other) { assign(other); }
    ~ConstantString() { cleanup(); }

    ConstantString& operator=(const ConstantString& other)
    {
        assign(other);
        return *this;
    }
    ConstantString& operator=(const char* text)
    {
        assign(text, kMemString);
        return *this;
    }

    // Uses the common buffer's copy when there is one; otherwise copies the text under the label's
    // number, charged to the common string table's allocation root.
    void assign(const char* chars, size_t length, const MemLabelId& label);
    void assign(const char* chars, const MemLabelId& label);
    void assign(const ConstantString& other);

    // The common buffer's empty string: equal to "" and owning nothing.
    void create_empty();
    // Releases the text and holds none.
    void cleanup();

    // Null when the handle holds no text.
    const char* c_str() const { return m_Buffer; }
    bool empty() const { return m_Buffer == nullptr || m_Buffer[0] == '\0'; }
    // Whether the text lives in a heap block rather than the common buffer.
    bool owns_heap_block() const;

    bool operator==(const char* text) const;
    bool operator==(const ConstantString& other) const;

private:
    static void Release(const char* buffer);

    const char* m_Buffer = nullptr;
};
static_assert(sizeof(ConstantString) == sizeof(void*), "a constant string is one pointer");
