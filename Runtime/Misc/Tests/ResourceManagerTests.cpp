#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/BuildTargetSelection.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
class ResourceManagerTest : public CoreClassesTest
{
protected:
    ResourceManager* MakeTable()
    {
        ResourceManager* table = Make<ResourceManager>();
        table->AwakeFromLoad(kDefaultAwakeFromLoad);
        return table;
    }
    int32_t MakeAsset() { return Make<TestNamedAsset>()->GetInstanceID(); }

    static std::vector<int32_t> IDs(ResourceManager::Range range)
    {
        std::vector<int32_t> ids;
        for (auto it = range.first; it != range.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }
    static ResourceManager::Dependency Row(int32_t object, std::initializer_list<int32_t> dependencies)
    {
        ResourceManager::Dependency row;
        row.m_Object.SetInstanceID(object);
        for (int32_t id : dependencies)
            row.m_Dependencies.push_back(PPtr<Object>()), row.m_Dependencies.back().SetInstanceID(id);
        return row;
    }
};

TEST_F(ResourceManagerTest, PathsAreStoredAndLookedUpInLowerCase)
{
    ResourceManager* table = MakeTable();
    EXPECT_EQ(GetIResourceManager(), table);
    const int32_t first = MakeAsset(), second = MakeAsset(), other = MakeAsset();
    table->AddResource("Spinner/Config", PPtr<Object>(Object::IDToPointer(first)));
    table->AddResource("spinner/config", PPtr<Object>(Object::IDToPointer(second)));
    table->AddResource("spinner/configs", PPtr<Object>(Object::IDToPointer(other)));
    EXPECT_EQ(IDs(table->GetPathRange(core::string("SPINNER/Config"))), (std::vector<int32_t>{first, second}));
    EXPECT_TRUE(IDs(table->GetPathRange(core::string("spinner\\config"))).empty())
        << "only scripts' paths have their backslashes turned";
    dynamic_array<ResourceEntry> entries(kMemTempAlloc);
    table->GetAll(entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, "spinner/config");
    EXPECT_EQ(entries[2].path, "spinner/configs");
}

TEST_F(ResourceManagerTest, DependenciesAreFoundThroughCycles)
{
    ResourceManager* table = MakeTable();
    dynamic_array<ResourceManager::Dependency> rows(kMemTempAlloc);
    rows.push_back(Row(30, {10}));
    rows.push_back(Row(10, {20, 30}));
    rows.push_back(Row(20, {10, 40}));
    table->SetDependencies(rows);
    core::hash_set<int32_t> found(kMemTempAlloc);
    table->FindDependencies(10, found);
    EXPECT_EQ(found.size(), 4u);
    for (int32_t id : {10, 20, 30, 40})
        EXPECT_EQ(found.count(id), 1u) << id;
    // Every object of the cycle is alive: the walks end without reading anything.
    table->PreloadDependencies(10);
}

TEST_F(ResourceManagerTest, TheTableReadsBackSortedByObject)
{
    ResourceManager* written = MakeTable();
    const int32_t low = MakeAsset(), high = MakeAsset();
    written->AddResource("b", PPtr<Object>(Object::IDToPointer(high)));
    written->AddResource("a", PPtr<Object>(Object::IDToPointer(low)));
    dynamic_array<ResourceManager::Dependency> rows(kMemTempAlloc);
    rows.push_back(Row(std::max(low, high), {std::min(low, high)}));
    rows.push_back(Row(std::min(low, high), {}));
    written->SetDependencies(rows);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*written, bytes, kNoTransferInstructionFlags, BuildTargetSelection());
    ResourceManager* read = MakeTable();
    ReadObjectFromVector(*read, bytes, kNoTransferInstructionFlags);
    EXPECT_EQ(IDs(read->GetPathRange(core::string("A"))), std::vector<int32_t>{low});
    core::hash_set<int32_t> found(kMemTempAlloc);
    read->FindDependencies(std::max(low, high), found);
    EXPECT_EQ(found.size(), 2u);
}
} // namespace

namespace
{
TEST_F(ResourceManagerTest, ADependencyChainLongerThanAStackAllowsIsWalked)
{
    // A table from a file may chain its objects arbitrarily deep.
    constexpr int32_t kChainLength = 150000;
    ResourceManager* table = MakeTable();
    dynamic_array<ResourceManager::Dependency> rows(kMemTempAlloc);
    rows.reserve(kChainLength);
    for (int32_t id = 1; id <= kChainLength; ++id)
        rows.push_back(Row(2 * id, {2 * id + 2}));
    table->SetDependencies(rows);
    core::hash_set<int32_t> found(kMemTempAlloc);
    table->FindDependencies(2, found);
    EXPECT_EQ(found.size(), size_t(kChainLength) + 1);
    EXPECT_EQ(found.count(2 * kChainLength + 2), 1u);
    // Nothing of the chain can be read: both walks only visit.
    table->PreloadDependencies(2);
}
} // namespace
