#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

OXLEN_IMPLEMENT_OBJECT(SerializedFileTestThing, 31001);

template <class TransferFunction>
void SerializedFileTestThing::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Flags, "m_Flags");
    transfer.Align();
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(SerializedFileTestThing)

void SerializedFileTest::SetUp()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterBuiltinTypes();
    RegisterOxlenClass<SerializeTestHeir>("Test");
    RegisterOxlenClass<SerializeTestHost>("Test");
    RegisterOxlenClass<SerializedFileTestThing>("Test");
    TypeManager::Get().InitializeAllTypes();
    SerializedFileManager::Initialize();
    // Once per process: the table is not filled again after a clean-up.
    SafeBinaryRead::InitializeStdConverters();
}

void SerializedFileTest::TearDown()
{
    for (Object* object : m_Objects)
        DestroySingleObject(object);
    SerializedFileManager::Cleanup();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

Object& SerializedFileTest::MakeObject(const Oxlen::Type* type)
{
    Object* object = Object::Produce(TypeOf<Object>(), type, 0, kMemBaseObject, kCreateRegistered);
    EXPECT_NE(object, nullptr);
    m_Objects.push_back(object);
    return *object;
}

OpenedFile::OpenedFile(const std::vector<uint8_t>& bytes, TransferInstructionFlags options, uint64_t offset,
                       uint64_t size)
    : m_Bytes(kMemTempAlloc), m_File(OXLEN_NEW(SerializedFile, kMemSerialization)(kMemSerialization))
{
    m_Bytes.assign_range(bytes.begin(), bytes.end());
    ResourceImageGroup images;
    CacheReaderBase* reader = OXLEN_NEW(MemoryCacheReader, kMemSerialization)(m_Bytes);
    m_Result = m_File->InitializeRead("memory.assets", images, 0, false, options, offset, size, reader);
}

OpenedFile::~OpenedFile()
{
    m_File->Release();
}

bool OpenedFile::Read(long long pathID, Object& object, bool* didTypeTreeChange)
{
    return m_File->ReadObject(pathID, kCreateRegistered, true, nullptr, didTypeTreeChange, object, Reader());
}

std::vector<uint8_t> ThingBytes(int32_t value, float scale, uint16_t flags, bool bigEndian)
{
    uint32_t scaleBits = 0;
    memcpy(&scaleBits, &scale, 4);
    GoldenBytes bytes(bigEndian);
    bytes.U32(uint32_t(value)).U32(scaleBits).U16(flags).U16(0);
    return bytes.Bytes();
}

std::vector<HandNode> ThingNodes()
{
    return {{0, "SerializedFileTestThing", "Base", 10, 0x8000},
            {1, "int", "m_Value", 4},
            {1, "float", "m_Scale", 4},
            {1, "UInt16", "m_Flags", 2, 0x4000}};
}

namespace
{
bool IsRecursiveTreeVersion(uint32_t version)
{
    return version < 10 || version == 11;
}

void AppendRecursiveNode(GoldenBytes& bytes, uint32_t version, const std::vector<HandNode>& nodes, size_t& index)
{
    const HandNode& node = nodes[index];
    bytes.Str(node.type).Str(node.name).U32(uint32_t(node.byteSize));
    if (version == 2)
        bytes.U32(0);
    if (version != 3)
        bytes.U32(uint32_t(index));
    bytes.U32(0).U32(1);
    if (version != 3)
        bytes.U32(node.metaFlag);
    std::vector<size_t> children;
    for (size_t i = index + 1; i < nodes.size() && nodes[i].level > node.level; ++i)
    {
        if (nodes[i].level == node.level + 1)
            children.push_back(i);
    }
    bytes.U32(uint32_t(children.size()));
    for (size_t child : children)
    {
        index = child;
        AppendRecursiveNode(bytes, version, nodes, index);
    }
}
} // namespace

std::vector<uint8_t> HandTree(uint32_t version, bool bigEndian, const std::vector<HandNode>& nodes)
{
    GoldenBytes bytes(bigEndian);
    if (IsRecursiveTreeVersion(version))
    {
        size_t index = 0;
        AppendRecursiveNode(bytes, version, nodes, index);
        return bytes.Bytes();
    }
    std::string strings;
    std::vector<uint32_t> typeOffsets;
    std::vector<uint32_t> nameOffsets;
    for (const HandNode& node : nodes)
    {
        typeOffsets.push_back(uint32_t(strings.size()));
        strings.append(node.type).push_back('\0');
        nameOffsets.push_back(uint32_t(strings.size()));
        strings.append(node.name).push_back('\0');
    }
    bytes.U32(uint32_t(nodes.size())).U32(uint32_t(strings.size()));
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        bytes.U16(1).U8(uint8_t(nodes[i].level)).U8(0).U32(typeOffsets[i]).U32(nameOffsets[i]);
        bytes.U32(uint32_t(nodes[i].byteSize)).U32(uint32_t(i)).U32(nodes[i].metaFlag);
        if (version >= 18)
            bytes.U64(0);
    }
    bytes.Raw(std::vector<uint8_t>(strings.begin(), strings.end()));
    return bytes.Bytes();
}

std::vector<uint8_t> HandMetadataBytes(uint32_t version, bool bigEndian, const HandMetadata& metadata)
{
    GoldenBytes bytes(bigEndian);
    if (version >= 7)
        bytes.Str(metadata.engineVersion);
    if (version >= 8)
        bytes.U32(metadata.targetPlatform);
    if (version >= 13)
        bytes.U8(metadata.typeTrees ? 1 : 0);
    bytes.U32(uint32_t(metadata.types.size()));
    for (const HandType& type : metadata.types)
    {
        bytes.U32(uint32_t(type.persistentTypeID));
        if (version >= 16)
            bytes.U8(type.stripped ? 1 : 0);
        if (version >= 17)
            bytes.U16(uint16_t(type.scriptTypeIndex));
        if (version >= 13)
        {
            if (type.scriptID)
                bytes.U32(0x51).U32(0x52).U32(0x53).U32(0x54);
            bytes.U32(0x61).U32(0x62).U32(0x63).U32(0x64);
        }
        bytes.Raw(type.tree);
        if (version >= 21 && metadata.typeTrees)
        {
            bytes.U32(uint32_t(type.dependencies.size()));
            for (int32_t dependency : type.dependencies)
                bytes.U32(uint32_t(dependency));
        }
    }
    if (version >= 7 && version <= 13)
        bytes.U32(0xEEEEEEEE);
    bytes.U32(uint32_t(metadata.objects.size()));
    for (const HandObject& object : metadata.objects)
    {
        if (version >= 14)
            bytes.Align4().U64(uint64_t(object.pathID));
        else
            bytes.U32(uint32_t(object.pathID));
        if (version >= 22)
            bytes.U64(object.byteStart);
        else
            bytes.U32(uint32_t(object.byteStart));
        bytes.U32(object.byteSize).U32(object.type);
        if (version < 16)
            bytes.U16(uint16_t(object.classID));
        if (version < 11)
            bytes.U16(0xEEEE);
        else if (version <= 16)
            bytes.U16(uint16_t(object.scriptTypeIndex));
        if (version == 15 || version == 16)
            bytes.U8(object.stripped ? 1 : 0);
    }
    if (version >= 11)
    {
        bytes.U32(uint32_t(metadata.scripts.size()));
        for (const LocalSerializedObjectIdentifier& script : metadata.scripts)
        {
            bytes.U32(uint32_t(script.localSerializedFileIndex));
            if (version >= 14)
                bytes.Align4().U64(uint64_t(script.localIdentifierInFile));
            else
                bytes.U32(uint32_t(script.localIdentifierInFile));
        }
    }
    bytes.U32(uint32_t(metadata.externals.size()));
    for (const std::string& external : metadata.externals)
    {
        if (version >= 6)
            bytes.Str("unused");
        if (version >= 5)
            bytes.U32(1).U32(2).U32(3).U32(4).U32(0);
        bytes.Str(external);
    }
    if (version >= 20)
    {
        bytes.U32(uint32_t(metadata.refTypes.size()));
        for (const HandRefType& type : metadata.refTypes)
        {
            bytes.U32(0xFFFFFFFF).U8(0).U16(0xFFFF);
            bytes.U32(0x71).U32(0x72).U32(0x73).U32(0x74).U32(0x81).U32(0x82).U32(0x83).U32(0x84);
            bytes.Raw(type.tree);
            if (version >= 21 && metadata.typeTrees)
                bytes.Str(type.className).Str(type.nameSpace).Str(type.assemblyName);
        }
    }
    if (version >= 5)
        bytes.Str("user information");
    return bytes.Bytes();
}

namespace
{
void AppendHeaderAtStart(GoldenBytes& file, uint32_t version, bool bigEndian, const std::vector<uint8_t>& metadata,
                         const std::vector<uint8_t>& data)
{
    const uint64_t headerSize = version >= 22 ? 48 : 20;
    const uint64_t dataOffset = (headerSize + metadata.size() + 15) / 16 * 16;
    const uint64_t size = dataOffset + data.size();
    if (version >= 22)
        file.U32(0).U32(0).U32(version).U32(0).U64(metadata.size()).U64(size).U64(dataOffset);
    else
        file.U32(uint32_t(metadata.size())).U32(uint32_t(size)).U32(version).U32(uint32_t(dataOffset));
    file.U8(bigEndian ? 1 : 0).Raw({0, 0, 0});
    if (version >= 22)
        file.Raw({0, 0, 0, 0});
    file.Raw(metadata);
    while (file.Size() < dataOffset)
        file.U8(0);
    file.Raw(data);
}
} // namespace

std::vector<uint8_t> HandFile(uint32_t version, bool bigEndian, const std::vector<uint8_t>& metadata,
                              const std::vector<uint8_t>& data)
{
    GoldenBytes file(true);
    if (version < 9)
    {
        const uint64_t size = kHandDataStartBelow9 + data.size() + 1 + metadata.size();
        file.U32(uint32_t(1 + metadata.size())).U32(uint32_t(size)).U32(version).U32(0).U32(0);
        while (file.Size() < kHandDataStartBelow9)
            file.U8(0);
        file.Raw(data).U8(bigEndian ? 1 : 0).Raw(metadata);
    }
    else
    {
        AppendHeaderAtStart(file, version, bigEndian, metadata, data);
    }
    // Every file is at least 48 bytes long; what follows the file's own size is not read.
    while (file.Size() < 48)
        file.U8(0);
    return file.Bytes();
}
std::vector<uint8_t> HandThingFile(uint32_t version, bool bigEndian, int32_t value, float scale, uint16_t flags)
{
    HandMetadata metadata;
    metadata.types.push_back({31001, HandTree(version, bigEndian, ThingNodes())});
    const uint64_t start = version < 9 ? kHandDataStartBelow9 : 0;
    // Below version 16 objects name their type by the stored id, and carry their class id.
    const uint32_t type = version < 16 ? 31001 : 0;
    metadata.objects.push_back({1, start, 12, type, 31001});
    return HandFile(version, bigEndian, HandMetadataBytes(version, bigEndian, metadata),
                    ThingBytes(value, scale, flags, bigEndian));
}
