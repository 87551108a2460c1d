#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "Runtime/Allocator/AllocationRootScope.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Serialize/TypeTreeQueries.h"
#include "Runtime/Utilities/NumberText.h"

namespace
{
typedef profiling::Marker::MetadataDesc Desc;

constinit Desc s_ReadObjectTypeDesc{nullptr, kOxlenProfilerMarkerDataTypeString, kOxlenProfilerMarkerDataUnitUndefined,
                                    "Type"};
constinit Desc s_ReadObjectSizeDesc{&s_ReadObjectTypeDesc, kOxlenProfilerMarkerDataTypeUInt64,
                                    kOxlenProfilerMarkerDataUnitBytes, "SizeBytes"};
constinit Desc s_ReadObjectOffsetDesc{&s_ReadObjectSizeDesc, kOxlenProfilerMarkerDataTypeUInt64,
                                      kOxlenProfilerMarkerDataUnitBytes, "Offset"};
constinit Desc s_ReadObjectPathDesc{&s_ReadObjectOffsetDesc, kOxlenProfilerMarkerDataTypeString,
                                    kOxlenProfilerMarkerDataUnitUndefined, "Path"};
profiling::Marker s_ReadObjectMarker(profiling::kProfilerCategoryLoading, "ReadObjectFromSerializedFile", 0,
                                     &s_ReadObjectPathDesc);

// The sample of one object read, with the file, the place and the type it names; the texts are
// only made while someone listens.
class ReadObjectSample
{
public:
    ReadObjectSample(const CacheReaderBase* reader, uint64_t offset, uint64_t size, const Object& object)
        : m_Active(profiling::HasCallbacks(&s_ReadObjectMarker) || profiling::IsRecording()), m_Path(kMemTempAlloc),
          m_Type(kMemTempAlloc)
    {
        if (!m_Active)
            return;
        if (reader != nullptr)
        {
            const core::string_ref path = reader->GetPathName();
            m_Path.assign(path.data(), path.size());
        }
        m_Type = object.GetType()->GetFullName();
        const ProfilerMarkerData values[] = {
            {kOxlenProfilerMarkerDataTypeString, {}, 0, m_Path.c_str()},
            {kOxlenProfilerMarkerDataTypeUInt64, {}, sizeof(offset), &offset},
            {kOxlenProfilerMarkerDataTypeUInt64, {}, sizeof(size), &size},
            {kOxlenProfilerMarkerDataTypeString, {}, 0, m_Type.c_str()},
        };
        profiler_emit(&s_ReadObjectMarker, kOxlenProfilerMarkerEventTypeBegin, 4, values);
    }
    ~ReadObjectSample()
    {
        if (m_Active)
            profiler_end(&s_ReadObjectMarker);
    }
    ReadObjectSample(const ReadObjectSample&) = delete;
    ReadObjectSample& operator=(const ReadObjectSample&) = delete;

private:
    bool m_Active;
    core::string m_Path;
    core::string m_Type;
};

constexpr uint64_t kLargestSerializedFileSize = ~uint64_t(0);
// Hide flags of objects of a file opened with SerializedFile::kLoadHiddenFromAnyEngineVersion.
constexpr uint32_t kHiddenObjectFlags = 61;
constexpr size_t kOverrideCacheSize = 1048576;

// A registered type, not the registry's stand-in for an unknown id.
bool IsRegisteredType(const Oxlen::Type* type)
{
    return type != nullptr && Oxlen::Type::FindTypeByPersistentTypeID(type->persistentTypeID) == type;
}

// The object read `read` bytes of its `expected`.
void OutOfBoundsReadingError(const Oxlen::Type* type, int expected, int read, const Object&)
{
    if (type == nullptr)
    {
        ErrorStringMsg("Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)", read,
                       expected);
    }
    else if (HasAttribute<ManagedObjectHostAttribute>(type))
    {
        // Script hosts do not name their script yet: no script is ever known as loaded.
        ErrorStringMsg("A scripted object (%s) has a different serialization layout when loading. (Read %d bytes but "
                       "expected %d bytes)\nDid you #ifdef OXLEN_EDITOR a section of your serialized properties in "
                       "any of your scripts?",
                       "script unknown or not yet loaded", read, expected);
    }
    else if (IsRegisteredType(type))
    {
        ErrorStringMsg("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                       type->GetName(), read, expected);
    }
    else
    {
        ErrorStringMsg("Mismatched serialization in the unknown class with type id '%d'. (Read %d bytes but expected "
                       "%d bytes)",
                       type->persistentTypeID, read, expected);
    }
}

int ClampToInt(size_t value)
{
    return value > size_t(INT_MAX) ? INT_MAX : int(value);
}
} // namespace

void PrintSerializedFileLoadError(const core::string& path, uint64_t fileSize, SerializedFileLoadError error)
{
    const char* name = path.c_str();
    switch (error)
    {
        case kSerializedFileLoadErrorUnknown:
            ErrorStringMsg("Unknown error occurred while loading '%s'.", name);
            break;
        case kSerializedFileLoadErrorNewerVersion:
            ErrorStringMsg(
                "Failed to load '%s'. File may be corrupted or was serialized with a newer version of Oxlen.", name);
            break;
        case kSerializedFileLoadErrorTooLarge:
            ErrorStringMsg("Serialized file size of %s (%llu bytes) exceeds maximum. File name: '%s'.  Serialized "
                           "files over %s (%llu bytes) cannot be loaded by the player.  Some likely ways to reduce "
                           "this are utilizing asset bundles, re-balancing asset locations, or limiting their "
                           "serialized size e.g. limiting the maximum texture sizes.",
                           FormatBytes((long long)fileSize).c_str(), (unsigned long long)fileSize, name,
                           FormatBytes((long long)kLargestSerializedFileSize).c_str(),
                           (unsigned long long)kLargestSerializedFileSize);
            break;
        case kSerializedFileLoadErrorMergeConflict:
            ErrorStringMsg("The file '%s' seems to have merge conflicts. Please open it in a text editor and fix the "
                           "merge.\n",
                           name);
            break;
        case kSerializedFileLoadErrorEmpty:
            ErrorStringMsg("Error loading the file '%s'. File is either empty or corrupted, please verify the file "
                           "contents.",
                           name);
            break;
        case kSerializedFileLoadErrorDuplicateIdentifiers:
            ErrorStringMsg("Error loading the file '%s'. File has multiple objects with same identifiers. Probably "
                           "caused by a merge.",
                           name);
            break;
        case kSerializedFileLoadErrorMissing:
            ErrorStringMsg("Error loading the file '%s'. File does not exist.", name);
            break;
        case kSerializedFileLoadErrorNone:
            break;
    }
}

SerializedFile::SerializedFile(const MemLabelId& label)
    : m_Types(label), m_RefTypes(label), m_RefTypePool(nullptr), m_MemLabel(label), m_ReadOffset(0), m_ReadableSize(0),
      m_Objects(std::less<long long>(), ObjectAllocator(label)), m_IsBigEndian(false),
      m_Options(kNoTransferInstructionFlags), m_HasTypeTrees(false), m_TargetPlatform(-2), m_ScriptTypes(label),
      m_Externals(label), m_CacheReader(nullptr), m_RefCount(1)
{
}

SerializedFile::~SerializedFile()
{
    if (m_CacheReader != nullptr)
        OXLEN_DELETE(m_CacheReader, m_MemLabel);
    m_ResourceImageGroup.Clear();
    if (m_RefTypePool != nullptr)
        m_RefTypePool->Release();
}

void SerializedFile::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
}

void SerializedFile::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    this->~SerializedFile();
    free_alloc_internal(this, kMemSerialization, __FILE__, __LINE__);
}

bool SerializedFile::ReadObject(long long fileID, ObjectCreationMode mode, bool isPersistent,
                                const TypeTree** oldTypeTree, bool* didTypeTreeChange, Object& object,
                                CacheReaderBase& cacheReader) const
{
    if (didTypeTreeChange != nullptr)
        *didTypeTreeChange = false;
    const ObjectMap::const_iterator found = m_Objects.find(fileID);
    if (found == m_Objects.end())
        return false;
    const ObjectInfo& info = found->second;
    const SerializedType& type = m_Types[info.typeID];

    const ReadObjectSample sample(m_CacheReader, m_ReadOffset, info.byteSize, object);
    AllocationRootScope noRoot(kMemDefault);

    if (m_HasTypeTrees && type.m_CanCompareLayout && type.m_LayoutDiffers.load(std::memory_order_acquire) == -1)
        type.CompareAgainstNewType(object, m_RefTypes, m_Options);
    object.SetIsPersistent(isPersistent);

    bool read = true;
    const bool bigEndian = IsBigEndian();
    if (info.byteSize == 0)
    {
        object.Reset();
    }
    else
    {
        const size_t position = size_t(m_ReadOffset + info.byteStart);
        const size_t size = info.byteSize;
        TransferInstructionFlags flags = m_Options | kTransferFileLocalIds;
        if (bigEndian)
            flags = flags | kTransferSwapBytes;
        if (mode == kCreateOffMainThread)
            flags = flags | kTransferOffMainThread;
        if (type.m_OldType != nullptr && (type.m_LayoutDiffers.load(std::memory_order_acquire) != 0 || bigEndian))
        {
            // A copy of the stored tree, so that the reader sees the file's reference types.
            TypeTree stored(*type.m_OldType);
            stored.SetReferencedTypes(m_RefTypePool, true);
            SafeBinaryRead transfer;
            CachedReader& cache = transfer.Init(stored.Root(), position, int64_t(size), flags, nullptr);
            transfer.SetResolver(m_Resolver);
            cache.InitRead(cacheReader, position, size);
            object.Reset();
            object.VirtualRedirectTransfer(transfer);
            const size_t end = cache.End();
            read = !cache.IsOutOfBounds();
            // Fields the running type does not name are skipped: fewer bytes are no fault here.
            if (end - position > size)
                OutOfBoundsReadingError(type.m_Type, int(size), ClampToInt(end - position), object);
            if (didTypeTreeChange != nullptr)
                *didTypeTreeChange = true;
        }
        else if (!bigEndian)
        {
            StreamedBinaryRead transfer;
            transfer.SetFlags(flags);
            transfer.SetResolver(m_Resolver);
            CachedReader& cache = transfer.GetCachedReader();
            cache.InitRead(cacheReader, position, size);
            object.VirtualRedirectTransfer(transfer);
            const size_t end = cache.End();
            read = !cache.IsOutOfBounds();
            if (end - position != size)
                OutOfBoundsReadingError(type.m_Type, int(size), ClampToInt(end - position), object);
        }
    }
    if (oldTypeTree != nullptr)
        *oldTypeTree = type.m_OldType;
    if ((m_Options & kLoadHiddenFromAnyEngineVersion) != 0)
        object.SetHideFlags(Object::HideFlags(kHiddenObjectFlags));
    return read;
}

void SerializedType::CompareAgainstNewType(Object& object, const dynamic_array<SerializedType>& refTypes,
                                           TransferInstructionFlags flags) const
{
    bool matches = m_OldType != nullptr;
    if (matches)
    {
        TypeTree running(kMemTypeTree);
        TypeTreeCache::GetTypeTree(&object, flags, running);
        matches = TypeTreeQueries::IsStreamedBinaryCompatible(m_OldType->Root(), running.Root());
    }
    for (size_t i = 0; matches && i < m_TypeDependencies.size(); ++i)
    {
        const SerializedType& reference = refTypes[size_t(m_TypeDependencies[i])];
        if (reference.m_OldType == nullptr)
        {
            matches = false;
            break;
        }
        TypeTree running(kMemTypeTree);
        TypeTreeCache::GetTypeTree(reference.m_KlassName, reference.m_NameSpace, reference.m_AsmName, flags, running);
        matches = TypeTreeQueries::IsStreamedBinaryCompatible(reference.m_OldType->Root(), running.Root());
    }
    m_LayoutDiffers.store(matches ? 0 : 1, std::memory_order_release);
}

bool SerializedFile::GetProduceData(long long fileID, const Oxlen::Type*& type, LocalSerializedObjectIdentifier& script,
                                    MemLabelId& label) const
{
    const ObjectMap::const_iterator found = m_Objects.find(fileID);
    if (found == m_Objects.end())
        return false;
    const SerializedType& record = m_Types[found->second.typeID];
    type = record.m_Type;
    script = record.m_ScriptTypeIndex >= 0 ? m_ScriptTypes[size_t(record.m_ScriptTypeIndex)]
                                           : LocalSerializedObjectIdentifier{-1, 0};
    label = m_MemLabel;
    return true;
}

void SerializedFile::GetAllFileIDs(dynamic_array<long long>& ids, dynamic_array<const ObjectInfo*>* infos) const
{
    ids.reserve(ids.size() + m_Objects.size());
    if (infos != nullptr)
        infos->reserve(infos->size() + m_Objects.size());
    for (const ObjectMap::value_type& entry : m_Objects)
    {
        const Oxlen::Type* type = m_Types[entry.second.typeID].m_Type;
        if (type == nullptr || type->produceFunction == nullptr)
            continue;
        ids.push_back(entry.first);
        if (infos != nullptr)
            infos->push_back(&entry.second);
    }
}

void SerializedFile::GetAllFileIDsByteSorted(dynamic_array<long long>& ids,
                                             dynamic_array<const ObjectInfo*>* infos) const
{
    dynamic_array<const ObjectMap::value_type*> byStart(kMemTempAlloc);
    byStart.reserve(m_Objects.size());
    for (const ObjectMap::value_type& entry : m_Objects)
        byStart.push_back(&entry);
    std::stable_sort(byStart.begin(), byStart.end(),
                     [](const ObjectMap::value_type* a, const ObjectMap::value_type* b)
                     { return a->second.byteStart < b->second.byteStart; });
    for (size_t i = 0; i < byStart.size(); ++i)
    {
        // Of a run of equal starts, the last in path-id order.
        if (i + 1 < byStart.size() && byStart[i + 1]->second.byteStart == byStart[i]->second.byteStart)
            continue;
        if (!IsRegisteredType(m_Types[byStart[i]->second.typeID].m_Type))
            continue;
        ids.push_back(byStart[i]->first);
        if (infos != nullptr)
            infos->push_back(&byStart[i]->second);
    }
}

bool SerializedFile::GetHeaderInfoFromData(const uint8_t* bytes, size_t size, uint64_t& headerSize,
                                           uint64_t& metadataSize)
{
    return ::GetHeaderInfoFromData(bytes, size, headerSize, metadataSize);
}

void SerializedFile::BuildRefTypePoolIfRelevant()
{
    if (m_RefTypePool != nullptr || m_RefTypes.empty())
        return;
    m_RefTypePool = OXLEN_NEW(TypeTree::Pool, kMemTypeTree)();
    for (SerializedType& reference : m_RefTypes)
    {
        if (reference.m_SignatureHash == 0)
            reference.m_SignatureHash = TypeTreeQueries::GenerateTypeTreeSignature(
                reference.m_KlassName, reference.m_NameSpace, reference.m_AsmName);
        const TypeTree tree = reference.m_OldType != nullptr ? *reference.m_OldType : TypeTree(kMemTypeTree);
        m_RefTypePool->m_Trees.emplace_back(reference.m_SignatureHash, tree);
    }
}

core::string SerializedFile::GetReaderPathName() const
{
    if (m_CacheReader == nullptr)
        return core::string(kMemTempAlloc);
    const core::string_ref name = m_CacheReader->GetPathName();
    return core::string(name.data(), name.size(), kMemTempAlloc);
}

SerializedFile::AutoFileCacherReadOverride::AutoFileCacherReadOverride(SerializedFile* file)
    : m_File(file), m_Remembered(file != nullptr ? file->m_CacheReader : nullptr), m_Override(nullptr)
{
    if (m_Remembered == nullptr)
        return;
    const core::string path = file->GetReaderPathName();
    if (!IsFileCreated(path) || GetFileLength(path) != m_Remembered->GetFileLength())
        return;
    m_Override = OXLEN_NEW(FileCacherRead, kMemTempAlloc)(kMemTempAlloc, path, kOverrideCacheSize, true);
    m_File->SetCacheReader(m_Override);
}

SerializedFile::AutoFileCacherReadOverride::~AutoFileCacherReadOverride()
{
    if (m_Override == nullptr)
        return;
    m_File->SetCacheReader(m_Remembered);
    OXLEN_DELETE(m_Override, kMemTempAlloc);
}
