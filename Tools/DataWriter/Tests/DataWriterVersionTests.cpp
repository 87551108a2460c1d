// The writer's older format versions read back by the engine's serialized-file reader: every
// version it writes, in either byte order, opened and read object by object, and each object
// streamed again in little-endian order against the same object of the current format. And what
// an older version cannot store is refused with its line.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tools/DataWriter/Tests/DataWriterTestSupport.h"

// A class whose persistent type id takes more than 16 bits.
class DataWriterWideThing : public Object
{
    OXLEN_DECLARE_OBJECT(DataWriterWideThing, Object)
public:
    DataWriterWideThing(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    OXLEN_DECLARE_OBJECT_SERIALIZE()

    int32_t m_Value = 0;
};

OXLEN_IMPLEMENT_OBJECT(DataWriterWideThing, 91200);

template <class TransferFunction>
void DataWriterWideThing::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(DataWriterWideThing)

namespace
{
// Three objects: a game object with two components, one of which points into the external file.
const std::string kVersionedObjects = "external \"sharedassets0.assets\" guid 0123456789abcdef0123456789abcdef\n"
                                      "object 5 Component\n"
                                      "  m_GameObject: {file: 0, id: 2}\n"
                                      "object 9 Component\n"
                                      "  m_GameObject: {file: 1, id: 77}\n"
                                      "object 2 GameObject\n"
                                      "  m_Component: [{component: {file: 0, id: 5}}, {component: {file: 0, id: 9}}]\n"
                                      "  m_Layer: 3\n"
                                      "  m_Name: \"Cube\"\n"
                                      "  m_Tag: 7\n"
                                      "  m_IsActive: true\n";

// File-local identifiers and instance ids convert one to one, far above the ids the registry hands
// out: {file, id} is the instance id 2^28 + 2 (id + 1000 file).
constexpr int32_t kVersionTestInstanceBase = 1 << 28;

void VersionTestToLocal(int32_t instanceID, LocalSerializedObjectIdentifier& identifier)
{
    identifier = {};
    if (instanceID < kVersionTestInstanceBase)
        return;
    const int32_t key = (instanceID - kVersionTestInstanceBase) / 2;
    identifier.localSerializedFileIndex = key / 1000;
    identifier.localIdentifierInFile = key % 1000;
}

void VersionTestToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    instanceID = identifier.localIdentifierInFile == 0
                     ? 0
                     : kVersionTestInstanceBase +
                           2 * int32_t(identifier.localIdentifierInFile + 1000 * identifier.localSerializedFileIndex);
}

// The engine as the tool starts it, with the class above beside the others.
class DataWriterVersionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterAllClasses();
        RegisterOxlenClass<DataWriterWideThing>("Test");
        TypeManager::Get().InitializeAllTypes();
        SerializedFileManager::Initialize();
        SetLocalIdentifierConversions(&m_Conversions);
    }
    void TearDown() override
    {
        SetLocalIdentifierConversions(nullptr);
        SerializedFileManager::Cleanup();
        RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    }

    // The file of the objects' text in a format version and byte order.
    dynamic_array<uint8_t> Build(uint32_t version, bool bigEndian)
    {
        dynamic_array<uint8_t> file(kMemTempAlloc);
        DataWriterError error;
        const std::string format = "format " + std::to_string(version) + (bigEndian ? " big-endian\n" : "\n");
        EXPECT_TRUE(BuildDataWriterText(format + kVersionedObjects, file, error)) << error.message;
        return file;
    }

    struct ReadBack
    {
        int64_t pathID;
        std::string className;
        // As the file stores them.
        std::vector<uint8_t> stored;
        // What was read, streamed again in little-endian order.
        std::vector<uint8_t> written;
        bool byTypeTree;
    };

    // Each object of the file read by the engine's reader, in path-id order. The objects are made
    // first, each with the instance id of its file-local identifier, and so is a game object the
    // external reference names, so that the direct pointers between them are resolved as they are
    // read.
    std::vector<ReadBack> ReadBackObjects(dynamic_array<uint8_t>& bytes)
    {
        std::vector<ReadBack> objects;
        SerializedFile* file = OXLEN_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        ResourceImageGroup images;
        CacheReaderBase* reader = OXLEN_NEW(MemoryCacheReader, kMemSerialization)(bytes);
        const SerializedFileLoadError result = file->InitializeRead(
            "versions.assets", images, 0, false, kNoTransferInstructionFlags, 0, SerializedFile::kReadToEnd, reader);
        EXPECT_EQ(result, kSerializedFileLoadErrorNone);
        if (result != kSerializedFileLoadErrorNone)
        {
            file->Release();
            return objects;
        }
        EXPECT_EQ(file->GetExternalRefs().size(), 1u);
        std::vector<Object*> made;
        int32_t externalID = 0;
        VersionTestToInstanceID({1, 77}, externalID);
        made.push_back(
            Object::Produce(TypeOf<Object>(), TypeOf<GameObject>(), externalID, kMemBaseObject, kCreateRegistered));
        dynamic_array<long long> ids(kMemTempAlloc);
        dynamic_array<const SerializedFile::ObjectInfo*> infos(kMemTempAlloc);
        file->GetAllFileIDs(ids, &infos);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            const Oxlen::Type* type = nullptr;
            LocalSerializedObjectIdentifier script;
            MemLabelId label;
            EXPECT_TRUE(file->GetProduceData(ids[i], type, script, label));
            EXPECT_EQ(script.localSerializedFileIndex, -1);
            int32_t instanceID = 0;
            VersionTestToInstanceID({0, ids[i]}, instanceID);
            made.push_back(Object::Produce(TypeOf<Object>(), type, instanceID, kMemBaseObject, kCreateRegistered));
            const uint8_t* start = bytes.data() + infos[i]->byteStart;
            objects.push_back(
                {ids[i], type->className, std::vector<uint8_t>(start, start + infos[i]->byteSize), {}, false});
        }
        for (size_t i = 0; i < ids.size(); ++i)
        {
            Object& object = *made[i + 1];
            const TypeTree* stored = nullptr;
            EXPECT_TRUE(file->ReadObject(ids[i], kCreateRegistered, true, &stored, &objects[i].byTypeTree, object,
                                         *file->GetCacheReader()));
            EXPECT_NE(stored, nullptr);
            dynamic_array<uint8_t> written(kMemTempAlloc);
            MemoryCacheWriter sink(written);
            StreamedBinaryWrite transfer;
            transfer.Init(kTransferFileLocalIds, BuildTargetSelection(), nullptr).InitWrite(sink);
            object.VirtualRedirectTransfer(transfer);
            EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
            objects[i].written = ToVector(written);
        }
        for (Object* object : made)
            DestroySingleObject(object);
        file->Release();
        return objects;
    }

private:
    const LocalIdentifierConversions m_Conversions = {&VersionTestToLocal, &VersionTestToInstanceID};
};

TEST_F(DataWriterVersionTest, EveryWrittenVersionIsReadBackObjectByObjectInEitherByteOrder)
{
    dynamic_array<uint8_t> current = Build(kCurrentSerializeVersion, false);
    const std::vector<ReadBack> expected = ReadBackObjects(current);
    ASSERT_EQ(expected.size(), 3u);
    const char* const classNames[] = {"GameObject", "Component", "Component"};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].className, classNames[i]);
        // What was read and streamed again is the object as the file stores it.
        EXPECT_EQ(expected[i].written, expected[i].stored) << expected[i].className;
        EXPECT_FALSE(expected[i].byTypeTree);
    }

    for (uint32_t version = kHeaderAtStart; version <= kCurrentSerializeVersion; ++version)
    {
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "format " << version << (bigEndian ? " big-endian" : ""));
            dynamic_array<uint8_t> file = Build(version, bigEndian);
            SerializedFileHeader header;
            ASSERT_EQ(ReadSerializedFileHeader(file.data(), file.size(), header), kSerializedFileHeaderValid);
            EXPECT_EQ(header.m_Version, version);
            EXPECT_EQ(header.m_FileSize, file.size());
            EXPECT_GE(file.size(), kSerializedFileMinimumSize);
            const std::vector<ReadBack> objects = ReadBackObjects(file);
            ASSERT_EQ(objects.size(), expected.size());
            for (size_t i = 0; i < objects.size(); ++i)
            {
                EXPECT_EQ(objects[i].pathID, expected[i].pathID);
                EXPECT_EQ(objects[i].className, expected[i].className);
                EXPECT_EQ(objects[i].written, expected[i].written) << objects[i].className;
                if (!bigEndian)
                    EXPECT_EQ(objects[i].stored, expected[i].stored) << objects[i].className;
                // Only a file in the other byte order is read through its type tree.
                EXPECT_EQ(objects[i].byTypeTree, bigEndian) << objects[i].className;
            }
        }
    }
}

TEST_F(DataWriterVersionTest, WhatAnOlderVersionCannotStoreIsRefusedWithItsLine)
{
    const struct
    {
        std::string text;
        int line;
        std::string message;
    } cases[] = {
        {"format 8\n", 1, "format 8 is not written: the writer writes 9 to 22"},
        {"format 23\n", 1, "format 23 is not written: the writer writes 9 to 22"},
        {"format 13\nobject 4294967296 Component\n  m_GameObject: {file: 0, id: 0}\n", 2,
         "path id 4294967296 does not fit the 32 bits of format 13"},
        {"format 13\nobject -2147483649 Component\n  m_GameObject: {file: 0, id: 0}\n", 2,
         "path id -2147483649 does not fit the 32 bits of format 13"},
        {"format 15\nobject 1 DataWriterWideThing\n  m_Value: 1\n", 2,
         "\"DataWriterWideThing\" has the persistent type id 91200, which does not fit the 16 bits of format 15"},
        {"format 10\n", 1, "a file without objects cannot be stored in format 10, whose readers need a type record"},
        {"format 15\n", 1, "a file without objects cannot be stored in format 15, whose readers need a type record"},
    };
    for (const auto& c : cases)
    {
        dynamic_array<uint8_t> file(kMemTempAlloc);
        DataWriterError error;
        EXPECT_FALSE(BuildDataWriterText(c.text, file, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.message, c.message);
    }
    // From format 14 the same path ids are stored.
    for (const char* pathID : {"4294967296", "-2147483649"})
    {
        dynamic_array<uint8_t> file(kMemTempAlloc);
        DataWriterError error;
        EXPECT_TRUE(BuildDataWriterText(
            std::string("format 14\nobject ") + pathID + " Component\n  m_GameObject: {file: 0, id: 0}\n", file, error))
            << error.message;
    }
    // From format 16 objects name their type record, not their class, and a file may have none.
    for (const char* text : {"format 16\nobject 1 DataWriterWideThing\n  m_Value: 1\n", "format 16\n"})
    {
        dynamic_array<uint8_t> file(kMemTempAlloc);
        DataWriterError error;
        EXPECT_TRUE(BuildDataWriterText(text, file, error)) << error.message;
    }
}
} // namespace
