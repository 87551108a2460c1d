#pragma once
// The serialized-file format: the constants, the two stored header forms and the records other
// files are named by, with the reading and writing of the header. The header is always big-endian;
// the metadata (SerializedFileFormatMetadata.h) is in the byte order the header names. Plain values
// and reentrant functions: the reader of serialized files and the command-line writer both use
// them.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/SerializedFileFormatVersion.h"
#include "Runtime/Utilities/OxlenGUID.h"
#include "Runtime/Utilities/OxlenVersion.h"

template <typename T, size_t Align>
class dynamic_array;

// The target platform this runtime reads.
constexpr uint32_t kSerializedFileTargetPlatform = 9;

// The engine version string the writer stamps, which the reader also requires of files without
// type trees: this build's own version (OXLEN_BUILD_VERSION, "2032.1.0f1" unless configured
// otherwise), so that such files are read only by the build that wrote them.
constexpr const char* kSerializedFileEngineVersion = OxlenVersion::kCurrentVersionString;

// Writers older than this engine version store a script id hash only in the records of
// script-hosting types (persistent type id -1 or 114); from it on, also in every record with a
// script type index. An engine version of exactly "0.0.0" counts as not older.
constexpr char kScriptHashEngineVersion[] = "2019.4.0f1";

// Whether a file whose engine version string is `engineVersion` (the part before any newline)
// was written by an engine older than kScriptHashEngineVersion.
bool IsEngineVersionOlderThanScriptHashes(const core::string& engineVersion);
// Whether a type record of format version 13 or above carries a script id hash. Reference-type
// records always count as written by an engine that is not older.
bool TypeRecordHasScriptID(bool writerIsOlder, int16_t scriptTypeIndex, int32_t persistentTypeID);

// Persistent type ids the format itself distinguishes.
constexpr int32_t kDuviZaderadirPersistentTypeID = 114;
// Objects of this type are always read through their stored type tree.
constexpr int32_t kAlwaysTreeReadPersistentTypeID = 2089858483;

enum SerializedFileEndianness : uint8_t
{
    kSerializedFileLittleEndian = 0,
    kSerializedFileBigEndian = 1,
};

// The header up to version 21, as stored; every field big-endian.
struct SerializedFileHeaderStored
{
    uint32_t m_MetadataSize;
    // 0xFFFFFFFF stands for the largest 64-bit size.
    uint32_t m_FileSize;
    uint32_t m_Version;
    uint32_t m_DataOffset;
    uint8_t m_Endianess;
    uint8_t m_Reserved[3];
};
static_assert(sizeof(SerializedFileHeaderStored) == 20 && offsetof(SerializedFileHeaderStored, m_Version) == 8 &&
                  offsetof(SerializedFileHeaderStored, m_Endianess) == 16,
              "the 20-byte header");

// The header from version 22, as stored; every field big-endian. The first 16 bytes keep the
// older layout, so that the version is found at the same place.
struct SerializedFileHeaderStoredLarge
{
    uint32_t m_LegacyMetadataSize;
    uint32_t m_LegacyFileSize;
    uint32_t m_Version;
    uint32_t m_LegacyDataOffset;
    uint64_t m_MetadataSize;
    uint64_t m_FileSize;
    uint64_t m_DataOffset;
    uint8_t m_Endianess;
    uint8_t m_Reserved[7];
};
static_assert(sizeof(SerializedFileHeaderStoredLarge) == 48 &&
                  offsetof(SerializedFileHeaderStoredLarge, m_Version) == 8 &&
                  offsetof(SerializedFileHeaderStoredLarge, m_MetadataSize) == 16 &&
                  offsetof(SerializedFileHeaderStoredLarge, m_FileSize) == 24 &&
                  offsetof(SerializedFileHeaderStoredLarge, m_DataOffset) == 32 &&
                  offsetof(SerializedFileHeaderStoredLarge, m_Endianess) == 40,
              "the 48-byte header");

// Every file is at least this long, whatever its version.
constexpr size_t kSerializedFileMinimumSize = sizeof(SerializedFileHeaderStoredLarge);

// A header in host byte order, whichever form it was stored in.
struct SerializedFileHeader
{
    uint64_t m_MetadataSize;
    uint64_t m_FileSize;
    SerializedFileFormatVersion m_Version;
    uint64_t m_DataOffset;
    // Versions 9 and above; older files keep it before their metadata (SerializedFileLayout).
    uint8_t m_Endianess;
};

enum SerializedFileHeaderResult
{
    kSerializedFileHeaderValid,
    kSerializedFileHeaderInvalid,
    kSerializedFileHeaderNewerVersion,
};

// Where the parts of a file lie, in bytes from the file's first byte.
struct SerializedFileLayout
{
    uint64_t m_HeaderSize;
    uint64_t m_EndiannessOffset;
    uint64_t m_MetadataOffset;
    uint64_t m_MetadataSize;
    uint64_t m_DataOffset;
    // Objects end at or before it.
    uint64_t m_DataEnd;
};

// Reads the 20-byte header and, when it names a version above 21, the 48-byte one. Refuses
// versions 1 and above 22 (the latter as newer) and a 64-bit metadata size with all bits set.
SerializedFileHeaderResult ReadSerializedFileHeader(const uint8_t* bytes, size_t size, SerializedFileHeader& header);
// The 20-byte form up to version 21, the 48-byte form after.
void WriteSerializedFileHeader(const SerializedFileHeader& header, dynamic_array<uint8_t, 0>& out);
// The header size (48) and the metadata size of a version-22 header, whatever its version field
// says; false when fewer bytes than its metadata size field are given.
bool GetHeaderInfoFromData(const uint8_t* bytes, size_t size, uint64_t& headerSize, uint64_t& metadataSize);
// The layout of a file of that header that starts at `start` in a stream of `readableSize` bytes;
// false when its parts do not fit in the file or the file does not fit in the stream.
bool ComputeSerializedFileLayout(const SerializedFileHeader& header, uint64_t start, uint64_t readableSize,
                                 SerializedFileLayout& layout);

// Another file a file refers to.
struct FileIdentifier
{
    FileIdentifier() : type(0) {}
    explicit FileIdentifier(const MemLabelId& label) : pathName(label), type(0) {}

    core::string pathName;
    int32_t type;
    OxlenGUID guid;
};
