#include <memory>
#include <vector>

#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Threads/Thread.h"

namespace
{
using MonoScriptThreadTest = ScriptTestsTest;

// Classes whose caches build without messages.
const char* const kAwokenClasses[] = {"Plain", "Asset", "LeafComponent", "CoroutineStart", "Ordered", "AudioFilter"};
constexpr size_t kAwokenClassCount = sizeof(kAwokenClasses) / sizeof(kAwokenClasses[0]);
constexpr size_t kAwokenScriptCount = 1000;

// The loading thread's part: every script awoken as a threaded load awakes it.
void* AwakeScriptsThreaded(void* userData)
{
    ForcedScopedThreadAttach attach(scripting_domain_get());
    for (MonoScript* script : *static_cast<std::vector<MonoScript*>*>(userData))
        script->AwakeFromLoadThreaded();
    return nullptr;
}

TEST_F(MonoScriptThreadTest, ScriptsAwokenOnTheLoadingThreadShareOneCachePerClassWithTheMainThread)
{
    std::vector<MonoScript*> scripts;
    for (size_t i = 0; i < kAwokenScriptCount; ++i)
    {
        MonoScript* script = Make<MonoScript>();
        script->Initialize(kAwokenClasses[i % kAwokenClassCount], "ScriptTests", "ScriptTests.dll");
        scripts.push_back(script);
    }
    std::vector<ScriptingClassPtr> classes;
    for (const char* name : kAwokenClasses)
        classes.push_back(TestClass(name));

    Thread loading;
    ASSERT_TRUE(loading.Run(&AwakeScriptsThreaded, &scripts, 0));
    // The main thread asks for the same classes meanwhile, now and then dropping what it holds.
    std::shared_ptr<MonoScriptCache> held[kAwokenClassCount];
    for (int round = 0; round < 400; ++round)
    {
        for (size_t i = 0; i < kAwokenClassCount; ++i)
            held[i] = FindOrCreateMonoScriptCache(classes[i], nullptr, 0);
        if (round % 5 == 0)
        {
            for (std::shared_ptr<MonoScriptCache>& cache : held)
                cache.reset();
        }
    }
    loading.WaitForExit(false);
    // The main thread's awake of a threaded load changes nothing.
    for (MonoScript* script : scripts)
        script->AwakeFromLoad(kDidLoadFromDisk);

    std::weak_ptr<MonoScriptCache> caches[kAwokenClassCount];
    for (size_t i = 0; i < kAwokenScriptCount; ++i)
    {
        const size_t index = i % kAwokenClassCount;
        ASSERT_EQ(scripts[i]->GetClass(), classes[index]) << i;
        if (i < kAwokenClassCount)
            caches[index] = scripts[i]->GetScriptCache();
        ASSERT_EQ(scripts[i]->GetScriptCache(), caches[index].lock()) << i;
    }
    for (size_t i = 0; i < kAwokenClassCount; ++i)
        EXPECT_EQ(FindOrCreateMonoScriptCache(classes[i], nullptr, 0), caches[i].lock()) << kAwokenClasses[i];

    // Once the scripts and the main thread let go, every cache is gone and unregistered.
    for (std::shared_ptr<MonoScriptCache>& cache : held)
        cache.reset();
    for (MonoScript* script : scripts)
        DestroySingleObject(script);
    for (size_t i = 0; i < kAwokenClassCount; ++i)
    {
        EXPECT_TRUE(caches[i].expired()) << kAwokenClasses[i];
        EXPECT_TRUE(manager->GetMonoScriptCache(long(~reinterpret_cast<intptr_t>(classes[i]))).expired());
    }
}
} // namespace
