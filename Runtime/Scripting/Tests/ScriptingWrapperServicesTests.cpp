#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManagedObjectProxyRegistry.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace
{
using ScriptingWrapperServicesTest = ScriptingManagerTest;

constexpr uint32_t kServicesPublicStatic = kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic;

NatrunObject* ServicesNoBody(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

TEST(ScriptingTypeCodes, ThePrimitiveCodesOfPlainDataAreUnmanagedNativeUnsignedIntAmongThem)
{
    std::vector<int> unmanaged;
    for (int code = 0; code < 0x30; ++code)
    {
        if (Scripting::IsUnmanagedPrimitiveTypeCode(code))
            unmanaged.push_back(code);
    }
    // bool, char, the integers, single and double; pointer; native int and native unsigned int.
    EXPECT_EQ(unmanaged, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 24, 25}));
}

TEST_F(ScriptingWrapperServicesTest, ValueTypesOfPlainDataAreUnmanagedAndReferencesAreFlagged)
{
    NatrunImage* image = TestImage();
    const NatrunType* text = CorlibType("String");
    NatrunClass* labelled = natrunbuild_class_new(image, "Game", "Labelled", CorlibClass("System", "ValueType"),
                                                  kNatrunTypeAttributePublic);
    natrunbuild_class_add_field(labelled, "id", CorlibType("Int32"), kNatrunFieldAttributePublic);
    natrunbuild_class_add_field(labelled, "label", text, kNatrunFieldAttributePublic);
    NatrunClass* handleAndFlag = natrunbuild_class_new(image, "Game", "HandleAndFlag",
                                                       CorlibClass("System", "ValueType"), kNatrunTypeAttributePublic);
    natrunbuild_class_add_field(handleAndFlag, "handle", CorlibType("UIntPtr"), kNatrunFieldAttributePublic);
    natrunbuild_class_add_field(handleAndFlag, "flag", CorlibType("Boolean"), kNatrunFieldAttributePublic);
    NatrunClass* container = natrunbuild_class_new(image, "Game", "Container", CorlibClass("System", "ValueType"),
                                                   kNatrunTypeAttributePublic);
    natrunbuild_class_add_field(container, "buffer", CorlibType("IntPtr"), kNatrunFieldAttributePublic);
    natrunbuild_class_add_attribute(container, GetCoreScriptingClasses().nativeContainerAttribute);
    NatrunClass* holder =
        natrunbuild_class_new(image, "Game", "Holder", CorlibClass("System", "ValueType"), kNatrunTypeAttributePublic);
    natrunbuild_class_add_field(holder, "inner", NatrunBinding::natrun_class_get_type(container),
                                kNatrunFieldAttributePublic);

    auto type = [](NatrunClass* klass) { return NatrunBinding::natrun_class_get_type(klass); };
    EXPECT_TRUE(Scripting::IsUnmanaged(CorlibType("Int32")));
    EXPECT_TRUE(Scripting::IsUnmanaged(CorlibType("UIntPtr")));
    EXPECT_TRUE(Scripting::IsUnmanaged(type(GameClass("Point"))));
    EXPECT_TRUE(Scripting::IsUnmanaged(type(handleAndFlag)));
    EXPECT_FALSE(Scripting::IsUnmanaged(text));
    EXPECT_FALSE(Scripting::IsUnmanaged(type(labelled)));

    EXPECT_EQ(Scripting::GetScriptingTypeFlags(CorlibType("Int32")), Scripting::kScriptingTypeFlagsNone);
    EXPECT_EQ(Scripting::GetScriptingTypeFlags(CorlibType("UIntPtr")), Scripting::kScriptingTypeFlagsNone);
    EXPECT_EQ(Scripting::GetScriptingTypeFlags(text), Scripting::kScriptingTypeFlagsHasReference);
    EXPECT_EQ(Scripting::GetScriptingTypeFlags(type(labelled)), Scripting::kScriptingTypeFlagsHasReference);
    EXPECT_EQ(Scripting::GetScriptingTypeFlags(type(holder)), Scripting::kScriptingTypeFlagsHasNativeContainer);
    EXPECT_TRUE(Scripting::IsValidNativeContainerElementType(type(GameClass("Point"))));
    EXPECT_FALSE(Scripting::IsValidNativeContainerElementType(type(holder)));
}

TEST_F(ScriptingWrapperServicesTest, OnlyTheCoreLibrarysGenericDictionaryIsTheDictionary)
{
    EXPECT_TRUE(
        Scripting::IsSystemCollectionsGenericDictionary(CorlibClass("System.Collections.Generic", "Dictionary`2")));
    NatrunClass* lookalike = natrunbuild_class_new(TestImage(), "System.Collections.Generic", "Dictionary`2", nullptr,
                                                   kNatrunTypeAttributePublic);
    EXPECT_FALSE(Scripting::IsSystemCollectionsGenericDictionary(lookalike));
    EXPECT_FALSE(Scripting::IsSystemCollectionsGenericDictionary(GameClass("Probe")));
    EXPECT_TRUE(Scripting::IsScriptingEnabled());
}

TEST_F(ScriptingWrapperServicesTest, AManagedArrayOfObjectsHoldsThemInOrder)
{
    ScriptingObjectPtr objects[] = {scripting_string_new("a").ToScriptingObject(), ScriptingObjectPtr(),
                                    scripting_string_new("c").ToScriptingObject()};
    ScriptingArrayPtr array =
        Scripting::CreateScriptingArrayFromScriptingObjects(objects, 3, CorlibClass("System", "Object"));
    ASSERT_EQ(scripting_array_length_safe(array), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, i), objects[i]);
    EXPECT_EQ(scripting_array_length_safe(
                  Scripting::CreateScriptingArrayFromScriptingObjects(nullptr, 0, CorlibClass("System", "Object"))),
              0u);
}

TEST_F(ScriptingWrapperServicesTest, MethodsAreFoundUpTheClassChainByTheSearchOptions)
{
    NatrunImage* image = TestImage();
    NatrunClass* base = natrunbuild_class_new(image, "Game", "Base", nullptr, kNatrunTypeAttributePublic);
    NatrunClass* derived = natrunbuild_class_new(image, "Game", "Derived", base, kNatrunTypeAttributePublic);
    NatrunClass* leaf = natrunbuild_class_new(image, "Game", "Leaf", derived, kNatrunTypeAttributePublic);
    const NatrunMethod* baseRun = natrunbuild_class_add_method(
        base, "Run", &ServicesNoBody, kNatrunMethodAttributePublic, nullptr, 0, nullptr, nullptr);
    const NatrunMethod* derivedRun = natrunbuild_class_add_method(derived, "Run", &ServicesNoBody,
                                                                  kServicesPublicStatic, nullptr, 0, nullptr, nullptr);

    EXPECT_EQ(Scripting::GetMethod(leaf, "Run"), derivedRun);
    EXPECT_EQ(Scripting::GetMethod(static_cast<ScriptingClassPtr>(nullptr), "Run"), nullptr);
    EXPECT_EQ(Scripting::GetMethod("Game.dll", "Game", "Probe", "Add"), GameMethod("Probe", "Add"));
    EXPECT_EQ(Scripting::GetMethod("Game.dll", "Game", "Missing", "Add"), nullptr);
    EXPECT_EQ(Scripting::GetMethodWithSearchOptions(leaf, "Run", ScriptingMethodFiltering::kInstanceMethodsOnly),
              baseRun);
    EXPECT_EQ(Scripting::GetMethodWithSearchOptions(leaf, "Run", ScriptingMethodFiltering::kDontSearchBaseClasses),
              nullptr);
    EXPECT_EQ(Scripting::GetOverrideMethodOnly("Run", leaf, base), derivedRun);
    EXPECT_EQ(Scripting::GetOverrideMethodOnly("Run", leaf, derived), nullptr) << "the search stops before stop";
    EXPECT_EQ(Scripting::GetFirstNonGenericParentClass(leaf, base), leaf);
}

TEST_F(ScriptingWrapperServicesTest, AManagedExceptionIsLoggedWithItsPrefix)
{
    ScriptingExceptionPtr exception = Scripting::CreateInvalidOperationException("boom");
    LogCapture log;
    log.Expect(LogType_Error, "Error: InvalidOperationException: boom");
    Scripting::LogExceptionFromManaged(exception, 0, "Error: ", true, nullptr);
    const std::vector<std::string> texts = log.Texts(LogType_Error);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Error: InvalidOperationException: boom", 0), 0u) << texts[0];

    LogCapture plain;
    plain.Expect(LogType_Error, "InvalidOperationException: boom");
    Scripting::LogException(exception, 0, nullptr, true);
    ASSERT_EQ(plain.Texts(LogType_Error).size(), 1u);
    EXPECT_EQ(plain.Texts(LogType_Error)[0].rfind("InvalidOperationException: boom", 0), 0u);
}

TEST_F(ScriptingWrapperServicesTest, ANativeEnumIsDescribedToScriptsWithAnEmptyValueArrayWhenItHasNoValues)
{
    const char* names[] = {"Low", "High"};
    const char* annotations[] = {"slow", nullptr};
    const int values[] = {1, 8};
    const EnumTraits::ReflectionInfo withValues{2, names, values, annotations, true};
    const EnumTraits::ReflectionInfo withoutValues{2, names, nullptr, annotations, false};

    auto field = [](ScriptingObjectPtr info, const char* name)
    {
        ScriptingObjectPtr value;
        scripting_field_get_value(info, scripting_class_get_field_from_name(scripting_object_get_class(info), name),
                                  value.GetSlot());
        return ScriptingArrayPtr(value.GetBackendPointer());
    };
    ScriptingObjectPtr described = Scripting::CreateEnumInfoFromNativeEnum(withValues);
    ASSERT_NE(described, nullptr);
    ScriptingArrayPtr describedValues = field(described, "values");
    ASSERT_EQ(scripting_array_length_safe(describedValues), 2u);
    EXPECT_EQ(*static_cast<int*>(scripting_array_element_ptr(describedValues, 1, sizeof(int))), 8);

    ScriptingObjectPtr bare = Scripting::CreateEnumInfoFromNativeEnum(withoutValues);
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(field(bare, "values"), nullptr);
    EXPECT_EQ(scripting_array_length_safe(field(bare, "values")), 0u);
    ScriptingArrayPtr annotationArray = field(bare, "annotations");
    ASSERT_EQ(scripting_array_length_safe(annotationArray), 2u);
    EXPECT_NE(Scripting::GetScriptingArrayStringElementNoRefImpl(annotationArray, 0), nullptr);
    EXPECT_EQ(Scripting::GetScriptingArrayStringElementNoRefImpl(annotationArray, 1), nullptr);
    EXPECT_EQ(scripting_array_length_safe(field(bare, "names")), 2u);
}

std::vector<std::string> g_ProxyCalls;

TEST(ScriptingManagedObjectProxies, InitAndCleanupRunInRegistrationOrderSkippingMissingOnes)
{
    g_ProxyCalls.clear();
    ScriptingManagedObjectProxyRegistry registry;
    registry.RegisterProxy(
        "A", [] { g_ProxyCalls.push_back("init A"); }, [] { g_ProxyCalls.push_back("clean A"); });
    registry.RegisterProxy("B", nullptr, [] { g_ProxyCalls.push_back("clean B"); });
    registry.RegisterProxy(
        "C", [] { g_ProxyCalls.push_back("init C"); }, nullptr);
    registry.InitProxies();
    registry.CleanupProxies();
    EXPECT_EQ(g_ProxyCalls, (std::vector<std::string>{"init A", "init C", "clean A", "clean B"}));
}
} // namespace
