#include "Runtime/Serialize/SerializedFileFormatMetadata.h"

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SerializedFileFormatBytes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIO.h"

SerializedType::SerializedType(const MemLabelId& label)
    : m_Type(nullptr), m_IsStrippedType(false), m_CanCompareLayout(true), m_ScriptTypeIndex(-1), m_OldType(nullptr),
      m_LayoutDiffers(-1), m_TypeDependencies(label), m_KlassName(label), m_NameSpace(label), m_AsmName(label),
      m_SignatureHash(0)
{
}

SerializedType::SerializedType(const SerializedType& other)
    : SerializedType(other, other.m_TypeDependencies.get_memory_label())
{
}

SerializedType::SerializedType(const SerializedType& other, const MemLabelId& label)
    : m_Type(other.m_Type), m_ScriptID(other.m_ScriptID), m_OldTypeHash(other.m_OldTypeHash),
      m_IsStrippedType(other.m_IsStrippedType), m_CanCompareLayout(other.m_CanCompareLayout),
      m_ScriptTypeIndex(other.m_ScriptTypeIndex),
      m_OldType(other.m_OldType != nullptr ? OXLEN_NEW(TypeTree, kMemTypeTree)(*other.m_OldType) : nullptr),
      m_LayoutDiffers(other.m_LayoutDiffers.load()), m_TypeDependencies(other.m_TypeDependencies, label),
      m_KlassName(other.m_KlassName, label), m_NameSpace(other.m_NameSpace, label), m_AsmName(other.m_AsmName, label),
      m_SignatureHash(other.m_SignatureHash)
{
}

SerializedType& SerializedType::operator=(const SerializedType& other)
{
    if (this != &other)
        *this = SerializedType(other);
    return *this;
}

SerializedType::SerializedType(SerializedType&& other) noexcept
    : m_Type(other.m_Type), m_ScriptID(other.m_ScriptID), m_OldTypeHash(other.m_OldTypeHash),
      m_IsStrippedType(other.m_IsStrippedType), m_CanCompareLayout(other.m_CanCompareLayout),
      m_ScriptTypeIndex(other.m_ScriptTypeIndex), m_OldType(other.m_OldType),
      m_LayoutDiffers(other.m_LayoutDiffers.load()), m_TypeDependencies(std::move(other.m_TypeDependencies)),
      m_KlassName(std::move(other.m_KlassName)), m_NameSpace(std::move(other.m_NameSpace)),
      m_AsmName(std::move(other.m_AsmName)), m_SignatureHash(other.m_SignatureHash)
{
    other.m_OldType = nullptr;
}

SerializedType& SerializedType::operator=(SerializedType&& other) noexcept
{
    if (this == &other)
        return *this;
    this->~SerializedType();
    new (this) SerializedType(std::move(other));
    return *this;
}

SerializedType::~SerializedType()
{
    OXLEN_DELETE(m_OldType, kMemTypeTree);
}

int32_t SerializedType::GetPersistentTypeID() const
{
    return m_Type != nullptr ? m_Type->persistentTypeID : -1;
}

SerializedFileMetadata::SerializedFileMetadata(const MemLabelId& label)
    : m_EngineVersion(kSerializedFileEngineVersion, label), m_TargetPlatform(kSerializedFileTargetPlatform),
      m_HasTypeTrees(true), m_Types(label), m_Objects(label), m_ScriptTypes(label), m_Externals(label),
      m_RefTypes(label), m_UserInformation(label)
{
}

namespace
{
constexpr const char kOtherPlatformMessage[] =
    "The file can not be loaded because it was created for another build target that is not compatible with this "
    "platform.\nPlease make sure to build AssetBundles using the build target platform that it is used by.\nFile's "
    "Build target is: %d\n";

class MetadataReader
{
public:
    MetadataReader(const uint8_t* bytes, size_t size, SerializedFileFormatVersion version, bool bigEndian,
                   const SerializedFileLayout& layout, SerializedFileMetadata& metadata)
        : m_In(bytes, bytes, bytes + size, bigEndian), m_Version(version), m_Layout(layout), m_Metadata(metadata),
          m_WriterOlder(true), m_PathIDsUnordered(false), m_TypeByStoredID(kMemTempAlloc)
    {
    }

    SerializedFileMetadataResult Read()
    {
        if (!ReadAll())
            return kSerializedFileMetadataInvalid;
        return m_PathIDsUnordered ? kSerializedFileMetadataUnorderedPathIDs : kSerializedFileMetadataValid;
    }

private:
    bool ReadAll()
    {
        if (!ReadHead())
            return false;
        if (!ReadTypes())
            return false;
        if (m_Version >= kEngineVersionString && m_Version <= kTypeTreesPresentAndTypeHashes && !m_In.Skip(4))
            return false;
        if (!ReadObjects() || !ReadScriptTypes() || !ReadExternals())
            return false;
        if (m_Version >= kReferenceTypes && !ReadRefTypes())
            return false;
        if (m_Version >= kExternalsWithGUID && !m_In.ReadString(m_Metadata.m_UserInformation))
            return false;
        return m_In.Remaining() == 0 && AreIndicesValid();
    }

    bool ReadHead()
    {
        m_Metadata.m_EngineVersion.clear();
        if (m_Version >= kEngineVersionString && !m_In.ReadString(m_Metadata.m_EngineVersion))
            return false;
        if (m_Version >= kTargetPlatform)
        {
            if (!m_In.Read(m_Metadata.m_TargetPlatform))
                return false;
            if (m_Metadata.m_TargetPlatform != kSerializedFileTargetPlatform)
            {
                ErrorStringMsg(kOtherPlatformMessage, int(m_Metadata.m_TargetPlatform));
                return false;
            }
        }
        m_Metadata.m_HasTypeTrees = true;
        if (m_Version >= kTypeTreesPresentAndTypeHashes)
        {
            if (!ReadFlag(m_Metadata.m_HasTypeTrees))
                return false;
            m_WriterOlder = IsEngineVersionOlderThanScriptHashes(m_Metadata.m_EngineVersion);
        }
        return true;
    }

    // A count read from the file, and room for that many records of at least `minimumSize` bytes.
    bool ReadCount(int32_t& count, size_t minimumSize)
    {
        return m_In.Read(count) && count >= 0 && m_In.Fits(uint64_t(count), minimumSize);
    }

    size_t MinimumTypeRecordSize(bool isRefType) const
    {
        size_t size = 4;
        size += m_Version >= kTypeIndexInObjects ? 1 : 0;
        size += m_Version >= kScriptTypeIndexInTypes ? 2 : 0;
        size += m_Version >= kTypeTreesPresentAndTypeHashes ? 16 : 0;
        if (m_Metadata.m_HasTypeTrees)
            size += 4 + (m_Version >= kTypeDependencies ? (isRefType ? 3 : 4) : 0);
        return size;
    }

    bool ReadTypes()
    {
        int32_t count = 0;
        if (!m_In.Read(count))
            return false;
        if (m_Version < kTypeIndexInObjects && count <= 0)
        {
            ErrorString("Unable to load type information from this file.");
            return false;
        }
        // Records grow as they are read: one is far larger in memory than its smallest stored form.
        if (count < 0 || !m_In.Fits(uint64_t(count), MinimumTypeRecordSize(false)))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t storedID = 0;
            if (!ReadType(m_Metadata.m_Types.emplace_back(), false, storedID))
                return false;
            // Old object tables name their type by this id; a later record of the same id wins.
            if (m_Version < kTypeIndexInObjects)
                m_TypeByStoredID.insert_or_assign(storedID, uint32_t(i));
        }
        return true;
    }

    bool ReadRefTypes()
    {
        int32_t count = 0;
        if (!ReadCount(count, MinimumTypeRecordSize(true)))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t storedID = 0;
            if (!ReadType(m_Metadata.m_RefTypes.emplace_back(), true, storedID))
            {
                ErrorString("Unable to load reference type information from this file.");
                return false;
            }
        }
        return true;
    }

    // Four 32-bit words in the file's byte order.
    bool ReadHash(Hash128& hash)
    {
        for (uint32_t& word : hash.u32)
        {
            if (!m_In.Read(word))
                return false;
        }
        return true;
    }

    bool ReadFlag(bool& flag)
    {
        uint8_t stored = 0;
        if (!m_In.Read(stored))
            return false;
        flag = stored != 0;
        return true;
    }

    bool ReadType(SerializedType& type, bool isRefType, int32_t& storedID)
    {
        int32_t id = 0;
        if (!m_In.Read(id))
            return false;
        storedID = id;
        // Old files key script types by negative ids.
        if (m_Version < kTypeIndexInObjects && id < 0)
            id = -1;
        if (m_Version >= kTypeIndexInObjects && !ReadFlag(type.m_IsStrippedType))
            return false;
        if (m_Version >= kScriptTypeIndexInTypes && !m_In.Read(type.m_ScriptTypeIndex))
            return false;
        if (m_Version >= kTypeTreesPresentAndTypeHashes)
        {
            const bool hasScriptID = TypeRecordHasScriptID(m_WriterOlder && !isRefType, type.m_ScriptTypeIndex, id);
            if (hasScriptID && !ReadHash(type.m_ScriptID))
                return false;
            if (!ReadHash(type.m_OldTypeHash))
                return false;
            if (id == kAlwaysTreeReadPersistentTypeID && !hasScriptID)
                type.m_LayoutDiffers = 1;
        }
        type.m_Type = FindTypeOrGetStubForPersistentTypeID(id);
        if (!m_Metadata.m_HasTypeTrees)
            return true;
        if (!ReadTypeTree(type))
            return false;
        if (m_Version < kTypeDependencies)
            return true;
        if (isRefType)
            return m_In.ReadString(type.m_KlassName) && m_In.ReadString(type.m_NameSpace) &&
                   m_In.ReadString(type.m_AsmName);
        int32_t count = 0;
        if (!ReadCount(count, sizeof(int32_t)))
            return false;
        type.m_TypeDependencies.resize_uninitialized(size_t(count));
        for (int32_t& dependency : type.m_TypeDependencies)
        {
            if (!m_In.Read(dependency))
                return false;
        }
        return true;
    }

    bool ReadTypeTree(SerializedType& type)
    {
        type.m_OldType = OXLEN_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        const uint8_t* cursor = m_In.Cursor();
        if (!TypeTreeIO::ReadTypeTree(*type.m_OldType, cursor, m_In.End(), m_Version, m_In.Swaps()))
        {
            OXLEN_DELETE(type.m_OldType, kMemTypeTree);
            return false;
        }
        m_In.MoveTo(cursor);
        return true;
    }

    size_t MinimumObjectRecordSize() const
    {
        size_t size = (m_Version >= kLargePathIDs ? 8 : 4) + (m_Version >= kLargeFiles ? 8 : 4) + 4 + 4;
        size += m_Version < kTypeIndexInObjects ? 2 : 0;
        size += m_Version <= kTypeIndexInObjects ? 2 : 0;
        size += m_Version == kObjectStrippedFlag || m_Version == kTypeIndexInObjects ? 1 : 0;
        return size;
    }

    bool ReadObjects()
    {
        int32_t count = 0;
        if (!ReadCount(count, MinimumObjectRecordSize()))
            return false;
        m_Metadata.m_Objects.resize_uninitialized(size_t(count));
        for (size_t i = 0; i < m_Metadata.m_Objects.size(); ++i)
        {
            SerializedObjectRecord& object = m_Metadata.m_Objects[i];
            if (!ReadObject(object) || !IsInsideData(object))
                return false;
            // Lookups by path id are binary searches. The rest is still read, so that a file that is
            // otherwise sound is reported as holding duplicates.
            if (i > 0 && object.pathID <= m_Metadata.m_Objects[i - 1].pathID)
                m_PathIDsUnordered = true;
        }
        return true;
    }

    // A 64-bit field, aligned to 4, or from older versions its 32-bit form (sign-extended when
    // signed).
    template <typename Narrow, typename Wide>
    bool ReadWidened(bool wide, Wide& value)
    {
        if (wide)
            return m_In.Align4() && m_In.Read(value);
        Narrow narrow = 0;
        if (!m_In.Read(narrow))
            return false;
        value = narrow;
        return true;
    }

    bool ReadObject(SerializedObjectRecord& object)
    {
        uint32_t type = 0;
        if (!ReadWidened<int32_t>(m_Version >= kLargePathIDs, object.pathID) ||
            !ReadWidened<uint32_t>(m_Version >= kLargeFiles, object.byteStart) || !m_In.Read(object.byteSize) ||
            !m_In.Read(type))
            return false;
        object.classID = -1;
        object.scriptTypeIndex = -1;
        object.isStripped = false;
        if (m_Version < kTypeIndexInObjects && !m_In.Read(object.classID))
            return false;
        if (m_Version < kScriptTypeReferences && !m_In.Skip(2))
            return false;
        if (m_Version >= kScriptTypeReferences && m_Version <= kTypeIndexInObjects &&
            !m_In.Read(object.scriptTypeIndex))
            return false;
        if ((m_Version == kObjectStrippedFlag || m_Version == kTypeIndexInObjects) && !ReadFlag(object.isStripped))
            return false;
        return ResolveType(type, object.typeIndex);
    }

    bool ResolveType(uint32_t stored, uint32_t& index) const
    {
        if (m_Version >= kTypeIndexInObjects)
        {
            index = stored;
            return stored < m_Metadata.m_Types.size();
        }
        const auto found = m_TypeByStoredID.find(int32_t(stored));
        index = found != m_TypeByStoredID.end() ? found->second : 0;
        return true;
    }

    bool IsInsideData(const SerializedObjectRecord& object) const
    {
        if (m_Layout.m_DataOffset > m_Layout.m_DataEnd)
            return false;
        const uint64_t room = m_Layout.m_DataEnd - m_Layout.m_DataOffset;
        return object.byteStart <= room && object.byteSize <= room - object.byteStart;
    }

    bool ReadScriptTypes()
    {
        if (m_Version < kScriptTypeReferences)
            return true;
        int32_t count = 0;
        if (!ReadCount(count, m_Version >= kLargePathIDs ? 12 : 8))
            return false;
        m_Metadata.m_ScriptTypes.resize_uninitialized(size_t(count));
        for (LocalSerializedObjectIdentifier& script : m_Metadata.m_ScriptTypes)
        {
            if (!m_In.Read(script.localSerializedFileIndex) ||
                !ReadWidened<int32_t>(m_Version >= kLargePathIDs, script.localIdentifierInFile))
                return false;
        }
        return true;
    }

    bool ReadExternals()
    {
        const bool hasGUID = m_Version >= kExternalsWithGUID;
        const bool hasUnusedString = m_Version >= kExternalsWithUnusedString;
        int32_t count = 0;
        if (!ReadCount(count, 1 + (hasGUID ? 20 : 0) + (hasUnusedString ? 1 : 0)))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            FileIdentifier& external = m_Metadata.m_Externals.emplace_back();
            const char* unused = nullptr;
            if (hasUnusedString && !m_In.ReadCString(unused))
                return false;
            if (hasGUID)
            {
                for (uint32_t& word : external.guid.data)
                {
                    if (!m_In.Read(word))
                        return false;
                }
                if (!m_In.Read(external.type))
                    return false;
            }
            if (!m_In.ReadString(external.pathName))
                return false;
        }
        return true;
    }

    // Indices that refer to arrays read later than the records holding them.
    bool AreIndicesValid() const
    {
        const int32_t scriptCount = int32_t(m_Metadata.m_ScriptTypes.size());
        const auto isScriptIndex = [scriptCount](int16_t index) { return index < scriptCount; };
        for (const SerializedObjectRecord& object : m_Metadata.m_Objects)
        {
            if (!isScriptIndex(object.scriptTypeIndex))
                return false;
        }
        const int32_t refTypeCount = int32_t(m_Metadata.m_RefTypes.size());
        for (const dynamic_array<SerializedType>* types : {&m_Metadata.m_Types, &m_Metadata.m_RefTypes})
        {
            for (const SerializedType& type : *types)
            {
                if (!isScriptIndex(type.m_ScriptTypeIndex))
                    return false;
                for (int32_t dependency : type.m_TypeDependencies)
                {
                    if (dependency < 0 || dependency >= refTypeCount)
                        return false;
                }
            }
        }
        const int32_t externalCount = int32_t(m_Metadata.m_Externals.size());
        for (const LocalSerializedObjectIdentifier& script : m_Metadata.m_ScriptTypes)
        {
            if (script.localSerializedFileIndex < 0 || script.localSerializedFileIndex > externalCount)
                return false;
        }
        return true;
    }

    FormatBytesReader m_In;
    SerializedFileFormatVersion m_Version;
    const SerializedFileLayout& m_Layout;
    SerializedFileMetadata& m_Metadata;
    bool m_WriterOlder;
    bool m_PathIDsUnordered;
    core::hash_map<int32_t, uint32_t> m_TypeByStoredID;
};
} // namespace

SerializedFileMetadataResult ReadSerializedFileMetadata(const uint8_t* bytes, size_t size,
                                                        SerializedFileFormatVersion version, bool bigEndian,
                                                        const SerializedFileLayout& layout,
                                                        SerializedFileMetadata& metadata)
{
    return MetadataReader(bytes, size, version, bigEndian, layout, metadata).Read();
}
