// Files of every format version the reader accepts, assembled by hand: the same object read back
// from each, in either byte order; and what older object tables leave to the reader: records keyed
// by stored id and shared by several classes, script type indices and stripped flags carried by the
// objects, and script references read out of the data of script components.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
const char kOlderUnknownError[] = "Unknown error occurred while loading 'memory.assets'.";

TEST_F(SerializedFileTest, ReadsAnObjectOfEveryFormatVersionInEitherByteOrder)
{
    std::vector<uint32_t> versions = {0};
    for (uint32_t version = 2; version <= 22; ++version)
        versions.push_back(version);
    for (uint32_t version : versions)
    {
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? ", big-endian" : ""));
            OpenedFile opened(HandThingFile(version, bigEndian, -123456, 2.5f, 0xBEEF));
            ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
            EXPECT_EQ(opened.File().IsBigEndian(), bigEndian);
            EXPECT_EQ(opened.File().GetTargetPlatform(), version >= 8 ? 9 : -2);
            SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
            bool byTypeTree = false;
            ASSERT_TRUE(opened.Read(1, thing, &byTypeTree));
            EXPECT_EQ(thing.m_Value, -123456);
            EXPECT_EQ(thing.m_Scale, 2.5f);
            EXPECT_EQ(thing.m_Flags, 0xBEEF);
            // Version 3 stores no meta flags, so its trees lack the alignment the running type has.
            EXPECT_EQ(byTypeTree, bigEndian || version == 3);
        }
    }
}

// A version-6 file, every byte written out: the header, the object, the endianness byte and the
// metadata (no engine version, no target platform; a recursive tree; externals with the unused
// string, GUID and type; the user information).
TEST_F(SerializedFileTest, ReadsAVersion6FileByteForByte)
{
    const std::vector<uint8_t> file = {
        // Header: metadata size (with the endianness byte), file size, version 6, 8 unread bytes.
        0x00, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x01, 0x1C, 0x00, 0x00, 0x00, 0x06, 0, 0, 0, 0, 0, 0, 0, 0,
        // Up to the object at 32.
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // The object: m_Value 7, m_Scale 0.25, m_Flags 3, two bytes of alignment.
        0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3E, 0x03, 0x00, 0x00, 0x00,
        // Little-endian.
        0x00,
        // One type: id 31001.
        0x01, 0x00, 0x00, 0x00, 0x19, 0x79, 0x00, 0x00,
        // Its tree: "Base" of type "SerializedFileTestThing": size 10, index 0, flags 0, version 1,
        // meta 0x8000, three children.
        'S', 'e', 'r', 'i', 'a', 'l', 'i', 'z', 'e', 'd', 'F', 'i', 'l', 'e', 'T', 'e', 's', 't', 'T', 'h', 'i', 'n',
        'g', 0, 'B', 'a', 's', 'e', 0,                                          //
        0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, //
        // "m_Value" of type "int": size 4, index 1, version 1.
        'i', 'n', 't', 0, 'm', '_', 'V', 'a', 'l', 'u', 'e', 0,                 //
        0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        // "m_Scale" of type "float": size 4, index 2, version 1.
        'f', 'l', 'o', 'a', 't', 0, 'm', '_', 'S', 'c', 'a', 'l', 'e', 0,       //
        0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        // "m_Flags" of type "UInt16": size 2, index 3, version 1, aligned after.
        'U', 'I', 'n', 't', '1', '6', 0, 'm', '_', 'F', 'l', 'a', 'g', 's', 0,  //
        0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        // One object: path id 5, at 32, 12 bytes, key 31001, class 31001, two ignored bytes.
        0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, //
        0x19, 0x79, 0x00, 0x00, 0x19, 0x79, 0xEE, 0xEE,                                                 //
        // One external: the unused string, GUID 1 2 3 4, type 2, path "other.assets".
        0x01, 0x00, 0x00, 0x00, 'x', 0,                                                                 //
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, //
        0x02, 0x00, 0x00, 0x00, 'o', 't', 'h', 'e', 'r', '.', 'a', 's', 's', 'e', 't', 's', 0,          //
        // The user information.
        'u', 0};
    ASSERT_EQ(file.size(), 0x11Cu);
    OpenedFile opened(file);
    ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
    const SerializedFile& serialized = opened.File();
    ASSERT_EQ(serialized.GetExternalRefs().size(), 1u);
    EXPECT_EQ(serialized.GetExternalRefs()[0].pathName, "other.assets");
    EXPECT_EQ(serialized.GetExternalRefs()[0].guid, OxlenGUID(1, 2, 3, 4));
    EXPECT_EQ(serialized.GetExternalRefs()[0].type, 2);
    ASSERT_EQ(serialized.GetObjects().size(), 1u);
    EXPECT_EQ(serialized.GetObjects().begin()->first, 5);
    EXPECT_EQ(serialized.GetObjects().begin()->second.byteStart, 32u);
    SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
    bool byTypeTree = true;
    ASSERT_TRUE(opened.Read(5, thing, &byTypeTree));
    EXPECT_FALSE(byTypeTree);
    EXPECT_EQ(thing.m_Value, 7);
    EXPECT_EQ(thing.m_Scale, 0.25f);
    EXPECT_EQ(thing.m_Flags, 3);
}

std::vector<uint8_t> OlderFile(uint32_t version, bool bigEndian, const HandMetadata& metadata,
                               const std::vector<uint8_t>& data)
{
    return HandFile(version, bigEndian, HandMetadataBytes(version, bigEndian, metadata), data);
}

// Version 15 keys records by the id they were stored with. Object 1 is a thing in a record of
// class 42, object 2 a thing in its own record, object 3 has a key no record has (record 0).
TEST_F(SerializedFileTest, ARecordOfAnotherClassIsSplitOffForTheObject)
{
    HandMetadata metadata;
    metadata.types = {{42, HandTree(15, false, ThingNodes())}, {31001, HandTree(15, false, ThingNodes())}};
    metadata.objects = {{1, 0, 12, 42, 31001}, {2, 12, 12, 31001, 31001}, {3, 24, 12, 99, 42}};
    std::vector<uint8_t> data;
    for (int32_t value : {1, 2, 3})
    {
        const std::vector<uint8_t> thing = ThingBytes(value, 0, 0, false);
        data.insert(data.end(), thing.begin(), thing.end());
    }
    OpenedFile opened(OlderFile(15, false, metadata, data));
    ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
    const SerializedFile& file = opened.File();
    ASSERT_EQ(file.GetTypes().size(), 3u);
    const SerializedType& split = file.GetTypes()[2];
    EXPECT_EQ(split.m_Type, TypeOf<SerializedFileTestThing>());
    EXPECT_FALSE(split.m_CanCompareLayout);
    ASSERT_NE(split.m_OldType, nullptr);
    EXPECT_EQ(split.m_OldType->GetData(), file.GetTypes()[0].m_OldType->GetData());
    EXPECT_EQ(file.GetObjects().find(1)->second.typeID, 2u);
    EXPECT_EQ(file.GetObjects().find(2)->second.typeID, 1u);
    EXPECT_EQ(file.GetObjects().find(3)->second.typeID, 0u);

    // A record taken over from another class is read through the tree it was stored with.
    const bool expectedByTypeTree[] = {true, false};
    for (long long pathID : {1, 2})
    {
        SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
        bool byTypeTree = false;
        ASSERT_TRUE(opened.Read(pathID, thing, &byTypeTree));
        EXPECT_EQ(thing.m_Value, pathID);
        EXPECT_EQ(byTypeTree, expectedByTypeTree[pathID - 1]) << pathID;
    }
    const Oxlen::Type* type = nullptr;
    LocalSerializedObjectIdentifier script;
    MemLabelId label;
    ASSERT_TRUE(file.GetProduceData(3, type, script, label));
    EXPECT_EQ(type, FindTypeOrGetStubForPersistentTypeID(42));
}

// A script type (an old file's negative id) is the script host class its object names.
TEST_F(SerializedFileTest, ATypelessRecordTakesTheClassOfItsFirstObject)
{
    HandMetadata metadata;
    metadata.types = {{-3, HandTree(12, false, ThingNodes())}};
    metadata.objects = {{1, 0, 12, uint32_t(-3), 31001}};
    OpenedFile opened(OlderFile(12, false, metadata, ThingBytes(4, 0, 0, false)));
    ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
    ASSERT_EQ(opened.File().GetTypes().size(), 1u);
    EXPECT_EQ(opened.File().GetTypes()[0].m_Type, TypeOf<SerializedFileTestThing>());
    EXPECT_FALSE(opened.File().GetTypes()[0].m_CanCompareLayout);
    SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
    ASSERT_TRUE(opened.Read(1, thing));
    EXPECT_EQ(thing.m_Value, 4);
}

// Up to version 16 objects carry the script type index and the stripped flag: the first object of
// a record sets them, an object with another script gets a record of its own, and one with another
// stripped flag makes the file invalid.
TEST_F(SerializedFileTest, ObjectsWithAnotherScriptGetTheirOwnRecord)
{
    for (uint32_t version : {11u, 15u, 16u})
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const uint32_t key = version < 16 ? 31001 : 0;
        HandMetadata metadata;
        metadata.types = {{31001, HandTree(version, false, ThingNodes())}};
        metadata.objects = {{1, 0, 12, key, 31001, 0}, {2, 0, 12, key, 31001, 1}, {3, 0, 12, key, 31001, 0}};
        metadata.scripts = {{0, 100}, {0, 200}};
        OpenedFile opened(OlderFile(version, false, metadata, ThingBytes(1, 0, 0, false)));
        ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
        const SerializedFile& file = opened.File();
        ASSERT_EQ(file.GetTypes().size(), 2u);
        EXPECT_EQ(file.GetTypes()[1].m_ScriptTypeIndex, 1);
        EXPECT_EQ(file.GetTypes()[1].m_OldType->GetData(), file.GetTypes()[0].m_OldType->GetData());
        const int64_t scripts[] = {100, 200, 100};
        for (long long pathID : {1, 2, 3})
        {
            const Oxlen::Type* type = nullptr;
            LocalSerializedObjectIdentifier script;
            MemLabelId label;
            ASSERT_TRUE(file.GetProduceData(pathID, type, script, label));
            EXPECT_EQ(type, TypeOf<SerializedFileTestThing>());
            EXPECT_EQ(script.localIdentifierInFile, scripts[pathID - 1]) << pathID;
        }
    }
}

TEST_F(SerializedFileTest, ObjectsOfOneRecordWithDifferentStrippedFlagsMakeTheFileInvalid)
{
    for (uint32_t version : {15u, 16u})
    {
        const uint32_t key = version < 16 ? 31001 : 0;
        HandMetadata metadata;
        metadata.types = {{31001, HandTree(version, false, ThingNodes())}};
        metadata.objects = {{1, 0, 12, key, 31001, -1, false}, {2, 0, 12, key, 31001, -1, true}};
        LogCapture log;
        log.Expect(LogType_Error, "Invalid serialized file. File: \"MemoryStream\"");
        log.Expect(LogType_Error, kOlderUnknownError);
        OpenedFile opened(OlderFile(version, false, metadata, ThingBytes(1, 0, 0, false)));
        EXPECT_EQ(opened.Result(), kSerializedFileLoadErrorUnknown) << version;
    }
}

TEST_F(SerializedFileTest, FilesBeforeVersion16NeedTypeRecords)
{
    HandMetadata none;
    {
        LogCapture log;
        log.Expect(LogType_Error, "Unable to load type information from this file.");
        log.Expect(LogType_Error, kOlderUnknownError);
        OpenedFile opened(OlderFile(15, false, none, {}));
        EXPECT_EQ(opened.Result(), kSerializedFileLoadErrorUnknown);
    }
    OpenedFile opened(OlderFile(16, false, none, {}));
    EXPECT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
}

// A script component as old files store it: a reference to its game object, an enabled byte
// (aligned after), the script reference, then its name.
std::vector<HandNode> ScriptHostNodes()
{
    return {{0, "MonoBehaviour", "Base", -1, 0x8000},
            {1, "PPtr<GameObject>", "m_GameObject", 8},
            {2, "int", "m_FileID", 4},
            {2, "int", "m_PathID", 4},
            {1, "UInt8", "m_Enabled", 1, 0x4000},
            {1, "PPtr<MonoScript>", "m_Script", 8},
            {2, "int", "m_FileID", 4},
            {2, "int", "m_PathID", 4},
            {1, "string", "m_Name", -1}};
}

std::vector<uint8_t> ScriptHostData(bool bigEndian, int32_t fileIndex, int32_t localID)
{
    GoldenBytes bytes(bigEndian);
    bytes.U32(0).U32(9).U8(1).Raw({0, 0, 0}).U32(uint32_t(fileIndex)).U32(uint32_t(localID)).U32(0);
    return bytes.Bytes();
}

// Up to version 10 the script of a script component is only in its data.
TEST_F(SerializedFileTest, ScriptsAreReadOutOfTheDataOfScriptComponents)
{
    for (uint32_t version : {5u, 9u, 10u})
    {
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? ", big-endian" : ""));
            const uint64_t start = version < 9 ? kHandDataStartBelow9 : 0;
            HandMetadata metadata;
            metadata.types = {{114, HandTree(version, bigEndian, ScriptHostNodes())}};
            metadata.objects = {{1, start, 24, 114, 114}, {2, start + 24, 24, 114, 114}, {3, start + 48, 24, 114, 114}};
            metadata.externals = {"scripts.assets"};
            std::vector<uint8_t> data;
            for (const LocalSerializedObjectIdentifier& script :
                 {LocalSerializedObjectIdentifier{1, 500}, {1, 500}, {0, -77}})
            {
                const std::vector<uint8_t> object =
                    ScriptHostData(bigEndian, script.localSerializedFileIndex, int32_t(script.localIdentifierInFile));
                data.insert(data.end(), object.begin(), object.end());
            }
            OpenedFile opened(OlderFile(version, bigEndian, metadata, data));
            ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
            const SerializedFile& file = opened.File();
            ASSERT_EQ(file.GetScriptTypes().size(), 2u);
            EXPECT_TRUE((file.GetScriptTypes()[0] == LocalSerializedObjectIdentifier{1, 500}));
            EXPECT_TRUE((file.GetScriptTypes()[1] == LocalSerializedObjectIdentifier{0, -77}));
            const LocalSerializedObjectIdentifier expected[] = {{1, 500}, {1, 500}, {0, -77}};
            for (long long pathID : {1, 2, 3})
            {
                const Oxlen::Type* type = nullptr;
                LocalSerializedObjectIdentifier script;
                MemLabelId label;
                ASSERT_TRUE(file.GetProduceData(pathID, type, script, label));
                EXPECT_TRUE(script == expected[pathID - 1]) << pathID;
            }
        }
    }
}

// The reference must lie at a fixed offset inside the object, and name this file or a listed one.
TEST_F(SerializedFileTest, AScriptThatCannotBeReadOutOfTheDataMakesTheFileInvalid)
{
    std::vector<HandNode> nameFirst = ScriptHostNodes();
    nameFirst.insert(nameFirst.begin() + 1, HandNode{1, "string", "m_Title", -1});
    std::vector<HandNode> noScript = ScriptHostNodes();
    noScript.erase(noScript.begin() + 5, noScript.begin() + 8);
    struct Case
    {
        const char* fault;
        std::vector<HandNode> nodes;
        uint32_t byteSize;
        int32_t fileIndex;
    };
    const Case cases[] = {
        {"a field of variable size before the script", nameFirst, 24, 0},
        {"no script field", noScript, 24, 0},
        {"an object that ends inside the script", ScriptHostNodes(), 18, 0},
        {"a script in a file that is not listed", ScriptHostNodes(), 24, 2},
        {"a script in a negative file", ScriptHostNodes(), 24, -1},
    };
    for (const Case& c : cases)
    {
        HandMetadata metadata;
        metadata.types = {{114, HandTree(9, false, c.nodes)}};
        metadata.objects = {{1, 0, c.byteSize, 114, 114}};
        metadata.externals = {"scripts.assets"};
        LogCapture log;
        log.Expect(LogType_Error, "Script extraction failure");
        log.Expect(LogType_Error, kOlderUnknownError);
        OpenedFile opened(OlderFile(9, false, metadata, ScriptHostData(false, c.fileIndex, 5)));
        EXPECT_EQ(opened.Result(), kSerializedFileLoadErrorUnknown) << c.fault;
        EXPECT_EQ(log.Count(LogType_Error), 2u) << c.fault;
    }
}

// Retired ids are remapped once the metadata is read: the object is produced as the class that
// took over the retired one's data.
TEST_F(SerializedFileTest, ObjectsOfRetiredClassesAreProducedAsTheirHeirs)
{
    HandMetadata metadata;
    metadata.types = {{91001, HandTree(22, false, ThingNodes())}};
    metadata.objects = {{1, 0, 12, 0}};
    OpenedFile opened(OlderFile(22, false, metadata, ThingBytes(1, 0, 0, false)));
    ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
    const Oxlen::Type* type = nullptr;
    LocalSerializedObjectIdentifier script;
    MemLabelId label;
    ASSERT_TRUE(opened.File().GetProduceData(1, type, script, label));
    EXPECT_EQ(type, TypeOf<SerializeTestHeir>());
}
} // namespace
