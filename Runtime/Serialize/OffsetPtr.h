#pragma once
// OffsetPtr<T>: a pointer stored as the signed distance in bytes from the field itself to its
// target, 0 meaning null, so that a block holding a structure and everything it points to can be
// copied or mapped anywhere and used in place (a blob). Copying an OffsetPtr keeps its target, not
// its distance. OffsetPtrArrayTransfer presents the (count, OffsetPtr) pair by which such structures
// hold arrays to the transfer visitors.
#include <cstddef>
#include <cstdint>

template <class T>
class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr& other) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }

    void Set(T* target) { m_Offset = target != nullptr ? intptr_t(target) - intptr_t(this) : 0; }
    T* Get() const { return m_Offset != 0 ? reinterpret_cast<T*>(intptr_t(this) + intptr_t(m_Offset)) : nullptr; }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // The stored distance, for code that lays blobs out by offsets rather than addresses.
    int64_t GetOffset() const { return m_Offset; }
    void SetOffset(int64_t offset) { m_Offset = offset; }

private:
    int64_t m_Offset = 0;
};

template <class T>
class OffsetPtrArrayTransfer
{
public:
    typedef T value_type;

    OffsetPtrArrayTransfer(OffsetPtr<T>& data, uint32_t& size) : m_Data(data), m_Size(size) {}

    size_t size() const { return m_Size; }
    T* data() const { return m_Data.Get(); }
    T* begin() const { return m_Data.Get(); }
    T* end() const { return m_Data.Get() + m_Size; }

private:
    OffsetPtr<T>& m_Data;
    uint32_t& m_Size;
};
