// Writing the metadata block in the layout of a format version from 9 on.
#include "Runtime/Logging/Assert.h"
#include "Runtime/Serialize/SerializedFileFormatBytes.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIO.h"

namespace
{
class MetadataWriter
{
public:
    MetadataWriter(const SerializedFileMetadata& metadata, bool bigEndian, dynamic_array<uint8_t>& out,
                   SerializedFileFormatVersion version)
        : m_Metadata(metadata), m_Out(out, bigEndian), m_Bytes(out), m_BigEndian(bigEndian), m_Version(version),
          m_WriterOlder(IsEngineVersionOlderThanScriptHashes(metadata.m_EngineVersion))
    {
    }

    void Write()
    {
        m_Out.WriteString(m_Metadata.m_EngineVersion.c_str());
        m_Out.Write(m_Metadata.m_TargetPlatform);
        if (m_Version >= kTypeTreesPresentAndTypeHashes)
            m_Out.Write(uint8_t(m_Metadata.m_HasTypeTrees ? 1 : 0));
        WriteTypes(m_Metadata.m_Types, false);
        if (m_Version <= kTypeTreesPresentAndTypeHashes)
            m_Out.Write(uint32_t(0));
        m_Out.Write(int32_t(m_Metadata.m_Objects.size()));
        for (const SerializedObjectRecord& object : m_Metadata.m_Objects)
            WriteObject(object);
        if (m_Version >= kScriptTypeReferences)
        {
            m_Out.Write(int32_t(m_Metadata.m_ScriptTypes.size()));
            for (const LocalSerializedObjectIdentifier& script : m_Metadata.m_ScriptTypes)
            {
                m_Out.Write(script.localSerializedFileIndex);
                WriteWidened<int32_t>(m_Version >= kLargePathIDs, script.localIdentifierInFile);
            }
        }
        m_Out.Write(int32_t(m_Metadata.m_Externals.size()));
        for (const FileIdentifier& external : m_Metadata.m_Externals)
        {
            m_Out.WriteString("");
            for (uint32_t word : external.guid.data)
                m_Out.Write(word);
            m_Out.Write(external.type);
            m_Out.WriteString(external.pathName.c_str());
        }
        if (m_Version >= kReferenceTypes)
            WriteTypes(m_Metadata.m_RefTypes, true);
        m_Out.WriteString(m_Metadata.m_UserInformation.c_str());
    }

private:
    void WriteTypes(const dynamic_array<SerializedType>& types, bool isRefType)
    {
        m_Out.Write(int32_t(types.size()));
        for (const SerializedType& type : types)
            WriteType(type, isRefType);
    }

    void WriteType(const SerializedType& type, bool isRefType)
    {
        const int32_t id = type.GetPersistentTypeID();
        m_Out.Write(id);
        if (m_Version >= kTypeIndexInObjects)
            m_Out.Write(uint8_t(type.m_IsStrippedType ? 1 : 0));
        if (m_Version >= kScriptTypeIndexInTypes)
            m_Out.Write(type.m_ScriptTypeIndex);
        if (m_Version >= kTypeTreesPresentAndTypeHashes)
        {
            // Readers decide by the engine version the file names; before the script type index is
            // stored, they know none.
            const int16_t scriptTypeIndex = m_Version >= kScriptTypeIndexInTypes ? type.m_ScriptTypeIndex : -1;
            if (TypeRecordHasScriptID(m_WriterOlder && !isRefType, scriptTypeIndex, id))
                WriteHash(type.m_ScriptID);
            WriteHash(type.m_OldTypeHash);
        }
        if (!m_Metadata.m_HasTypeTrees)
            return;
        if (type.m_OldType != nullptr)
            TypeTreeIO::WriteTypeTree(*type.m_OldType, m_Bytes, m_BigEndian, m_Version);
        else
            TypeTreeIO::WriteTypeTree(TypeTree(kMemTempAlloc), m_Bytes, m_BigEndian, m_Version);
        if (m_Version < kTypeDependencies)
            return;
        if (isRefType)
        {
            m_Out.WriteString(type.m_KlassName.c_str());
            m_Out.WriteString(type.m_NameSpace.c_str());
            m_Out.WriteString(type.m_AsmName.c_str());
            return;
        }
        m_Out.Write(int32_t(type.m_TypeDependencies.size()));
        for (int32_t dependency : type.m_TypeDependencies)
            m_Out.Write(dependency);
    }

    void WriteObject(const SerializedObjectRecord& object)
    {
        WriteWidened<int32_t>(m_Version >= kLargePathIDs, object.pathID);
        WriteWidened<uint32_t>(m_Version >= kLargeFiles, object.byteStart);
        m_Out.Write(object.byteSize);
        if (m_Version >= kTypeIndexInObjects)
        {
            m_Out.Write(object.typeIndex);
        }
        else
        {
            // Older readers find the record by the persistent type id it was stored with.
            m_Out.Write(m_Metadata.m_Types[object.typeIndex].GetPersistentTypeID());
            m_Out.Write(object.classID);
        }
        if (m_Version < kScriptTypeReferences)
            m_Out.Write(uint16_t(0));
        else if (m_Version <= kTypeIndexInObjects)
            m_Out.Write(object.scriptTypeIndex);
        if (m_Version == kObjectStrippedFlag || m_Version == kTypeIndexInObjects)
            m_Out.Write(uint8_t(object.isStripped ? 1 : 0));
    }

    // The 64-bit field, aligned to 4, or its 32-bit form; the caller made sure the value fits.
    template <typename Narrow, typename Wide>
    void WriteWidened(bool wide, Wide value)
    {
        if (wide)
        {
            m_Out.Align4();
            m_Out.Write(value);
            return;
        }
        AssertMsg(Wide(Narrow(value)) == value, "A value does not fit the field of an older format version");
        m_Out.Write(Narrow(value));
    }

    void WriteHash(const Hash128& hash)
    {
        for (uint32_t word : hash.u32)
            m_Out.Write(word);
    }

    const SerializedFileMetadata& m_Metadata;
    FormatBytesWriter m_Out;
    dynamic_array<uint8_t>& m_Bytes;
    bool m_BigEndian;
    SerializedFileFormatVersion m_Version;
    bool m_WriterOlder;
};
} // namespace

void WriteSerializedFileMetadata(const SerializedFileMetadata& metadata, bool bigEndian, dynamic_array<uint8_t>& out,
                                 SerializedFileFormatVersion version)
{
    AssertMsg(version >= kHeaderAtStart && version <= kCurrentSerializeVersion,
              "The metadata is written in the layouts of format versions 9 to 22");
    MetadataWriter(metadata, bigEndian, out, version).Write();
}
