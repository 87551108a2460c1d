#include "Runtime/Serialize/StreamedBinaryRead.h"

#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/ReadReferenceResolution.h"
#include "Runtime/Serialize/StreamingInfo.h"

int32_t StreamedBinaryRead::ReadCount()
{
    int32_t count = 0;
    m_Reader.Read(&count, sizeof(count));
    return count;
}

bool StreamedBinaryRead::AreBytesInRange(size_t bytes)
{
    // Out of bounds, reads leave the position where it is: every count would be checked against the
    // same bytes again, and a run of them could claim those bytes over and over.
    if (!m_Reader.IsOutOfBounds() && bytes <= m_Reader.GetRemainingBytes())
        return true;
    m_Reader.OutOfBoundsError(m_Reader.GetPosition(), bytes);
    return false;
}

bool StreamedBinaryRead::IsCountInRange(int32_t count, size_t elementSize)
{
    // Both factors are below 2^32: the product fits.
    return AreBytesInRange(count >= 0 ? size_t(count) * elementSize : SIZE_MAX);
}

LocalSerializedObjectIdentifier StreamedBinaryRead::ReadReference()
{
    LocalSerializedObjectIdentifier identifier;
    m_Reader.Read(&identifier.localSerializedFileIndex, sizeof(identifier.localSerializedFileIndex));
    m_Reader.Read(&identifier.localIdentifierInFile, sizeof(identifier.localIdentifierInFile));
    return identifier;
}

int32_t StreamedBinaryRead::ReadReferenceInstanceID()
{
    return ResolveReadReference(*this, ReadReference());
}

Object* StreamedBinaryRead::ReadImmediateReference(const Oxlen::Type* type)
{
    return ResolveReadImmediateReference(*this, ReadReference(), type);
}

void StreamedBinaryRead::TransferTypeless(unsigned* byteSize, const char*, TransferMetaFlags)
{
    m_Reader.Read(byteSize, sizeof(*byteSize));
    if (!AreBytesInRange(*byteSize))
        *byteSize = 0;
}

void StreamedBinaryRead::TransferTypelessData(unsigned byteSize, void* data, int)
{
    if (byteSize == 0)
        return;
    if (data != nullptr)
        m_Reader.Read(data, byteSize);
    else
        m_Reader.Skip(byteSize);
    Align();
}

void StreamedBinaryRead::TransferResourceImage(ActiveResourceImage, const char* name, StreamingInfo& info, void*,
                                               unsigned, int, const Oxlen::Type*)
{
    Transfer(info, name);
    info.ApplyResourceFolder(m_ResourceFolder);
}

void StreamedBinaryRead::ReadDirect(void* data, int size)
{
    if (size > 0)
        m_Reader.Read(data, size_t(size));
}
