// The internal calls of OxlenEngine.Cache and OxlenEngine.Caching on a temporary cache root: each
// call by its managed name with what it answers and raises, the single-cache properties following
// the current cache, and the refusal off the main thread.
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/HostFolders.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
struct CacheHandle
{
    int32_t m_Handle;
};

std::string CacheMember(const char* member)
{
    return std::string("OxlenEngine.Cache::") + member;
}

std::string CachingMember(const char* member)
{
    return std::string("OxlenEngine.Caching::") + member;
}

using CacheQuery = unsigned char(int);
using CacheNumber = long long(int);
using CacheHandleOut = void(NatrunString*, unsigned char, CacheHandle&);

class CachingBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        std::filesystem::create_directories(root.Path("Library"));
        SetHostFolders(nullptr, root.Path("Library").c_str(), nullptr, nullptr);
        GetCachingManager().Reset();
        WaitForCachingIndex();
    }
    void TearDown() override
    {
        WaitForCachingIndex();
        GetCachingManager().Dispose();
        SetHostFolders(nullptr, nullptr, nullptr, nullptr);
        ExportBindingsTest::TearDown();
    }

    static void WaitForCachingIndex()
    {
        CachingManager& manager = GetCachingManager();
        for (int i = 0; i < manager.GetCacheCount(); ++i)
        {
            while (!manager.GetCacheAt(i)->IsReady())
                Thread::Sleep(0.001);
        }
    }

    // A script-added cache's handle.
    int32_t AddCache(const std::string& folder, bool readOnly)
    {
        CacheHandle handle{-7};
        EXPECT_EQ(RunScript(
                      [&]
                      {
                          InternalCall<CacheHandleOut>(CachingMember("AddCache_Injected").c_str())(
                              ManagedString(folder.c_str()), readOnly ? 1 : 0, handle);
                      }),
                  "");
        WaitForCachingIndex();
        return handle.m_Handle;
    }

    static int32_t HandleFrom(const char* member, int index)
    {
        CacheHandle handle{-7};
        RunScript([&] { InternalCall<void(int, CacheHandle&)>(CachingMember(member).c_str())(index, handle); });
        return handle.m_Handle;
    }

    TemporaryDirectory root;
};

TEST_F(CachingBindingsTest, CacheCallsAnswerForTheirHandle)
{
    const int32_t handle = AddCache(root.Path("extra"), false);
    ASSERT_GE(handle, 0);
    Cache& cache = *GetCachingManager().GetCacheByHandle(handle);
    cache.SetMaximumDiskSpaceAvailable(1000);
    const struct
    {
        const char* member;
        long long expected;
    } numbers[] = {
        {"Cache_GetSpaceFree", 1000},
        {"Cache_GetMaximumDiskSpaceAvailable", 1000},
        {"Cache_GetCachingDiskSpaceUsed", 0},
    };
    for (const auto& c : numbers)
    {
        SCOPED_TRACE(c.member);
        long long value = -1;
        EXPECT_EQ(RunScript([&] { value = InternalCall<CacheNumber>(CacheMember(c.member).c_str())(handle); }), "");
        EXPECT_EQ(value, c.expected);
    }
    unsigned char valid = 0, ready = 0, readOnly = 1, cleared = 0, clearedByAge = 0;
    int index = -1, delay = -1;
    std::string path;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      valid = InternalCall<CacheQuery>(CacheMember("Cache_IsValid").c_str())(handle);
                      ready = InternalCall<CacheQuery>(CacheMember("Cache_IsReady").c_str())(handle);
                      readOnly = InternalCall<CacheQuery>(CacheMember("Cache_IsReadonly").c_str())(handle);
                      index = InternalCall<int(int)>(CacheMember("Cache_GetIndex").c_str())(handle);
                      path = TextOf(InternalCall<NatrunString*(int)>(CacheMember("Cache_GetPath").c_str())(handle));
                      InternalCall<void(int, long long)>(CacheMember("Cache_SetMaximumDiskSpaceAvailable").c_str())(
                          handle, 5);
                      InternalCall<void(int, int)>(CacheMember("Cache_SetExpirationDelay").c_str())(handle, 60);
                      delay = InternalCall<int(int)>(CacheMember("Cache_GetExpirationDelay").c_str())(handle);
                      cleared = InternalCall<CacheQuery>(CacheMember("Cache_ClearCache").c_str())(handle);
                      clearedByAge = InternalCall<unsigned char(int, int)>(
                          CacheMember("Cache_ClearCache_Expiration").c_str())(handle, 10);
                  }),
              "");
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(readOnly, 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(path, root.Path("extra"));
    EXPECT_EQ(cache.GetMaximumDiskSpaceAvailable(), 5);
    EXPECT_EQ(delay, 60);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(clearedByAge, 1);
}

TEST_F(CachingBindingsTest, ARemovedCachesHandleIsInvalid)
{
    const int32_t handle = AddCache(root.Path("extra"), false);
    unsigned char removed = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      CacheHandle cache{handle};
                      removed = InternalCall<unsigned char(const CacheHandle&)>(
                          CachingMember("RemoveCache_Injected").c_str())(cache);
                  }),
              "");
    EXPECT_EQ(removed, 1);
    unsigned char valid = 1;
    int index = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      valid = InternalCall<CacheQuery>(CacheMember("Cache_IsValid").c_str())(handle);
                      index = InternalCall<int(int)>(CacheMember("Cache_GetIndex").c_str())(handle);
                  }),
              "");
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(index, -1);
    for (const char* member : {"Cache_IsReady", "Cache_IsReadonly", "Cache_ClearCache"})
    {
        EXPECT_EQ(RunScript([&] { InternalCall<CacheQuery>(CacheMember(member).c_str())(handle); }),
                  "System.InvalidOperationException: Cache is invalid.")
            << member;
    }
    EXPECT_EQ(RunScript([&] { InternalCall<NatrunString*(int)>(CacheMember("Cache_GetPath").c_str())(handle); }),
              "System.InvalidOperationException: Cache is invalid.");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      CacheHandle cache{handle};
                      InternalCall<unsigned char(const CacheHandle&)>(CachingMember("RemoveCache_Injected").c_str())(
                          cache);
                  }),
              "System.InvalidOperationException: Input cache is invalid.");
}

TEST_F(CachingBindingsTest, TheListCallsRaiseWhatTheWrapperReports)
{
    const int32_t defaultHandle = GetCachingManager().GetDefaultCache()->GetHandle();
    const int32_t readOnly = AddCache(root.Path("readonly"), true);
    EXPECT_EQ(HandleFrom("GetCacheAt_Injected", 0), defaultHandle);
    EXPECT_EQ(HandleFrom("GetCacheAt_Injected", 1), readOnly);
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      CacheHandle out{};
                      InternalCall<void(int, CacheHandle&)>(CachingMember("GetCacheAt_Injected").c_str())(2, out);
                  }),
              "System.IndexOutOfRangeException: Invalid input cache index 2");

    const struct
    {
        const char* name;
        std::function<void()> call;
        std::string raised;
    } cases[] = {
        {"empty path",
         []
         {
             CacheHandle out{};
             InternalCall<void(NatrunString*, CacheHandle&)>(CachingMember("GetCacheByPath_Injected").c_str())(
                 ManagedString(""), out);
         },
         "System.ArgumentException: Invalid empty input cache path."},
        {"read-only current",
         [&]
         {
             InternalCall<void(const CacheHandle&)>(CachingMember("set_currentCacheForWriting_Injected").c_str())(
                 CacheHandle{readOnly});
         },
         "System.InvalidOperationException: The input cache '" + root.Path("readonly") + "' is readonly."},
        {"unknown current",
         []
         {
             InternalCall<void(const CacheHandle&)>(CachingMember("set_currentCacheForWriting_Injected").c_str())(
                 CacheHandle{-5});
         },
         "System.InvalidOperationException: The input cache is invalid."},
        {"unknown source",
         [&]
         {
             InternalCall<void(const CacheHandle&, const CacheHandle&)>(
                 CachingMember("MoveCacheBefore_Injected").c_str())(CacheHandle{-5}, CacheHandle{readOnly});
         },
         "System.ArgumentException: Cache src is invalid."},
        {"unknown reference",
         [&]
         {
             InternalCall<void(const CacheHandle&, const CacheHandle&)>(
                 CachingMember("MoveCacheAfter_Injected").c_str())(CacheHandle{readOnly}, CacheHandle{-5});
         },
         "System.ArgumentException: Cache dst is invalid."},
        {"the default cannot go",
         [&]
         {
             InternalCall<unsigned char(const CacheHandle&)>(CachingMember("RemoveCache_Injected").c_str())(
                 CacheHandle{defaultHandle});
         },
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        if (std::string(c.name) == "the default cannot go")
            log.Expect(LogType_Warning, "Cannot remove the default cache.");
        EXPECT_EQ(RunScript(c.call), c.raised);
    }

    CacheHandle found{-7};
    int count = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<void(NatrunString*, CacheHandle&)>(CachingMember("GetCacheByPath_Injected").c_str())(
                          ManagedString(root.Path("readonly").c_str()), found);
                      InternalCall<void(const CacheHandle&, const CacheHandle&)>(
                          CachingMember("MoveCacheBefore_Injected").c_str())(CacheHandle{readOnly},
                                                                             CacheHandle{defaultHandle});
                      count = InternalCall<int()>(CachingMember("get_cacheCount").c_str())();
                  }),
              "");
    EXPECT_EQ(found.m_Handle, readOnly);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(HandleFrom("GetCacheAt_Injected", 0), readOnly);
    CacheHandle missing{-7};
    RunScript(
        [&]
        {
            InternalCall<void(NatrunString*, CacheHandle&)>(CachingMember("GetCacheByPath_Injected").c_str())(
                ManagedString(root.Path("nowhere").c_str()), missing);
        });
    EXPECT_EQ(missing.m_Handle, -1);
}

TEST_F(CachingBindingsTest, SingleCachePropertiesFollowTheCurrentCache)
{
    const int32_t other = AddCache(root.Path("other"), false);
    GetCachingManager().GetCacheByHandle(other)->SetExpirationDelay(77);
    int before = 0, after = 0;
    CacheHandle current{};
    long long maximum = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      before = InternalCall<int()>(CachingMember("get_expirationDelay").c_str())();
                      InternalCall<void(const CacheHandle&)>(
                          CachingMember("set_currentCacheForWriting_Injected").c_str())(CacheHandle{other});
                      after = InternalCall<int()>(CachingMember("get_expirationDelay").c_str())();
                      InternalCall<void(long long)>(CachingMember("set_maximumAvailableDiskSpace").c_str())(123);
                      maximum = InternalCall<long long()>(CachingMember("get_maximumAvailableDiskSpace").c_str())();
                      InternalCall<void(CacheHandle&)>(CachingMember("get_currentCacheForWriting_Injected").c_str())(
                          current);
                  }),
              "");
    EXPECT_EQ(before, kMaxCacheExpirationDelay);
    EXPECT_EQ(after, 77);
    EXPECT_EQ(maximum, 123);
    EXPECT_EQ(current.m_Handle, other);
    EXPECT_EQ(GetCachingManager().GetDefaultCache()->GetMaximumDiskSpaceAvailable(), kCacheUnlimitedDiskSpace);
}

TEST_F(CachingBindingsTest, VersionsAreListedMarkedAndClearedByName)
{
    const std::string shared = root.Path("Library/OxlenCache/Shared");
    Hash128 first;
    first.bytes[0] = 1;
    Hash128 second;
    second.bytes[0] = 2;
    for (const Hash128& hash : {second, first})
    {
        char hex[kHash128StringSize];
        Hash128ToString(hash, hex);
        const std::string entry = shared + "/props/" + hex;
        std::filesystem::create_directories(entry);
        WriteRawFile(entry + "/__data", "data");
        WriteRawFile(entry + "/__info", "-1\n0\n1\n__data\n");
    }
    ScriptingBackendNativeArrayPtrOpaque* versions = nullptr;
    unsigned char cached = 0, missing = 1, marked = 0, cleared = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      versions = InternalCall<ScriptingBackendNativeArrayPtrOpaque*(NatrunString*)>(
                          CachingMember("GetCachedVersions").c_str())(ManagedString("props"));
                      cached = InternalCall<unsigned char(NatrunString*, NatrunString*, const Hash128&)>(
                          CachingMember("IsVersionCached_Injected").c_str())(ManagedString(""), ManagedString("props"),
                                                                             first);
                      missing = InternalCall<unsigned char(NatrunString*, NatrunString*, const Hash128&)>(
                          CachingMember("IsVersionCached_Injected").c_str())(ManagedString(""), ManagedString("other"),
                                                                             first);
                      marked = InternalCall<unsigned char(NatrunString*, NatrunString*, const Hash128&)>(
                          CachingMember("MarkAsUsed_Injected").c_str())(ManagedString(""), ManagedString("props"),
                                                                        first);
                      cleared = InternalCall<unsigned char(NatrunString*, const Hash128&, unsigned char)>(
                          CachingMember("ClearCachedVersions_Injected").c_str())(ManagedString("props"), first, 1);
                  }),
              "");
    ASSERT_NE(versions, nullptr);
    ScriptingArrayPtr array(versions);
    ASSERT_EQ(scripting_array_length_safe(array), 2u);
    const Hash128* hashes = static_cast<const Hash128*>(scripting_array_element_ptr(array, 0, sizeof(Hash128)));
    EXPECT_EQ(hashes[0], first) << "in the set's order";
    EXPECT_EQ(hashes[1], second);
    EXPECT_EQ(cached, 1);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(GetCachingManager().GetCachedVersions("props").size(), 1u);
}

TEST_F(CachingBindingsTest, EveryCallIsRefusedOffTheMainThread)
{
    const CallFamily calls = {
        {"Cache_IsValid", [](NatrunObject*) { InternalCall<CacheQuery>(CacheMember("Cache_IsValid").c_str())(0); }},
        {"Cache_GetIndex", [](NatrunObject*) { InternalCall<int(int)>(CacheMember("Cache_GetIndex").c_str())(0); }},
        {"get_ready", [](NatrunObject*) { InternalCall<unsigned char()>(CachingMember("get_ready").c_str())(); }},
        {"get_cacheCount", [](NatrunObject*) { InternalCall<int()>(CachingMember("get_cacheCount").c_str())(); }},
        {"ClearCache", [](NatrunObject*) { InternalCall<unsigned char()>(CachingMember("ClearCache").c_str())(); }},
        {"GetCacheAt_Injected",
         [](NatrunObject*)
         {
             CacheHandle out{};
             InternalCall<void(int, CacheHandle&)>(CachingMember("GetCacheAt_Injected").c_str())(0, out);
         }},
    };
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
}
} // namespace
