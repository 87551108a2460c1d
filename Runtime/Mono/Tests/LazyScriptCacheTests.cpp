#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/Tests/ScriptTestsSupport.h"

namespace
{
uint32_t CollidingNameHash(const char*)
{
    return 7;
}

class LazyScriptCacheTest : public ScriptTestsTest
{
protected:
    static ScriptingMethodPtr Declared(const char* className, const char* name)
    {
        return scripting_class_get_method_from_name(TestClass(className), name, -1);
    }
};

TEST_F(LazyScriptCacheTest, FindsOnceAndRemembersMisses)
{
    LazyScriptCache cache;
    const ScriptingClassPtr plain = TestClass("Plain");
    EXPECT_EQ(cache.FindAndCacheMethod(plain, "Update"), Declared("Plain", "Update"));
    EXPECT_EQ(cache.FindAndCacheMethod(plain, "NoSuchMethod"), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    EXPECT_EQ(cache.FindAndCacheMethod(plain, "NoSuchMethod"), nullptr);
    EXPECT_EQ(cache.FindAndCacheMethod(plain, "Update"), Declared("Plain", "Update"));
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    // A static method is not what a message reaches.
    EXPECT_EQ(cache.FindAndCacheMethod(plain, "FixedUpdate"), nullptr);
    EXPECT_EQ(cache.FindAndCacheMethod(nullptr, "Update"), nullptr);
}

TEST_F(LazyScriptCacheTest, BaseAndDerivedClassesHaveEntriesOfTheirOwn)
{
    LazyScriptCache cache;
    EXPECT_EQ(cache.FindAndCacheMethod(TestClass("Derived"), "Update"), Declared("Derived", "Update"));
    EXPECT_EQ(cache.FindAndCacheMethod(TestClass("Plain"), "Update"), Declared("Plain", "Update"));
    // Found through the base class.
    EXPECT_EQ(cache.FindAndCacheMethod(TestClass("Derived"), "Awake"), Declared("Plain", "Awake"));
    EXPECT_EQ(cache.GetEntryCount(), 3u);
}

TEST_F(LazyScriptCacheTest, NamesSharingAHashGetTheirOwnMethods)
{
    LazyScriptCache cache(&CollidingNameHash);
    const ScriptingClassPtr plain = TestClass("Plain");
    EXPECT_EQ(cache.FindAndCacheMethod(plain, "Update"), Declared("Plain", "Update"));
    EXPECT_EQ(cache.FindAndCacheMethod(plain, "Awake"), Declared("Plain", "Awake"));
    EXPECT_EQ(cache.FindAndCacheMethod(plain, "Missing"), nullptr);
    EXPECT_EQ(cache.FindAndCacheMethod(plain, "Start"), Declared("Plain", "Start"));
    EXPECT_EQ(cache.FindAndCacheMethod(plain, "Update"), Declared("Plain", "Update"));
    EXPECT_EQ(cache.FindAndCacheMethod(plain, "Missing"), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 4u);
}

TEST_F(LazyScriptCacheTest, ADomainReloadEmptiesTheGlobalCache)
{
    LazyScriptCache* cache = LazyScriptCache::Get();
    ASSERT_NE(cache, nullptr);
    cache->ClearCache();
    EXPECT_EQ(Scripting::FindMethodCached(TestClass("Plain"), "Update"), Declared("Plain", "Update"));
    EXPECT_EQ(Scripting::FindMethodCached(TestClass("Plain"), "Missing"), nullptr);
    EXPECT_EQ(cache->GetEntryCount(), 2u);
    GlobalCallbacks::Get().didReloadMonoDomain.Invoke();
    EXPECT_EQ(cache->GetEntryCount(), 0u);
    EXPECT_EQ(Scripting::FindMethodCached(TestClass("Plain"), "Update"), Declared("Plain", "Update"));
    EXPECT_EQ(cache->GetEntryCount(), 1u);
    cache->ClearCache();
}
} // namespace
