// The sample script loaded from a level file the data writer builds, as a scene through the preload
// manager: its stored values reach the script before Awake, and the life cycle runs on from there,
// whether the load is waited for or integrated frame by frame.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Export/Tests/SceneTestSupport.h"
#include "Runtime/Mono/Tests/SampleScriptLevelTestSupport.h"

namespace
{
// The spinner's game object with its transform and script component, whose script is the global
// managers' asset, and a second game object the script refers to.
std::string LevelText()
{
    std::string text = "external \"globalgamemanagers\"\n";
    text += GameObjectText(1, "Spinner", "{component: {file: 0, id: 2}}, {component: {file: 0, id: 3}}");
    text += TransformText(2, 1);
    text += "object 3 DuviZaderadir\n  m_GameObject: {file: 0, id: 1}\n  m_Enabled: 1\n"
            "  m_Script: {file: 1, id: 1}\n  m_Name: \"\"\n";
    // count, label, speed, steps, tilt, target, first, second.
    text += "  managed: [{int: 3}, {string: \"hello\"}, {float: 2.5}, {list: [{int: 4}, {int: 8}, {int: 15}]},\n"
            "    {class: [{int: 1}, {int: -2}]}, {object: {file: 0, id: 4}}, {reference: 41}, {reference: 41}]\n"
            "  references: [{id: 41, class: \"Step\", namespace: \"Sample\", assembly: \"ScriptTests.dll\",\n"
            "    fields: [{int: 12}]}]\n";
    text += GameObjectText(4, "Target", "{component: {file: 0, id: 5}}");
    text += TransformText(5, 4);
    return text;
}

TEST_P(SampleScriptLevelTest, TheStoredValuesReachAwakeAndTheLifeCycleFollows)
{
    LoadLevel(LevelText(), GetParam());
    EXPECT_EQ(TakeScriptTestEvents(), "Awake count=3 label=hello speed=2.5 tilt=1,-2 OnEnable");
    DuviZaderadir* spinner = FindLoaded<DuviZaderadir>("Spinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->GetScript(), FileObjectID("globalgamemanagers", 1));
    ScriptingObjectPtr instance = spinner->GetManagedInstance();
    ASSERT_TRUE(instance);

    ScriptingObjectPtr steps = FieldOf(instance, "steps");
    ASSERT_TRUE(steps);
    const ManagedListLayout list = ManagedListLayoutOf(steps);
    ASSERT_EQ(list.size, 3);
    const int32_t* values = static_cast<const int32_t*>(
        scripting_array_element_ptr(ScriptingArrayPtr(list.items.GetBackendPointer()), 0, sizeof(int32_t)));
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values[1], 8);
    EXPECT_EQ(values[2], 15);
    ScriptingObjectPtr first = FieldOf(instance, "first");
    ASSERT_TRUE(first);
    EXPECT_EQ(ValueOf<int32_t>(first, "value"), 12);
    EXPECT_EQ(FieldOf(instance, "second"), first) << "both fields name one instance";
    GameObject* target = FindLoaded<GameObject>("Target");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(FieldOf(instance, "target"), Scripting::ScriptingWrapperFor(target));
    OxlenScene* scene = GetSceneManager().GetActiveScene();
    ASSERT_NE(scene, nullptr) << "the first loaded scene becomes active";
    EXPECT_EQ(scene->GetRootCount(), 2);
    EXPECT_EQ(SceneManagerHookStatic("s_LastLoadedScene"), scene->GetHandle()) << "scripts heard of the load";
    EXPECT_EQ(SceneManagerHookStatic("s_LastLoadingMode"), int32_t(kSceneLoadAdditive));

    RunFrame(1.0);
    EXPECT_EQ(TakeScriptTestEvents(), "Start Start 0 Update");
    RunFrame(2.0);
    EXPECT_EQ(TakeScriptTestEvents(), "Start 1 Update");
    RunFrame(2.5);
    EXPECT_EQ(TakeScriptTestEvents(), "Start 2 Nested 0 Update");
    RunFrame(3.0);
    EXPECT_EQ(TakeScriptTestEvents(), "Nested done Start done Update");
    EXPECT_TRUE(spinner->GetActiveCoroutines().empty());
}

INSTANTIATE_TEST_SUITE_P(WaitedAndFrameByFrame, SampleScriptLevelTest, testing::Bool());
} // namespace
