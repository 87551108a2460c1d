// Shared objects live until their last holder releases them, then go back to their label.
#include <atomic>

#include <gtest/gtest.h>

#include "Runtime/Core/Tests/LabelCounting.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Threads/Thread.h"

namespace
{
class SharedBase : public ThreadSharedObject<SharedBase>
{
public:
    SharedBase(const MemLabelId& label, int* destroyed) : ThreadSharedObject(label), m_Destroyed(destroyed) {}
    virtual ~SharedBase() { ++*m_Destroyed; }

private:
    int* m_Destroyed;
};

// A derived object whose SharedBase part does not start its allocation.
struct LeadingBase
{
    virtual ~LeadingBase() = default;
    char bytes[40] = {};
};
class SharedDerived final : public LeadingBase, public SharedBase
{
public:
    using SharedBase::SharedBase;
};

class ThreadSharedObjectTest : public LabelCountingTest
{
};

TEST_F(ThreadSharedObjectTest, TheLastReleaseDestroysTheWholeObjectUnderItsLabel)
{
    int destroyed = 0;
    const size_t before = Count(kMemFile);
    SharedBase* object = OXLEN_NEW(SharedDerived, kMemFile)(kMemFile, &destroyed);
    object->AddRef();
    EXPECT_EQ(object->GetRefCount(), 2);
    object->Release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->GetRefCount(), 1);
    object->Release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Count(kMemFile), before);
}

struct ReleaseWork
{
    SharedBase* object;
    std::atomic<bool>* start;
};

void* AddAndReleaseMany(void* data)
{
    ReleaseWork* work = static_cast<ReleaseWork*>(data);
    while (!work->start->load())
        Thread::YieldProcessor();
    for (int i = 0; i < 10000; ++i)
    {
        work->object->AddRef();
        work->object->Release();
    }
    work->object->Release();
    return nullptr;
}

TEST_F(ThreadSharedObjectTest, HoldersOnManyThreadsDestroyItExactlyOnce)
{
    int destroyed = 0;
    SharedBase* object = OXLEN_NEW(SharedBase, kMemFile)(kMemFile, &destroyed);
    constexpr int kThreads = 4;
    std::atomic<bool> start{false};
    ReleaseWork work{object, &start};
    Thread threads[kThreads];
    for (Thread& thread : threads)
    {
        object->AddRef();
        ASSERT_TRUE(thread.Run(&AddAndReleaseMany, &work, 0));
    }
    object->Release();
    start.store(true);
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    EXPECT_EQ(destroyed, 1);
}
} // namespace
