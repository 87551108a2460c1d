#pragma once
// SerializedFile: one open serialized file. InitializeRead reads the header and the metadata once
// (type records with their stored trees, the object table, script type references, external files,
// reference types) and checks them against the file's real length and against each other; ReadObject
// then reads one object on request into an engine object the caller made, with the streamed reader
// when the stored layout matches the running type and with the type-tree-driven reader when it
// differs or the file is big-endian. The persistent manager owns every open file and serializes the
// reads of one file (ReadObject is const; the per-record layout comparison is published
// atomically). Reference counted: the opener holds the first reference.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/ResourceImageGroup.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/DynamicBlockArray.h"
#include "Runtime/Utilities/VectorMap.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class CacheReaderBase;
class ILSOIResolver;
class Object;
class TypeTreeIterator;

// The result of opening a file; PrintSerializedFileLoadError names each.
enum SerializedFileLoadError
{
    kSerializedFileLoadErrorUnknown = -1,
    kSerializedFileLoadErrorNone = 0,
    kSerializedFileLoadErrorNewerVersion = 1,
    kSerializedFileLoadErrorTooLarge = 2,
    kSerializedFileLoadErrorMergeConflict = 3,
    kSerializedFileLoadErrorEmpty = 4,
    kSerializedFileLoadErrorDuplicateIdentifiers = 5,
    kSerializedFileLoadErrorMissing = 6,
};

// Logs the error of the code as coming from the reader; nothing for success and unknown codes.
void PrintSerializedFileLoadError(const core::string& path, uint64_t fileSize, SerializedFileLoadError error);

class SerializedFile
{
public:
    typedef ::SerializedType SerializedType;

    struct ObjectInfo
    {
        // From the first byte of the serialized file, the data offset included.
        uint64_t byteStart;
        uint32_t byteSize;
        // Into the type records.
        uint32_t typeID;
    };
    typedef stl_allocator<std::pair<long long, ObjectInfo>, kMemSerializationId> ObjectAllocator;
    typedef vector_map<long long, ObjectInfo, std::less<long long>, ObjectAllocator> ObjectMap;

    // Opening option: the file's objects are hidden (hide flags 61), and a file without type trees
    // is read whatever engine version wrote it.
    static constexpr TransferInstructionFlags kLoadHiddenFromAnyEngineVersion = TransferInstructionFlags(0x1000000);

    // The size that reads the stream to its end.
    static constexpr VFS::FileSize kReadToEnd = ~VFS::FileSize(0);

    // An empty file whose records live under `label`. Made under kMemSerialization.
    explicit SerializedFile(const MemLabelId& label);
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    void Retain();
    // The last release destroys the file, its cache reader and its resource images.
    void Release();

    // Opens the file that starts at `readOffset` of the stream `path` names and spans `readSize`
    // bytes from there (kReadToEnd: the rest of the stream). Reads through `cacheReader` when given,
    // else through the reader the file holds, else through a new file cacher of `cacheSize`-byte
    // blocks; the file owns whichever reader it holds and takes over the resource images. A failure
    // is logged with PrintSerializedFileLoadError; the caller then releases the file.
    SerializedFileLoadError InitializeRead(const core::string& path, ResourceImageGroup& resourceImages,
                                           size_t cacheSize, bool prefetch, TransferInstructionFlags options,
                                           VFS::FileSize readOffset = 0, VFS::FileSize readSize = kReadToEnd,
                                           CacheReaderBase* cacheReader = nullptr);

    // Replaces the reader pointer; the caller keeps the ownership of both.
    void SetCacheReader(CacheReaderBase* cacheReader) { m_CacheReader = cacheReader; }
    CacheReaderBase* GetCacheReader() const { return m_CacheReader; }
    // Content files resolve the references of the objects ReadObject reads through `resolver`
    // instead of the persistent manager; null (the default) restores that. The caller keeps it.
    void SetResolver(ILSOIResolver* resolver) { m_Resolver = resolver; }

    // Reads the object `fileID` into `object` through `cacheReader`. True when it was read: false
    // (nothing read) when the file has no such object, and false when the object's data reached
    // outside its bytes (logged): the object then holds partial data and must be discarded.
    // `oldTypeTree` receives the stored tree (may be null), `didTypeTreeChange` whether the
    // type-tree-driven reader read it; either may be null.
    [[nodiscard]] bool ReadObject(long long fileID, ObjectCreationMode mode, bool isPersistent,
                                  const TypeTree** oldTypeTree, bool* didTypeTreeChange, Object& object,
                                  CacheReaderBase& cacheReader) const;

    // What producing the object needs: its type (a registered type, a stub, or null), its script
    // reference ({-1, 0} when none) and the label objects of this file are made under.
    bool GetProduceData(long long fileID, const Oxlen::Type*& type, LocalSerializedObjectIdentifier& script,
                        MemLabelId& label) const;
    // In object-table order, the path ids of the objects whose type can be produced.
    void GetAllFileIDs(dynamic_array<long long>& ids, dynamic_array<const ObjectInfo*>* infos = nullptr) const;
    // In the order of the objects' bytes (of objects that start at the same byte only the last in
    // path-id order), the path ids of the objects of registered types.
    void GetAllFileIDsByteSorted(dynamic_array<long long>& ids,
                                 dynamic_array<const ObjectInfo*>* infos = nullptr) const;

    // Reads the 8-byte script reference ("m_Script") of an object whose stored tree is `root`, at the
    // object's `position` in the stream, out of its `byteSize` bytes. False when the tree has no such
    // field at a fixed offset, or when the reference does not lie inside the object.
    static bool ExtractScriptTypeReference(const TypeTreeIterator& root, size_t position, size_t byteSize,
                                           CacheReaderBase& reader, bool swap,
                                           LocalSerializedObjectIdentifier& reference);
    // The header size (48) and metadata size of a version-22 header's bytes.
    static bool GetHeaderInfoFromData(const uint8_t* bytes, size_t size, uint64_t& headerSize, uint64_t& metadataSize);

    // The pool of the reference types' trees, by signature hash; built once, when there are any.
    void BuildRefTypePoolIfRelevant();

    const dynamic_array<SerializedType>& GetTypes() const { return m_Types; }
    const dynamic_array<SerializedType>& GetRefTypes() const { return m_RefTypes; }
    const ObjectMap& GetObjects() const { return m_Objects; }
    const dynamic_array<LocalSerializedObjectIdentifier>& GetScriptTypes() const { return m_ScriptTypes; }
    const dynamic_block_array<FileIdentifier, 64>& GetExternalRefs() const { return m_Externals; }
    const TypeTree::Pool* GetRefTypePool() const { return m_RefTypePool; }
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImageGroup; }
    const MemLabelId& GetMemoryLabel() const { return m_MemLabel; }
    bool IsBigEndian() const { return m_IsBigEndian.load(std::memory_order_relaxed); }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    TransferInstructionFlags GetOptions() const { return m_Options; }
    VFS::FileSize GetReadOffset() const { return m_ReadOffset; }
    VFS::FileSize GetReadableSize() const { return m_ReadableSize; }

    // For a scope: the file reads through a temporary file cacher of 1 MB blocks with read-ahead
    // (for reading a whole file in order), then through its own reader again. Only a reader over a
    // file of the file system is replaced: a cacher over any other stream would read other bytes.
    class AutoFileCacherReadOverride
    {
    public:
        explicit AutoFileCacherReadOverride(SerializedFile* file);
        ~AutoFileCacherReadOverride();
        AutoFileCacherReadOverride(const AutoFileCacherReadOverride&) = delete;
        AutoFileCacherReadOverride& operator=(const AutoFileCacherReadOverride&) = delete;

    private:
        SerializedFile* m_File;
        CacheReaderBase* m_Remembered;
        CacheReaderBase* m_Override;
    };

private:
    ~SerializedFile();

    SerializedFileLoadError ReadHeader();
    // The parsed metadata checked, completed for older format versions and taken over.
    SerializedFileLoadError AdoptMetadata(SerializedFileMetadata& metadata, SerializedFileFormatVersion version,
                                          uint64_t dataOffset);
    // Up to format version 16, objects carry their class id, script type index and stripped flag:
    // records whose type differs from an object's class, or whose script or stripped flag differs
    // among their objects, are split; up to 10, scripts are read out of the objects' data.
    bool ResolveOlderObjectTypes(SerializedFileMetadata& metadata, SerializedFileFormatVersion version,
                                 uint64_t dataOffset);
    // Typeless files are only read by the engine version that wrote them.
    bool IsReadableEngineVersion(const SerializedFileMetadata& metadata) const;
    core::string GetReaderPathName() const;

    dynamic_array<SerializedType> m_Types;
    dynamic_array<SerializedType> m_RefTypes;
    TypeTree::Pool* m_RefTypePool;
    MemLabelId m_MemLabel;
    VFS::FileSize m_ReadOffset;
    // Bytes from m_ReadOffset that may be read.
    VFS::FileSize m_ReadableSize;
    ObjectMap m_Objects;
    std::atomic<bool> m_IsBigEndian;
    TransferInstructionFlags m_Options;
    bool m_HasTypeTrees;
    int32_t m_TargetPlatform;
    dynamic_array<LocalSerializedObjectIdentifier> m_ScriptTypes;
    dynamic_block_array<FileIdentifier, 64> m_Externals;
    CacheReaderBase* m_CacheReader;
    ILSOIResolver* m_Resolver = nullptr;
    ResourceImageGroup m_ResourceImageGroup;
    std::atomic<int32_t> m_RefCount;
};
