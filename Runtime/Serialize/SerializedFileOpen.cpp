// Opening a serialized file: the reader, the header and the metadata, checked against the file's
// real length and taken over into the file's own records.
#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/AllocationRootScope.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"

namespace
{
// Added to the options of every file; the types it is meant for test it.
constexpr TransferInstructionFlags kSerializedFileOptions = TransferInstructionFlags(0x100);
// What follows the newline of an asset bundle's engine version string when its typeless objects
// may be read by any engine version.
constexpr char kAssetBundleFormatNumber[] = "2";

// `size` bytes at `position` of the stream; false (logged by the reader) when they are not all
// there. No bytes are always there (and an empty destination may be null).
bool ReadStreamBytes(CacheReaderBase& source, uint64_t position, void* data, size_t size)
{
    if (size == 0)
        return true;
    CachedReader reader;
    reader.InitRead(source, size_t(position), size);
    reader.Read(data, size);
    const bool read = !reader.IsOutOfBounds();
    reader.End();
    return read;
}
} // namespace

SerializedFileLoadError SerializedFile::InitializeRead(const core::string& path, ResourceImageGroup& resourceImages,
                                                       size_t cacheSize, bool prefetch,
                                                       TransferInstructionFlags options, VFS::FileSize readOffset,
                                                       VFS::FileSize readSize, CacheReaderBase* cacheReader)
{
    AllocationRootScope root(m_MemLabel);
    m_ReadOffset = readOffset;
    if (cacheReader != nullptr)
        m_CacheReader = cacheReader;
    else if (m_CacheReader == nullptr)
        m_CacheReader = OXLEN_NEW(FileCacherRead, m_MemLabel)(m_MemLabel, path, cacheSize, prefetch);

    const VFS::FileSize length = m_CacheReader->GetFileLength();
    SerializedFileLoadError result = kSerializedFileLoadErrorNone;
    if (cacheReader == nullptr && length == 0 && !IsFileCreated(path))
        result = kSerializedFileLoadErrorMissing;

    // Counted from the start offset, and never past the stream's end whatever size was given.
    const VFS::FileSize available = readOffset <= length ? length - readOffset : 0;
    m_ReadableSize = readSize == kReadToEnd ? available : std::min(readSize, available);
    m_ResourceImageGroup.Clear();
    m_ResourceImageGroup = resourceImages;
    // The file owns the images from here on.
    resourceImages = ResourceImageGroup();
    m_Options = options | kSerializedFileOptions;
    m_IsBigEndian.store((options & kTransferSwapBytes) != 0, std::memory_order_relaxed);

    if (result == kSerializedFileLoadErrorNone)
        result = ReadHeader();
    for (const SerializedType& type : m_Types)
    {
        if (type.m_OldType != nullptr && (type.m_LayoutDiffers.load(std::memory_order_relaxed) != 0 || IsBigEndian()))
        {
            BuildRefTypePoolIfRelevant();
            break;
        }
    }
    if (result != kSerializedFileLoadErrorNone)
        PrintSerializedFileLoadError(path, length, result);
    return result;
}

SerializedFileLoadError SerializedFile::ReadHeader()
{
    if (m_ReadableSize == 0)
        return kSerializedFileLoadErrorEmpty;
    if (m_ReadableSize < kSerializedFileMinimumSize)
        return kSerializedFileLoadErrorUnknown;
    uint8_t headerBytes[kSerializedFileMinimumSize];
    if (!ReadStreamBytes(*m_CacheReader, m_ReadOffset, headerBytes, sizeof(headerBytes)))
        return kSerializedFileLoadErrorUnknown;
    SerializedFileHeader header;
    switch (ReadSerializedFileHeader(headerBytes, sizeof(headerBytes), header))
    {
        case kSerializedFileHeaderValid:
            break;
        case kSerializedFileHeaderNewerVersion:
            return kSerializedFileLoadErrorNewerVersion;
        case kSerializedFileHeaderInvalid:
            return kSerializedFileLoadErrorUnknown;
    }
    // Every size and offset of the header against the bytes the stream really has.
    SerializedFileLayout layout;
    if (!ComputeSerializedFileLayout(header, 0, m_ReadableSize, layout))
        return kSerializedFileLoadErrorUnknown;
    uint8_t endianness = header.m_Endianess;
    if (header.m_Version < kHeaderAtStart &&
        !ReadStreamBytes(*m_CacheReader, m_ReadOffset + layout.m_EndiannessOffset, &endianness, 1))
        return kSerializedFileLoadErrorUnknown;
    if (endianness > kSerializedFileBigEndian)
        return kSerializedFileLoadErrorUnknown;
    m_IsBigEndian.store(endianness == kSerializedFileBigEndian, std::memory_order_relaxed);

    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.resize_uninitialized(size_t(layout.m_MetadataSize));
    if (!ReadStreamBytes(*m_CacheReader, m_ReadOffset + layout.m_MetadataOffset, bytes.data(), bytes.size()))
        return kSerializedFileLoadErrorUnknown;
    SerializedFileMetadata metadata(m_MemLabel);
    switch (ReadSerializedFileMetadata(bytes.data(), bytes.size(), header.m_Version, IsBigEndian(), layout, metadata))
    {
        case kSerializedFileMetadataValid:
            break;
        case kSerializedFileMetadataUnorderedPathIDs:
            return kSerializedFileLoadErrorDuplicateIdentifiers;
        case kSerializedFileMetadataInvalid:
            return kSerializedFileLoadErrorUnknown;
    }
    return AdoptMetadata(metadata, header.m_Version, layout.m_DataOffset);
}

SerializedFileLoadError SerializedFile::AdoptMetadata(SerializedFileMetadata& metadata,
                                                      SerializedFileFormatVersion version, uint64_t dataOffset)
{
    if (!ResolveOlderObjectTypes(metadata, version, dataOffset) || !IsReadableEngineVersion(metadata))
        return kSerializedFileLoadErrorUnknown;
    PatchRemapDeprecatedClasses(metadata);

    if (version >= kTargetPlatform)
        m_TargetPlatform = int32_t(metadata.m_TargetPlatform);
    m_HasTypeTrees = metadata.m_HasTypeTrees;
    m_Types = std::move(metadata.m_Types);
    m_RefTypes = std::move(metadata.m_RefTypes);
    m_ScriptTypes = std::move(metadata.m_ScriptTypes);
    for (const FileIdentifier& external : metadata.m_Externals)
        m_Externals.push_back(external);
    // In ascending path-id order already: the metadata reader refuses any other.
    m_Objects.reserve(metadata.m_Objects.size());
    for (const SerializedObjectRecord& object : metadata.m_Objects)
        m_Objects.push_unsorted(object.pathID,
                                ObjectInfo{dataOffset + object.byteStart, object.byteSize, object.typeIndex});
    return kSerializedFileLoadErrorNone;
}

bool SerializedFile::IsReadableEngineVersion(const SerializedFileMetadata& metadata) const
{
    if (metadata.m_Objects.empty() || metadata.m_HasTypeTrees || (m_Options & kLoadHiddenFromAnyEngineVersion) != 0)
        return true;
    const core::string& version = metadata.m_EngineVersion;
    if (version == kSerializedFileEngineVersion)
        return true;
    const size_t newline = version.find('\n');
    if (newline != core::string::npos && strcmp(version.c_str() + newline + 1, kAssetBundleFormatNumber) == 0)
        return true;
    ErrorStringMsg("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                   GetReaderPathName().c_str(), kSerializedFileEngineVersion, version.c_str());
    return false;
}
