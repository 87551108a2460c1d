// Assets loaded from bundles, synchronously and through the loading thread: by path and short name,
// with their sub-assets, their preload closure across the bundles they depend on, and requests on
// bundles that are gone.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadAssetOperation.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A prefab (a game object with a transform and a child), a text asset with a sub-asset, and a text
// asset that needs the base bundle's shared text.
std::string PropsBundleText()
{
    return TestBundleObjectText("props",
                                {{"assets/props/cube.prefab", 0, 4, "2"},
                                 {"assets/props/notes.txt", 4, 1, "6"},
                                 {"assets/props/notes.txt", 5, 1, "7"},
                                 {"assets/props/uses.txt", 6, 1, "8"}},
                                {"2", "3", "4", "5", "6", "7", "1:2"}, {"base"}) +
           "object 2 GameObject\n  m_Component: [{component: {file: 0, id: 3}}]\n  m_Layer: 0\n"
           "  m_Name: \"Cube\"\n  m_Tag: 0\n  m_IsActive: true\n"
           "object 3 Transform\n  m_GameObject: {file: 0, id: 2}\n  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}\n"
           "  m_LocalPosition: {x: 0, y: 0, z: 0}\n  m_LocalScale: {x: 1, y: 1, z: 1}\n"
           "  m_Children: [{file: 0, id: 5}]\n  m_Father: {file: 0, id: 0}\n"
           "object 4 GameObject\n  m_Component: [{component: {file: 0, id: 5}}]\n  m_Layer: 0\n"
           "  m_Name: \"Child\"\n  m_Tag: 0\n  m_IsActive: true\n"
           "object 5 Transform\n  m_GameObject: {file: 0, id: 4}\n  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}\n"
           "  m_LocalPosition: {x: 0, y: 1, z: 0}\n  m_LocalScale: {x: 1, y: 1, z: 1}\n"
           "  m_Children: []\n  m_Father: {file: 0, id: 3}\n"
           "object 6 TextAsset\n  m_Name: \"notes\"\n  m_Script: \"first\"\n"
           "object 7 TextAsset\n  m_Name: \"notes page\"\n  m_Script: \"second\"\n"
           "object 8 TextAsset\n  m_Name: \"uses\"\n  m_Script: \"needs shared\"\n";
}

std::string BaseBundleText()
{
    return TestBundleObjectText("base", {{"assets/base/shared.txt", 0, 1, "2"}}, {"2"}) +
           "object 2 TextAsset\n  m_Name: \"shared\"\n  m_Script: \"shared\"\n";
}

class AssetBundleLoadingTest : public AssetBundleTest
{
protected:
    void LoadBundles()
    {
        base = LoadTestBundle("base", {{"CAB-base", BaseBundleText()}});
        props = LoadTestBundle("props", {{"CAB-props", "external \"archive:/base/CAB-base\"\n" + PropsBundleText()}});
        ASSERT_NE(base, nullptr);
        ASSERT_NE(props, nullptr);
    }
    static int32_t PropsID(long long fileID) { return BundleObjectID("props", "CAB-props", fileID); }
    static std::vector<std::string> Names(const dynamic_array<Object*>& objects)
    {
        std::vector<std::string> names;
        for (const Object* object : objects)
            names.emplace_back(object->GetName());
        return names;
    }

    AssetBundle* base = nullptr;
    AssetBundle* props = nullptr;
};

TEST_F(AssetBundleLoadingTest, AnAssetLoadsByPathOrShortNameWithWhatItNeeds)
{
    LoadBundles();
    for (const char* name : {"Assets/Props/Cube.prefab", "cube", "Cube.prefab"})
    {
        SCOPED_TRACE(name);
        Object* cube = LoadNamedObjectFromAssetBundle(*props, core::string(name), nullptr);
        ASSERT_NE(cube, nullptr);
        EXPECT_STREQ(cube->GetName(), "Cube");
        EXPECT_EQ(cube->GetInstanceID(), PropsID(2));
    }
    GameObject* child = dynamic_cast<GameObject*>(Object::IDToPointer(PropsID(4)));
    ASSERT_NE(child, nullptr) << "the prefab's preload objects are loaded with it";
    EXPECT_STREQ(child->GetName(), "Child");
    EXPECT_EQ(Object::IDToPointer(PropsID(6)), nullptr) << "other entries are not";
    EXPECT_EQ(LoadNamedObjectFromAssetBundle(*props, core::string("prefabs/cube"), nullptr), nullptr);
    EXPECT_EQ(LoadNamedObjectFromAssetBundle(*props, core::string(""), nullptr), nullptr)
        << "an empty name is only the empty path";
}

TEST_F(AssetBundleLoadingTest, SubAssetsAndTheWholeBundleLoadTogether)
{
    LoadBundles();
    dynamic_array<Object*> notes(kMemTempAlloc);
    LoadAssetWithSubAssetFromAssetBundle(*props, core::string("notes"), nullptr, notes);
    EXPECT_EQ(Names(notes), (std::vector<std::string>{"notes", "notes page"}));
    EXPECT_STREQ(LoadNamedObjectFromAssetBundle(*props, core::string("notes"), nullptr)->GetName(), "notes")
        << "a single load stops at the first";

    dynamic_array<Object*> all(kMemTempAlloc);
    LoadAssetWithSubAssetFromAssetBundle(*props, core::string(""), nullptr, all);
    EXPECT_EQ(Names(all), (std::vector<std::string>{"Cube", "notes", "notes page", "uses"}));
}

TEST_F(AssetBundleLoadingTest, PreloadObjectsInADependencyBundleAreLoaded)
{
    LoadBundles();
    const int32_t shared = BundleObjectID("base", "CAB-base", 2);
    EXPECT_EQ(Object::IDToPointer(shared), nullptr);
    Object* uses = LoadNamedObjectFromAssetBundle(*props, core::string("uses"), nullptr);
    ASSERT_NE(uses, nullptr);
    EXPECT_NE(Object::IDToPointer(shared), nullptr);
}

TEST_F(AssetBundleLoadingTest, AnAsynchronousLoadGivesItsAssetsOnceDone)
{
    LoadBundles();
    AssetBundleLoadAssetOperation* single =
        AssetBundleLoadAssetOperation::LoadAsset(*props, core::string("cube"), nullptr, false);
    AssetBundleLoadAssetOperation* withSubAssets =
        AssetBundleLoadAssetOperation::LoadAsset(*props, core::string("notes"), nullptr, true);
    AssetBundleLoadAssetOperation* everything =
        AssetBundleLoadAssetOperation::LoadAsset(*props, core::string(""), nullptr, true);
    EXPECT_EQ(single->GetDebugName(), "Loading AssetBundle asset: cube");
    EXPECT_FALSE(single->IsDone());
    // Asking for the asset waits for every load.
    Object* cube = single->GetLoadedAsset();
    EXPECT_TRUE(single->IsDone());
    EXPECT_TRUE(everything->IsDone());
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetInstanceID(), PropsID(2));
    EXPECT_NE(Object::IDToPointer(PropsID(4)), nullptr);
    EXPECT_EQ(Names(withSubAssets->GetAllLoadedAssets()), (std::vector<std::string>{"notes", "notes page"}));
    EXPECT_EQ(Names(everything->GetAllLoadedAssets()),
              (std::vector<std::string>{"Cube", "notes", "notes page", "uses"}));
    EXPECT_NE(Object::IDToPointer(BundleObjectID("base", "CAB-base", 2)), nullptr) << "the dependency's object";
    for (AssetBundleLoadAssetOperation* operation : {single, withSubAssets, everything})
        operation->Release();
}

TEST_F(AssetBundleLoadingTest, ARequestOnABundleThatIsGoneCompletesEmpty)
{
    LoadBundles();
    AssetBundle* orphan = Make<AssetBundle>();
    orphan->m_AssetBundleName = "orphan";
    orphan->m_Container.emplace("assets/a.txt", AssetBundle::AssetInfo{0, 0, PPtr<Object>(PropsID(6))});
    // Out of the registry, as a destroyed bundle is, while the request still names it.
    delete_object_internal_step1(orphan);
    LogCapture log;
    AssetBundleLoadAssetOperation* request =
        AssetBundleLoadAssetOperation::LoadAsset(*orphan, core::string("assets/a.txt"), nullptr, false);
    EXPECT_EQ(
        log.Texts(LogType_Warning),
        std::vector<std::string>{"AssetBundleRequest won't complete. Asset bundle orphan was already unloaded.\n"});
    EXPECT_EQ(request->GetLoadedAsset(), nullptr);
    EXPECT_TRUE(request->GetAllLoadedAssets().empty());
    EXPECT_TRUE(request->IsDone());
    request->Release();
    delete_object_internal_step2(orphan);
}

TEST_F(AssetBundleLoadingTest, TheMainAssetLoadsWithItsPreloadObjects)
{
    LoadBundles();
    EXPECT_EQ(LoadMainObjectFromAssetBundle(*props), nullptr) << "no main asset";
    props->m_MainAsset = AssetBundle::AssetInfo{0, 4, PPtr<Object>(PropsID(2))};
    Object* main = LoadMainObjectFromAssetBundle(*props);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->GetName(), "Cube");
    EXPECT_NE(Object::IDToPointer(PropsID(4)), nullptr);
    EXPECT_EQ(LoadMainObjectFromAssetBundle(*props), main) << "already loaded";
}
} // namespace
