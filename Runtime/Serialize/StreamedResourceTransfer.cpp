// The streamed visitors' transfer of a StreamedResource: "m_Source" (a string, so aligned), then
// "m_Offset" and "m_Size" as 8-byte values. Readers put the source under their resource folder once
// the whole resource is read, so that a refused source leaves the resource empty.
#include "Runtime/File/StreamedResource.h"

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
} // namespace

void StreamedResource::Transfer(StreamedBinaryRead& transfer)
{
    TransferStreamedResource(*this, transfer);
    if (transfer.GetResourceFolder() != nullptr)
        ApplyPathPrefix(transfer.GetResourceFolder());
}

void StreamedResource::Transfer(StreamedBinaryWrite& transfer)
{
    TransferStreamedResource(*this, transfer);
}
