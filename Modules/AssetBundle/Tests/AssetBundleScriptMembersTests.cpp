// What scripts call on a bundle, with the managed runtime running: the refusals of scene and
// unloaded bundles, and loads filtered by the managed class asked for.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadAssetOperation.h"
#include "Modules/AssetBundle/AssetBundleUnloadOperation.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Scripting/Tests/ScriptCallerTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

namespace
{
class AssetBundleScriptMembersTest : public AssetBundleTest
{
protected:
    void SetUp() override
    {
        AssetBundleTest::SetUp();
        ASSERT_TRUE(EnsureNatrunRunning());
        ASSERT_TRUE(LoadScriptingAssemblies(NatrunTestDataFolder()));
        MonoManager* manager = Make<MonoManager>();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        ThreadAndSerializationSafeCheck::InitFromMainThread();
        const std::string text =
            TestBundleObjectText(
                "props",
                {{"assets/cube.prefab", 0, 1, "2"}, {"assets/notes.txt", 1, 1, "3"}, {"assets/notes.txt", 2, 1, "4"}},
                {"2", "3", "4"}) +
            "object 2 GameObject\n  m_Component: []\n  m_Layer: 0\n  m_Name: \"Cube\"\n  m_Tag: 0\n"
            "  m_IsActive: true\n"
            "object 3 TextAsset\n  m_Name: \"notes\"\n  m_Script: \"first\"\n"
            "object 4 TextAsset\n  m_Name: \"more notes\"\n  m_Script: \"second\"\n";
        bundle = LoadTestBundle("props", {{"CAB-props", text}});
        ASSERT_NE(bundle, nullptr);
    }

    static NatrunObject* Type(const char* name)
    {
        return TypeObjectOf(scripting_class_from_fullname("OxlenEngine.CoreModule.dll", "OxlenEngine", name));
    }
    static std::vector<std::string> Names(const dynamic_array<Object*>& objects)
    {
        std::vector<std::string> names;
        for (const Object* object : objects)
            names.emplace_back(object->GetName());
        return names;
    }

    AssetBundle* bundle = nullptr;
};

TEST_F(AssetBundleScriptMembersTest, LoadsYieldOnlyObjectsOfTheManagedClassAskedFor)
{
    ScriptingExceptionPtr exception;
    Object* notes = bundle->LoadAsset_Internal(core::string("notes"), Type("TextAsset"), &exception);
    ASSERT_NE(notes, nullptr);
    EXPECT_STREQ(notes->GetName(), "notes");
    EXPECT_EQ(bundle->LoadAsset_Internal(core::string("notes"), Type("GameObject"), &exception), nullptr);
    Object* first = bundle->LoadAsset_Internal(core::string("cube"), Type("Object"), &exception);
    ASSERT_NE(first, nullptr) << "a base class fits every entry";
    EXPECT_STREQ(first->GetName(), "Cube");

    EXPECT_EQ(Names(bundle->LoadAssetWithSubAssets_Internal(core::string(""), Type("TextAsset"), &exception)),
              (std::vector<std::string>{"notes", "more notes"}));
    EXPECT_EQ(Names(bundle->LoadAssetWithSubAssets_Internal(core::string(""), Type("GameObject"), &exception)),
              std::vector<std::string>{"Cube"});
    EXPECT_EQ(Names(bundle->LoadAssetWithSubAssets_Internal(core::string(""), Type("Object"), &exception)),
              (std::vector<std::string>{"Cube", "notes", "more notes"}));

    AssetBundleLoadAssetOperation* request =
        bundle->LoadAssetWithSubAssetsAsync_Internal(core::string("notes"), Type("TextAsset"), &exception);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(Names(request->GetAllLoadedAssets()), (std::vector<std::string>{"notes", "more notes"}));
    request->Release();
    request = bundle->LoadAssetAsync_Internal(core::string("cube"), Type("TextAsset"), &exception);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetLoadedAsset(), nullptr) << "the prefab is no text";
    request->Release();
    EXPECT_FALSE(exception.IsSet());
}

TEST_F(AssetBundleScriptMembersTest, SceneAndUnloadedBundlesAreRefused)
{
    const std::string kSceneMessage =
        "System.InvalidOperationException: This method cannot be used on a streamed scene AssetBundle.";
    const std::string kUnloadedMessage =
        "System.InvalidOperationException: This method should not be used after the AssetBundle has been unloaded.";
    struct Case
    {
        bool scenes;
        bool unloaded;
        std::string expected;
    };
    const Case cases[] = {{true, false, kSceneMessage}, {true, true, kSceneMessage}, {false, true, kUnloadedMessage}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected + (c.unloaded ? " (unloaded)" : ""));
        bundle->m_IsStreamedSceneAssetBundle = c.scenes;
        bundle->m_IsUnloaded = c.unloaded;
        const std::vector<std::function<bool(ScriptingExceptionPtr*)>> calls = {
            [&](ScriptingExceptionPtr* e)
            { return bundle->LoadAsset_Internal(core::string("notes"), nullptr, e) == nullptr; },
            [&](ScriptingExceptionPtr* e)
            { return bundle->LoadAssetAsync_Internal(core::string("notes"), nullptr, e) == nullptr; },
            [&](ScriptingExceptionPtr* e)
            { return bundle->LoadAssetWithSubAssets_Internal(core::string(""), nullptr, e).empty(); },
            [&](ScriptingExceptionPtr* e)
            { return bundle->LoadAssetWithSubAssetsAsync_Internal(core::string(""), nullptr, e) == nullptr; },
        };
        for (const auto& call : calls)
        {
            ScriptingExceptionPtr exception;
            EXPECT_TRUE(call(&exception)) << "nothing is loaded";
            EXPECT_EQ(DescribeManagedException(exception), c.expected);
        }
    }
    bundle->m_IsStreamedSceneAssetBundle = false;
    bundle->m_IsUnloaded = false;
    ScriptingExceptionPtr exception;
    AssetBundleUnloadOperation* unload = bundle->UnloadAsync(false, &exception);
    ASSERT_NE(unload, nullptr);
    EXPECT_TRUE(bundle->m_IsUnloaded);
    bundle->Unload(true, &exception);
    EXPECT_EQ(DescribeManagedException(exception), kUnloadedMessage) << "a second unload";
    exception.Clear();
    EXPECT_EQ(bundle->UnloadAsync(true, &exception), nullptr);
    EXPECT_EQ(DescribeManagedException(exception), kUnloadedMessage);
    unload->WaitForCompletion();
    unload->Release();
}
} // namespace
