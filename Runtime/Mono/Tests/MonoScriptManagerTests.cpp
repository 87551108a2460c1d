#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Tests/ScriptTestsSupport.h"

namespace
{
class MonoScriptManagerTest : public ScriptTestsTest
{
protected:
    // A listed script of a ScriptTests.dll class, awoken.
    MonoScript* List(const char* nameSpace, const char* className, const char* assembly = "ScriptTests.dll")
    {
        MonoScript* script = Make<MonoScript>();
        script->Initialize(className, nameSpace, assembly);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        registry.RegisterRuntimeScript(*script);
        return script;
    }
    std::vector<int32_t> ListedIDs() const
    {
        std::vector<int32_t> ids;
        for (const PPtr<MonoScript>& script : registry.GetRuntimeScripts())
            ids.push_back(script.GetInstanceID());
        return ids;
    }
    MonoScript* Find(const char* name) const { return registry.FindRuntimeScript(core::string_ref(name)); }
    static ScriptingClassPtr ClassIn(const char* nameSpace, const char* name)
    {
        return OptionalType("ScriptTests.dll", nameSpace, name);
    }

    MonoScriptManager registry;
};

TEST_F(MonoScriptManagerTest, LooksScriptsUpByClassNameAndQualifiedName)
{
    MonoScript* plain = List("ScriptTests", "Plain");
    MonoScript* otherPlain = List("Other", "Plain");
    MonoScript* inner = List("N", "Outer/Middle/Inner");
    MonoScript* deep = List("Multi.Part.Space", "Deep");
    MonoScript* global = List("", "GlobalScript");
    // Scans go in ascending instance-id order; run-time ids count down.
    MonoScript* firstPlain = plain->GetInstanceID() < otherPlain->GetInstanceID() ? plain : otherPlain;

    const struct
    {
        const char* name;
        MonoScript* expected;
    } byName[] = {
        // The first listed script of the class name, whatever its namespace.
        {"Plain", firstPlain},
        {"Other.Plain", otherPlain},
        {"ScriptTests.Plain", plain},
        {"Outer/Middle/Inner", inner},
        {"N.Outer/Middle/Inner", inner},
        {"Inner", nullptr},
        {"Deep", deep},
        {"Multi.Part.Space.Deep", deep},
        {"Space.Deep", nullptr},
        {"Part.Space.Deep", nullptr},
        {"GlobalScript", global},
        {".GlobalScript", global},
        {"Missing", nullptr},
        {"ScriptTests.Missing", nullptr},
        {"", nullptr},
    };
    for (const auto& lookup : byName)
        EXPECT_EQ(Find(lookup.name), lookup.expected) << lookup.name;

    const struct
    {
        ScriptingClassPtr klass;
        MonoScript* expected;
    } byClass[] = {
        {TestClass("Plain"), plain},
        {ClassIn("Other", "Plain"), otherPlain},
        {ClassIn("N", "Outer/Middle/Inner"), inner},
        {ClassIn("Multi.Part.Space", "Deep"), deep},
        {ClassIn("", "GlobalScript"), global},
        {TestClass("Asset"), nullptr},
    };
    for (const auto& lookup : byClass)
    {
        ASSERT_NE(lookup.klass, nullptr);
        EXPECT_EQ(registry.FindRuntimeScript(lookup.klass), lookup.expected) << scripting_class_get_name(lookup.klass);
    }
}

TEST_F(MonoScriptManagerTest, ANullClassFindsNothing)
{
    // Neither has a class cache: a null class would otherwise match the first.
    MonoScript* unresolved = List("ScriptTests", "Vanished");
    List("ScriptTests", "AlsoVanished");
    ASSERT_EQ(unresolved->GetClass(), nullptr);
    EXPECT_EQ(registry.FindRuntimeScript(ScriptingClassPtr()), nullptr);
}

TEST_F(MonoScriptManagerTest, ASecondLookupAnswersFromTheCacheWithoutScanning)
{
    MonoScript* plain = List("ScriptTests", "Plain");
    MonoScript* deep = List("Multi.Part.Space", "Deep");
    ASSERT_EQ(Find("Plain"), plain);
    ASSERT_EQ(Find("Multi.Part.Space.Deep"), deep);
    ASSERT_EQ(registry.FindRuntimeScript(TestClass("Plain")), plain);

    // With the list emptied only the caches can answer.
    registry.GetRuntimeScripts().clear();
    EXPECT_EQ(Find("Plain"), plain);
    EXPECT_EQ(Find("Multi.Part.Space.Deep"), deep);
    EXPECT_EQ(registry.FindRuntimeScript(TestClass("Plain")), plain);
    EXPECT_EQ(Find("Deep"), nullptr) << "each key is cached by its own first lookup";
}

TEST_F(MonoScriptManagerTest, AStoredDllEndingInAnyCaseKeysTheRuntimesAssemblyName)
{
    for (const char* assembly : {"ScriptTests.dll", "ScriptTests.DLL", "ScriptTests.dLl", "ScriptTests"})
    {
        SCOPED_TRACE(assembly);
        MonoScriptManager fresh;
        MonoScript* script = Make<MonoScript>();
        script->Initialize("Plain", "ScriptTests", assembly);
        // The assembly list knows only "ScriptTests.dll" and "ScriptTests": the class is given.
        script->Rebuild(TestClass("Plain"));
        fresh.RegisterRuntimeScript(*script);
        ASSERT_EQ(fresh.FindRuntimeScript(TestClass("Plain")), script);
        fresh.GetRuntimeScripts().clear();
        EXPECT_EQ(fresh.FindRuntimeScript(TestClass("Plain")), script) << "the cached key is the runtime's";
    }
}

TEST_F(MonoScriptManagerTest, ADestroyedScriptIsScannedPastByClassAndNullByName)
{
    MonoScript* first = List("ScriptTests", "Plain");
    MonoScript* second = List("ScriptTests", "Plain");
    if (second->GetInstanceID() < first->GetInstanceID())
        std::swap(first, second);
    ASSERT_EQ(registry.FindRuntimeScript(TestClass("Plain")), first);
    ASSERT_EQ(Find("Plain"), first);
    ASSERT_EQ(Find("ScriptTests.Plain"), first);

    DestroySingleObject(first);
    EXPECT_EQ(registry.FindRuntimeScript(TestClass("Plain")), second);
    EXPECT_EQ(registry.FindRuntimeScript(TestClass("Plain")), second) << "the stale entry stays; the scan repeats";
    EXPECT_EQ(Find("Plain"), nullptr);
    EXPECT_EQ(Find("ScriptTests.Plain"), nullptr);

    DestroySingleObject(second);
    EXPECT_EQ(registry.FindRuntimeScript(TestClass("Plain")), nullptr);
}

TEST_F(MonoScriptManagerTest, TheListIsSortedWithoutDuplicates)
{
    MonoScript* first = List("ScriptTests", "Plain");
    MonoScript* second = List("ScriptTests", "Asset");
    registry.RegisterRuntimeScript(*second);
    registry.RegisterRuntimeScript(*first);
    std::vector<int32_t> expected{first->GetInstanceID(), second->GetInstanceID()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListedIDs(), expected);
}

TEST_F(MonoScriptManagerTest, ScriptsMadeAtRunTimeAreListedAwokenAndFlagged)
{
    EXPECT_EQ(CreateMonoScriptFromScriptingType(ScriptingClassPtr()), nullptr);

    ScriptingClassPtr klass = ClassIn("N", "Outer/Middle");
    MonoScript* script = CreateMonoScriptFromScriptingType(klass);
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->IsCreatedAtRunTime());
    EXPECT_EQ(script->GetClass(), klass);
    EXPECT_EQ(std::string(script->GetScriptClassName().c_str()), "Outer/Middle");
    MonoScriptManager& scripts = manager->GetMonoScriptManager();
    EXPECT_EQ(scripts.FindRuntimeScript(klass), script);
    EXPECT_EQ(scripts.FindRuntimeScript(core::string_ref("N.Outer/Middle")), script);
    DestroySingleObject(script);
}

TEST_F(MonoScriptManagerTest, CollectingGarbageEmptiesTheCachesAndDropsDestroyedAndRunTimeScripts)
{
    MonoScript* kept = List("ScriptTests", "Plain");
    MonoScript* destroyed = List("ScriptTests", "Asset");
    MonoScript* made = Make<MonoScript>();
    made->SetCreatedAtRunTime(true);
    registry.RegisterRuntimeScript(*made);
    registry.GetRuntimeScripts().push_unsorted(PPtr<MonoScript>());
    registry.GetRuntimeScripts().sort_clear_duplicates();
    ASSERT_EQ(Find("Plain"), kept);
    DestroySingleObject(destroyed);

    registry.CollectGarbage();
    EXPECT_EQ(ListedIDs(), std::vector<int32_t>{kept->GetInstanceID()});
    // The caches are empty: with the list emptied too nothing is found.
    registry.GetRuntimeScripts().clear();
    EXPECT_EQ(Find("Plain"), nullptr);
}
} // namespace
