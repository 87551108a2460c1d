#pragma once
// StreamedBinaryRead: the visitor that reads back what StreamedBinaryWrite wrote, field by field in
// the same order, through a CachedReader over the object's byte range. It never swaps bytes and
// trusts no count: a count of elements or bytes that is negative or claims more bytes than remain
// in the range puts the reader out of bounds (as a read past the range would) before anything is
// allocated, and the container is left empty; once the reader is out of bounds every count is
// refused. One transfer, one thread.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/StreamedTransferBase.h"

class Object;
struct LocalSerializedObjectIdentifier;

class StreamedBinaryRead : public StreamedTransferBase<StreamedBinaryRead>
{
public:
    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }

    // The caller sets the flags (and for file reads the resolver and the resource folder), starts the
    // reader with InitRead and ends it with End.
    CachedReader& GetCachedReader() { return m_Reader; }

    void Align() { m_Reader.Align4Read(); }

    template <class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any byte but 0 is true: other bytes are not values a bool may hold.
            uint8_t byte;
            m_Reader.Read(&byte, 1);
            data = byte != 0;
        }
        else
        {
            m_Reader.Read(&data, sizeof(T));
        }
    }
    template <class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferPPtr(PPtr<T>& data)
    {
        data.SetInstanceID(ReadReferenceInstanceID());
    }
    template <class T>
    void TransferImmediatePtr(ImmediatePtr<T>& data)
    {
        data = static_cast<T*>(ReadImmediateReference(TypeOf<T>()));
    }
    // The stored byte count; 0 (out of bounds) when it claims more bytes than remain.
    void TransferTypeless(unsigned* byteSize, const char* name, TransferMetaFlags metaFlags = kMetaNone);
    // The bytes, then alignment; a null destination skips them.
    void TransferTypelessData(unsigned byteSize, void* data, int metaFlags = 0);
    // The StreamingInfo, its path then put under the resource folder.
    void TransferResourceImage(ActiveResourceImage image, const char* name, StreamingInfo& info, void* data,
                               unsigned size, int flags, const Oxlen::Type* type);
    void ReadDirect(void* data, int size);

private:
    // Whether the bytes, or `count` elements of at least `elementSize` bytes, can lie in what remains
    // of the range. When not, the reader is out of bounds.
    bool AreBytesInRange(size_t bytes);
    bool IsCountInRange(int32_t count, size_t elementSize);
    int32_t ReadCount();
    LocalSerializedObjectIdentifier ReadReference();
    int32_t ReadReferenceInstanceID();
    // The referenced object when it is a `type`, otherwise null.
    Object* ReadImmediateReference(const Oxlen::Type* type);

    CachedReader m_Reader;
};

namespace streamed_binary_read_detail
{
template <class T>
void Resize(T& container, size_t count)
{
    container.resize(count);
}

template <class T, size_t Align>
void Resize(dynamic_array<T, Align>& container, size_t count)
{
    if constexpr (kIsBlockCopyable<T>)
        container.resize_uninitialized(count);
    else
        container.resize_initialized(count);
}
} // namespace streamed_binary_read_detail

template <class T>
void StreamedBinaryRead::TransferSTLStyleArray(T& data, TransferMetaFlags)
{
    typedef typename T::value_type Element;
    const int32_t count = ReadCount();
    if (!IsCountInRange(count, kMinimumStreamedSize<Element>))
    {
        streamed_binary_read_detail::Resize(data, 0);
        return;
    }
    streamed_binary_read_detail::Resize(data, size_t(count));
    // A fixed-size container may hold fewer than the stream has; the rest is read and dropped.
    const size_t surplus = size_t(count) - data.size();
    if constexpr (kIsBlockCopyable<Element>)
    {
        if (data.size() != 0)
            m_Reader.Read(data.data(), data.size() * sizeof(Element));
        m_Reader.Skip(surplus * sizeof(Element));
    }
    else
    {
        for (Element& element : data)
            Transfer(element, "data");
        for (size_t i = 0; i < surplus; ++i)
        {
            Element dropped{};
            Transfer(dropped, "data");
        }
    }
}

template <class T>
void StreamedBinaryRead::TransferSTLStyleMap(T& data, TransferMetaFlags)
{
    const int32_t count = ReadCount();
    data.clear();
    if (!IsCountInRange(count, 1))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        std::pair<typename T::key_type, typename T::mapped_type> entry{};
        Transfer(entry, "data");
        data.insert(std::move(entry));
    }
}
