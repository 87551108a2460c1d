#include "Runtime/Serialize/SerializedFileFormat.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Serialize/SerializedFileFormatBytes.h"

namespace
{
constexpr uint64_t kAllBits = ~uint64_t(0);
constexpr uint32_t kLargestSmallFormatVersion = kTypeDependencies;

uint64_t WidenFileSize(uint32_t size)
{
    return size == 0xFFFFFFFFu ? kAllBits : size;
}

uint64_t HeaderSize(SerializedFileFormatVersion version)
{
    return version > kLargestSmallFormatVersion ? sizeof(SerializedFileHeaderStoredLarge)
                                                : sizeof(SerializedFileHeaderStored);
}
} // namespace

bool IsEngineVersionOlderThanScriptHashes(const core::string& engineVersion)
{
    if (engineVersion == "0.0.0")
        return false;
    static const OxlenVersion scriptHashVersion(kScriptHashEngineVersion);
    const size_t newline = engineVersion.find('\n');
    const core::string version(engineVersion.c_str(), newline == core::string::npos ? engineVersion.size() : newline,
                               kMemTempAlloc);
    return OxlenVersion(version.c_str()) < scriptHashVersion;
}

bool TypeRecordHasScriptID(bool writerIsOlder, int16_t scriptTypeIndex, int32_t persistentTypeID)
{
    return (!writerIsOlder && scriptTypeIndex >= 0) || persistentTypeID == -1 ||
           persistentTypeID == kDuviZaderadirPersistentTypeID;
}

SerializedFileHeaderResult ReadSerializedFileHeader(const uint8_t* bytes, size_t size, SerializedFileHeader& header)
{
    FormatBytesReader in(bytes, bytes, bytes + size, true);
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t version = 0;
    uint32_t dataOffset = 0;
    // The first 20 bytes are read whatever the version; the 48-byte form reuses the last four.
    if (size < sizeof(SerializedFileHeaderStored) || !in.Read(metadataSize) || !in.Read(fileSize) ||
        !in.Read(version) || !in.Read(dataOffset))
        return kSerializedFileHeaderInvalid;
    header.m_Version = SerializedFileFormatVersion(version);
    if (version > kLargestSmallFormatVersion)
    {
        if (!in.Read(header.m_MetadataSize) || !in.Read(header.m_FileSize) || !in.Read(header.m_DataOffset) ||
            !in.Read(header.m_Endianess) || !in.Skip(7))
            return kSerializedFileHeaderInvalid;
        if (header.m_MetadataSize == kAllBits)
            return kSerializedFileHeaderInvalid;
    }
    else
    {
        header.m_MetadataSize = metadataSize;
        header.m_FileSize = WidenFileSize(fileSize);
        header.m_DataOffset = dataOffset;
        if (!in.Read(header.m_Endianess))
            return kSerializedFileHeaderInvalid;
    }
    if (version == kUnsupportedFormatVersion)
        return kSerializedFileHeaderInvalid;
    if (version > kCurrentSerializeVersion)
        return kSerializedFileHeaderNewerVersion;
    return kSerializedFileHeaderValid;
}

void WriteSerializedFileHeader(const SerializedFileHeader& header, dynamic_array<uint8_t>& out)
{
    FormatBytesWriter writer(out, true);
    if (header.m_Version <= kLargestSmallFormatVersion)
    {
        AssertMsg(header.m_MetadataSize <= 0xFFFFFFFFu && header.m_DataOffset <= 0xFFFFFFFFu &&
                      (header.m_FileSize < 0xFFFFFFFFu || header.m_FileSize == kAllBits),
                  "The sizes do not fit in a 20-byte serialized-file header");
        writer.Write(uint32_t(header.m_MetadataSize));
        writer.Write(uint32_t(header.m_FileSize));
        writer.Write(uint32_t(header.m_Version));
        writer.Write(uint32_t(header.m_DataOffset));
        writer.Write(header.m_Endianess);
        writer.WriteBytes("\0\0\0", 3);
        return;
    }
    // The legacy fields are not read.
    writer.WriteBytes("\0\0\0\0\0\0\0\0", 8);
    writer.Write(uint32_t(header.m_Version));
    writer.WriteBytes("\0\0\0\0", 4);
    writer.Write(header.m_MetadataSize);
    writer.Write(header.m_FileSize);
    writer.Write(header.m_DataOffset);
    writer.Write(header.m_Endianess);
    writer.WriteBytes("\0\0\0\0\0\0\0", 7);
}

bool GetHeaderInfoFromData(const uint8_t* bytes, size_t size, uint64_t& headerSize, uint64_t& metadataSize)
{
    FormatBytesReader in(bytes, bytes, bytes + size, true);
    if (!in.Skip(offsetof(SerializedFileHeaderStoredLarge, m_MetadataSize)) || !in.Read(metadataSize))
        return false;
    headerSize = sizeof(SerializedFileHeaderStoredLarge);
    return true;
}

bool ComputeSerializedFileLayout(const SerializedFileHeader& header, uint64_t start, uint64_t readableSize,
                                 SerializedFileLayout& layout)
{
    const uint64_t fileSize = header.m_FileSize;
    if (start > readableSize || fileSize > readableSize - start)
        return false;
    layout.m_HeaderSize = HeaderSize(header.m_Version);
    if (header.m_Version >= kHeaderAtStart)
    {
        if (fileSize == 0 || fileSize == kAllBits || header.m_DataOffset > fileSize)
            return false;
        // The metadata follows the header inside the file.
        if (layout.m_HeaderSize > fileSize || header.m_MetadataSize > fileSize - layout.m_HeaderSize)
            return false;
        layout.m_EndiannessOffset = header.m_Version > kLargestSmallFormatVersion
                                        ? offsetof(SerializedFileHeaderStoredLarge, m_Endianess)
                                        : offsetof(SerializedFileHeaderStored, m_Endianess);
        layout.m_MetadataOffset = layout.m_HeaderSize;
        layout.m_MetadataSize = header.m_MetadataSize;
        layout.m_DataOffset = header.m_DataOffset;
        layout.m_DataEnd = fileSize;
        return true;
    }
    // Old files end with the endianness byte and the metadata; objects come first.
    if (header.m_MetadataSize < 1 || header.m_MetadataSize > fileSize)
        return false;
    layout.m_EndiannessOffset = fileSize - header.m_MetadataSize;
    layout.m_MetadataOffset = layout.m_EndiannessOffset + 1;
    layout.m_MetadataSize = header.m_MetadataSize - 1;
    layout.m_DataOffset = 0;
    layout.m_DataEnd = layout.m_EndiannessOffset;
    return true;
}
