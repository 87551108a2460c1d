#pragma once
// StreamedBinaryWrite: the visitor that writes a type's fields as a byte stream in native byte
// order, without names or headers: scalars as their bytes, arrays and strings as a 32-bit count and
// the elements, references as a 32-bit file id followed by a 64-bit path id, and zero padding where
// a type calls Align. StreamedBinaryRead reads the same stream back. One transfer, one thread.
#include <cstdint>
#include <utility>

#include "Runtime/Logging/Assert.h"
#include "Runtime/Serialize/BuildTargetSelection.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/StreamedTransferBase.h"

class StreamedBinaryWrite : public StreamedTransferBase<StreamedBinaryWrite>
{
public:
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }

    // Sets the flags, clears the user data, keeps the target and the provider; the caller starts the
    // returned writer with InitWrite.
    CachedWriter& Init(TransferInstructionFlags flags, BuildTargetSelection target, RegistryProvider* provider);
    CachedWriter& GetCachedWriter() { return m_Writer; }
    BuildTargetSelection GetBuildTarget() const { return m_Target; }

    void Align() { m_Writer.Align4Write(); }

    template <class T>
    void TransferBasicData(T& data)
    {
        m_Writer.Write(&data, sizeof(T));
    }
    template <class T>
    void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kMetaNone);
    template <class T>
    void TransferPPtr(PPtr<T>& data)
    {
        WriteReference(data.GetInstanceID());
    }
    template <class T>
    void TransferImmediatePtr(ImmediatePtr<T>& data)
    {
        const T* target = data;
        WriteReference(target != nullptr ? target->GetInstanceID() : 0);
    }
    void TransferTypeless(unsigned* byteSize, const char* name, TransferMetaFlags metaFlags = kMetaNone);
    void TransferTypelessData(unsigned byteSize, void* data, int metaFlags = 0);
    void TransferResourceImage(ActiveResourceImage image, const char* name, StreamingInfo& info, void* data,
                               unsigned size, int flags, const Oxlen::Type* type);

private:
    // With kTransferFileLocalIds the file-local identifier of the object, otherwise the instance id
    // itself with path id 0.
    void WriteReference(int32_t instanceID);
    void WriteCount(size_t count);

    CachedWriter m_Writer;
    BuildTargetSelection m_Target;
};

template <class T>
void StreamedBinaryWrite::TransferSTLStyleArray(T& data, TransferMetaFlags)
{
    typedef typename T::value_type Element;
    WriteCount(data.size());
    if constexpr (kIsBlockCopyable<Element> && requires(const T& container) { container.data(); })
    {
        m_Writer.Write(std::as_const(data).data(), data.size() * sizeof(Element));
    }
    else
    {
        for (Element& element : data)
            Transfer(element, "data");
    }
}

template <class T>
void StreamedBinaryWrite::TransferSTLStyleMap(T& data, TransferMetaFlags)
{
    typedef typename T::key_type Key;
    WriteCount(data.size());
    for (auto& entry : data)
    {
        Transfer(const_cast<Key&>(entry.first), "first");
        Transfer(entry.second, "second");
    }
}
