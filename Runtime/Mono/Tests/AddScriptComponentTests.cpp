#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Export/Scripting/GameObjectExport.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/IScriptComponent.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Adding script components through the script component, with the rules their classes declare.
class AddScriptComponentTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        ManagedAttributeManager::InitializeClass();
        ManagedAttributeManager::ClearMaps();
        // The game's script assets, as its script list holds them; "WithoutScript" has none.
        for (const char* name : {"NeedsLife", "NeedsTransform", "NeedsUnscripted", "Single", "SingleChild", "Abstract"})
            GetIScriptComponent()->EnsureRuntimeScript(RuleClass(name));
        for (const char* name : {"Life", "LifeAsset"})
            GetIScriptComponent()->EnsureRuntimeScript(ScriptClass("ScriptTests", name));
    }
    void TearDown() override
    {
        ManagedAttributeManager::CleanupClass();
        ScriptComponentTest::TearDown();
    }

    static ScriptingClassPtr RuleClass(const char* name) { return ScriptClass("Rules", name); }
    // Through the script component, as the managed AddComponent reaches it.
    static Oxlen::Component* AddScriptComponent(GameObject& gameObject, ScriptingClassPtr klass, std::string* error)
    {
        IScriptComponent* scripts = GetIScriptComponent();
        core::string text;
        Oxlen::Component* added = scripts->AddComponentWithClass(gameObject, TypeOf<DuviZaderadir>(), klass, &text);
        if (error != nullptr)
            *error = text.c_str();
        return added;
    }
    static ScriptingClassPtr ClassOf(Oxlen::Component* component)
    {
        return component != nullptr ? static_cast<DuviZaderadir*>(component)->GetClass() : nullptr;
    }
    static std::string ScriptClassesOf(const GameObject& gameObject)
    {
        std::string classes;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Oxlen::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (!component->IsDerivedFrom<DuviZaderadir>())
                continue;
            classes += classes.empty() ? "" : " ";
            classes += scripting_class_get_name(ClassOf(component));
        }
        return classes;
    }

    static size_t CountScriptComponents()
    {
        dynamic_array<int32_t, 0> ids(kMemTempAlloc);
        Object::FindInstanceIDsOfType(TypeOf<DuviZaderadir>(), ids, false);
        return ids.size();
    }
};

TEST_F(AddScriptComponentTest, AScriptClassAddedFromScriptsIsBoundBeforeItWakes)
{
    GameObject* player = MakeGameObject("Player", true);
    ScriptingSystemTypeObjectPtr type = scripting_class_get_object(ScriptClass("ScriptTests", "Life"));
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr wrapper = MonoAddComponentWithType(*player, type, &exception);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(TakeEvents(), "Awake OnEnable");
    Object* native = Scripting::GetCachedPtrFromScriptingWrapper(wrapper);
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(native->IsDerivedFrom<DuviZaderadir>());
    DuviZaderadir* behaviour = static_cast<DuviZaderadir*>(native);
    EXPECT_EQ(behaviour->GetGameObjectPtr(), player);
    EXPECT_EQ(behaviour->GetManagedInstance(), wrapper);
    EXPECT_NE(behaviour->GetScript(), 0);
    DestroyObjectHighLevel(player);
}

TEST_F(AddScriptComponentTest, RequiredComponentsAreAddedFirstUnlessPresent)
{
    struct Case
    {
        const char* name;
        const char* klass;
        bool withLife;
        const char* scripts;
        bool transformAdded;
    };
    const Case cases[] = {
        {"a required script is added before", "NeedsLife", false, "Life NeedsLife", false},
        {"a required script present is not added again", "NeedsLife", true, "Life NeedsLife", false},
        {"a required engine component is added before", "NeedsTransform", false, "NeedsTransform", true},
        {"a required class without script is skipped", "NeedsUnscripted", false, "NeedsUnscripted", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* player = MakeGameObject("Player", true);
        if (c.withLife)
            AddScriptComponent(*player, ScriptClass("ScriptTests", "Life"), nullptr);
        const bool hadTransform = player->GetTransform() != nullptr;
        std::string error;
        Oxlen::Component* added = AddScriptComponent(*player, RuleClass(c.klass), &error);
        ASSERT_NE(added, nullptr) << error;
        EXPECT_EQ(ClassOf(added), RuleClass(c.klass));
        EXPECT_EQ(ScriptClassesOf(*player), c.scripts);
        EXPECT_EQ(!hadTransform && player->GetTransform() != nullptr, c.transformAdded);
        DestroyObjectHighLevel(player);
    }
}

TEST_F(AddScriptComponentTest, RefusalsNameTheScriptAndAddNothing)
{
    struct Case
    {
        const char* name;
        const char* existing;
        ScriptingClassPtr klass;
        const char* error;
    };
    const Case cases[] = {
        {"the same single script", "Single", RuleClass("Single"),
         "Can't add 'Single' to Player because a 'Single' is already added to the game object!"},
        {"a script derived from a single one", "Single", RuleClass("SingleChild"),
         "Can't add 'SingleChild' to Player because a 'Single' is already added to the game object!"},
        {"a single script beside one derived from it", "SingleChild", RuleClass("Single"),
         "Can't add 'Single' to Player because a 'SingleChild' is already added to the game object!\nA GameObject "
         "can only contain one 'Single' component."},
        {"an abstract script", nullptr, RuleClass("Abstract"),
         "Can't add script behaviour 'Abstract'. The script class can't be abstract!"},
        {"a scriptable object's script", nullptr, ScriptClass("ScriptTests", "LifeAsset"),
         "Can't add script behaviour 'LifeAsset'. The script needs to derive from DuviZaderadir!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* player = MakeGameObject("Player", true);
        if (c.existing != nullptr)
            ASSERT_NE(AddScriptComponent(*player, RuleClass(c.existing), nullptr), nullptr);
        const int components = player->GetComponentCount();
        TakeEvents();
        std::string error;
        EXPECT_EQ(AddScriptComponent(*player, c.klass, &error), nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(player->GetComponentCount(), components);
        EXPECT_EQ(TakeEvents(), "");
        DestroyObjectHighLevel(player);
    }
}

TEST_F(AddScriptComponentTest, ScriptableObjectsAreMadeByNameOrType)
{
    IScriptComponent* scripts = GetIScriptComponent();
    ScriptingExceptionPtr exception;
    ScriptingSystemTypeObjectPtr type = scripting_class_get_object(ScriptClass("ScriptTests", "LifeAsset"));
    for (bool byName : {true, false})
    {
        SCOPED_TRACE(byName ? "by name" : "by type");
        ScriptingObjectPtr asset = byName ? scripts->CreateScriptableObject("LifeAsset")
                                          : scripts->CreateScriptableObjectWithType(type, true, &exception);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(TakeEvents(), "Awake OnEnable");
        Object* native = Scripting::GetCachedPtrFromScriptingWrapper(asset);
        ASSERT_NE(native, nullptr);
        EXPECT_TRUE(static_cast<DuviZaderadir*>(native)->IsScriptableObject());
        DestroyObjectHighLevel(native);
        EXPECT_EQ(TakeEvents(), "OnDisable OnDestroy");
    }
    ScriptingObjectPtr quiet = scripts->CreateScriptableObjectWithType(type, false, &exception);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(TakeEvents(), "");
    DestroyObjectHighLevel(Scripting::GetCachedPtrFromScriptingWrapper(quiet));
}

TEST_F(AddScriptComponentTest, ScriptableObjectsOfUnfitClassesAreRefusedAndLeaveNoObject)
{
    IScriptComponent* scripts = GetIScriptComponent();
    const size_t before = CountScriptComponents();
    {
        LogCapture log;
        log.Expect(LogType_Error, "Instance of Missing couldn't be created because there is no script with that name.");
        EXPECT_EQ(scripts->CreateScriptableObject("Missing"), nullptr);
    }
    {
        LogCapture log;
        log.Expect(LogType_Error,
                   "Instance of Life couldn't be created. The the script class needs to derive from ScriptableObject.");
        EXPECT_EQ(scripts->CreateScriptableObject("Life"), nullptr);
    }
    {
        LogCapture log;
        log.Expect(LogType_Error,
                   "Instance of Life couldn't be created. The the script class needs to derive from ScriptableObject.");
        ScriptingExceptionPtr exception;
        EXPECT_EQ(scripts->CreateScriptableObjectWithType(
                      scripting_class_get_object(ScriptClass("ScriptTests", "Life")), true, &exception),
                  nullptr);
    }
    EXPECT_EQ(CountScriptComponents(), before);
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(AddScriptComponentTest, AScriptableObjectMadeWithNewIsKeptWithAWarning)
{
    LogCapture log;
    log.Expect(LogType_Warning, "ScriptTests.LifeAsset must be instantiated using the ScriptableObject.CreateInstance "
                                "method instead of new LifeAsset.");
    ScriptingObjectPtr instance = scripting_object_new(ScriptClass("ScriptTests", "LifeAsset"));
    GetIScriptComponent()->CreateEngineScriptableObject(instance);
    Object* native = Scripting::GetCachedPtrFromScriptingWrapper(instance);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(TakeEvents(), "Awake OnEnable");
    DestroyObjectHighLevel(native);
}
} // namespace
