#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedObjectProxy.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/AudioModuleProxies.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/IMGUIModuleProxies.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace
{
using ManagedObjectProxyTest = ScriptTestsTest;
namespace Proxies = Scripting::OxlenEngine;

// The proxy's empty array: of its class, length 0.
void ExpectEmptyArrayOf(ScriptingClassPtr klass, const ScriptingGCHandle& emptyArray)
{
    ASSERT_TRUE(emptyArray.HasTarget());
    ScriptingObjectPtr array = emptyArray.Resolve();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(scripting_class_get_element_class(scripting_object_get_class(array)), klass);
    EXPECT_EQ(scripting_array_length(ScriptingArrayPtr(array.GetBackendPointer())), 0u);
}

TEST_F(ManagedObjectProxyTest, AFillAfterAClearTakesANewStrongHandleOnANewEmptyArray)
{
    ScriptingClassPtr vector3 = Proxies::Vector3Proxy::s_ScriptingClass;
    ASSERT_EQ(vector3, CoreClass("Vector3"));
    ExpectEmptyArrayOf(vector3, Proxies::Vector3Proxy::s_EmptyArray);
    EXPECT_EQ(Proxies::Vector3Proxy::s_EmptyArray.GetWeakness(), GCHANDLE_STRONG);

    Proxies::Vector3Proxy::CleanupProxy();
    EXPECT_EQ(Proxies::Vector3Proxy::s_ScriptingClass, nullptr);
    EXPECT_FALSE(Proxies::Vector3Proxy::s_EmptyArray.HasTarget());

    Proxies::Vector3Proxy::InitProxy();
    EXPECT_EQ(Proxies::Vector3Proxy::s_ScriptingClass, vector3);
    ExpectEmptyArrayOf(vector3, Proxies::Vector3Proxy::s_EmptyArray);
    EXPECT_EQ(Proxies::Vector3Proxy::s_EmptyArray.GetWeakness(), GCHANDLE_STRONG);
}

TEST_F(ManagedObjectProxyTest, NestedAndGenericTypesHaveTheirClassesAndEmptyArrays)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    EXPECT_EQ(Proxies::PlayerLoop::EarlyUpdate::UpdatePreloadingProxy::s_ScriptingClass,
              core.earlyUpdateUpdatePreloading);
    ExpectEmptyArrayOf(core.earlyUpdateUpdatePreloading,
                       Proxies::PlayerLoop::EarlyUpdate::UpdatePreloadingProxy::s_EmptyArray);
    ScriptingClassPtr mobile = Proxies::AudioSettings::MobileProxy::s_ScriptingClass;
    ASSERT_NE(mobile, nullptr);
    EXPECT_STREQ(scripting_class_get_name(mobile), "Mobile");
    ExpectEmptyArrayOf(mobile, Proxies::AudioSettings::MobileProxy::s_EmptyArray);
    ScriptingClassPtr event = Proxies::Events::OxlenEvent_1Proxy::s_ScriptingClass;
    ASSERT_NE(event, nullptr);
    EXPECT_STREQ(scripting_class_get_name(event), "OxlenEvent`1");
    ExpectEmptyArrayOf(event, Proxies::Events::OxlenEvent_1Proxy::s_EmptyArray);
}

TEST_F(ManagedObjectProxyTest, FieldOffsetsAreReadWhenTheClassesAreKnownAndForgottenWithThem)
{
    EXPECT_EQ(Proxies::ObjectProxy::s_AccessInfo_CachedPtr.offset, 16);
    EXPECT_NE(Proxies::ObjectProxy::s_AccessInfo_CachedPtr.field, nullptr);
    EXPECT_STREQ(Proxies::ObjectProxy::s_AccessInfo_CachedPtr.name, "CachedPtr");
    const ScriptingFieldAccessInfo* content[] = {&Proxies::GUIContentProxy::s_AccessInfo_Text,
                                                 &Proxies::GUIContentProxy::s_AccessInfo_Image,
                                                 &Proxies::GUIContentProxy::s_AccessInfo_Tooltip};
    for (const ScriptingFieldAccessInfo* info : content)
        EXPECT_GE(info->offset, 16) << info->name;
    EXPECT_NE(content[0]->offset, content[1]->offset);
    EXPECT_NE(content[1]->offset, content[2]->offset);

    Proxies::GUIContentProxy::CleanupProxy();
    for (const ScriptingFieldAccessInfo* info : content)
    {
        EXPECT_EQ(info->offset, -1) << info->name;
        EXPECT_EQ(info->field, nullptr) << info->name;
    }
    Proxies::GUIContentProxy::InitProxy();
    EXPECT_GE(content[1]->offset, 16);
}
} // namespace
