// The sample script loaded from a level that an older layout of the script wrote: its count was a
// byte, its speed was named "spin" (a former name the script's class registers), it had a field it
// has lost, and it lacked its tilt. The component's type record names the stored fields, so the
// tolerant reader reads them by name before Awake, whether the scene load is waited for or not.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Mono/Tests/SampleScriptLevelTestSupport.h"
#include "Runtime/Serialize/AllowNameConversions.h"

namespace
{
std::string OlderLayoutLevelText()
{
    std::string text = "external \"globalgamemanagers\"\n";
    text += GameObjectText(1, "Spinner", "{component: {file: 0, id: 2}}, {component: {file: 0, id: 3}}");
    text += TransformText(2, 1);
    text += "object 3 DuviZaderadir\n  m_GameObject: {file: 0, id: 1}\n  m_Enabled: 1\n"
            "  m_Script: {file: 1, id: 1}\n  m_Name: \"\"\n"
            "  fields: {legacy: {int: 7}, count: {byte: 3}, spin: {float: 2.5}, label: {string: \"hello\"}}\n";
    return text;
}

class SampleScriptOlderLayoutTest : public SampleScriptLevelTest
{
};

TEST_P(SampleScriptOlderLayoutTest, TheStoredValuesReachAwakeByName_WidenedRenamedAndNewFieldsIncluded)
{
    RegisterAllowNameConversion("Spinner", "spin", "speed");
    LoadLevel(OlderLayoutLevelText(), GetParam());
    EXPECT_EQ(TakeScriptTestEvents(), "Awake count=3 label=hello speed=2.5 tilt=0,0 OnEnable");
    DuviZaderadir* spinner = FindLoaded<DuviZaderadir>("Spinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->GetScript(), FileObjectID("globalgamemanagers", 1));
    ScriptingObjectPtr instance = spinner->GetManagedInstance();
    ASSERT_TRUE(instance);
    EXPECT_FALSE(FieldOf(instance, "target")) << "not stored";
    EXPECT_FALSE(FieldOf(instance, "first"));
    ScriptingObjectPtr steps = FieldOf(instance, "steps");
    ASSERT_TRUE(steps) << "a list the data lacks is made empty";
    EXPECT_EQ(ManagedListLayoutOf(steps).size, 0);
}

INSTANTIATE_TEST_SUITE_P(WaitedAndFrameByFrame, SampleScriptOlderLayoutTest, testing::Bool());
} // namespace
