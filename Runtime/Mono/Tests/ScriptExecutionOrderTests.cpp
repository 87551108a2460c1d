#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"

namespace
{
class ScriptExecutionOrderTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        ExecutionOrderManager::InitializeClass();
    }
    void TearDown() override
    {
        ExecutionOrderManager::CleanupClass();
        ScriptComponentTest::TearDown();
    }
};

TEST_F(ScriptExecutionOrderTest, ScriptComponentsRunAtTheirClassOrder)
{
    GameObject* gameObject = MakeGameObject("Player", true);
    DuviZaderadir* early = AddScript(*gameObject, "Ordered");
    const std::shared_ptr<MonoScriptCache> cache = early->GetManagedReference()->GetScriptCache().lock();
    ASSERT_NE(cache, nullptr);
    cache->executionOrder = -100;
    DuviZaderadir* plain = AddScript(*gameObject, "Life");
    ExecutionOrderManager& manager = *GetExecutionOrderManager();
    EXPECT_EQ(manager.GetScriptExecutionOrder(early->GetInstanceID()), -100);
    EXPECT_EQ(manager.GetScriptExecutionOrder(early->GetInstanceID(), TypeOf<DuviZaderadir>()), -100);
    EXPECT_EQ(manager.GetScriptExecutionOrder(plain->GetInstanceID()), 0);

    // The shutdown's stable sort: -100 first, equal orders keep their places.
    const int32_t native = gameObject->GetInstanceID();
    std::vector<int32_t> ids = {plain->GetInstanceID(), native, early->GetInstanceID()};
    std::stable_sort(ids.begin(), ids.end(), SortBehaviourByExecutionOrder);
    EXPECT_EQ(ids, (std::vector<int32_t>{early->GetInstanceID(), plain->GetInstanceID(), native}));
}

TEST_F(ScriptExecutionOrderTest, AnUnresolvedIdAnswersWithTheTypeOrZero)
{
    ExecutionOrderManager& manager = *GetExecutionOrderManager();
    manager.SetDefaultExecutionOrderFor(TypeOf<GameObject>(), ExecutionOrderManager::kNoCustomAwakeFromLoadQueue, 7);
    const int32_t unresolved = 0x7ffffff0;
    EXPECT_EQ(manager.GetScriptExecutionOrder(unresolved, TypeOf<GameObject>()), 7);
    EXPECT_EQ(manager.GetScriptExecutionOrder(unresolved), 0);
    EXPECT_EQ(manager.GetScriptExecutionOrder(MakeGameObject("Other", true)->GetInstanceID()), 7);
}
} // namespace
