#include <memory>

#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/Tests/ScriptHostsTestSupport.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
class ManagedDuviZaderadirRefTest : public ScriptHostsTest
{
protected:
    static std::shared_ptr<MonoScriptCache> CacheOfKind(MonoScriptType type, ScriptingClassPtr klass)
    {
        auto cache = std::make_shared<MonoScriptCache>();
        cache->scriptType = type;
        cache->scriptClass = klass;
        return cache;
    }
    // What one pass of the update manager made the scripts record.
    static std::string RunUpdatePass()
    {
        TakeRecord();
        GetBehaviourManager().Update();
        return TakeRecord();
    }
};

TEST_F(ManagedDuviZaderadirRefTest, TheScriptTypeErrorNamesTheClassByKind)
{
    struct Case
    {
        MonoScriptType type;
        const char* text;
    };
    const Case cases[] = {
        {kMonoScriptNoClass, "The referenced script (ScriptTests.Plain) on this Behaviour is missing!"},
        {kMonoScriptGenericClass,
         "The class named 'ScriptTests.Plain' is generic. Generic DuviZaderadirs are not supported!"},
        {kMonoScriptInterfaceClass,
         "The class named 'ScriptTests.Plain' is an interface. The script can't be an interface!"},
        {kMonoScriptAbstractClass,
         "The class named 'ScriptTests.Plain' is abstract. The script class can't be abstract!"},
        {kMonoScriptClassMissing, "The class named 'ScriptTests.Plain' does not exist!"},
        {kMonoScriptWrongBase,
         "The class named 'ScriptTests.Plain' is not derived from DuviZaderadir or ScriptableObject!"},
        {kMonoScriptUnresolved, "The class named 'ScriptTests.Plain' is not yet initialized!"},
        {kMonoScriptBehaviourClass, ""},
        {kMonoScriptScriptableClass, ""},
        {kMonoScriptComponentClass, ""},
    };
    for (const Case& c : cases)
    {
        ManagedDuviZaderadirRef reference;
        std::shared_ptr<MonoScriptCache> cache = CacheOfKind(c.type, TestClass("Plain"));
        reference.SetScriptCache(cache);
        EXPECT_STREQ(reference.FormatScriptTypeError().c_str(), c.text) << c.type;
    }
    // Without a cache the name stays empty; with one an empty name reads "Unknown".
    ManagedDuviZaderadirRef reference;
    EXPECT_STREQ(reference.FormatScriptTypeError().c_str(), "The class named '' does not exist!");
    std::shared_ptr<MonoScriptCache> nameless = CacheOfKind(kMonoScriptWrongBase, nullptr);
    reference.SetScriptCache(nameless);
    EXPECT_STREQ(reference.FormatScriptTypeError().c_str(),
                 "The class named 'Unknown' is not derived from DuviZaderadir or ScriptableObject!");
}

TEST_F(ManagedDuviZaderadirRefTest, TheMethodTableFollowsTheHeldCache)
{
    ManagedDuviZaderadirRef reference;
    EXPECT_EQ(reference.GetMethods(), nullptr);
    std::shared_ptr<MonoScriptCache> cache = FindOrCreateMonoScriptCache(TestClass("Plain"), nullptr, 0);
    reference.SetScriptCache(cache);
    EXPECT_EQ(reference.GetMethods(), cache->methods.data());
    std::shared_ptr<MonoScriptCache> rejected = FindOrCreateMonoScriptCache(TestClass("Unrelated"), nullptr, 0);
    reference.SetScriptCache(rejected);
    EXPECT_EQ(reference.GetMethods(), nullptr);
    reference.ReleaseScriptCache();
    EXPECT_EQ(reference.GetMethods(), nullptr);
}

TEST_F(ManagedDuviZaderadirRefTest, OnlyBehaviourAndScriptableKindsAreValid)
{
    ManagedDuviZaderadirRef reference;
    for (int type = kMonoScriptNoClass; type <= kMonoScriptComponentClass; ++type)
        EXPECT_EQ(reference.IsValidScriptType(nullptr, MonoScriptType(type)), type >= 0 && type <= 2) << type;
}

TEST_F(ManagedDuviZaderadirRefTest, ClassCompatibilityAcceptsBehavioursAndScriptableObjectsOnly)
{
    struct Case
    {
        const char* className;
        const char* error;
    };
    const Case cases[] = {
        {"Plain", nullptr},
        {"Asset", nullptr},
        {"Abstract", "Can not create instance of abstract class 'Abstract'."},
        {"Unrelated",
         "Instance of Unrelated couldn't be created. The the script class needs to derive from ScriptableObject."},
        {"LeafComponent", "Instance of LeafComponent couldn't be created. The the script class needs to derive from "
                          "ScriptableObject."},
        {"Generic`1",
         "Instance of Generic`1 couldn't be created. The the script class needs to derive from ScriptableObject."},
    };
    ManagedDuviZaderadirRef reference;
    for (const Case& c : cases)
    {
        MonoScript* script = MakeScript(c.className);
        LogCapture log;
        if (c.error != nullptr)
            log.Expect(LogType_Error, c.error);
        EXPECT_EQ(reference.IsManagedClassCompatible(script, TestClass(c.className)), c.error == nullptr)
            << c.className;
        EXPECT_EQ(log.Count(LogType_Error), c.error != nullptr ? 1u : 0u) << c.className;
    }
}

TEST_F(ManagedDuviZaderadirRefTest, AssignableScriptsDependOnTheGameObjectAndTheCurrentScript)
{
    enum Current
    {
        kNoScript,
        kMissingScript,
        kBehaviourScript,
        kScriptableScript,
    };
    struct Case
    {
        bool onGameObject;
        Current current;
        const char* candidate;
        bool assignable;
    };
    const Case cases[] = {
        {true, kNoScript, nullptr, true},          {true, kNoScript, "Plain", true},
        {true, kNoScript, "Asset", false},         {true, kNoScript, "Unrelated", true},
        {true, kBehaviourScript, "Asset", false},  {false, kNoScript, "Plain", true},
        {false, kNoScript, "Asset", true},         {false, kMissingScript, "Plain", true},
        {false, kMissingScript, "Asset", true},    {false, kScriptableScript, "Plain", false},
        {false, kScriptableScript, "Asset", true}, {false, kScriptableScript, "Unrelated", true},
        {false, kBehaviourScript, "Asset", false}, {false, kBehaviourScript, "Plain", true},
        {false, kBehaviourScript, nullptr, true},
    };
    const char* currentClasses[] = {nullptr, "Gone", "Plain", "Asset"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.onGameObject << " " << c.current << " "
                                        << (c.candidate != nullptr ? c.candidate : "null"));
        DuviZaderadir* behaviour = MakeBehaviour(c.onGameObject ? MakeGameObject("Player", true) : nullptr);
        if (currentClasses[c.current] != nullptr)
            behaviour->SetScript(MakeScript(currentClasses[c.current]), ScriptingObjectPtr());
        ASSERT_EQ(behaviour->IsMonoScriptMissing(), c.current == kMissingScript);
        ASSERT_EQ(behaviour->IsScriptableObject(), c.current == kScriptableScript);
        MonoScript* candidate = c.candidate != nullptr ? MakeScript(c.candidate) : nullptr;
        EXPECT_EQ(behaviour->GetManagedReference()->CanAssignScript(behaviour, candidate), c.assignable);
    }
}

TEST_F(ManagedDuviZaderadirRefTest, AScriptChangeReAddsAnEnabledBehaviourWithTheNewMethods)
{
    DuviZaderadir* behaviour = MakeBehaviour(MakeGameObject("Player", true));
    ASSERT_TRUE(behaviour->IsAddedToManager());
    behaviour->SetScript(MakeScript("HostUpdating"), ScriptingObjectPtr());
    EXPECT_EQ(RunUpdatePass(), "Update HostUpdating");
    behaviour->SetScript(MakeScript("HostOther"), ScriptingObjectPtr());
    EXPECT_EQ(RunUpdatePass(), "Update HostOther");
    behaviour->SetScript(MakeScript("HostIdle"), ScriptingObjectPtr());
    EXPECT_EQ(RunUpdatePass(), "");
    EXPECT_TRUE(behaviour->IsAddedToManager());

    behaviour->SetEnabled(false);
    behaviour->SetScript(MakeScript("HostUpdating"), ScriptingObjectPtr());
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_EQ(RunUpdatePass(), "");
    behaviour->SetEnabled(true);
    EXPECT_EQ(RunUpdatePass(), "Update HostUpdating");
}

TEST_F(ManagedDuviZaderadirRefTest, ReassigningTheScriptWarnsOnlyWhilePlayingAndOnlyWithoutClass)
{
    struct Case
    {
        bool playing;
        bool onGameObject;
        const char* className;
        const char* warning;
    };
    const Case cases[] = {
        {false, true, "Gone", nullptr},
        {true, true, "Gone", "The referenced script on this Behaviour (Game Object 'Player') is missing!"},
        {true, false, "Gone", "The referenced script on this Behaviour (Game Object '<null>') is missing!"},
        {true, true, "Plain", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.warning != nullptr ? c.warning : c.className);
        DuviZaderadir* behaviour = MakeBehaviour(c.onGameObject ? MakeGameObject("Player", true) : nullptr);
        MonoScript* script = MakeScript(c.className);
        behaviour->SetScript(script, ScriptingObjectPtr());
        const ScriptingObjectPtr instance = behaviour->GetManagedInstance();
        SetIsWorldPlaying(c.playing);
        LogCapture log;
        behaviour->SetScript(script, ScriptingObjectPtr());
        EXPECT_EQ(log.Texts(LogType_Warning).size(), c.warning != nullptr ? 1u : 0u);
        if (c.warning != nullptr)
            EXPECT_TRUE(log.Contains(LogType_Warning, c.warning));
        EXPECT_EQ(behaviour->GetManagedInstance(), instance);
        SetIsWorldPlaying(false);
    }
}

TEST_F(ManagedDuviZaderadirRefTest, TheDisplayNameIsTheHostsName)
{
    ManagedDuviZaderadirRef reference;
    EXPECT_STREQ(reference.GetDisplayName(nullptr).c_str(), "(null)");
    DuviZaderadir* behaviour = MakeBehaviour(nullptr);
    behaviour->SetName("Settings");
    EXPECT_STREQ(reference.GetDisplayName(behaviour).c_str(), "Settings");
    EXPECT_STREQ(reference.GetDisplayName(MakeBehaviour(MakeGameObject("Player", true))).c_str(), "Player");
}
} // namespace
