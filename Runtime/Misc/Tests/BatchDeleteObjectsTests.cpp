#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestSupport.h"

namespace
{
// What the destructors of the deleted objects saw.
struct DeletionRecord
{
    std::mutex mutex;
    std::vector<std::thread::id> threads;
};
DeletionRecord g_BatchDeletions;
} // namespace

// Records the thread its destructor runs on.
class TestDeletionProbe : public Object
{
    OXLEN_DECLARE_OBJECT(TestDeletionProbe, Object)
public:
    TestDeletionProbe(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

protected:
    ~TestDeletionProbe() override
    {
        std::lock_guard<std::mutex> lock(g_BatchDeletions.mutex);
        g_BatchDeletions.threads.push_back(std::this_thread::get_id());
    }
};

OXLEN_IMPLEMENT_OBJECT(TestDeletionProbe, 90120);

class BatchDeleteTest : public GameObjectUtilityTest
{
protected:
    void RegisterTestClasses() override
    {
        GameObjectUtilityTest::RegisterTestClasses();
        RegisterOxlenClass<TestDeletionProbe>("Test");
    }
    void SetUp() override
    {
        GameObjectUtilityTest::SetUp();
        g_BatchDeletions.threads.clear();
    }
    std::vector<int> MakeProbes(int count)
    {
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(
                Object::Produce(TypeOf<Object>(), TypeOf<TestDeletionProbe>(), 0, kMemBaseObject, kCreateRegistered)
                    ->GetInstanceID());
        return ids;
    }
};

TEST_F(BatchDeleteTest, ABatchHoldsAtMost256Objects)
{
    BatchDelete batch;
    CreateBatchDelete(batch, 1000);
    EXPECT_EQ(batch.capacity, 256u);
    CommitBatchDelete(batch);
    CreateBatchDelete(batch, 232);
    EXPECT_EQ(batch.capacity, 232u);
    CommitBatchDelete(batch);
}

TEST_F(BatchDeleteTest, ObjectsLeaveTheRegistryAtOnceAndAreFreedOnTheDeletionThread)
{
    const std::vector<int> ids = MakeProbes(1000);
    BatchDeleteObjectInternal(ids.data(), int(ids.size()));
    for (int id : ids)
        ASSERT_EQ(Object::IDToPointer(id), nullptr);
    CleanupBatchDelete();
    EXPECT_FALSE(HasBatchDeleteObjects());
    ASSERT_EQ(g_BatchDeletions.threads.size(), 1000u);
    for (const std::thread::id& thread : g_BatchDeletions.threads)
        EXPECT_NE(thread, std::this_thread::get_id());
    InitializeBatchDelete();
}

TEST_F(BatchDeleteTest, AnObjectListedTwiceOrAnIdAlreadyDeletedIsFreedOnce)
{
    std::vector<int> ids = MakeProbes(3);
    BatchDeleteObjectInternal(&ids[0], 1);
    const int repeated[] = {ids[0], ids[1], ids[1], ids[2], 0, -999999};
    BatchDeleteObjectInternal(repeated, 6);

    Object* object = Object::IDToPointer(MakeProbes(1)[0]);
    BatchDelete batch;
    CreateBatchDelete(batch, 4);
    batch.entries[batch.count++] = object;
    batch.entries[batch.count++] = object;
    CommitBatchDelete(batch);

    CleanupBatchDelete();
    EXPECT_EQ(g_BatchDeletions.threads.size(), 4u);
    InitializeBatchDelete();
}

TEST_F(BatchDeleteTest, WithoutTheThreadABatchIsDeletedWhenCommitted)
{
    CleanupBatchDelete();
    const std::vector<int> ids = MakeProbes(3);
    BatchDeleteObjectInternal(ids.data(), int(ids.size()));
    ASSERT_EQ(g_BatchDeletions.threads.size(), 3u);
    EXPECT_EQ(g_BatchDeletions.threads[0], std::this_thread::get_id());
    InitializeBatchDelete();
}
