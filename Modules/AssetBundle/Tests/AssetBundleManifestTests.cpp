// The bundle manifest: its stored form and type tree, and its queries by bundle name.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Serialize/BuildTargetSelection.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct ManifestBundle
{
    int32_t index;
    const char* name;
    uint8_t hashSeed;
    std::vector<int32_t> dependencies;
};

class AssetBundleManifestTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        SafeBinaryRead::InitializeStdConverters();
    }

    static Hash128 ManifestHash(uint8_t seed)
    {
        Hash128 hash;
        for (int i = 0; i < 16; ++i)
            hash.bytes[i] = uint8_t(seed * 16 + i);
        return hash;
    }

    AssetBundleManifest* MakeManifest(const std::vector<ManifestBundle>& bundles, std::vector<int32_t> variants = {})
    {
        AssetBundleManifest* manifest = Make<AssetBundleManifest>();
        for (const ManifestBundle& bundle : bundles)
        {
            ConstantString name;
            name.assign(bundle.name, kMemString);
            manifest->m_AssetBundleNames.push_unsorted(bundle.index, name);
            AssetBundleManifest::AssetBundleInfo info;
            info.hash = ManifestHash(bundle.hashSeed);
            info.dependencies.assign_range(bundle.dependencies.begin(), bundle.dependencies.end());
            manifest->m_AssetBundleInfos.push_unsorted(bundle.index, info);
        }
        for (int32_t index : variants)
            manifest->m_AssetBundlesWithVariant.push_unsorted(index);
        return manifest;
    }

    // Through the reader that compares the stored tree with the class's own.
    static void ReadManifestWithTree(AssetBundleManifest& object, const dynamic_array<uint8_t>& bytes,
                                     const TypeTree& tree)
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        buffer.assign_range(bytes.begin(), bytes.end());
        MemoryCacheReader source(buffer);
        SafeBinaryRead transfer;
        CachedReader& cache =
            transfer.Init(tree.Root(), 0, int64_t(buffer.size()), kNoTransferInstructionFlags, nullptr);
        cache.InitRead(source, 0, buffer.size());
        object.VirtualRedirectTransfer(transfer);
        EXPECT_FALSE(cache.IsOutOfBounds());
    }

    static std::vector<std::string> ManifestNames(const dynamic_array<core::string>& names)
    {
        std::vector<std::string> texts;
        for (const core::string& name : names)
            texts.emplace_back(name.c_str());
        return texts;
    }
};

TEST_F(AssetBundleManifestTest, NamesAreFoundLowerCaseWithSlashes)
{
    const AssetBundleManifest* manifest =
        MakeManifest({{0, "props/cube", 1, {}}, {1, "Upper", 2, {}}, {2, "base", 3, {}}});
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {
        {"props/cube", 0}, {"Props/CUBE", 0}, {"props\\cube", 0}, {"PROPS\\Cube", 0}, {"Upper", -1},
        {"upper", -1},     {"base", 2},       {"bas", -1},        {"", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manifest->GetAssetBundleIndex(c.name), c.index);
    }
    EXPECT_EQ(manifest->GetAssetBundleHash("Props\\Cube"), ManifestHash(1));
}

TEST_F(AssetBundleManifestTest, UnknownNamesGiveTheZeroHashWithAWarningAndNoDependencies)
{
    const AssetBundleManifest* manifest = MakeManifest({{0, "a", 1, {}}});
    {
        LogCapture log;
        log.Expect(LogType_Warning, "AssetBundle with name \"Missing\" doesn't exist in the AssetBundleManifest.");
        EXPECT_FALSE(manifest->GetAssetBundleHash("Missing").IsValid());
    }
    LogCapture quiet;
    EXPECT_TRUE(manifest->GetDirectDependencies("Missing").empty());
    EXPECT_TRUE(manifest->GetAllDependencies("Missing").empty());
    EXPECT_EQ(quiet.Count(LogType_Warning), 0u);
}

TEST_F(AssetBundleManifestTest, DependenciesAreSortedByNameAndCyclesEnd)
{
    // a -> c, b, c; b -> a, d; d -> e; e -> d; f has no info entry of its own.
    const AssetBundleManifest* manifest = MakeManifest({
        {0, "zeta", 1, {2, 1, 2}},
        {1, "beta", 2, {0, 3}},
        {2, "gamma", 3, {}},
        {3, "delta", 4, {4}},
        {4, "alpha", 5, {3, 9}},
    });
    const struct
    {
        const char* name;
        std::vector<std::string> direct;
        std::vector<std::string> all;
    } cases[] = {
        {"zeta", {"beta", "gamma", "gamma"}, {"alpha", "beta", "delta", "gamma"}},
        {"beta", {"delta", "zeta"}, {"alpha", "delta", "gamma", "zeta"}},
        {"gamma", {}, {}},
        {"delta", {"alpha"}, {"alpha"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ManifestNames(manifest->GetDirectDependencies(c.name)), c.direct);
        EXPECT_EQ(ManifestNames(manifest->GetAllDependencies(c.name)), c.all);
    }
}

TEST_F(AssetBundleManifestTest, BundleListsAreSortedByNameNotByIndex)
{
    const AssetBundleManifest* manifest =
        MakeManifest({{0, "m", 1, {}}, {1, "b", 2, {}}, {2, "z", 3, {}}, {3, "a/x", 4, {}}}, {2, 0, 7});
    EXPECT_EQ(ManifestNames(manifest->GetAllAssetBundles()), (std::vector<std::string>{"a/x", "b", "m", "z"}));
    EXPECT_EQ(ManifestNames(manifest->GetAllAssetBundlesWithVariant()), (std::vector<std::string>{"m", "z"}));
}

TEST_F(AssetBundleManifestTest, TheStoredFormIsCountedPairsOfIndexAndValue)
{
    AssetBundleManifest* written = MakeManifest({{0, "ab", 1, {1}}, {1, "c", 2, {}}}, {1});
    written->SetName("AssetBundleManifest");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*written, bytes, kNoTransferInstructionFlags, BuildTargetSelection());

    StreamBytes expected;
    expected.Int32(19).Text("AssetBundleManifest").Zeros(1);
    expected.Int32(2).Int32(0).Int32(2).Text("ab").Zeros(2).Int32(1).Int32(1).Text("c").Zeros(3);
    expected.Int32(1).Int32(1);
    expected.Int32(2).Int32(0);
    for (int i = 0; i < 16; ++i)
        expected.Int8(uint8_t(16 + i));
    expected.Int32(1).Int32(1).Int32(1);
    for (int i = 0; i < 16; ++i)
        expected.Int8(uint8_t(32 + i));
    expected.Int32(0);
    EXPECT_EQ(ToBytes(bytes), expected.Take());

    AssetBundleManifest* read = Make<AssetBundleManifest>();
    ReadObjectFromVector(*read, bytes, kNoTransferInstructionFlags);
    EXPECT_STREQ(read->GetName(), "AssetBundleManifest");
    EXPECT_EQ(ManifestNames(read->GetAllAssetBundles()), (std::vector<std::string>{"ab", "c"}));
    EXPECT_EQ(ManifestNames(read->GetAllAssetBundlesWithVariant()), (std::vector<std::string>{"c"}));
    EXPECT_EQ(read->GetAssetBundleHash("c"), ManifestHash(2));
    EXPECT_EQ(ManifestNames(read->GetAllDependencies("ab")), (std::vector<std::string>{"c"}));
}

TEST_F(AssetBundleManifestTest, TheTypeTreeNamesTheTablesAndReadsThroughTheCheckingReader)
{
    AssetBundleManifest* written = MakeManifest({{3, "a", 1, {4}}, {4, "b", 2, {}}}, {4});
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeTransfer generate(tree, kNoTransferInstructionFlags, written, int(sizeof(AssetBundleManifest)));
    written->VirtualRedirectTransfer(generate);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const TreeRow& row : TreeRows(tree))
    {
        if (row.level == 1 || row.name == "first" || row.name == "second" || row.name.rfind("Asset", 0) == 0)
            fields.emplace_back(row.type, row.name);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"string", "m_Name"},
        {"map", "AssetBundleNames"},
        {"int", "first"},
        {"string", "second"},
        {"set", "AssetBundlesWithVariant"},
        {"map", "AssetBundleInfos"},
        {"int", "first"},
        {"AssetBundleInfo", "second"},
        {"Hash128", "AssetBundleHash"},
        {"set", "AssetBundleDependencies"},
    };
    EXPECT_EQ(fields, expected);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*written, bytes, kNoTransferInstructionFlags, BuildTargetSelection());
    AssetBundleManifest* read = Make<AssetBundleManifest>();
    ReadManifestWithTree(*read, bytes, tree);
    EXPECT_EQ(read->GetAssetBundleIndex("b"), 4);
    EXPECT_EQ(read->GetAssetBundleHash("a"), ManifestHash(1));
    EXPECT_EQ(ManifestNames(read->GetDirectDependencies("a")), (std::vector<std::string>{"b"}));
}
} // namespace
