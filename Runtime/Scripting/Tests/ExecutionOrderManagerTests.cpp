#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"

namespace
{
class ExecutionOrderManagerTest : public BaseClassesTest
{
protected:
    void SetUp() override
    {
        BaseClassesTest::SetUp();
        EXPECT_EQ(GetExecutionOrderManager(), nullptr);
        ExecutionOrderManager::InitializeClass();
        manager = GetExecutionOrderManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        ExecutionOrderManager::CleanupClass();
        EXPECT_EQ(GetExecutionOrderManager(), nullptr);
        BaseClassesTest::TearDown();
    }

    ExecutionOrderManager* manager = nullptr;
};

TEST_F(ExecutionOrderManagerTest, EveryTypeStartsWithoutAQueueAtOrderZero)
{
    const RTTI::RuntimeTypeArray& types = RTTI::GetRuntimeTypes();
    ASSERT_GT(types.count, 0);
    for (int32_t i = 0; i < types.count; ++i)
    {
        const Oxlen::Type* type = Oxlen::Type::FromRTTI(types.types[i]);
        EXPECT_EQ(manager->GetCustomAwakeFromLoadQueueFor(type), ExecutionOrderManager::kNoCustomAwakeFromLoadQueue)
            << type->GetName();
        EXPECT_EQ(manager->GetScriptExecutionOrder(0, type), 0) << type->GetName();
    }
}

TEST_F(ExecutionOrderManagerTest, TheQueueAndOrderBelongToTheExactTypeOnly)
{
    manager->SetDefaultExecutionOrderFor(TypeOf<TestShape>(), 21, -100);
    EXPECT_EQ(manager->GetCustomAwakeFromLoadQueueFor(TypeOf<TestShape>()), 21);
    EXPECT_EQ(manager->GetScriptExecutionOrder(0, TypeOf<TestShape>()), -100);
    EXPECT_EQ(manager->GetCustomAwakeFromLoadQueueFor(TypeOf<TestCircle>()), 22);
    EXPECT_EQ(manager->GetScriptExecutionOrder(0, TypeOf<TestCircle>()), 0);

    manager->SetDefaultExecutionOrderFor(TypeOf<TestShape>(), 4, 7);
    EXPECT_EQ(manager->GetCustomAwakeFromLoadQueueFor(TypeOf<TestShape>()), 4);
    EXPECT_EQ(manager->GetScriptExecutionOrder(0, TypeOf<TestShape>()), 7);
}

TEST_F(ExecutionOrderManagerTest, ATypeThatIsNotNumberedIsIgnored)
{
    // The object tests' component is not registered by this fixture.
    ASSERT_EQ(TypeOf<TestComponent>()->GetRuntimeTypeIndex(), RTTI::kUnassignedTypeIndex);
    manager->SetDefaultExecutionOrderFor(TypeOf<TestComponent>(), 3, 5);
    EXPECT_EQ(manager->GetCustomAwakeFromLoadQueueFor(TypeOf<TestComponent>()), 22);
    EXPECT_EQ(manager->GetScriptExecutionOrder(0, TypeOf<TestComponent>()), 0);
    const RTTI::RuntimeTypeArray& types = RTTI::GetRuntimeTypes();
    for (int32_t i = 0; i < types.count; ++i)
        EXPECT_EQ(manager->GetCustomAwakeFromLoadQueueFor(Oxlen::Type::FromRTTI(types.types[i])), 22);
}

TEST_F(ExecutionOrderManagerTest, AnObjectsOrderIsItsTypesDefault)
{
    manager->SetDefaultExecutionOrderFor(TypeOf<TestCircle>(), 22, -5);
    Object* circle = Make(TypeOf<TestCircle>());
    Object* shape = Make(TypeOf<TestShape>());
    const int32_t unknown = 123456;
    ASSERT_EQ(Object::IDToPointer(unknown), nullptr);

    // With the type given, the id does not matter.
    EXPECT_EQ(manager->GetScriptExecutionOrder(circle->GetInstanceID(), TypeOf<TestCircle>()), -5);
    EXPECT_EQ(manager->GetScriptExecutionOrder(unknown, TypeOf<TestCircle>()), -5);
    // Without, the object's own type answers; no object answers 0.
    EXPECT_EQ(manager->GetScriptExecutionOrder(circle->GetInstanceID()), -5);
    EXPECT_EQ(manager->GetScriptExecutionOrder(shape->GetInstanceID()), 0);
    EXPECT_EQ(manager->GetScriptExecutionOrder(unknown), 0);
    EXPECT_EQ(manager->GetScriptExecutionOrder(0), 0);
    DestroySingleObject(circle);
    DestroySingleObject(shape);
}
} // namespace
