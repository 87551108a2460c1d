// The bundle object: its lookups by path and short name, its queries, its stored form through the
// streamed visitors and through the type-tree reader (older versions included), and its
// compatibility test.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Serialize/BuildTargetSelection.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class AssetBundleObjectTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        SafeBinaryRead::InitializeStdConverters();
    }

    AssetBundle* MakeBundle(std::vector<std::pair<std::string, int32_t>> entries, int32_t pathFlags,
                            bool explicitLayout = false)
    {
        AssetBundle* bundle = Make<AssetBundle>();
        for (const auto& [path, id] : entries)
            bundle->m_Container.emplace(core::string(path.c_str()), AssetBundle::AssetInfo{0, 0, PPtr<Object>(id)});
        bundle->m_PathFlags = pathFlags;
        bundle->m_ExplicitDataLayout = explicitLayout;
        bundle->BuildLookupAndNameContainerFromPathContainer();
        return bundle;
    }

    static std::vector<int32_t> Found(const AssetBundle& bundle, const char* query)
    {
        std::vector<int32_t> ids;
        const AssetBundle::range found = bundle.GetPathRange(query);
        for (auto it = found.first; it != found.second; ++it)
            ids.push_back(it->second.asset.GetInstanceID());
        return ids;
    }

    static std::vector<std::string> Strings(const dynamic_array<core::string>& list)
    {
        std::vector<std::string> out;
        for (const core::string& text : list)
            out.emplace_back(text.c_str());
        return out;
    }
};

TEST_F(AssetBundleObjectTest, LookupsFollowThePathFlags)
{
    struct Case
    {
        int32_t pathFlags;
        bool explicitLayout;
        const char* key;
        const char* query;
        bool found;
    };
    const Case cases[] = {
        {7, false, "assets/prefabs/cube.prefab", "Assets/Prefabs/Cube.prefab", true},
        {7, false, "assets/prefabs/cube.prefab", "assets\\prefabs\\cube.prefab", true},
        {7, false, "assets/prefabs/cube.prefab", "cube", true},
        {7, false, "assets/prefabs/cube.prefab", "Cube", true},
        {7, false, "assets/prefabs/cube.prefab", "cube.prefab", true},
        {7, false, "assets/prefabs/cube.prefab", "prefabs/cube", false},
        {7, false, "assets/prefabs/cube.prefab", "cube.pre", false},
        // Only the names the flags ask for are built.
        {5, false, "assets/prefabs/cube.prefab", "cube.prefab", false},
        {6, false, "assets/prefabs/cube.prefab", "cube", false},
        {6, false, "assets/prefabs/cube.prefab", "CUBE.prefab", true},
        // An explicit layout without short names keeps the letter case.
        {0, true, "Assets/Prefabs/Cube.prefab", "Assets/Prefabs/Cube.prefab", true},
        {0, true, "Assets/Prefabs/Cube.prefab", "assets/prefabs/cube.prefab", false},
        {0, true, "Assets/Prefabs/Cube.prefab", "Cube", false},
        {0, true, "Assets/Prefabs/Cube.prefab", "Assets\\Prefabs\\Cube.prefab", true},
        // A name whose dot lies in a folder has no extension to drop.
        {7, false, "assets/v1.2/readme", "readme", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " <- " + c.query + " flags " + std::to_string(c.pathFlags));
        const AssetBundle* bundle = MakeBundle({{c.key, 11}}, c.pathFlags, c.explicitLayout);
        EXPECT_EQ(Found(*bundle, c.query), c.found ? std::vector<int32_t>{11} : std::vector<int32_t>{});
    }
}

TEST_F(AssetBundleObjectTest, ShortNamesYieldToFullPathsAndNamesToFileNames)
{
    const AssetBundle* bundle = MakeBundle({{"a/cube", 1}, {"b/cube.prefab", 2}, {"c/cube.prefab", 3}, {"cube", 4}},
                                           AssetBundle::kPathFlagsDefault);
    EXPECT_EQ(Found(*bundle, "cube"), std::vector<int32_t>{4}) << "a full path wins";
    EXPECT_EQ(Found(*bundle, "cube.prefab"), (std::vector<int32_t>{2, 3})) << "every file name with extension";
    const AssetBundle* names = MakeBundle({{"a/tree", 1}, {"b/tree.prefab", 2}, {"c/tree", 3}}, 7);
    EXPECT_EQ(Found(*names, "tree"), (std::vector<int32_t>{1, 2, 3})) << "names without extension only";
}

TEST_F(AssetBundleObjectTest, DuplicatePathsAreListedByBundleKind)
{
    AssetBundle* bundle = MakeBundle({{"assets/a.prefab", 1}, {"assets/a.prefab", 2}, {"assets/b.prefab", 3}}, 7);
    EXPECT_EQ(Found(*bundle, "assets/a.prefab"), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Strings(bundle->GetAllAssetNames()), (std::vector<std::string>{"assets/a.prefab", "assets/b.prefab"}));
    EXPECT_TRUE(Strings(bundle->GetAllScenePaths()).empty());

    bundle->m_IsStreamedSceneAssetBundle = true;
    EXPECT_EQ(Strings(bundle->GetAllScenePaths()),
              (std::vector<std::string>{"assets/a.prefab", "assets/a.prefab", "assets/b.prefab"}));
    EXPECT_TRUE(Strings(bundle->GetAllAssetNames()).empty());

    bundle->m_IsUnloaded = true;
    EXPECT_TRUE(Strings(bundle->GetAllScenePaths()).empty());
    EXPECT_FALSE(bundle->Contains("assets/a.prefab"));
}

TEST_F(AssetBundleObjectTest, PreloadDataIsTheEntrysRangeOfTheTable)
{
    AssetBundle* bundle = Make<AssetBundle>();
    for (int32_t id : {101, 102, 103, 104})
        bundle->m_PreloadTable.push_back(PPtr<Object>(id));
    bundle->m_AssetBundleName = "props";
    bundle->m_Container.emplace("a", AssetBundle::AssetInfo{1, 2, PPtr<Object>(7)});
    bundle->m_Container.emplace("a", AssetBundle::AssetInfo{3, 1, PPtr<Object>(7)});
    bundle->m_Container.emplace("empty", AssetBundle::AssetInfo{4, 0, PPtr<Object>(8)});
    bundle->BuildLookupAndNameContainerFromPathContainer();

    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(5);
    EXPECT_TRUE(bundle->GetPreloadData(7, ids));
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{5, 102, 103}))
        << "the first entry of an asset, appended";
    ids.clear();
    EXPECT_TRUE(bundle->GetPreloadData(8, ids)) << "a range ending at the table's end";
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(bundle->GetPreloadData(9, ids));
}

TEST_F(AssetBundleObjectTest, AnOutOfRangePreloadRangeIsAnErrorAndNothingIsRead)
{
    const AssetBundle::AssetInfo ranges[] = {{3, 2, {}}, {-1, 1, {}}, {0, -1, {}}, {2147483647, 2, {}}, {5, 0, {}}};
    for (const AssetBundle::AssetInfo& range : ranges)
    {
        SCOPED_TRACE(std::to_string(range.preloadIndex) + " + " + std::to_string(range.preloadSize));
        AssetBundle* bundle = Make<AssetBundle>();
        bundle->m_AssetBundleName = "broken";
        for (int32_t id : {101, 102, 103, 104})
            bundle->m_PreloadTable.push_back(PPtr<Object>(id));
        bundle->m_Container.emplace("a",
                                    AssetBundle::AssetInfo{range.preloadIndex, range.preloadSize, PPtr<Object>(7)});
        bundle->BuildLookupAndNameContainerFromPathContainer();
        LogCapture log;
        log.Expect(LogType_Error, "The AssetBundle 'broken' has a preload range");
        dynamic_array<int32_t> ids(kMemTempAlloc);
        EXPECT_TRUE(bundle->GetPreloadData(7, ids)) << "the asset is known; it loads without its preloads";
        EXPECT_TRUE(ids.empty());
    }
}

TEST_F(AssetBundleObjectTest, WritingThenReadingReproducesEveryField)
{
    AssetBundle* written = Make<AssetBundle>();
    written->SetName("props");
    written->m_PreloadTable.push_back(PPtr<Object>(5));
    written->m_PreloadTable.push_back(PPtr<Object>(0));
    written->m_Container.emplace("assets/b.prefab", AssetBundle::AssetInfo{0, 2, PPtr<Object>(3)});
    written->m_Container.emplace("assets/a.txt", AssetBundle::AssetInfo{1, 1, PPtr<Object>(4)});
    written->m_MainAsset = AssetBundle::AssetInfo{1, 0, PPtr<Object>(3)};
    written->m_RuntimeCompatibility = 0x12345678;
    written->m_AssetBundleName = "bundles/props";
    written->m_Dependencies.resize_initialized(2);
    written->m_Dependencies[0] = "base";
    written->m_Dependencies[1] = "shaders";
    written->m_IsStreamedSceneAssetBundle = true;
    written->m_ExplicitDataLayout = true;
    written->m_PathFlags = 4;
    written->m_SceneHashes.insert(core::string("assets/scenes/a.oxlen"), core::string("0123abcd"));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*written, bytes, kNoTransferInstructionFlags, BuildTargetSelection());

    // The explicit layout's flag is stored as the int 1 right before the path flags.
    const Bytes expectedTail = StreamBytes().Int32(1).Int32(4).Int32(1).Take();
    const Bytes stored = ToBytes(bytes);
    const Bytes hashes =
        StreamBytes().Int32(21).Text("assets/scenes/a.oxlen").Zeros(3).Int32(8).Text("0123abcd").Take();
    ASSERT_GT(stored.size(), expectedTail.size() + hashes.size());
    EXPECT_EQ(Bytes(stored.end() - long(hashes.size() + expectedTail.size()), stored.end() - long(hashes.size())),
              expectedTail);

    AssetBundle* read = Make<AssetBundle>();
    ReadObjectFromVector(*read, bytes, kNoTransferInstructionFlags);
    EXPECT_STREQ(read->GetName(), "props");
    ASSERT_EQ(read->m_PreloadTable.size(), 2u);
    EXPECT_EQ(read->m_PreloadTable[0].GetInstanceID(), 5);
    ASSERT_EQ(read->m_Container.size(), 2u);
    auto entry = read->m_Container.begin();
    EXPECT_STREQ(entry->first.c_str(), "assets/a.txt");
    EXPECT_EQ(entry->second.preloadIndex, 1);
    EXPECT_EQ(entry->second.preloadSize, 1);
    EXPECT_EQ(entry->second.asset.GetInstanceID(), 4);
    ++entry;
    EXPECT_STREQ(entry->first.c_str(), "assets/b.prefab");
    EXPECT_EQ(entry->second.preloadSize, 2);
    EXPECT_EQ(read->m_MainAsset.preloadIndex, 1);
    EXPECT_EQ(read->m_MainAsset.asset.GetInstanceID(), 3);
    EXPECT_EQ(read->m_RuntimeCompatibility, 0x12345678u);
    EXPECT_STREQ(read->m_AssetBundleName.c_str(), "bundles/props");
    ASSERT_EQ(read->m_Dependencies.size(), 2u);
    EXPECT_STREQ(read->m_Dependencies[1].c_str(), "shaders");
    EXPECT_TRUE(read->m_IsStreamedSceneAssetBundle);
    EXPECT_TRUE(read->m_ExplicitDataLayout);
    EXPECT_EQ(read->m_PathFlags, 4);
    core::string hash;
    EXPECT_TRUE(read->GetSceneHash("assets/scenes/a.oxlen", hash));
    EXPECT_STREQ(hash.c_str(), "0123abcd");
    EXPECT_FALSE(read->GetSceneHash("assets/scenes/b.oxlen", hash));
    EXPECT_EQ(Found(*read, "ASSETS/A.TXT"), std::vector<int32_t>{4}) << "the lookups are rebuilt after reading";
}

TEST_F(AssetBundleObjectTest, ReadingWithoutAnExplicitLayoutAlwaysIgnoresCase)
{
    AssetBundle* written = Make<AssetBundle>();
    written->m_PathFlags = 0;
    written->m_ExplicitDataLayout = false;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*written, bytes, kNoTransferInstructionFlags, BuildTargetSelection());
    AssetBundle* read = Make<AssetBundle>();
    ReadObjectFromVector(*read, bytes, kNoTransferInstructionFlags);
    EXPECT_EQ(read->m_PathFlags, AssetBundle::kPathFlagCaseInsensitive);
    EXPECT_EQ(Make<AssetBundle>()->m_PathFlags, 7) << "a fresh bundle";
    EXPECT_EQ(uint32_t(read->GetHideFlags()), 61u);
}

// The older stored forms through the type-tree reader.
class AssetBundleOlderVersionTest : public AssetBundleObjectTest
{
protected:
    static void StoreAssetInfo(StoredTree& stored, int level, const char* name)
    {
        stored.Node(level, "AssetInfo", name, 20)
            .Node(level + 1, "int", "preloadIndex", 4)
            .Node(level + 1, "int", "preloadSize", 4)
            .Reference(level + 1, "Object", "asset");
    }
};

TEST_F(AssetBundleOlderVersionTest, VersionOneReadsItsPathsAndFailsTheCompatibilityTest)
{
    StoredTree stored;
    stored.Node(0, "AssetBundle", "Base", -1, 0, 1).String(1, "m_Name");
    stored.Node(1, "map", "m_Container", -1).Array(2);
    stored.Node(3, "pair", "data", -1).String(4, "first").Reference(4, "Object", "second");
    stored.Reference(1, "Object", "m_MainAsset");
    const Bytes bytes = StreamBytes()
                            .Int32(3)
                            .Text("old")
                            .Zeros(1)
                            .Int32(2)
                            .Int32(15)
                            .Text("assets/a.prefab")
                            .Zeros(1)
                            .Int32(21)
                            .Int64(0)
                            .Int32(1)
                            .Text("b")
                            .Zeros(3)
                            .Int32(22)
                            .Int64(0)
                            .Int32(21)
                            .Int64(0)
                            .Take();
    AssetBundle* bundle = Make<AssetBundle>();
    bundle->m_RuntimeCompatibility = 9;
    const SafeReadResult result =
        SafeRead(stored, bytes, [&](SafeBinaryRead& transfer) { bundle->VirtualRedirectTransfer(transfer); });
    EXPECT_FALSE(result.outOfBounds);
    ASSERT_EQ(bundle->m_Container.size(), 2u);
    EXPECT_STREQ(bundle->m_Container.begin()->first.c_str(), "assets/a.prefab");
    for (const auto& entry : bundle->m_Container)
    {
        EXPECT_EQ(entry.second.preloadIndex, 0);
        EXPECT_EQ(entry.second.preloadSize, 0);
    }
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 21);
    EXPECT_EQ(bundle->m_PathFlags, 7);
    EXPECT_EQ(Found(*bundle, "A"), std::vector<int32_t>{21});

    core::string error;
    EXPECT_FALSE(TestAssetBundleCompatibility(*bundle, core::string("old.bundle"), error));
    EXPECT_STREQ(error.c_str(), "The AssetBundle 'old.bundle' could not be loaded because it is not compatible with "
                                "this newer version of the Oxlen runtime. Rebuild the AssetBundle to fix this error.");
    bundle->m_RuntimeCompatibility = 1;
    EXPECT_TRUE(TestAssetBundleCompatibility(*bundle, core::string("old.bundle"), error));
    EXPECT_TRUE(error.empty());
}

TEST_F(AssetBundleOlderVersionTest, VersionTwoLeavesTheRuntimeCompatibilityUnset)
{
    StoredTree stored;
    stored.Node(0, "AssetBundle", "Base", -1, 0, 2).String(1, "m_Name");
    stored.Vector(1, "m_PreloadTable", kMetaAlignAfter);
    stored.Reference(3, "Object", "data");
    stored.Node(1, "map", "m_Container", -1).Array(2);
    stored.Node(3, "pair", "data", -1).String(4, "first");
    StoreAssetInfo(stored, 4, "second");
    StoreAssetInfo(stored, 1, "m_MainAsset");
    stored.Node(1, "unsigned int", "m_RuntimeCompatibility", 4);
    const Bytes bytes = StreamBytes()
                            .Int32(0)
                            .Int32(1)
                            .Int32(31)
                            .Int64(0)
                            .Int32(1)
                            .Int32(1)
                            .Text("x")
                            .Zeros(3)
                            .Int32(0)
                            .Int32(1)
                            .Int32(32)
                            .Int64(0)
                            .Int32(0)
                            .Int32(1)
                            .Int32(32)
                            .Int64(0)
                            .Int32(5)
                            .Take();
    AssetBundle* bundle = Make<AssetBundle>();
    const SafeReadResult result =
        SafeRead(stored, bytes, [&](SafeBinaryRead& transfer) { bundle->VirtualRedirectTransfer(transfer); });
    EXPECT_FALSE(result.outOfBounds);
    ASSERT_EQ(bundle->m_PreloadTable.size(), 1u);
    EXPECT_EQ(bundle->m_PreloadTable[0].GetInstanceID(), 31);
    ASSERT_EQ(bundle->m_Container.size(), 1u);
    EXPECT_EQ(bundle->m_Container.begin()->second.preloadSize, 1);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u) << "stored, but not read before version 3";
    dynamic_array<int32_t> ids(kMemTempAlloc);
    EXPECT_TRUE(bundle->GetPreloadData(32, ids));
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), std::vector<int32_t>{31});
}
} // namespace
