#pragma once
// BlobSize: measures the blob form of one structure, without what it points to, by the layout that
// BlobWrite writes: each field at the next multiple of its alignment, scalars as their bytes, offset
// pointers 8 or 4 bytes wide as the target's offsets are, an array as its 32-bit count and its
// pointer, and the structure's size rounded up to its alignment, the largest of its fields'. With
// 8-byte offsets this is the structure's layout in memory, which lets a blob be used in place.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

struct BlobLayout
{
    size_t size;
    size_t alignment;
};

class BlobSize : public TransferBase
{
public:
    explicit BlobSize(bool use64BitOffsets) : m_Use64BitOffsets(use64BitOffsets) {}

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    void SetVersion(int) {}
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    // Fields place themselves; the stream's padding has no part in a blob.
    void Align() {}

    template <class T>
    void Transfer(T& data, const char*, TransferMetaFlags = kMetaNone)
    {
        Add(Measure(data, m_Use64BitOffsets));
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kMetaNone)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T>
    void Transfer(OffsetPtrArrayTransfer<T>&, const char*, TransferMetaFlags = kMetaNone)
    {
        Add({sizeof(uint32_t), alignof(uint32_t)});
        Add(PointerLayout(m_Use64BitOffsets));
    }
    template <class T>
    void TransferBasicData(T&)
    {
        Add({sizeof(T), alignof(T)});
    }

    // What was measured so far, as one structure.
    BlobLayout GetLayout() const { return {(m_Size + m_Alignment - 1) / m_Alignment * m_Alignment, m_Alignment}; }

    static BlobLayout PointerLayout(bool use64BitOffsets)
    {
        const size_t width = use64BitOffsets ? sizeof(int64_t) : sizeof(int32_t);
        return {width, width};
    }
    template <class T>
    static BlobLayout Measure(T& data, bool use64BitOffsets)
    {
        if constexpr (std::is_arithmetic_v<T>)
            return {sizeof(T), alignof(T)};
        else
        {
            BlobSize size(use64BitOffsets);
            SerializeTraits<T>::Transfer(data, size);
            return size.GetLayout();
        }
    }
    template <class T>
    static BlobLayout Measure(OffsetPtr<T>&, bool use64BitOffsets)
    {
        return PointerLayout(use64BitOffsets);
    }

private:
    void Add(BlobLayout field)
    {
        m_Size = (m_Size + field.alignment - 1) / field.alignment * field.alignment + field.size;
        if (field.alignment > m_Alignment)
            m_Alignment = field.alignment;
    }

    size_t m_Size = 0;
    size_t m_Alignment = 1;
    bool m_Use64BitOffsets;
};
