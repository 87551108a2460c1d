#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Serialize/IManagedObjectHost.h"

namespace
{
using ManagedComponentAncestorsTest = ScriptTestsTest;

TEST_F(ManagedComponentAncestorsTest, TheOldestAttributedAncestorBelowComponentIsTheAnswer)
{
    ScriptingClassPtr base = TestClass("BaseExtension");
    for (const char* name : {"LeafComponent", "MiddleExtension", "BaseExtension"})
    {
        EXPECT_EQ(IManagedObjectHost::FindOldestAncestorExtendingANativeClass(TestClass(name)), base) << name;
        EXPECT_TRUE(IManagedObjectHost::IsScriptingClassDerivatingFromAManagedComponentClass(TestClass(name))) << name;
    }
    // The attribute makes no component of a class outside Component.
    EXPECT_FALSE(
        IManagedObjectHost::IsScriptingClassDerivatingFromAManagedComponentClass(TestClass("AttributedObject")));
    EXPECT_EQ(IManagedObjectHost::FindOldestAncestorExtendingANativeClass(TestClass("PlainComponent")), nullptr);
    EXPECT_FALSE(IManagedObjectHost::IsScriptingClassDerivatingFromAManagedComponentClass(TestClass("PlainComponent")));
    EXPECT_EQ(IManagedObjectHost::FindOldestAncestorExtendingANativeClass(nullptr), nullptr);
}

TEST_F(ManagedComponentAncestorsTest, AnswersAreCachedUntilTheDomainGoesOrTheClassesAreRebuilt)
{
    ScriptingClassPtr later = TestClass("LaterAttributed");
    ScriptingClassPtr leaf = TestClass("LeafComponent");
    EXPECT_EQ(IManagedObjectHost::FindOldestAncestorExtendingANativeClass(later), nullptr);
    EXPECT_EQ(IManagedObjectHost::FindOldestAncestorExtendingANativeClass(leaf), TestClass("BaseExtension"));
    // Attributed after the first answer: the cached null and the cached ancestor stay.
    natrunbuild_class_add_attribute(later, GetCoreScriptingClasses().extensionOfNativeClassAttribute);
    natrunbuild_class_add_attribute(leaf, GetCoreScriptingClasses().extensionOfNativeClassAttribute);
    EXPECT_EQ(IManagedObjectHost::FindOldestAncestorExtendingANativeClass(later), nullptr);
    EXPECT_EQ(IManagedObjectHost::FindOldestAncestorExtendingANativeClass(leaf), TestClass("BaseExtension"));

    GlobalCallbacks::Get().beforeDomainUnload.Invoke();
    EXPECT_EQ(IManagedObjectHost::FindOldestAncestorExtendingANativeClass(later), later);
    manager->RebuildCommonScriptingClasses();
    EXPECT_EQ(IManagedObjectHost::FindOldestAncestorExtendingANativeClass(later), later);
    EXPECT_TRUE(IManagedObjectHost::IsScriptingClassDerivatingFromAManagedComponentClass(later));
}
} // namespace
