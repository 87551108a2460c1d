#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/AssetReference.h"
#include "Runtime/Misc/AssetReferenceStorage.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Ids no other test holds.
constexpr int32_t kHeldAsset = 910001;
constexpr int32_t kOtherAsset = 910002;

int CountOf(int32_t instanceID)
{
    return GetAssetReferenceStorage().GetReferenceCount(instanceID);
}

TEST(AssetReference, EveryHandleCountsOnce)
{
    {
        AssetReference first{PPtr<Object>(kHeldAsset)};
        EXPECT_EQ(CountOf(kHeldAsset), 1);
        {
            AssetReference second{PPtr<Object>(kHeldAsset)};
            AssetReference copy(second);
            EXPECT_EQ(CountOf(kHeldAsset), 3);
        }
        EXPECT_EQ(CountOf(kHeldAsset), 1) << "releasing the others keeps it tracked";
    }
    EXPECT_EQ(CountOf(kHeldAsset), 0);
}

TEST(AssetReference, AssignmentMovesTheCountOnlyWhenTheAssetChanges)
{
    AssetReference held{PPtr<Object>(kHeldAsset)};
    AssetReference same{PPtr<Object>(kHeldAsset)};
    AssetReference& itself = held;
    held = itself;
    held = same;
    EXPECT_EQ(CountOf(kHeldAsset), 2);

    held = AssetReference{PPtr<Object>(kOtherAsset)};
    EXPECT_EQ(CountOf(kHeldAsset), 1);
    EXPECT_EQ(CountOf(kOtherAsset), 1);
    EXPECT_EQ(held.GetInstanceID(), kOtherAsset);

    held = AssetReference();
    EXPECT_EQ(CountOf(kOtherAsset), 0);
}

TEST(AssetReference, NoAssetTakesAndReleasesNothing)
{
    LogCapture log;
    {
        AssetReference none{PPtr<Object>(0)};
        AssetReference copy(none);
        EXPECT_EQ(CountOf(0), 0);
    }
    EXPECT_EQ(CountOf(0), 0);
    EXPECT_EQ(log.Entries().size(), 0u);
}

void CollectMarkedID(int32_t instanceID, void* marked)
{
    static_cast<std::vector<int32_t>*>(marked)->push_back(instanceID);
}

TEST(AssetReferenceStorage, MarksEveryTrackedAsset)
{
    AssetReference a{PPtr<Object>(kHeldAsset)};
    AssetReference b{PPtr<Object>(kHeldAsset)};
    AssetReference c{PPtr<Object>(kOtherAsset)};
    std::vector<int32_t> marked;
    GetAssetReferenceStorage().MarkTrackedAssetsAsUsed(&CollectMarkedID, &marked);
    EXPECT_EQ(std::count(marked.begin(), marked.end(), kHeldAsset), 1);
    EXPECT_EQ(std::count(marked.begin(), marked.end(), kOtherAsset), 1);
}

TEST(AssetReferenceStorage, ReleasingAnUntrackedAssetIsReportedAndCountsNothing)
{
    LogCapture log;
    log.Expect(LogType_Error, "Releasing an asset reference to instance 910002 that is not held");
    AssetReferenceStorage storage(kMemAssetReference);
    storage.ReleaseReference(kOtherAsset);
    storage.AddReference(kOtherAsset);
    EXPECT_EQ(storage.GetReferenceCount(kOtherAsset), 1);
}

// Answers ids through a table and records what it was asked.
class AssetReferenceRemapFunctor : public GenerateIDFunctor
{
public:
    explicit AssetReferenceRemapFunctor(std::map<int32_t, int32_t> mapping) : m_Mapping(std::move(mapping)) {}

    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        visited.push_back(oldInstanceID);
        const auto found = m_Mapping.find(oldInstanceID);
        return found != m_Mapping.end() ? found->second : oldInstanceID;
    }

    std::vector<int32_t> visited;

private:
    std::map<int32_t, int32_t> m_Mapping;
};

struct AssetReferenceHolder
{
    int32_t frame = 7;
    AssetReference clip;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(frame, "frame");
        transfer.Transfer(clip, "clip");
    }
};

TEST(AssetReference, TheReferenceVisitorSeesItAndARewriteMovesTheCount)
{
    AssetReferenceHolder holder;
    holder.clip = AssetReference{PPtr<Object>(kHeldAsset)};

    AssetReferenceRemapFunctor collect(std::map<int32_t, int32_t>{});
    RemapPPtrTransfer walk(kNoTransferInstructionFlags, false);
    walk.SetGenerateIDFunctor(&collect);
    walk.Transfer(holder, "holder");
    EXPECT_EQ(collect.visited, std::vector<int32_t>{kHeldAsset});
    EXPECT_EQ(CountOf(kHeldAsset), 1);

    AssetReferenceRemapFunctor remap(std::map<int32_t, int32_t>{{kHeldAsset, kOtherAsset}});
    RemapPPtrTransfer rewrite(kNoTransferInstructionFlags, true);
    rewrite.SetGenerateIDFunctor(&remap);
    rewrite.Transfer(holder, "holder");
    EXPECT_EQ(holder.clip.GetInstanceID(), kOtherAsset);
    EXPECT_EQ(CountOf(kHeldAsset), 0);
    EXPECT_EQ(CountOf(kOtherAsset), 1);
}
} // namespace
