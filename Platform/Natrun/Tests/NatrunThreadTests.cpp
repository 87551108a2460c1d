// Threads: an attached thread is known to the collector; one that ends while attached is detached
// on its way out, so that later collections do not wait for it.
#include <thread>

#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

using namespace NatrunBinding;

namespace
{
size_t AttachedThreadCount()
{
    size_t count = 0;
    NatrunThread** threads = natrun_thread_get_all_attached_threads(&count);
    natrun_free(threads);
    return count;
}

TEST_F(NatrunTest, AThreadThatEndsAttachedIsDetached)
{
    ASSERT_NE(natrun_thread_current(), nullptr);
    const size_t before = AttachedThreadCount();
    size_t during = 0;
    bool allocated = false;
    std::thread worker([&] {
        EXPECT_EQ(natrun_thread_current(), nullptr);
        NatrunThread* thread = natrun_thread_attach(natrun_domain_get());
        EXPECT_NE(thread, nullptr);
        EXPECT_EQ(natrun_thread_current(), thread);
        allocated = natrun_string_new("made on a worker") != nullptr;
        natrun_gc_collect(0);
        during = AttachedThreadCount();
    });
    worker.join();
    EXPECT_TRUE(allocated);
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(AttachedThreadCount(), before);
    natrun_gc_collect(0);
}

TEST_F(NatrunTest, AThreadDetachesItself)
{
    std::thread worker([] {
        NatrunThread* thread = natrun_thread_attach(natrun_domain_get());
        natrun_thread_detach(thread);
        EXPECT_EQ(natrun_thread_current(), nullptr);
        EXPECT_EQ(natrun_string_new("refused"), nullptr);
    });
    worker.join();
}

TEST_F(NatrunTest, CollectorModesHoldCollectionOffOrOn)
{
    natrun_gc_set_mode(0);
    EXPECT_TRUE(natrun_gc_is_disabled());
    natrun_gc_set_mode(2);
    EXPECT_TRUE(natrun_gc_is_disabled());
    natrun_gc_set_mode(1);
    EXPECT_FALSE(natrun_gc_is_disabled());
    EXPECT_FALSE(natrun_gc_is_incremental());
    EXPECT_GT(natrun_gc_get_heap_size(), 0);
    EXPECT_LE(natrun_gc_get_used_size(), natrun_gc_get_heap_size());
}
} // namespace
