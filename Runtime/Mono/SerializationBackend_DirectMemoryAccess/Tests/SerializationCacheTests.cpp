// The per-class cache of command lists, fetched from several threads.
#include <atomic>
#include <map>
#include <mutex>

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Threads/Thread.h"

namespace
{
std::mutex s_BuildCountMutex;
std::map<ScriptingClassPtr, int> s_BuildCounts;

void CountBuilds(ScriptingClassPtr klass, SerializationCache::Data&)
{
    std::lock_guard<std::mutex> lock(s_BuildCountMutex);
    ++s_BuildCounts[klass];
}

class SerializationCacheTest : public ManagedFieldsTest
{
protected:
    void SetUp() override
    {
        ManagedFieldsTest::SetUp();
        SerializationCache::Reset();
        s_BuildCounts.clear();
        SerializationCache::RegisterBuilder(&CountBuilds);
    }
    void TearDown() override
    {
        SerializationCache::UnregisterBuilder(&CountBuilds);
        ManagedFieldsTest::TearDown();
    }

    // Classes of the test assembly that are not generic definitions and build without messages.
    static std::vector<ScriptingClassPtr> SomeClasses(size_t count)
    {
        std::vector<ScriptingClassPtr> classes;
        ScriptingImagePtr image = scripting_class_get_image(FieldClass("Values"));
        for (size_t i = 0; i < scripting_image_get_class_count(image) && classes.size() < count; ++i)
        {
            ScriptingClassPtr klass = scripting_image_get_class(image, i);
            const std::string name = scripting_class_get_name(klass);
            if (!scripting_class_is_generic(klass) && name != "Enums" && name != "CycleA" && name != "CycleB")
                classes.push_back(klass);
        }
        return classes;
    }
};

struct Fetcher
{
    ScriptingClassPtr klass;
    SerializationCache::Data* fetched = nullptr;
    std::atomic<bool>* stop = nullptr;
    bool allSame = true;
    int lookups = 0;
};

void* FetchOnce(void* user)
{
    Fetcher& fetcher = *static_cast<Fetcher*>(user);
    ForcedScopedThreadAttach attach(scripting_domain_get());
    fetcher.fetched = SerializationCache::FetchData(fetcher.klass);
    return nullptr;
}

void* FetchUntilStopped(void* user)
{
    Fetcher& fetcher = *static_cast<Fetcher*>(user);
    ForcedScopedThreadAttach attach(scripting_domain_get());
    while (!fetcher.stop->load() || fetcher.lookups < 100)
    {
        fetcher.allSame = fetcher.allSame && SerializationCache::FetchData(fetcher.klass) == fetcher.fetched;
        ++fetcher.lookups;
    }
    return nullptr;
}
} // namespace

TEST_F(SerializationCacheTest, TwoThreadsFetchingOneClass_ShareOneBuild)
{
    for (const char* name : {"Collections", "Refs", "Holder"})
    {
        SCOPED_TRACE(name);
        Fetcher fetchers[2];
        Thread threads[2];
        for (int i = 0; i < 2; ++i)
        {
            fetchers[i].klass = FieldClass(name);
            ASSERT_TRUE(threads[i].Run(&FetchOnce, &fetchers[i], 0));
        }
        for (Thread& thread : threads)
            thread.WaitForExit(false);
        ASSERT_NE(fetchers[0].fetched, nullptr);
        EXPECT_EQ(fetchers[0].fetched, fetchers[1].fetched);
        EXPECT_EQ(s_BuildCounts[FieldClass(name)], 1);
    }
}

TEST_F(SerializationCacheTest, TheFortyThirdClass_GrowsTheMapWhileLookupsGoOn)
{
    LogCapture log;
    const std::vector<ScriptingClassPtr> classes = SomeClasses(43);
    ASSERT_EQ(classes.size(), 43u);
    for (size_t i = 0; i < 42; ++i)
        ASSERT_NE(SerializationCache::FetchData(classes[i]), nullptr);
    EXPECT_EQ(SerializationCache::SlotCount(), 64u);
    std::atomic<bool> stop{false};
    Fetcher looker;
    looker.klass = classes[0];
    looker.fetched = SerializationCache::FetchData(classes[0]);
    looker.stop = &stop;
    Thread thread;
    ASSERT_TRUE(thread.Run(&FetchUntilStopped, &looker, 0));
    EXPECT_NE(SerializationCache::FetchData(classes[42]), nullptr);
    stop = true;
    thread.WaitForExit(false);
    EXPECT_EQ(SerializationCache::SlotCount(), 128u);
    EXPECT_EQ(SerializationCache::CachedClassCount(), 43u);
    EXPECT_TRUE(looker.allSame);
    EXPECT_EQ(s_BuildCounts[classes[0]], 1);
}

TEST_F(SerializationCacheTest, QueuesAndResets)
{
    ScriptingClassPtr klass = FieldClass("Values");
    SerializationCache::Data* data = SerializationCache::FetchData(klass);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(SerializationCache::FetchData(klass), data);
    EXPECT_NE(SerializationCache::FetchCommands(data, {kTransferTypeStreamedBinaryRead, false}), nullptr);
    // No module registered traits for the configuration-settings reader.
    EXPECT_EQ(GetScriptingTraitsForTransferType(kTransferTypeConfigSettingsRead), nullptr);
    EXPECT_EQ(SerializationCache::FetchCommands(data, {kTransferTypeConfigSettingsRead, false}), nullptr);
    EXPECT_EQ(SerializationCache::FetchCommands(nullptr, {kTransferTypeStreamedBinaryRead, false}), nullptr);
    EXPECT_EQ(SerializationCache::FetchData(nullptr), nullptr);
    // A builder registered after the build adds nothing until the next reset.
    SerializationCache::UnregisterBuilder(&CountBuilds);
    SerializationCache::RegisterBuilder(&CountBuilds);
    SerializationCache::FetchData(klass);
    EXPECT_EQ(s_BuildCounts[klass], 1);
    SerializationCache::Reset();
    EXPECT_EQ(SerializationCache::CachedClassCount(), 0u);
    EXPECT_EQ(SerializationCache::SlotCount(), 64u);
    EXPECT_NE(SerializationCache::FetchData(klass), nullptr);
    EXPECT_EQ(s_BuildCounts[klass], 2);
}

TEST_F(SerializationCacheTest, RemapSignature_FollowsTheFileFlag)
{
    EXPECT_EQ(TransferRequestSignature::ForRemapPPtrTransfer(kTransferFileLocalIds),
              (TransferRequestSignature{kTransferTypeRemapPPtr, false}));
    EXPECT_EQ(TransferRequestSignature::ForRemapPPtrTransfer(kNoTransferInstructionFlags),
              (TransferRequestSignature{kTransferTypeRemapPPtr, true}));
}
