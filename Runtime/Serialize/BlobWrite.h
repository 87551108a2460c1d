#pragma once
// BlobWrite: the transfer visitor that writes a tree of plain structures into one byte array as a
// blob. Each structure is laid out as BlobSize measures it, and what an offset pointer or an array
// points to is appended after everything written so far (depth first, in field order), the pointer
// holding the distance from itself to it. With reduce-copy on, a pointee whose bytes equal bytes
// written before it is dropped again and its pointer aims at those bytes instead. The 64-bit targets
// (and the running player) get 8-byte offsets, the others 4-byte ones; a distance that 4 bytes
// cannot hold fails the write with an error and leaves the array empty. One write, one thread.
//
//     dynamic_array<uint8_t, 16> blob(kMemTempAlloc);
//     BlobWrite write(blob, kNoTransferInstructionFlags, kNoBuildTarget);
//     write.Transfer(constant, "Base");
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/BlobSize.h"
#include "Runtime/Serialize/BuildTargetSelection.h"
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Utilities/DynamicArray.h"

class BlobWrite : public TransferBase
{
public:
    // A structure being written: its blob position, the write offset inside it and its size.
    struct TypeContext
    {
        size_t start;
        size_t cursor;
        size_t size;
    };
    // What reduce-copy needs of a pointer written before its pointee.
    struct ReduceCopyData
    {
        size_t pointerPosition;
        size_t targetPosition;
        size_t sizeBefore;
    };

    BlobWrite(dynamic_array<uint8_t, 16>& data, TransferInstructionFlags flags, BuildTargetPlatform target);

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    void SetVersion(int) {}
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    // Fields place themselves; the stream's padding has no part in a blob.
    void Align() {}

    void SetReduceCopy(bool reduceCopy) { m_ReduceCopy = reduceCopy; }
    bool Uses64BitOffsets() const { return m_Use64BitOffsets; }
    // Offset pointers carry no debug pointer, so no size pass is needed first.
    bool HasOffsetPtrWithDebugPtr() const { return false; }
    // An offset did not fit the target's pointers; the array was emptied when the root closed.
    bool HasFailed() const { return m_Failed; }

    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kMetaNone)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T>
    void Transfer(OffsetPtr<T>& data, const char* name, TransferMetaFlags metaFlags = kMetaNone);
    // The count, the pointer, and the elements as one structure appended behind.
    template <class T>
    void Transfer(OffsetPtrArrayTransfer<T>& data, const char* name, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferBasicData(T& data)
    {
        WriteField(&data, sizeof(T), alignof(T));
    }

    // Opens a structure of `size` zero bytes at the next multiple of `align` behind the blob; the
    // caller writes its fields and pops it. (`value` is the structure being written.)
    void Push(size_t size, const void* value, size_t align);
    void Pop();
    // Writes the open structure's next pointer, aimed at where a pointee aligned to `align` would be
    // appended now; `copy` receives what ReduceCopyImpl needs of it.
    void TransferPtrImpl(bool notNull, ReduceCopyData* copy, size_t align);
    // With reduce-copy on, replaces the pointee just appended by equal bytes found at a multiple of
    // `step` before it, when there are such bytes that mean the same.
    void ReduceCopyImpl(const ReduceCopyData& copy, size_t step);

private:
    // A pointer that reduce-copy aimed before its pointee's position.
    struct Redirection
    {
        size_t pointerPosition;
        size_t targetPosition;
    };

    template <class T>
    void WriteValue(T& data, const BlobLayout& layout);
    template <class T>
    void WritePointer(OffsetPtr<T>& data);

    TypeContext* OpenContext();
    void WriteField(const void* data, size_t size, size_t alignment);
    bool FitsOffset(int64_t offset) const;
    void WriteOffsetAt(size_t position, int64_t offset);
    bool OverlapsOpenStructure(size_t position, size_t size) const;
    // Some pointer at or behind `position` aims before it: bytes equal to those behind `position`
    // elsewhere would not mean the same.
    bool PointsBefore(size_t position) const;

    dynamic_array<uint8_t, 16>& m_Data;
    int m_TargetPlatform;
    bool m_NeedsPush = true;
    bool m_ReduceCopy = false;
    bool m_Use64BitOffsets;
    bool m_Failed = false;
    dynamic_array<TypeContext> m_Context;
    dynamic_array<Redirection> m_Redirections;
};

template <class T>
void BlobWrite::Transfer(T& data, const char*, TransferMetaFlags)
{
    const BlobLayout layout = BlobSize::Measure(data, m_Use64BitOffsets);
    if (!m_NeedsPush)
    {
        WriteValue(data, layout);
        return;
    }
    Push(layout.size, &data, layout.alignment);
    WriteValue(data, layout);
    Pop();
}

template <class T>
void BlobWrite::Transfer(OffsetPtr<T>& data, const char*, TransferMetaFlags)
{
    if (!m_NeedsPush)
    {
        WritePointer(data);
        return;
    }
    const BlobLayout layout = BlobSize::PointerLayout(m_Use64BitOffsets);
    Push(layout.size, &data, layout.alignment);
    WritePointer(data);
    Pop();
}

template <class T>
void BlobWrite::Transfer(OffsetPtrArrayTransfer<T>& data, const char*, TransferMetaFlags)
{
    uint32_t count = uint32_t(data.size());
    TransferBasicData(count);
    if (count == 0)
    {
        TransferPtrImpl(false, nullptr, 1);
        return;
    }
    const BlobLayout element = BlobSize::Measure(*data.begin(), m_Use64BitOffsets);
    // At least 4, and never less than an element needs: the elements are used in place.
    const size_t alignment = std::max(element.alignment, sizeof(uint32_t));
    ReduceCopyData copy;
    TransferPtrImpl(true, &copy, alignment);
    Push(count * element.size, data.data(), alignment);
    for (T& value : data)
        Transfer(value, "data");
    Pop();
    ReduceCopyImpl(copy, alignment);
}

template <class T>
void BlobWrite::WriteValue(T& data, const BlobLayout& layout)
{
    TypeContext* context = OpenContext();
    if (context == nullptr)
        return;
    const size_t begin = (context->cursor + layout.alignment - 1) / layout.alignment * layout.alignment;
    context->cursor = begin;
    SerializeTraits<T>::Transfer(data, *this);
    // A pointee pushed and popped meanwhile leaves this structure on top again.
    OpenContext()->cursor = begin + layout.size;
}

template <class T>
void BlobWrite::WritePointer(OffsetPtr<T>& data)
{
    T* target = data.Get();
    if (target == nullptr)
    {
        TransferPtrImpl(false, nullptr, 1);
        return;
    }
    const size_t alignment = BlobSize::Measure(*target, m_Use64BitOffsets).alignment;
    ReduceCopyData copy;
    TransferPtrImpl(true, &copy, alignment);
    Transfer(*target, "data");
    ReduceCopyImpl(copy, alignment);
}
