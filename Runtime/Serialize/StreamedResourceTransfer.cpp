// The binary visitors' transfer of a StreamedResource: "m_Source" (a string, so aligned), then
// "m_Offset" and "m_Size" as 8-byte values. Readers put the source under their resource folder once
// the whole resource is read, so that a refused source leaves the resource empty.
#include "Runtime/File/StreamedResource.h"

#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
template <class TransferFunction>
void TransferStreamedResource(StreamedResource& resource, TransferFunction& transfer)
{
    transfer.Transfer(resource.m_Source, "m_Source", kMetaInternal);
    transfer.Transfer(resource.m_Offset, "m_Offset", kMetaInternal);
    transfer.Transfer(resource.m_Size, "m_Size", kMetaInternal);
}

template <class TransferFunction>
void ReadStreamedResource(StreamedResource& resource, TransferFunction& transfer)
{
    TransferStreamedResource(resource, transfer);
    if (transfer.GetResourceFolder() != nullptr)
        resource.ApplyPathPrefix(transfer.GetResourceFolder());
}
} // namespace

void StreamedResource::Transfer(SafeBinaryRead& transfer)
{
    ReadStreamedResource(*this, transfer);
}

void StreamedResource::Transfer(StreamedBinaryRead& transfer)
{
    ReadStreamedResource(*this, transfer);
}

void StreamedResource::Transfer(StreamedBinaryWrite& transfer)
{
    TransferStreamedResource(*this, transfer);
}
