#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
class PersistentTypeIDRemappingTest : public SerializeTest
{
protected:
    void SetUp() override
    {
        SerializeTest::SetUp();
        SerializedFileManager::Initialize();
    }
    void TearDown() override
    {
        SerializedFileManager::Cleanup();
        SerializeTest::TearDown();
    }
};

const OxlenGUID kBuiltinResources(0, 0, 14, 0);

TEST_F(PersistentTypeIDRemappingTest, RetiredIDsMapToTheClassThatTookOverTheirData)
{
    struct Case
    {
        int id;
        int remapped;
    };
    const Case cases[] = {{91001, 91010}, {91002, 91010}, {91010, 91010}, {555, 555}, {-5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(RemapPersistentTypeIDToNewPersistentTypeID(c.id, false), c.remapped) << c.id;
    EXPECT_FALSE(TypeNeedsRemappingToNewTypeForBuild(nullptr));
    EXPECT_FALSE(TypeNeedsRemappingToNewTypeForBuild(TypeOf<SerializeTestHeir>()));
    EXPECT_TRUE(TypeNeedsRemappingToNewTypeForBuild(FindTypeOrGetStubForPersistentTypeID(91001)));

    SerializedFileManager::Cleanup();
    EXPECT_EQ(SerializedFileManager::s_RuntimeRemap, nullptr);
    EXPECT_EQ(RemapPersistentTypeIDToNewPersistentTypeID(91001, false), 91001);
}

TEST_F(PersistentTypeIDRemappingTest, AnUnregisteredIDHasOneStub)
{
    EXPECT_EQ(FindTypeOrGetStubForPersistentTypeID(-1), nullptr);
    EXPECT_EQ(FindTypeOrGetStubForPersistentTypeID(91010), TypeOf<SerializeTestHeir>());
    const Oxlen::Type* stub = FindTypeOrGetStubForPersistentTypeID(4711);
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(stub->persistentTypeID, 4711);
    EXPECT_EQ(FindTypeOrGetStubForPersistentTypeID(4711), stub);
}

TEST_F(PersistentTypeIDRemappingTest, TheBuiltinResourcesScriptObjectBecomesABuiltinType)
{
    struct Case
    {
        const char* path;
        OxlenGUID guid;
        long long localID;
        int result;
    };
    const Case cases[] = {
        {"Assets/other", kBuiltinResources, 12000, 218},
        {"Assets/other", kBuiltinResources, 12001, -1},
        {"library/oxlen default resources", OxlenGUID(1, 2, 3, 4), 12000, 218},
        {"Library/Oxlen Default Resources", OxlenGUID(1, 2, 3, 4), 12000, -1},
    };
    for (const Case& c : cases)
    {
        FileIdentifier external;
        external.pathName = c.path;
        external.guid = c.guid;
        EXPECT_EQ(RemapToBuiltinPersistentTypeID(external, c.localID), c.result) << c.path << " " << c.localID;
    }
}

TEST_F(PersistentTypeIDRemappingTest, FindsAMatchingRecordOrAppendsOne)
{
    dynamic_array<SerializedType> types(kMemSerialization);
    const Oxlen::Type* heir = TypeOf<SerializeTestHeir>();
    EXPECT_EQ(FindOrCreateSerializedTypeForOxlenType(types, heir, false, -1, -1), 0);
    EXPECT_EQ(FindOrCreateSerializedTypeForOxlenType(types, heir, false, -1, -1), 0);
    EXPECT_EQ(FindOrCreateSerializedTypeForOxlenType(types, heir, true, -1, -1), 1);
    EXPECT_EQ(FindOrCreateSerializedTypeForOxlenType(types, heir, false, 3, 0), 2);
    EXPECT_EQ(FindOrCreateSerializedTypeForOxlenType(types, nullptr, false, -1, -1), 3);
    EXPECT_EQ(types[3].GetPersistentTypeID(), -1);
    // The record replaced has another type: a new record, which takes over its stored layout.
    types[1].m_OldTypeHash.u32[0] = 7;
    types[1].m_OldType = OXLEN_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
    EXPECT_EQ(FindOrCreateSerializedTypeForOxlenType(types, nullptr, false, -1, 1), 4);
    EXPECT_EQ(types[4].m_OldTypeHash, types[1].m_OldTypeHash);
    ASSERT_NE(types[4].m_OldType, nullptr);
    EXPECT_EQ(types[4].m_OldType->GetData(), types[1].m_OldType->GetData());
    EXPECT_EQ(types.size(), 5u);
}

TEST_F(PersistentTypeIDRemappingTest, ACopiedRecordHasATreeOfItsOwnOverTheSameNodes)
{
    dynamic_array<SerializedType> types(kMemSerialization);
    types.emplace_back().m_OldType = OXLEN_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
    const dynamic_array<SerializedType> copies(types);
    SerializedType moved(std::move(types[0]));
    ASSERT_NE(copies[0].m_OldType, nullptr);
    EXPECT_NE(copies[0].m_OldType, moved.m_OldType);
    EXPECT_EQ(copies[0].m_OldType->GetData(), moved.m_OldType->GetData());
    EXPECT_EQ(types[0].m_OldType, nullptr);
    EXPECT_EQ(moved.m_OldType->GetData()->GetRefCount(), 2);
}

// One record per case of the pass, each with one object: a retired id with a hash, a retired id
// without one, a script host whose script is the built-in resources' object 12000, a typeless
// record whose script lies in this file, and a type that is current.
TEST_F(PersistentTypeIDRemappingTest, ObjectsOfRetiredTypesMoveToRecordsOfTheirNewTypes)
{
    SerializedFileMetadata metadata(kMemSerialization);
    const int32_t ids[] = {91001, 91002, 91020, -1, 91010};
    for (int32_t id : ids)
    {
        SerializedType& type = metadata.m_Types.emplace_back();
        type.m_Type = FindTypeOrGetStubForPersistentTypeID(id);
        type.m_OldType = OXLEN_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        type.m_IsStrippedType = id == 91001;
    }
    metadata.m_Types[0].m_OldTypeHash.u32[0] = 9;
    metadata.m_Types[2].m_ScriptTypeIndex = 0;
    metadata.m_Types[3].m_ScriptTypeIndex = 1;
    metadata.m_ScriptTypes.push_back({1, 12000});
    metadata.m_ScriptTypes.push_back({0, 12000});
    metadata.m_Externals.emplace_back().guid = kBuiltinResources;
    for (uint32_t i = 0; i < 5; ++i)
        metadata.m_Objects.push_back({int64_t(i), 0, 0, i, -1, -1, false});
    // A second object of the first retired type gets a record of its own.
    metadata.m_Objects.push_back({5, 0, 0, 0, -1, -1, false});

    PatchRemapDeprecatedClasses(metadata);

    struct Row
    {
        uint32_t typeIndex;
        int32_t persistentTypeID;
        bool isStripped;
        uint32_t hash;
    };
    const Row rows[] = {{5, 91010, true, 9}, {6, 91010, false, 0}, {7, 218, false, 0},
                        {3, -1, false, 0},   {4, 91010, false, 0}, {8, 91010, true, 9}};
    ASSERT_EQ(metadata.m_Types.size(), 9u);
    for (size_t i = 0; i < 6; ++i)
    {
        const uint32_t index = metadata.m_Objects[i].typeIndex;
        EXPECT_EQ(index, rows[i].typeIndex) << i;
        const SerializedType& type = metadata.m_Types[index];
        EXPECT_EQ(type.GetPersistentTypeID(), rows[i].persistentTypeID) << i;
        EXPECT_EQ(type.m_IsStrippedType, rows[i].isStripped) << i;
        if (index >= 5)
        {
            EXPECT_EQ(type.m_ScriptTypeIndex, -1) << i;
        }
        EXPECT_EQ(type.m_OldTypeHash.u32[0], rows[i].hash) << i;
        // The new records read the data through the tree it was stored with.
        const uint32_t stored = i < 5 ? uint32_t(i) : 0;
        ASSERT_NE(type.m_OldType, nullptr) << i;
        EXPECT_EQ(type.m_OldType->GetData(), metadata.m_Types[stored].m_OldType->GetData()) << i;
    }
}
} // namespace
