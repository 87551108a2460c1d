#include "Runtime/Serialize/StreamedBinaryWrite.h"

#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/StreamingInfo.h"

CachedWriter& StreamedBinaryWrite::Init(TransferInstructionFlags flags, BuildTargetSelection target,
                                        RegistryProvider* provider)
{
    m_Flags = flags;
    m_UserData = nullptr;
    m_Target = target;
    m_RegistryProvider = provider;
    return m_Writer;
}

void StreamedBinaryWrite::WriteCount(size_t count)
{
    AssertMsg(count <= size_t(INT32_MAX), "a container of more than 2^31 - 1 elements has no stream form");
    int32_t stored = int32_t(count);
    m_Writer.Write(&stored, sizeof(stored));
}

void StreamedBinaryWrite::WriteReference(int32_t instanceID)
{
    LocalSerializedObjectIdentifier identifier;
    if (NeedsInstanceIDRemapping())
        InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
    else
        identifier.localSerializedFileIndex = instanceID;
    m_Writer.Write(&identifier.localSerializedFileIndex, sizeof(identifier.localSerializedFileIndex));
    m_Writer.Write(&identifier.localIdentifierInFile, sizeof(identifier.localIdentifierInFile));
}

void StreamedBinaryWrite::TransferTypeless(unsigned* byteSize, const char*, TransferMetaFlags)
{
    m_Writer.Write(byteSize, sizeof(*byteSize));
}

void StreamedBinaryWrite::TransferTypelessData(unsigned byteSize, void* data, int)
{
    if (byteSize == 0)
        return;
    m_Writer.Write(data, byteSize);
    Align();
}

void StreamedBinaryWrite::TransferResourceImage(ActiveResourceImage, const char* name, StreamingInfo& info, void*,
                                                unsigned, int, const Oxlen::Type*)
{
    Transfer(info, name);
}
