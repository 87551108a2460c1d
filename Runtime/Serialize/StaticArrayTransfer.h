#pragma once
// StaticArrayTransfer<T, N>: a fixed array of N elements transferred like a vector: its count (N when
// written), then the elements. A reader fills at most the N slots; further stored elements are read
// and dropped, so the stream stays in step, and no slot past N is ever written.
#include <algorithm>
#include <cstddef>

#include "Runtime/Serialize/SerializeTraits.h"

template <class T, size_t N>
class StaticArrayTransfer
{
public:
    typedef T value_type;

    explicit StaticArrayTransfer(T (&data)[N]) : m_Data(data) {}

    // The elements a read filled (N before a read).
    size_t size() const { return m_Size; }
    void resize(size_t count) { m_Size = std::min(count, N); }
    T* data() { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }

private:
    T* m_Data;
    size_t m_Size = N;
};

template <class T, size_t N>
struct SerializeTraits<StaticArrayTransfer<T, N>> : SerializeTraitsForArrays<StaticArrayTransfer<T, N>>
{
    static const char* GetTypeString() { return "staticvector"; }
};
