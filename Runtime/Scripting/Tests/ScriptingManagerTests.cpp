#include <memory>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using CommonClassesTest = ScriptingManagerTest;

TEST_F(CommonClassesTest, StartUpFindsEveryRequiredClassAndMethod)
{
    for (const LogCapture::Entry& entry : startupLog)
        EXPECT_EQ(entry.text.find("Unable to find"), std::string::npos) << entry.text;
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    // Every entry of the table is a handle: none may have stayed null.
    const void* const* entries = reinterpret_cast<const void* const*>(&classes);
    for (size_t i = 0; i < sizeof(classes) / sizeof(void*); ++i)
        EXPECT_NE(entries[i], nullptr) << "entry " << i;
    EXPECT_EQ(classes.coreModuleImage, scripting_class_get_image(CoreClass("Object")));
    EXPECT_EQ(scripting_class_get_element_class(classes.floatSingleArray), classes.floatSingle);
}

TEST_F(CommonClassesTest, NestedTypeNamesWalkTheOuterClasses)
{
    ScriptingClassPtr probe = GameClass("Probe");
    ScriptingClassPtr inner = OptionalType("Game.dll", "Game", "Probe/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(scripting_class_get_name(inner), "Inner");
    EXPECT_EQ(scripting_class_get_declaring_type(inner), probe);
    ScriptingClassPtr deepest = OptionalType("Game.dll", "Game", "Probe/Inner/Deepest");
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(scripting_class_get_declaring_type(deepest), inner);
    EXPECT_EQ(OptionalType("Game.dll", "Game", "Probe/"), probe);
    LogCapture log;
    for (const char* name : {"Probe/Missing", "Missing/Inner", "Probe//Inner"})
        EXPECT_EQ(OptionalType("Game.dll", "Game", name), nullptr) << name;
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(CommonClassesTest, RequiredLookupsLogWhatIsMissing)
{
    LogCapture log;
    log.Expect(LogType_Error, "Unable to find type [Game.dll]Game.Missing");
    log.Expect(LogType_Error, "Unable to find method Missing in [Game.dll]Game.Probe");
    log.Expect(LogType_Error, "Unable to find method Describe in [Game.dll]Game.Missing");
    log.Expect(LogType_Error, "Unable to find corlib type System.Missing");
    log.Expect(LogType_Error, "Unable to find method Missing in corlib System.Object");
    EXPECT_EQ(RequireType("Game.dll", "Game", "Missing"), nullptr);
    EXPECT_EQ(RequireMethod("Game.dll", "Game", "Probe", "Missing"), nullptr);
    EXPECT_EQ(RequireMethod("Game.dll", "Game", "Missing", "Describe"), nullptr);
    EXPECT_EQ(RequireCorLibType("System", "Missing"), nullptr);
    EXPECT_EQ(RequireCorLibMethod("System", "Object", "Missing"), nullptr);
    EXPECT_EQ(OptionalMethod("Game.dll", "Game", "Probe", "Missing"), nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 5u);
    EXPECT_EQ(RequireMethod("Game.dll", "Game", "Probe", "Describe"), GameMethod("Probe", "Describe"));
}

int g_ModuleFills = 0;
int g_ModuleClears = 0;
void CountModuleFill()
{
    ++g_ModuleFills;
}
void CountModuleClear()
{
    ++g_ModuleClears;
}

TEST_F(CommonClassesTest, AModuleTableRegisteredTwiceIsRefilledOncePerRebuild)
{
    SetupModuleScriptingClasses(&CountModuleFill, &CountModuleClear);
    SetupModuleScriptingClasses(&CountModuleFill, &CountModuleClear);
    g_ModuleFills = 0;
    g_ModuleClears = 0;
    manager->RebuildCommonScriptingClasses();
    EXPECT_EQ(g_ModuleFills, 1);
    EXPECT_EQ(g_ModuleClears, 1);
}

TEST_F(CommonClassesTest, NativeTypesMapToTheirOwnClassOrTheirNearestAncestors)
{
    ScriptingClassPtr transform = CoreClass("Transform");
    ScriptingClassPtr component = CoreClass("Component");
    EXPECT_EQ(manager->ClassForNativeType(TypeOf<Transform>()), transform);
    EXPECT_EQ(manager->NativeTypeForScriptingClass(transform), TypeOf<Transform>());
    // A test component has no managed class of its own: it is seen as a Component.
    EXPECT_EQ(manager->ClassForNativeType(TypeOf<TestComponent>()), component);
    EXPECT_EQ(manager->NativeTypeForScriptingClass(component), TypeOf<Oxlen::Component>());
    EXPECT_EQ(manager->ClassForNativeType(TypeOf<Behaviour>()), CoreClass("Behaviour"));
    EXPECT_EQ(manager->ClassForNativeType(TypeOf<TestNamedAsset>()), CoreClass("Object"));
    EXPECT_EQ(manager->NativeTypeForScriptingClass(GetCommonScriptingClasses().int32), TypeOf<int>());
    EXPECT_EQ(manager->NativeTypeForScriptingClass(GameClass("Probe")), nullptr);
}

TEST_F(CommonClassesTest, AScriptCacheIsReplacedOnlyOnceItExpired)
{
    // Plain records under one key: the index alone is tested, not the caches' own release.
    const long key = static_cast<long>(~reinterpret_cast<uintptr_t>(GameClass("Player")));
    auto first = std::make_shared<MonoScriptCache>();
    auto second = std::make_shared<MonoScriptCache>();
    first->classKey = key;
    second->classKey = key;
    manager->RegisterScriptCache(first);
    manager->RegisterScriptCache(second);
    EXPECT_EQ(manager->GetMonoScriptCache(key).lock(), first);
    first.reset();
    manager->RegisterScriptCache(second);
    EXPECT_EQ(manager->GetMonoScriptCache(key).lock(), second);
    manager->NotifyScriptCacheRelease(key);
    EXPECT_TRUE(manager->GetMonoScriptCache(key).expired());
}

TEST_F(CommonClassesTest, AssemblyQueriesAnswerEmptyOutsideTheLoadedOnes)
{
    EXPECT_EQ(manager->GetAssemblyCount(), 4);
    EXPECT_EQ(manager->GetAssemblyName(kGameAssembly), "Game.dll");
    EXPECT_EQ(manager->GetAssemblyName(kMissingAssembly), "");
    EXPECT_EQ(manager->GetAssemblyType(kGameAssembly), ScriptingAssemblies::kUserAssembly);
    EXPECT_EQ(manager->GetAssemblyType(-1), ScriptingAssemblies::kNoAssembly);
    EXPECT_EQ(manager->GetAssemblyType(4), ScriptingAssemblies::kNoAssembly);
    EXPECT_EQ(manager->GetImage(kMissingAssembly), nullptr);
    EXPECT_EQ(manager->GetImage(7), nullptr);
    EXPECT_FALSE(manager->GetHashOfType(TypeOf<Transform>()).IsValid());
    EXPECT_FALSE(manager->GetHashOfScript(Hash128()).IsValid());
}

TEST_F(CommonClassesTest, ArraySizesAndBoxedPrimitives)
{
    EXPECT_EQ(GetScriptingArraySize(ScriptingArrayPtr()), 0u);
    EXPECT_EQ(GetScriptingArraySize(scripting_array_new(GetCommonScriptingClasses().int32, 4, 3)), 3u);
    ScriptingObjectPtr signedBox = CreateBoxedObjectFromPrimitive(-5);
    EXPECT_EQ(scripting_object_get_class(signedBox), GetCommonScriptingClasses().int32);
    EXPECT_EQ(*static_cast<int*>(scripting_object_unbox(signedBox)), -5);
    ScriptingObjectPtr unsignedBox = CreateBoxedObjectFromPrimitive(7u);
    EXPECT_EQ(scripting_object_get_class(unsignedBox), GetCommonScriptingClasses().uInt32);
    EXPECT_EQ(*static_cast<unsigned*>(scripting_object_unbox(unsignedBox)), 7u);
}
} // namespace
