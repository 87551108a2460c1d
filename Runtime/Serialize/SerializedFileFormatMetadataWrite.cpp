// Writing the metadata block in the current format version.
#include "Runtime/Serialize/SerializedFileFormatBytes.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIO.h"

namespace
{
class MetadataWriter
{
public:
    MetadataWriter(const SerializedFileMetadata& metadata, bool bigEndian, dynamic_array<uint8_t>& out)
        : m_Metadata(metadata), m_Out(out, bigEndian), m_Bytes(out), m_BigEndian(bigEndian),
          m_WriterOlder(IsEngineVersionOlderThanScriptHashes(metadata.m_EngineVersion))
    {
    }

    void Write()
    {
        m_Out.WriteString(m_Metadata.m_EngineVersion.c_str());
        m_Out.Write(m_Metadata.m_TargetPlatform);
        m_Out.Write(uint8_t(m_Metadata.m_HasTypeTrees ? 1 : 0));
        WriteTypes(m_Metadata.m_Types, false);
        m_Out.Write(int32_t(m_Metadata.m_Objects.size()));
        for (const SerializedObjectRecord& object : m_Metadata.m_Objects)
        {
            m_Out.Align4();
            m_Out.Write(object.pathID);
            m_Out.Write(object.byteStart);
            m_Out.Write(object.byteSize);
            m_Out.Write(object.typeIndex);
        }
        m_Out.Write(int32_t(m_Metadata.m_ScriptTypes.size()));
        for (const LocalSerializedObjectIdentifier& script : m_Metadata.m_ScriptTypes)
        {
            m_Out.Write(script.localSerializedFileIndex);
            m_Out.Align4();
            m_Out.Write(script.localIdentifierInFile);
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
        m_Out.Write(uint8_t(type.m_IsStrippedType ? 1 : 0));
        m_Out.Write(type.m_ScriptTypeIndex);
        // Readers decide by the engine version the file names.
        if (TypeRecordHasScriptID(m_WriterOlder && !isRefType, type.m_ScriptTypeIndex, id))
            WriteHash(type.m_ScriptID);
        WriteHash(type.m_OldTypeHash);
        if (!m_Metadata.m_HasTypeTrees)
            return;
        if (type.m_OldType != nullptr)
            TypeTreeIO::WriteTypeTree(*type.m_OldType, m_Bytes, m_BigEndian);
        else
            TypeTreeIO::WriteTypeTree(TypeTree(kMemTempAlloc), m_Bytes, m_BigEndian);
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

    void WriteHash(const Hash128& hash)
    {
        for (uint32_t word : hash.u32)
            m_Out.Write(word);
    }

    const SerializedFileMetadata& m_Metadata;
    FormatBytesWriter m_Out;
    dynamic_array<uint8_t>& m_Bytes;
    bool m_BigEndian;
    bool m_WriterOlder;
};
} // namespace

void WriteSerializedFileMetadata(const SerializedFileMetadata& metadata, bool bigEndian, dynamic_array<uint8_t>& out)
{
    MetadataWriter(metadata, bigEndian, out).Write();
}
