// The serialized-file reader over files in memory: what opening refuses and how it says so, how
// each object is read (streamed when the stored layout matches, by type tree when it differs or the
// file is big-endian), what a read that does not fit its bytes does, and the queries on the object
// table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/Serialize/TypeTreeQueries.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
const char kUnknownError[] = "Unknown error occurred while loading 'memory.assets'.";

// A version-22 file of things, one record per entry of `types` (tree as generated unless given),
// objects of 12 bytes one after the other unless sizes are given.
struct ThingFileParts
{
    bool bigEndian = false;
    bool typeTrees = true;
    std::string engineVersion = kSerializedFileEngineVersion;
    uint32_t targetPlatform = 9;
    std::vector<HandType> types = {{31001}};
    std::vector<HandObject> objects = {{1, 0, 12, 0}};
    std::vector<HandRefType> refTypes;
    std::vector<LocalSerializedObjectIdentifier> scripts;
    std::vector<std::string> externals;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> ThingFile(ThingFileParts parts)
{
    HandMetadata metadata;
    metadata.engineVersion = parts.engineVersion;
    metadata.targetPlatform = parts.targetPlatform;
    metadata.typeTrees = parts.typeTrees;
    for (HandType& type : parts.types)
    {
        if (parts.typeTrees && type.tree.empty())
            type.tree = HandTree(22, parts.bigEndian, ThingNodes());
        if (!parts.typeTrees)
            type.tree.clear();
    }
    metadata.types = parts.types;
    metadata.objects = parts.objects;
    metadata.refTypes = parts.refTypes;
    metadata.scripts = parts.scripts;
    metadata.externals = parts.externals;
    if (parts.data.empty())
    {
        for (size_t i = 0; i < parts.objects.size(); ++i)
        {
            const std::vector<uint8_t> thing =
                ThingBytes(int32_t(10 + i), 0.5f * float(i), uint16_t(i), parts.bigEndian);
            parts.data.insert(parts.data.end(), thing.begin(), thing.end());
        }
    }
    return HandFile(22, parts.bigEndian, HandMetadataBytes(22, parts.bigEndian, metadata), parts.data);
}

// The bytes of the header field at `offset`, replaced by a big-endian value.
std::vector<uint8_t> WithHeaderField(std::vector<uint8_t> file, size_t offset, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        file[offset + size_t(i)] = uint8_t(value >> (8 * (size - 1 - i)));
    return file;
}

TEST_F(SerializedFileTest, ReadsTheObjectsOfAFileInEitherByteOrder)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        ThingFileParts parts;
        parts.bigEndian = bigEndian;
        parts.objects = {{3, 0, 12, 0}, {8, 12, 12, 0}};
        parts.externals = {"sharedassets0.assets"};
        OpenedFile opened(ThingFile(parts));
        ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
        SerializedFile& file = opened.File();
        EXPECT_EQ(file.IsBigEndian(), bigEndian);
        EXPECT_TRUE(file.HasTypeTrees());
        EXPECT_EQ(file.GetTargetPlatform(), 9);
        ASSERT_EQ(file.GetExternalRefs().size(), 1u);
        EXPECT_EQ(file.GetExternalRefs()[0].pathName, "sharedassets0.assets");
        ASSERT_EQ(file.GetObjects().size(), 2u);

        const long long pathIDs[] = {3, 8};
        for (size_t i = 0; i < 2; ++i)
        {
            SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
            bool byTypeTree = !bigEndian;
            const TypeTree* stored = nullptr;
            ASSERT_TRUE(
                file.ReadObject(pathIDs[i], kCreateRegistered, true, &stored, &byTypeTree, thing, opened.Reader()));
            EXPECT_EQ(thing.m_Value, int32_t(10 + i));
            EXPECT_EQ(thing.m_Scale, 0.5f * float(i));
            EXPECT_EQ(thing.m_Flags, uint16_t(i));
            // The streamed reader does not reset first; the type-tree-driven one does.
            EXPECT_EQ(thing.resetCount, bigEndian ? 1 : 0);
            EXPECT_EQ(byTypeTree, bigEndian);
            EXPECT_EQ(stored, file.GetTypes()[0].m_OldType);
            EXPECT_TRUE(thing.IsPersistent());
        }
        // Compared once, when the first object was read.
        EXPECT_EQ(file.GetTypes()[0].m_LayoutDiffers, 0);
    }
}

TEST_F(SerializedFileTest, OpeningRefusesWhatDoesNotFitTheFileOrTheFormat)
{
    const std::vector<uint8_t> sound = ThingFile(ThingFileParts());
    std::vector<uint8_t> spareByte;
    {
        HandMetadata metadata;
        metadata.types.push_back({31001, HandTree(22, false, ThingNodes())});
        metadata.objects.push_back({1, 0, 12, 0});
        std::vector<uint8_t> bytes = HandMetadataBytes(22, false, metadata);
        bytes.push_back(0);
        spareByte = HandFile(22, false, bytes, ThingBytes(1, 2, 3, false));
    }
    ThingFileParts pastTheData;
    pastTheData.objects = {{1, 4, 12, 0}};
    ThingFileParts typeIndexPastTheTypes;
    typeIndexPastTheTypes.objects = {{1, 0, 12, 1}};
    const uint64_t fileSize = sound.size();
    struct Case
    {
        const char* fault;
        std::vector<uint8_t> bytes;
        SerializedFileLoadError result;
        const char* message;
    };
    const Case cases[] = {
        {"no bytes",
         {},
         kSerializedFileLoadErrorEmpty,
         "Error loading the file 'memory.assets'. File is either empty or corrupted, please verify the file "
         "contents."},
        {"47 bytes", std::vector<uint8_t>(sound.begin(), sound.begin() + 47), kSerializedFileLoadErrorUnknown,
         kUnknownError},
        {"version 23", WithHeaderField(sound, 8, 23, 4), kSerializedFileLoadErrorNewerVersion,
         "Failed to load 'memory.assets'. File may be corrupted or was serialized with a newer version of Oxlen."},
        {"version 1", WithHeaderField(HandThingFile(9, false, 1, 2, 3), 8, 1, 4), kSerializedFileLoadErrorUnknown,
         kUnknownError},
        {"an endianness of 2", WithHeaderField(sound, 40, 2, 1), kSerializedFileLoadErrorUnknown, kUnknownError},
        {"a file longer than the stream", WithHeaderField(sound, 24, fileSize + 1, 8), kSerializedFileLoadErrorUnknown,
         kUnknownError},
        {"a file size of all ones", WithHeaderField(sound, 24, ~uint64_t(0), 8), kSerializedFileLoadErrorUnknown,
         kUnknownError},
        {"data beyond the file", WithHeaderField(sound, 32, fileSize + 1, 8), kSerializedFileLoadErrorUnknown,
         kUnknownError},
        {"metadata beyond the file", WithHeaderField(sound, 16, fileSize, 8), kSerializedFileLoadErrorUnknown,
         kUnknownError},
        {"a version-9 data offset beyond the file",
         WithHeaderField(HandThingFile(9, false, 1, 2, 3), 12, HandThingFile(9, false, 1, 2, 3).size() + 1, 4),
         kSerializedFileLoadErrorUnknown, kUnknownError},
        {"one spare metadata byte", spareByte, kSerializedFileLoadErrorUnknown, kUnknownError},
        // Below version 9 the metadata size counts the endianness byte before the metadata.
        {"a version-6 metadata of the endianness byte alone",
         WithHeaderField(HandThingFile(6, false, 1, 2, 3), 0, 1, 4), kSerializedFileLoadErrorUnknown, kUnknownError},
        {"an object past the data", ThingFile(pastTheData), kSerializedFileLoadErrorUnknown, kUnknownError},
        {"a type index past the types", ThingFile(typeIndexPastTheTypes), kSerializedFileLoadErrorUnknown,
         kUnknownError},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        OpenedFile opened(c.bytes);
        EXPECT_EQ(opened.Result(), c.result) << c.fault;
        EXPECT_EQ(log.Count(LogType_Error), 1u) << c.fault;
    }
}

TEST_F(SerializedFileTest, PathIDsThatRepeatOrFallAreReportedAsDuplicates)
{
    for (int64_t second : {int64_t(5), int64_t(2)})
    {
        ThingFileParts parts;
        parts.objects = {{5, 0, 12, 0}, {second, 12, 12, 0}};
        LogCapture log;
        log.Expect(LogType_Error, "Error loading the file 'memory.assets'. File has multiple objects with same "
                                  "identifiers. Probably caused by a merge.");
        OpenedFile opened(ThingFile(parts));
        EXPECT_EQ(opened.Result(), kSerializedFileLoadErrorDuplicateIdentifiers) << second;
        EXPECT_EQ(log.Count(LogType_Error), 1u) << second;
    }
}

TEST_F(SerializedFileTest, AFileForAnotherPlatformNamesItsBuildTarget)
{
    ThingFileParts parts;
    parts.targetPlatform = 13;
    LogCapture log;
    log.Expect(LogType_Error,
               "The file can not be loaded because it was created for another build target that is not compatible "
               "with this platform.\nPlease make sure to build AssetBundles using the build target platform that it "
               "is used by.\nFile's Build target is: 13\n");
    log.Expect(LogType_Error, kUnknownError);
    OpenedFile opened(ThingFile(parts));
    EXPECT_EQ(opened.Result(), kSerializedFileLoadErrorUnknown);
}

TEST_F(SerializedFileTest, ATypelessFileIsReadOnlyByTheEngineVersionThatWroteIt)
{
    struct Case
    {
        std::string engineVersion;
        TransferInstructionFlags options;
        bool withObject;
        bool opens;
    };
    const Case cases[] = {
        {kSerializedFileEngineVersion, kNoTransferInstructionFlags, true, true},
        {"5.0.0f1", kNoTransferInstructionFlags, true, false},
        {std::string(kSerializedFileEngineVersion) + "\n1", kNoTransferInstructionFlags, true, false},
        {"5.6.7f1\n2", kNoTransferInstructionFlags, true, true},
        {"5.0.0f1", SerializedFile::kLoadHiddenFromAnyEngineVersion, true, true},
        {"5.0.0f1", kNoTransferInstructionFlags, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.engineVersion);
        ThingFileParts parts;
        parts.typeTrees = false;
        parts.engineVersion = c.engineVersion;
        if (!c.withObject)
            parts.objects.clear();
        LogCapture log;
        if (!c.opens)
        {
            log.Expect(LogType_Error, "Invalid serialized file version. File: \"MemoryStream\". Expected version: " +
                                          std::string(kSerializedFileEngineVersion) +
                                          ". Actual version: " + c.engineVersion + ".");
            log.Expect(LogType_Error, kUnknownError);
        }
        OpenedFile opened(ThingFile(parts), c.options);
        ASSERT_EQ(opened.Result(), c.opens ? kSerializedFileLoadErrorNone : kSerializedFileLoadErrorUnknown);
        if (!c.opens || !c.withObject)
            continue;
        // Without a tree the stored layout is taken to be the running one.
        SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
        bool byTypeTree = true;
        ASSERT_TRUE(opened.Read(1, thing, &byTypeTree));
        EXPECT_FALSE(byTypeTree);
        EXPECT_EQ(thing.m_Value, 10);
        EXPECT_EQ(thing.GetHideFlags(), (c.options & SerializedFile::kLoadHiddenFromAnyEngineVersion) != 0 ? 61u : 0u);
    }
}

TEST_F(SerializedFileTest, AnObjectOfNoBytesIsOnlyResetAndABigEndianOneWithoutTreeIsLeftAlone)
{
    ThingFileParts empty;
    empty.objects = {{1, 0, 0, 0}};
    OpenedFile emptyFile(ThingFile(empty));
    ASSERT_EQ(emptyFile.Result(), kSerializedFileLoadErrorNone);
    SerializedFileTestThing& reset = Make<SerializedFileTestThing>();
    EXPECT_TRUE(emptyFile.Read(1, reset));
    EXPECT_EQ(reset.resetCount, 1);
    EXPECT_EQ(reset.m_Value, SerializedFileTestThing::kResetValue);

    ThingFileParts typeless;
    typeless.typeTrees = false;
    typeless.bigEndian = true;
    OpenedFile typelessFile(ThingFile(typeless));
    ASSERT_EQ(typelessFile.Result(), kSerializedFileLoadErrorNone);
    SerializedFileTestThing& untouched = Make<SerializedFileTestThing>();
    EXPECT_TRUE(typelessFile.Read(1, untouched));
    EXPECT_EQ(untouched.resetCount, 0);
    EXPECT_EQ(untouched.m_Value, 0);
}

TEST_F(SerializedFileTest, AMissingPathIDReadsNothing)
{
    OpenedFile opened(ThingFile(ThingFileParts()));
    ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
    SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
    bool byTypeTree = true;
    const TypeTree* stored = reinterpret_cast<const TypeTree*>(&thing);
    EXPECT_FALSE(opened.File().ReadObject(2, kCreateRegistered, true, &stored, &byTypeTree, thing, opened.Reader()));
    EXPECT_FALSE(byTypeTree);
    EXPECT_EQ(stored, reinterpret_cast<const TypeTree*>(&thing));
    EXPECT_FALSE(thing.IsPersistent());
    EXPECT_EQ(thing.resetCount, 0);
    EXPECT_EQ(opened.File().GetTypes()[0].m_LayoutDiffers, -1);
}

// The streamed reader must consume exactly the stored bytes; the type-tree-driven one skips what
// the running type does not name.
TEST_F(SerializedFileTest, AnObjectThatLeavesBytesUnreadIsReportedUnderTheStreamedReadOnly)
{
    for (bool bigEndian : {false, true})
    {
        ThingFileParts parts;
        parts.bigEndian = bigEndian;
        parts.objects = {{1, 0, 16, 0}};
        parts.data = ThingBytes(4, 5, 6, bigEndian);
        parts.data.resize(16, 0);
        OpenedFile opened(ThingFile(parts));
        ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
        LogCapture log;
        if (!bigEndian)
            log.Expect(LogType_Error, "Mismatched serialization in the builtin class 'SerializedFileTestThing'. (Read "
                                      "12 bytes but expected 16 bytes)");
        SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
        EXPECT_TRUE(opened.Read(1, thing)) << bigEndian;
        EXPECT_EQ(thing.m_Value, 4) << bigEndian;
        EXPECT_EQ(log.Count(LogType_Error), bigEndian ? 0u : 1u);
    }
}

// Objects whose data ends early put the reader out of bounds: the read fails rather than keep
// zeros for the fields it could not read.
TEST_F(SerializedFileTest, AnObjectWhoseFieldsReachPastItsBytesFailsItsRead)
{
    for (bool bigEndian : {false, true})
    {
        ThingFileParts parts;
        parts.bigEndian = bigEndian;
        parts.objects = {{1, 0, 6, 0}};
        OpenedFile opened(ThingFile(parts));
        ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
        LogCapture log;
        log.Expect(LogType_Error, "The file 'MemoryStream' is corrupted! Remove it and launch oxlen again!");
        if (!bigEndian)
            log.Expect(LogType_Error, "Mismatched serialization in the builtin class 'SerializedFileTestThing'. (Read "
                                      "8 bytes but expected 6 bytes)");
        SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
        EXPECT_FALSE(opened.Read(1, thing)) << bigEndian;
    }
}

TEST_F(SerializedFileTest, TheMismatchMessageNamesTheRecordsType)
{
    struct Case
    {
        int32_t persistentTypeID;
        bool host;
        const char* message;
    };
    const Case cases[] = {
        {31001, false,
         "Mismatched serialization in the builtin class 'SerializedFileTestThing'. (Read 12 bytes but expected 16 "
         "bytes)"},
        {-1, false, "Mismatched serialization in an unknown class. (Read 12 bytes but expected 16 bytes)"},
        {4711, false,
         "Mismatched serialization in the unknown class with type id '4711'. (Read 12 bytes but expected 16 bytes)"},
        {91020, true,
         "A scripted object (script unknown or not yet loaded) has a different serialization layout when loading. "
         "(Read 0 bytes but expected 16 bytes)\nDid you #ifdef OXLEN_EDITOR a section of your serialized properties "
         "in any of your scripts?"},
    };
    for (const Case& c : cases)
    {
        // Without trees, every object is streamed.
        ThingFileParts parts;
        parts.typeTrees = false;
        // Records without a type carry a script id hash.
        parts.types = {{c.persistentTypeID, {}, false, -1, c.persistentTypeID == -1}};
        parts.objects = {{1, 0, 16, 0}};
        parts.data.resize(16, 1);
        OpenedFile opened(ThingFile(parts));
        ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone) << c.persistentTypeID;
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        Object& object =
            c.host ? MakeObject(TypeOf<SerializeTestHost>()) : MakeObject(TypeOf<SerializedFileTestThing>());
        EXPECT_TRUE(opened.Read(1, object)) << c.persistentTypeID;
        EXPECT_EQ(log.Count(LogType_Error), 1u) << c.persistentTypeID;
    }
}

// Stored: the flags first, the scale, then the value as an unsigned 64-bit integer, and a field the
// running type no longer has.
TEST_F(SerializedFileTest, AStoredLayoutThatDiffersIsReadFieldByFieldByName)
{
    const std::vector<HandNode> older = {{0, "SerializedFileTestThing", "Base", -1, 0x8000},
                                         {1, "UInt16", "m_Flags", 2, 0x4000},
                                         {1, "float", "m_Scale", 4},
                                         {1, "UInt64", "m_Value", 8},
                                         {1, "int", "m_Retired", 4}};
    ThingFileParts parts;
    parts.types = {{31001, HandTree(22, false, older)}};
    parts.objects = {{1, 0, 20, 0}, {2, 20, 20, 0}};
    for (int64_t value : {int64_t(-3), int64_t(40000)})
    {
        GoldenBytes object;
        object.U16(9).U16(0).U32(0x40400000).U64(uint64_t(value)).U32(77);
        parts.data.insert(parts.data.end(), object.Begin(), object.End());
    }
    OpenedFile opened(ThingFile(parts));
    ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
    const int32_t values[] = {-3, 40000};
    for (long long pathID : {1, 2})
    {
        SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
        bool byTypeTree = false;
        ASSERT_TRUE(opened.Read(pathID, thing, &byTypeTree));
        EXPECT_TRUE(byTypeTree);
        EXPECT_EQ(thing.m_Value, values[pathID - 1]);
        EXPECT_EQ(thing.m_Scale, 3.0f);
        EXPECT_EQ(thing.m_Flags, 9);
        EXPECT_EQ(opened.File().GetTypes()[0].m_LayoutDiffers, 1);
    }
}

// A type that depends on a reference type whose managed class is not loaded cannot be streamed.
TEST_F(SerializedFileTest, ReferenceTypesArePooledAndTheirLayoutsCompared)
{
    ThingFileParts parts;
    parts.types = {{31001, {}, false, -1, false, {0}}};
    parts.refTypes = {{HandTree(22, false, {{0, "Klass", "Base", 0}}), "Klass", "Space", "Asm"}};
    OpenedFile opened(ThingFile(parts));
    ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
    SerializedFile& file = opened.File();
    ASSERT_EQ(file.GetRefTypes().size(), 1u);
    ASSERT_NE(file.GetRefTypePool(), nullptr);
    ASSERT_EQ(file.GetRefTypePool()->m_Trees.size(), 1u);
    const uint64_t signature = TypeTreeQueries::GenerateTypeTreeSignature("Klass", "Space", "Asm");
    EXPECT_EQ(file.GetRefTypePool()->m_Trees[0].first, signature);
    EXPECT_EQ(file.GetRefTypes()[0].m_SignatureHash, signature);
    EXPECT_EQ(file.GetRefTypePool()->m_Trees[0].second.GetData(), file.GetRefTypes()[0].m_OldType->GetData());

    SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
    bool byTypeTree = false;
    ASSERT_TRUE(opened.Read(1, thing, &byTypeTree));
    EXPECT_TRUE(byTypeTree);
    EXPECT_EQ(thing.m_Value, 10);
}

TEST_F(SerializedFileTest, ProduceDataNamesTheTypeTheScriptAndTheLabel)
{
    ThingFileParts parts;
    parts.types = {{31001}, {91020, {}, false, 0, true}};
    parts.objects = {{1, 0, 12, 0}, {2, 12, 12, 1}};
    parts.scripts = {{1, 0x1234}};
    parts.externals = {"scripts.assets"};
    OpenedFile opened(ThingFile(parts));
    ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
    struct Row
    {
        long long pathID;
        const Oxlen::Type* type;
        LocalSerializedObjectIdentifier script;
    };
    const Row rows[] = {{1, TypeOf<SerializedFileTestThing>(), {-1, 0}}, {2, TypeOf<SerializeTestHost>(), {1, 0x1234}}};
    for (const Row& row : rows)
    {
        const Oxlen::Type* type = nullptr;
        LocalSerializedObjectIdentifier script;
        MemLabelId label = kMemDefault;
        ASSERT_TRUE(opened.File().GetProduceData(row.pathID, type, script, label));
        EXPECT_EQ(type, row.type) << row.pathID;
        EXPECT_TRUE(script == row.script) << row.pathID;
        EXPECT_EQ(label.identifier, kMemSerializationId);
    }
    const Oxlen::Type* type = nullptr;
    LocalSerializedObjectIdentifier script;
    MemLabelId label;
    EXPECT_FALSE(opened.File().GetProduceData(3, type, script, label));
}

// Objects 2 and 3 start at the same byte; 4 is of an unregistered type, 5 of none.
TEST_F(SerializedFileTest, ObjectsListedByTheirBytesKeepOneOfEachStartAndOnlyRegisteredTypes)
{
    ThingFileParts parts;
    parts.types = {{31001}, {4711}, {-1, {}, false, -1, true}};
    parts.objects = {{1, 24, 12, 0}, {2, 0, 12, 0}, {3, 0, 12, 0}, {4, 12, 12, 1}, {5, 36, 12, 2}};
    OpenedFile opened(ThingFile(parts));
    ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
    const SerializedFile& file = opened.File();

    dynamic_array<long long> ids(kMemTempAlloc);
    dynamic_array<const SerializedFile::ObjectInfo*> infos(kMemTempAlloc);
    file.GetAllFileIDsByteSorted(ids, &infos);
    EXPECT_EQ(std::vector<long long>(ids.begin(), ids.end()), (std::vector<long long>{3, 1}));
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0], &file.GetObjects().find(3)->second);
    EXPECT_EQ(infos[1]->byteStart, file.GetObjects().find(1)->second.byteStart);

    ids.clear();
    infos.clear();
    file.GetAllFileIDs(ids, &infos);
    EXPECT_EQ(std::vector<long long>(ids.begin(), ids.end()), (std::vector<long long>{1, 2, 3}));
    EXPECT_EQ(infos.size(), 3u);
}

TEST_F(SerializedFileTest, EachLoadErrorHasItsMessage)
{
    struct Case
    {
        SerializedFileLoadError error;
        const char* message;
    };
    const Case cases[] = {
        {kSerializedFileLoadErrorUnknown, "Unknown error occurred while loading 'a.assets'."},
        {kSerializedFileLoadErrorNewerVersion,
         "Failed to load 'a.assets'. File may be corrupted or was serialized with a newer version of Oxlen."},
        {kSerializedFileLoadErrorTooLarge,
         "Serialized file size of 1.0 KB (1024 bytes) exceeds maximum. File name: 'a.assets'.  Serialized files over "
         "Unknown (18446744073709551615 bytes) cannot be loaded by the player.  Some likely ways to reduce this are "
         "utilizing asset bundles, re-balancing asset locations, or limiting their serialized size e.g. limiting the "
         "maximum texture sizes."},
        {kSerializedFileLoadErrorMergeConflict,
         "The file 'a.assets' seems to have merge conflicts. Please open it in a text editor and fix the merge.\n"},
        {kSerializedFileLoadErrorEmpty,
         "Error loading the file 'a.assets'. File is either empty or corrupted, please verify the file contents."},
        {kSerializedFileLoadErrorDuplicateIdentifiers,
         "Error loading the file 'a.assets'. File has multiple objects with same identifiers. Probably caused by a "
         "merge."},
        {kSerializedFileLoadErrorMissing, "Error loading the file 'a.assets'. File does not exist."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        PrintSerializedFileLoadError("a.assets", 1024, c.error);
        EXPECT_EQ(log.Count(LogType_Error), 1u) << c.error;
    }
    LogCapture silent;
    PrintSerializedFileLoadError("a.assets", 1024, kSerializedFileLoadErrorNone);
    PrintSerializedFileLoadError("a.assets", 1024, SerializedFileLoadError(7));
    EXPECT_EQ(silent.Count(LogType_Error), 0u);
}

// Records own their trees: growing their array moves them, so that no tree is freed twice or lost.
TEST_F(SerializedFileTest, TypeRecordsKeepTheirTreesWhileTheirArrayGrows)
{
    dynamic_array<SerializedType> types(kMemSerialization);
    std::vector<const TypeTree*> trees;
    for (int i = 0; i < 100; ++i)
    {
        SerializedType& type = types.emplace_back();
        type.m_OldType = OXLEN_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        trees.push_back(type.m_OldType);
        // Records appended for types that replace another share its nodes through a tree of their own.
        FindOrCreateSerializedTypeForOxlenType(types, TypeOf<SerializedFileTestThing>(), false, int16_t(i),
                                               int(types.size() - 1));
    }
    ASSERT_EQ(types.size(), 200u);
    for (size_t i = 0; i < 100; ++i)
    {
        const SerializedType& original = types[2 * i];
        const SerializedType& appended = types[2 * i + 1];
        EXPECT_EQ(original.m_OldType, trees[i]);
        ASSERT_NE(appended.m_OldType, nullptr);
        EXPECT_NE(appended.m_OldType, original.m_OldType);
        EXPECT_EQ(appended.m_OldType->GetData(), original.m_OldType->GetData());
        EXPECT_EQ(original.m_OldType->GetData()->GetRefCount(), 2);
    }
}

// What a listener on the read's marker sees of each value: its type, and its text or number.
struct ReadSampleValue
{
    uint8_t type;
    std::string text;
    uint64_t number;
};

void RecordReadSample(const profiling::Marker*, uint16_t eventType, uint16_t count, const ProfilerMarkerData* values,
                      void* userData)
{
    auto& samples = *static_cast<std::vector<std::vector<ReadSampleValue>>*>(userData);
    if (eventType != kOxlenProfilerMarkerEventTypeBegin)
        return;
    std::vector<ReadSampleValue>& sample = samples.emplace_back();
    for (uint16_t i = 0; i < count; ++i)
    {
        ReadSampleValue value{values[i].type, {}, 0};
        if (values[i].type == kOxlenProfilerMarkerDataTypeString)
            value.text = static_cast<const char*>(values[i].ptr);
        else if (values[i].size == sizeof(uint64_t))
            value.number = *static_cast<const uint64_t*>(values[i].ptr);
        sample.push_back(value);
    }
}

TEST_F(SerializedFileTest, AReadIsProfiledWithTheReaderItsOffsetTheObjectsSizeAndType)
{
    profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    ASSERT_NE(manager, nullptr);
    profiling::Marker* marker = manager->GetMarker(profiling::kProfilerCategoryLoading, "ReadObjectFromSerializedFile");
    ASSERT_NE(marker, nullptr);
    const std::pair<const char*, uint8_t> described[] = {{"Path", kOxlenProfilerMarkerDataTypeString},
                                                         {"Offset", kOxlenProfilerMarkerDataTypeUInt64},
                                                         {"SizeBytes", kOxlenProfilerMarkerDataTypeUInt64},
                                                         {"Type", kOxlenProfilerMarkerDataTypeString}};
    const profiling::Marker::MetadataDesc* desc = marker->metadata;
    for (const auto& [name, type] : described)
    {
        ASSERT_NE(desc, nullptr) << name;
        EXPECT_STREQ(desc->name, name);
        EXPECT_EQ(desc->type, type) << name;
        desc = desc->next;
    }
    EXPECT_EQ(desc, nullptr);

    // The file lies 16 bytes into the stream.
    std::vector<uint8_t> bytes(16, 0xAB);
    const std::vector<uint8_t> file = ThingFile(ThingFileParts());
    bytes.insert(bytes.end(), file.begin(), file.end());
    OpenedFile opened(bytes, kNoTransferInstructionFlags, 16);
    ASSERT_EQ(opened.Result(), kSerializedFileLoadErrorNone);
    std::vector<std::vector<ReadSampleValue>> samples;
    profiling::Marker::Callback node{&RecordReadSample, &samples, {nullptr}};
    manager->RegisterMarkerCallback(&node, marker);
    SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
    const bool read = opened.Read(1, thing);
    // A path id the file does not hold is not sampled.
    const bool missing = opened.Read(2, thing);
    manager->UnregisterMarkerCallback(&node, marker);
    EXPECT_TRUE(read);
    EXPECT_FALSE(missing);
    ASSERT_EQ(samples.size(), 1u);
    ASSERT_EQ(samples[0].size(), 4u);
    EXPECT_EQ(samples[0][0].text, "MemoryStream");
    EXPECT_EQ(samples[0][1].number, 16u);
    EXPECT_EQ(samples[0][2].number, 12u);
    EXPECT_EQ(samples[0][3].text, TypeOf<SerializedFileTestThing>()->GetFullName().c_str());
}
} // namespace
