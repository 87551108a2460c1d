#include <memory>
#include <vector>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Threads/Thread.h"

namespace
{
using MonoScriptCacheThreadTest = ScriptTestsTest;

// Classes whose caches build without messages; LeafComponent also reaches the ancestor cache.
const char* const kStressClasses[] = {"Plain", "Asset", "LeafComponent", "CoroutineStart", "Ordered", "AudioFilter"};
constexpr size_t kStressClassCount = sizeof(kStressClasses) / sizeof(kStressClasses[0]);

// One thread's holds: it asks for every class's cache over and over, dropping all of them now and
// then, so that builds, registrations and last releases of the two threads interleave.
struct CacheHolder
{
    std::vector<ScriptingClassPtr> classes;
    std::shared_ptr<MonoScriptCache> held[kStressClassCount];
};

void* HoldCaches(void* userData)
{
    CacheHolder& holder = *static_cast<CacheHolder*>(userData);
    ForcedScopedThreadAttach attach(scripting_domain_get());
    for (int round = 0; round < 2000; ++round)
    {
        for (size_t i = 0; i < kStressClassCount; ++i)
            holder.held[i] = FindOrCreateMonoScriptCache(holder.classes[i], nullptr, 0);
        if (round % 3 == 0)
        {
            for (std::shared_ptr<MonoScriptCache>& cache : holder.held)
                cache.reset();
        }
    }
    for (size_t i = 0; i < kStressClassCount; ++i)
        holder.held[i] = FindOrCreateMonoScriptCache(holder.classes[i], nullptr, 0);
    return nullptr;
}

TEST_F(MonoScriptCacheThreadTest, TwoThreadsBuildingAtOnceShareOneCachePerClass)
{
    CacheHolder holders[2];
    for (CacheHolder& holder : holders)
    {
        for (const char* name : kStressClasses)
            holder.classes.push_back(TestClass(name));
    }
    Thread threads[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(threads[i].Run(&HoldCaches, &holders[i], 0));
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    for (size_t i = 0; i < kStressClassCount; ++i)
    {
        ASSERT_NE(holders[0].held[i], nullptr) << kStressClasses[i];
        EXPECT_EQ(holders[0].held[i], holders[1].held[i]) << kStressClasses[i];
        EXPECT_EQ(FindOrCreateMonoScriptCache(holders[0].classes[i], nullptr, 0), holders[0].held[i])
            << kStressClasses[i];
    }
}
} // namespace
