#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class SerializedFileMetadataTest : public SerializeTest
{
};

constexpr uint32_t kCommonBase = 55u | TypeTreeNode::kCommonStringBit;

// Objects may lie in [0x1000, 0x1040) of the file.
const SerializedFileLayout kTinyLayout = {48, 40, 48, 0, 0x1000, 0x1040};

// What the faults of the refusal cases change in the tiny file.
struct TinyFile
{
    uint32_t platform = 9;
    int32_t objectCount = 2;
    int64_t secondPathID = 5;
    uint64_t secondByteStart = 16;
    uint32_t secondTypeIndex = 1;
    int16_t scriptTypeIndex = 0;
    int32_t dependency = 0;
    int32_t scriptFileIndex = 1;
    bool brokenRefType = false;
    bool spareByte = false;
};

// A version-22 metadata block, every field written out by hand: two types ("Base" of type
// "Thing" with id 42; a script host of id 114 with a script id hash and one dependency), two
// objects, one script type reference into the one external file, one reference type (no type,
// so with a script id hash) and an empty user information.
GoldenBytes TinyMetadata(bool bigEndian, const TinyFile& file = TinyFile())
{
    GoldenBytes bytes(bigEndian);
    bytes.Str("1.2.3f4").U32(file.platform).U8(1);
    bytes.U32(2);
    // Type 0: id 42, not stripped, no script; the old type hash; its tree; no dependencies.
    bytes.U32(42).U8(0).U16(0xFFFF);
    bytes.U32(0x04030201).U32(0x08070605).U32(0x0C0B0A09).U32(0x100F0E0D);
    bytes.U32(1).U32(6);
    bytes.U16(1).U8(0).U8(0).U32(0).U32(kCommonBase).U32(0xFFFFFFFF).U32(0).U32(0).Raw({1, 2, 3, 4, 5, 6, 7, 8});
    bytes.Str("Thing");
    bytes.U32(0);
    // Type 1: id 114, stripped, script 0: the script id hash, the old type hash, a tree of no
    // nodes and the dependency.
    bytes.U32(114).U8(1).U16(uint16_t(file.scriptTypeIndex));
    bytes.U32(0x51).U32(0x52).U32(0x53).U32(0x54);
    bytes.U32(0x61).U32(0x62).U32(0x63).U32(0x64);
    bytes.U32(0);
    bytes.U32(1).U32(uint32_t(file.dependency));
    // Objects: path id 1 of type 0 at 0, 16 bytes; the second of type 1 after it.
    bytes.U32(uint32_t(file.objectCount));
    bytes.Align4().U64(1).U64(0).U32(16).U32(0);
    bytes.Align4().U64(uint64_t(file.secondPathID)).U64(file.secondByteStart).U32(16).U32(file.secondTypeIndex);
    // Script types: object 0x0102 of external 1.
    bytes.U32(1).U32(uint32_t(file.scriptFileIndex)).Align4().U64(0x0102);
    // Externals: the unused string, the GUID, the type, the path.
    bytes.U32(1).Str("").U32(0x11).U32(0x22).U32(0x33).U32(0x44).U32(2).Str("Library/shared");
    // Reference types: id -1, the script id hash, the old hash, a tree, the managed type's names.
    bytes.U32(1).U32(0xFFFFFFFF).U8(0).U16(0xFFFF);
    bytes.U32(0x71).U32(0x72).U32(0x73).U32(0x74);
    bytes.U32(0x81).U32(0x82).U32(0x83).U32(0x84);
    if (file.brokenRefType)
        bytes.U32(1).U32(0).U16(1).U8(0).U8(0).U32(0).U32(0).U32(0).U32(0).U32(0).U64(0);
    else
        bytes.U32(0);
    bytes.Str("Klass").Str("Space").Str("Asm");
    bytes.Str("");
    if (file.spareByte)
        bytes.U8(0);
    return bytes;
}

// Whether the metadata reads back as valid.
bool ReadMetadata(const GoldenBytes& bytes, SerializedFileFormatVersion version, bool bigEndian,
                  SerializedFileMetadata& metadata, const SerializedFileLayout& layout = kTinyLayout)
{
    return ReadSerializedFileMetadata(bytes.Begin(), bytes.Size(), version, bigEndian, layout, metadata) ==
           kSerializedFileMetadataValid;
}

Hash128 Words(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    Hash128 hash;
    hash.u32[0] = a;
    hash.u32[1] = b;
    hash.u32[2] = c;
    hash.u32[3] = d;
    return hash;
}

TEST_F(SerializedFileMetadataTest, ReadsTheMetadataOfATinyFileInEitherByteOrder)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        SerializedFileMetadata metadata(kMemSerialization);
        ASSERT_TRUE(ReadMetadata(TinyMetadata(bigEndian), kLargeFiles, bigEndian, metadata));
        EXPECT_EQ(std::string(metadata.m_EngineVersion.c_str()), "1.2.3f4");
        EXPECT_EQ(metadata.m_TargetPlatform, 9u);
        EXPECT_TRUE(metadata.m_HasTypeTrees);

        ASSERT_EQ(metadata.m_Types.size(), 2u);
        const SerializedType& thing = metadata.m_Types[0];
        EXPECT_EQ(thing.GetPersistentTypeID(), 42);
        EXPECT_EQ(thing.m_Type, Oxlen::Type::GetDeserializationStubForPersistentTypeID(42));
        EXPECT_FALSE(thing.m_IsStrippedType);
        EXPECT_EQ(thing.m_ScriptTypeIndex, -1);
        EXPECT_FALSE(thing.m_ScriptID.IsValid());
        EXPECT_EQ(thing.m_OldTypeHash, Words(0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D));
        ASSERT_NE(thing.m_OldType, nullptr);
        EXPECT_EQ(DescribeTree(*thing.m_OldType), std::vector<std::string>{"Base:Thing"});
        EXPECT_EQ(thing.m_OldType->GetData()->m_Nodes[0].m_RefTypeHash, 0x0807060504030201ull);
        EXPECT_EQ(thing.m_LayoutDiffers, -1);
        const SerializedType& host = metadata.m_Types[1];
        EXPECT_EQ(host.GetPersistentTypeID(), 114);
        EXPECT_TRUE(host.m_IsStrippedType);
        EXPECT_EQ(host.m_ScriptTypeIndex, 0);
        EXPECT_EQ(host.m_ScriptID, Words(0x51, 0x52, 0x53, 0x54));
        EXPECT_EQ(host.m_OldTypeHash, Words(0x61, 0x62, 0x63, 0x64));
        EXPECT_EQ(std::vector<int32_t>(host.m_TypeDependencies.begin(), host.m_TypeDependencies.end()),
                  std::vector<int32_t>{0});

        ASSERT_EQ(metadata.m_Objects.size(), 2u);
        EXPECT_EQ(metadata.m_Objects[0].pathID, 1);
        EXPECT_EQ(metadata.m_Objects[0].byteStart, 0u);
        EXPECT_EQ(metadata.m_Objects[0].byteSize, 16u);
        EXPECT_EQ(metadata.m_Objects[0].typeIndex, 0u);
        EXPECT_EQ(metadata.m_Objects[1].pathID, 5);
        EXPECT_EQ(metadata.m_Objects[1].byteStart, 16u);
        EXPECT_EQ(metadata.m_Objects[1].typeIndex, 1u);

        ASSERT_EQ(metadata.m_ScriptTypes.size(), 1u);
        EXPECT_TRUE((metadata.m_ScriptTypes[0] == LocalSerializedObjectIdentifier{1, 0x0102}));
        ASSERT_EQ(metadata.m_Externals.size(), 1u);
        EXPECT_EQ(std::string(metadata.m_Externals[0].pathName.c_str()), "Library/shared");
        EXPECT_EQ(metadata.m_Externals[0].type, 2);
        EXPECT_EQ(metadata.m_Externals[0].guid, OxlenGUID(0x11, 0x22, 0x33, 0x44));

        ASSERT_EQ(metadata.m_RefTypes.size(), 1u);
        const SerializedType& reference = metadata.m_RefTypes[0];
        EXPECT_EQ(reference.m_Type, nullptr);
        EXPECT_EQ(reference.m_ScriptID, Words(0x71, 0x72, 0x73, 0x74));
        EXPECT_EQ(reference.m_OldTypeHash, Words(0x81, 0x82, 0x83, 0x84));
        EXPECT_EQ(std::string(reference.m_KlassName.c_str()), "Klass");
        EXPECT_EQ(std::string(reference.m_NameSpace.c_str()), "Space");
        EXPECT_EQ(std::string(reference.m_AsmName.c_str()), "Asm");
    }
}

TEST_F(SerializedFileMetadataTest, WritesTheMetadataOfATinyFileInEitherByteOrder)
{
    SerializedFileMetadata metadata(kMemSerialization);
    metadata.m_EngineVersion = "1.2.3f4";
    SerializedType& thing = metadata.m_Types.emplace_back();
    thing.m_Type = FindTypeOrGetStubForPersistentTypeID(42);
    thing.m_OldTypeHash = Words(0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D);
    thing.m_OldType = OXLEN_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
    BuildTestTree(*thing.m_OldType, {{0, "Thing", "Base"}});
    TypeTreeNode& root = thing.m_OldType->GetData()->m_Nodes[0];
    root.m_Index = 0;
    root.m_RefTypeHash = 0x0807060504030201ull;
    SerializedType& host = metadata.m_Types.emplace_back();
    host.m_Type = FindTypeOrGetStubForPersistentTypeID(114);
    host.m_IsStrippedType = true;
    host.m_ScriptTypeIndex = 0;
    host.m_ScriptID = Words(0x51, 0x52, 0x53, 0x54);
    host.m_OldTypeHash = Words(0x61, 0x62, 0x63, 0x64);
    host.m_TypeDependencies.push_back(0);
    metadata.m_Objects.push_back({1, 0, 16, 0, -1, -1, false});
    metadata.m_Objects.push_back({5, 16, 16, 1, -1, -1, false});
    metadata.m_ScriptTypes.push_back({1, 0x0102});
    FileIdentifier& external = metadata.m_Externals.emplace_back();
    external.pathName = "Library/shared";
    external.type = 2;
    external.guid = OxlenGUID(0x11, 0x22, 0x33, 0x44);
    SerializedType& reference = metadata.m_RefTypes.emplace_back();
    reference.m_ScriptID = Words(0x71, 0x72, 0x73, 0x74);
    reference.m_OldTypeHash = Words(0x81, 0x82, 0x83, 0x84);
    reference.m_KlassName = "Klass";
    reference.m_NameSpace = "Space";
    reference.m_AsmName = "Asm";
    for (bool bigEndian : {false, true})
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        WriteSerializedFileMetadata(metadata, bigEndian, out);
        EXPECT_EQ(ToVector(out), TinyMetadata(bigEndian).Bytes()) << bigEndian;
    }
}

TEST_F(SerializedFileMetadataTest, RefusesMetadataThatWouldReachOutsideItsBytesOrItsArrays)
{
    struct Case
    {
        const char* fault;
        TinyFile file;
    };
    const auto file = [](auto change)
    {
        TinyFile tiny;
        change(tiny);
        return tiny;
    };
    const Case cases[] = {
        {"one spare byte", file([](TinyFile& f) { f.spareByte = true; })},
        {"a negative object count", file([](TinyFile& f) { f.objectCount = -1; })},
        {"more objects than the bytes hold", file([](TinyFile& f) { f.objectCount = 0x7FFFFFFF; })},
        {"a type index past the types", file([](TinyFile& f) { f.secondTypeIndex = 2; })},
        {"an object past the data", file([](TinyFile& f) { f.secondByteStart = 0x31; })},
        {"an object whose end overflows", file([](TinyFile& f) { f.secondByteStart = ~uint64_t(7); })},
        {"a script type index past the script types", file([](TinyFile& f) { f.scriptTypeIndex = 1; })},
        {"a script in an external that is not listed", file([](TinyFile& f) { f.scriptFileIndex = 2; })},
        {"a script in a negative file", file([](TinyFile& f) { f.scriptFileIndex = -1; })},
        {"a dependency past the reference types", file([](TinyFile& f) { f.dependency = 1; })},
        {"a negative dependency", file([](TinyFile& f) { f.dependency = -1; })},
    };
    for (const Case& c : cases)
    {
        SerializedFileMetadata metadata(kMemSerialization);
        EXPECT_FALSE(ReadMetadata(TinyMetadata(false, c.file), kLargeFiles, false, metadata)) << c.fault;
    }
    // Lookups by path id are binary searches: the table must ascend strictly.
    for (int64_t pathID : {int64_t(1), int64_t(-4)})
    {
        SerializedFileMetadata metadata(kMemSerialization);
        TinyFile tiny;
        tiny.secondPathID = pathID;
        const GoldenBytes bytes = TinyMetadata(false, tiny);
        EXPECT_EQ(ReadSerializedFileMetadata(bytes.Begin(), bytes.Size(), kLargeFiles, false, kTinyLayout, metadata),
                  kSerializedFileMetadataUnorderedPathIDs)
            << pathID;
    }
    // Every shorter block ends inside some field; those that end inside the reference type say so.
    LogCapture log;
    log.Expect(LogType_Error, "Unable to load reference type information from this file.");
    const GoldenBytes whole = TinyMetadata(true);
    for (size_t size = 0; size < whole.Size(); ++size)
    {
        SerializedFileMetadata metadata(kMemSerialization);
        ASSERT_EQ(ReadSerializedFileMetadata(whole.Begin(), size, kLargeFiles, true, kTinyLayout, metadata),
                  kSerializedFileMetadataInvalid)
            << size;
    }
}

TEST_F(SerializedFileMetadataTest, NamesTheFaultsAUserCanActOn)
{
    struct Case
    {
        const char* fault;
        TinyFile file;
        const char* message;
    };
    TinyFile otherPlatform;
    otherPlatform.platform = 13;
    TinyFile brokenRefType;
    brokenRefType.brokenRefType = true;
    const Case cases[] = {
        {"another platform", otherPlatform,
         "The file can not be loaded because it was created for another build target that is not compatible with "
         "this platform.\nPlease make sure to build AssetBundles using the build target platform that it is used "
         "by.\nFile's Build target is: 13\n"},
        {"a broken reference type", brokenRefType, "Unable to load reference type information from this file."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        SerializedFileMetadata metadata(kMemSerialization);
        EXPECT_FALSE(ReadMetadata(TinyMetadata(false, c.file), kLargeFiles, false, metadata)) << c.fault;
        EXPECT_EQ(log.Count(LogType_Error), 1u) << c.fault;
    }
}

// Version 8: no type-trees byte (every type has a recursive tree), the ignored 4-byte field, no
// script types, 32-bit path ids; the endianness byte is not part of the block.
TEST_F(SerializedFileMetadataTest, AVersion8FileHasATreeForEveryTypeAndNoScriptTypes)
{
    GoldenBytes bytes;
    bytes.Str("4.0.0f1").U32(9);
    bytes.U32(1).U32(42);
    bytes.Str("Thing").Str("Base").U32(0xFFFFFFFF).U32(0).U32(0).U32(1).U32(0).U32(0);
    bytes.U32(0xEEEEEEEE);
    bytes.U32(1).U32(0xFFFFFFFF).U32(0).U32(4).U32(42).U16(42).U16(0xEEEE);
    bytes.U32(1).Str("unused").U32(1).U32(2).U32(3).U32(4).U32(0).Str("other");
    bytes.Str("");
    SerializedFileMetadata metadata(kMemSerialization);
    ASSERT_TRUE(ReadMetadata(bytes, kTargetPlatform, false, metadata, {20, 0xF00, 0xF01, 0xFF, 0, 0xF00}));
    EXPECT_TRUE(metadata.m_HasTypeTrees);
    ASSERT_EQ(metadata.m_Types.size(), 1u);
    ASSERT_NE(metadata.m_Types[0].m_OldType, nullptr);
    EXPECT_EQ(DescribeTree(*metadata.m_Types[0].m_OldType), std::vector<std::string>{"Base:Thing"});
    ASSERT_EQ(metadata.m_Objects.size(), 1u);
    EXPECT_EQ(metadata.m_Objects[0].pathID, -1); // sign-extended
    EXPECT_EQ(metadata.m_Objects[0].classID, 42);
    EXPECT_EQ(metadata.m_Objects[0].scriptTypeIndex, -1);
    EXPECT_TRUE(metadata.m_ScriptTypes.empty());
    ASSERT_EQ(metadata.m_Externals.size(), 1u);
    EXPECT_EQ(std::string(metadata.m_Externals[0].pathName.c_str()), "other");
}

// Version 15 without type trees: objects name their type by a key, the persistent id the type
// records were stored with; records carry no stripped flag or script index of their own.
GoldenBytes Version15Metadata(int32_t typeCount)
{
    GoldenBytes bytes;
    bytes.Str("5.0.0f1").U32(9).U8(0);
    bytes.U32(uint32_t(typeCount));
    if (typeCount > 0)
    {
        bytes.U32(42).U32(1).U32(1).U32(1).U32(1);
        // A script type of an old file: a negative id, read as "no type", with a script id hash.
        bytes.U32(0xFFFFFFFD).U32(2).U32(2).U32(2).U32(2).U32(3).U32(3).U32(3).U32(3);
        // The same id again: objects of key 42 get this later record.
        bytes.U32(42).U32(4).U32(4).U32(4).U32(4);
    }
    bytes.U32(typeCount > 0 ? 3 : 0);
    if (typeCount > 0)
    {
        // Each record is 25 bytes: the next one skips 3 bytes to align its path id.
        bytes.Align4().U64(10).U32(0).U32(1).U32(42).U16(42).U16(0).U8(1);
        bytes.Raw({0xEE, 0xEE, 0xEE}).U64(11).U32(1).U32(1).U32(0xFFFFFFFD).U16(114).U16(0).U8(0);
        bytes.Raw({0xEE, 0xEE, 0xEE}).U64(12).U32(2).U32(1).U32(77).U16(77).U16(0xFFFF).U8(0);
    }
    bytes.U32(1).U32(0).Align4().U64(12000);
    bytes.U32(0).Str("");
    return bytes;
}

TEST_F(SerializedFileMetadataTest, OldObjectTablesNameTheirTypeByTheStoredID)
{
    SerializedFileMetadata metadata(kMemSerialization);
    ASSERT_TRUE(ReadMetadata(Version15Metadata(3), kObjectStrippedFlag, false, metadata));
    ASSERT_EQ(metadata.m_Types.size(), 3u);
    EXPECT_EQ(metadata.m_Types[1].m_Type, nullptr);
    EXPECT_EQ(metadata.m_Types[1].m_ScriptID, Words(2, 2, 2, 2));
    ASSERT_EQ(metadata.m_Objects.size(), 3u);
    struct Row
    {
        int64_t pathID;
        uint32_t typeIndex;
        int16_t classID;
        int16_t scriptTypeIndex;
        bool isStripped;
    };
    const Row rows[] = {{10, 2, 42, 0, true}, {11, 1, 114, 0, false}, {12, 0, 77, -1, false}};
    for (size_t i = 0; i < 3; ++i)
    {
        const SerializedObjectRecord& object = metadata.m_Objects[i];
        EXPECT_EQ(object.pathID, rows[i].pathID);
        EXPECT_EQ(object.typeIndex, rows[i].typeIndex) << rows[i].pathID;
        EXPECT_EQ(object.classID, rows[i].classID) << rows[i].pathID;
        EXPECT_EQ(object.scriptTypeIndex, rows[i].scriptTypeIndex) << rows[i].pathID;
        EXPECT_EQ(object.isStripped, rows[i].isStripped) << rows[i].pathID;
    }
}

TEST_F(SerializedFileMetadataTest, FilesBeforeVersion16NeedTypeRecords)
{
    {
        LogCapture log;
        log.Expect(LogType_Error, "Unable to load type information from this file.");
        SerializedFileMetadata metadata(kMemSerialization);
        EXPECT_FALSE(ReadMetadata(Version15Metadata(0), kObjectStrippedFlag, false, metadata));
    }
    GoldenBytes version16;
    version16.Str("5.0.0f1").U32(9).U8(0).U32(0).U32(0).U32(0).U32(0).Str("");
    SerializedFileMetadata metadata(kMemSerialization);
    EXPECT_TRUE(ReadMetadata(version16, kTypeIndexInObjects, false, metadata));
}

TEST_F(SerializedFileMetadataTest, TheWritersEngineVersionDecidesWhetherScriptedRecordsCarryAScriptIDHash)
{
    struct Case
    {
        const char* engineVersion;
        int32_t persistentTypeID;
        bool hasScriptID;
        int32_t layoutDiffers;
    };
    const Case cases[] = {
        {"5.0.0f1", 42, false, -1},      {"2019.3.9f1", kAlwaysTreeReadPersistentTypeID, false, 1},
        {"2019.4.0f1", 42, true, -1},    {"0.0.0", kAlwaysTreeReadPersistentTypeID, true, -1},
        {"2032.1.0f1\n2", 42, true, -1},
    };
    for (const Case& c : cases)
    {
        GoldenBytes bytes;
        bytes.Str(c.engineVersion).U32(9).U8(0);
        bytes.U32(1).U32(uint32_t(c.persistentTypeID)).U8(0).U16(0);
        if (c.hasScriptID)
            bytes.U32(9).U32(9).U32(9).U32(9);
        bytes.U32(5).U32(5).U32(5).U32(5);
        bytes.U32(0);
        bytes.U32(1).U32(0).Align4().U64(7);
        bytes.U32(0).Str("");
        SerializedFileMetadata metadata(kMemSerialization);
        ASSERT_TRUE(ReadMetadata(bytes, kScriptTypeIndexInTypes, false, metadata)) << c.engineVersion;
        const SerializedType& type = metadata.m_Types[0];
        EXPECT_EQ(type.m_ScriptID, c.hasScriptID ? Words(9, 9, 9, 9) : Hash128()) << c.engineVersion;
        EXPECT_EQ(type.m_OldTypeHash, Words(5, 5, 5, 5)) << c.engineVersion;
        EXPECT_EQ(type.m_LayoutDiffers, c.layoutDiffers) << c.engineVersion;
    }
}

TEST_F(SerializedFileMetadataTest, TheWriterLeavesOutTheScriptIDHashesTheEngineVersionItStampsHasNone)
{
    SerializedFileMetadata written(kMemSerialization);
    written.m_EngineVersion = "5.0.0f1";
    SerializedType& type = written.m_Types.emplace_back();
    type.m_Type = FindTypeOrGetStubForPersistentTypeID(42);
    type.m_ScriptTypeIndex = 0;
    type.m_ScriptID = Words(1, 1, 1, 1);
    type.m_OldTypeHash = Words(2, 2, 2, 2);
    written.m_ScriptTypes.push_back({0, 3});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteSerializedFileMetadata(written, false, bytes);

    SerializedFileMetadata read(kMemSerialization);
    ASSERT_EQ(ReadSerializedFileMetadata(bytes.data(), bytes.size(), kLargeFiles, false, kTinyLayout, read),
              kSerializedFileMetadataValid);
    EXPECT_FALSE(read.m_Types[0].m_ScriptID.IsValid());
    EXPECT_EQ(read.m_Types[0].m_OldTypeHash, Words(2, 2, 2, 2));
}
} // namespace
