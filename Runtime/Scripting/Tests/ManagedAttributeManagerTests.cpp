#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/AttributeScanner.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace
{
constexpr uint32_t kPublicClass = kNatrunTypeAttributePublic;

NatrunObject* RaiseFromConstructor(const NatrunMethod*, void*, void**)
{
    scripting_raise_exception(Scripting::CreateUnavailableOperationException("Attribute construction"));
    return nullptr;
}

NatrunObject* NoBody(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

class ManagedAttributeManagerTest : public ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        ManagedAttributeManager::InitializeClass();
        ManagedAttributeManager::ClearMaps();
        MakeClasses();
    }
    void TearDown() override
    {
        ManagedAttributeManager::CleanupClass();
        ScriptingManagerTest::TearDown();
    }

    // The test classes, made once per running runtime in an image of their own.
    static void MakeClasses()
    {
        static NatrunDomain* domain = nullptr;
        if (domain == NatrunBinding::natrun_domain_get())
            return;
        domain = NatrunBinding::natrun_domain_get();
        NatrunImage* image = natrunbuild_image_new("AttributeScripts");
        s_Image = image;
        const CoreScriptingClasses& core = GetCoreScriptingClasses();
        NatrunClass* script = core.duviZaderadir;
        NatrunClass* transform = CoreClass("Transform");
        NatrunClass* behaviour = CoreClass("Behaviour");
        NatrunClass* component = CoreClass("Component");
        auto make = [&](const char* name, NatrunClass* parent)
        { return natrunbuild_class_new(image, "Game", name, parent, kPublicClass); };

        make("Plain", script);
        const NatrunAttributeValue requireTransform[] = {{"m_Type0", 0, transform}};
        natrunbuild_class_add_attribute_with_values(make("RequiresBase", script), core.requireComponent, 1,
                                                    requireTransform);
        make("RequiresDerived", NatrunBinding::natrun_class_from_name(image, "Game", "RequiresBase"));
        const NatrunAttributeValue secondOnly[] = {{"m_Type1", 0, transform}};
        natrunbuild_class_add_attribute_with_values(make("SecondOnly", script), core.requireComponent, 1, secondOnly);
        NatrunClass* multiple = make("Multiple", script);
        const NatrunAttributeValue first[] = {{"m_Type0", 0, transform}, {"m_Type2", 0, behaviour}};
        const NatrunAttributeValue second[] = {{"m_Type0", 0, component}};
        natrunbuild_class_add_attribute_with_values(multiple, core.requireComponent, 2, first);
        natrunbuild_class_add_attribute_with_values(multiple, core.requireComponent, 1, second);

        NatrunClass* single = make("Single", script);
        natrunbuild_class_add_attribute(single, core.disallowMultipleComponent);
        NatrunClass* singleChild = make("SingleChild", single);
        NatrunClass* singleAgain = make("SingleAgain", singleChild);
        natrunbuild_class_add_attribute(singleAgain, core.disallowMultipleComponent);
        make("SingleAgainChild", singleAgain);

        const NatrunAttributeValue early[] = {{"m_Order", -100, nullptr}};
        NatrunClass* ordered = make("Ordered", script);
        natrunbuild_class_add_attribute_with_values(ordered, core.defaultExecutionOrder, 1, early);
        make("OrderedChild", ordered);
        make("Late", script);

        NatrunClass* attribute = GetCommonScriptingClasses().attribute;
        NatrunClass* undeclared = make("UndeclaredAttribute", attribute);
        make("UndeclaredChildAttribute", undeclared);
        NatrunClass* methodMarker = make("MethodMarkerAttribute", attribute);
        const NatrunAttributeValue onMethods[] = {{"m_attributeTarget", 64, nullptr}, {"m_inherited", 0, nullptr}};
        natrunbuild_class_add_attribute_with_values(methodMarker, GetCommonScriptingClasses().attributeUsageAttribute,
                                                    2, onMethods);
        NatrunClass* withMethods = make("WithMethods", script);
        natrunbuild_class_add_attribute(withMethods, undeclared);
        natrunbuild_class_add_method(withMethods, "Untagged", NoBody, kNatrunMethodAttributePublic, nullptr, 0, nullptr,
                                     nullptr);
        natrunbuild_method_add_attribute(natrunbuild_class_add_method(withMethods, "Tagged", NoBody,
                                                                      kNatrunMethodAttributePublic, nullptr, 0, nullptr,
                                                                      nullptr),
                                         methodMarker);
        NatrunClass* derivedMethods = make("DerivedMethods", withMethods);
        natrunbuild_method_add_attribute(natrunbuild_class_add_method(derivedMethods, "Own", NoBody,
                                                                      kNatrunMethodAttributePublic, nullptr, 0, nullptr,
                                                                      nullptr),
                                         methodMarker);

        NatrunClass* throwing = make("ThrowingAttribute", attribute);
        natrunbuild_class_add_method(throwing, ".ctor", RaiseFromConstructor, kNatrunMethodAttributePublic, nullptr, 0,
                                     nullptr, nullptr);
        natrunbuild_class_add_attribute(make("WithThrowing", script), throwing);
        make("LaterRequirement", script);

        NatrunClass* holder = make("FieldHolder", nullptr);
        NatrunClassField* field = natrunbuild_class_add_field(
            holder, "speed", NatrunBinding::natrun_class_get_type(GetCommonScriptingClasses().int32),
            kNatrunFieldAttributePublic);
        natrunbuild_field_add_attribute_with_values(field, core.defaultExecutionOrder, 1, early);
    }

    static ScriptingClassPtr TestClass(const char* name)
    {
        return NatrunBinding::natrun_class_from_name(s_Image, "Game", name);
    }

    static std::vector<std::string> RequiredNames(const char* className)
    {
        dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
        required.push_back(nullptr); // cleared first
        ManagedAttributeManager::GetRequiredComponents(TestClass(className), required);
        std::vector<std::string> names;
        for (ScriptingClassPtr klass : required)
            names.push_back(klass != nullptr ? scripting_class_get_name(klass) : "(null)");
        return names;
    }

    static inline NatrunImage* s_Image = nullptr;

    static AttributeScannerQuery QueryOf(std::initializer_list<ScriptingClassPtr> classes)
    {
        AttributeScannerQuery query;
        for (ScriptingClassPtr klass : classes)
            query.Add(klass);
        return query;
    }
};

TEST_F(ManagedAttributeManagerTest, AScriptWithoutAttributesHasNoRulesAndIsAnsweredFromTheCacheAfterwards)
{
    EXPECT_TRUE(RequiredNames("Plain").empty());
    EXPECT_EQ(ManagedAttributeManager::GetDefaultExecutionOrder(TestClass("Plain")), 0);
    EXPECT_EQ(ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(TestClass("Plain")), nullptr);
    // Requirements added now are not seen until the caches are cleared.
    EXPECT_TRUE(RequiredNames("LaterRequirement").empty());
    const NatrunAttributeValue requireTransform[] = {{"m_Type0", 0, CoreClass("Transform")}};
    natrunbuild_class_add_attribute_with_values(TestClass("LaterRequirement"),
                                                GetCoreScriptingClasses().requireComponent, 1, requireTransform);
    EXPECT_TRUE(RequiredNames("LaterRequirement").empty());
    ManagedAttributeManager::ClearMaps();
    EXPECT_EQ(RequiredNames("LaterRequirement"), std::vector<std::string>{"Transform"});
    EXPECT_NE(GetManagedAttributeManager(), nullptr);
}

TEST_F(ManagedAttributeManagerTest, ClearingTheMapsMakesTheNextQuestionScanAgain)
{
    ScriptingClassPtr klass = TestClass("Late");
    EXPECT_EQ(ManagedAttributeManager::GetDefaultExecutionOrder(klass), 0);
    const NatrunAttributeValue late[] = {{"m_Order", 250, nullptr}};
    natrunbuild_class_add_attribute_with_values(klass, GetCoreScriptingClasses().defaultExecutionOrder, 1, late);
    EXPECT_EQ(ManagedAttributeManager::GetDefaultExecutionOrder(klass), 0) << "cached";
    // The initial domain load's completion clears them.
    GlobalCallbacks::Get().initialDomainReloadingComplete.Invoke();
    EXPECT_EQ(ManagedAttributeManager::GetDefaultExecutionOrder(klass), 250);
}

TEST_F(ManagedAttributeManagerTest, AnInheritedRequirementIsListedForTheClassAndAgainForItsBase)
{
    EXPECT_EQ(RequiredNames("RequiresBase"), std::vector<std::string>{"Transform"});
    EXPECT_EQ(RequiredNames("RequiresDerived"), (std::vector<std::string>{"Transform", "Transform"}));
}

TEST_F(ManagedAttributeManagerTest, RequirementsListTheSetTypesOfEachAttributeInOrder)
{
    EXPECT_EQ(RequiredNames("SecondOnly"), std::vector<std::string>{"Transform"});
    EXPECT_EQ(RequiredNames("Multiple"), (std::vector<std::string>{"Transform", "Behaviour", "Component"}));
}

TEST_F(ManagedAttributeManagerTest, TheMarkedClassFarthestUpTheChainForbidsASecondInstance)
{
    EXPECT_EQ(ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(TestClass("Single")),
              TestClass("Single"));
    EXPECT_EQ(ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(TestClass("SingleChild")),
              TestClass("Single"));
    EXPECT_EQ(ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(TestClass("SingleAgainChild")),
              TestClass("Single"));
}

TEST_F(ManagedAttributeManagerTest, AnInheritedExecutionOrderComesFromTheBase)
{
    EXPECT_EQ(ManagedAttributeManager::GetDefaultExecutionOrder(TestClass("Ordered")), -100);
    EXPECT_EQ(ManagedAttributeManager::GetDefaultExecutionOrder(TestClass("OrderedChild")), -100);
}

TEST_F(ManagedAttributeManagerTest, UsageIsReadFromTheDeclaringClassOrDefaultsToAllTargetsInherited)
{
    AttributeScannerQuery query =
        QueryOf({TestClass("UndeclaredChildAttribute"), GetCoreScriptingClasses().requireComponent,
                 GetCoreScriptingClasses().disallowMultipleComponent,
                 GetCommonScriptingClasses().attributeUsageAttribute, TestClass("MethodMarkerAttribute")});
    ASSERT_EQ(query.count, 5u);
    EXPECT_FALSE(query.usage[0].allowMultiple);
    EXPECT_TRUE(query.usage[0].inherited);
    EXPECT_EQ(query.usage[0].validOn, -1);
    EXPECT_TRUE(query.usage[1].allowMultiple);
    EXPECT_TRUE(query.usage[1].inherited);
    EXPECT_EQ(query.usage[1].validOn, 4);
    EXPECT_FALSE(query.usage[2].inherited);
    EXPECT_TRUE(query.usage[3].inherited);
    EXPECT_EQ(query.usage[3].validOn, 4);
    EXPECT_EQ(query.usage[4].validOn, 64);
    EXPECT_EQ(query.GetActualFilter(), uint32_t(AttributeScannerQuery::kClasses));

    AttributeScannerQuery methodsOnly = QueryOf({TestClass("MethodMarkerAttribute")});
    methodsOnly.filter = AttributeScannerQuery::kClasses | AttributeScannerQuery::kMethods;
    EXPECT_EQ(methodsOnly.GetActualFilter(), uint32_t(AttributeScannerQuery::kMethods));
}

TEST_F(ManagedAttributeManagerTest, AScanReportsClassAttributesThenMethodAttributesUpTheBaseClasses)
{
    AttributeScannerQuery query = QueryOf({TestClass("UndeclaredAttribute"), TestClass("MethodMarkerAttribute")});
    query.filter = AttributeScannerQuery::kClasses | AttributeScannerQuery::kMethods;
    AttributeScanner scanner(TestClass("DerivedMethods"), query, kMemTempAlloc);
    AttributeCollectionInfo* match = scanner.Next();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->kind, AttributeCollectionInfo::kOnClass) << "inherited from WithMethods";
    EXPECT_EQ(match->attributeClass, TestClass("UndeclaredAttribute"));
    EXPECT_EQ(match->klass, TestClass("DerivedMethods"));
    ASSERT_NE(match->GetAttributeObjectAt(0), nullptr);
    EXPECT_EQ(match->count, 1);
    EXPECT_EQ(match->GetAttributeObjectAt(1), nullptr);
    std::vector<std::string> methods;
    while ((match = scanner.Next()) != nullptr)
    {
        EXPECT_EQ(match->kind, AttributeCollectionInfo::kOnMethod);
        methods.push_back(scripting_method_get_name(match->method));
    }
    EXPECT_EQ(methods, (std::vector<std::string>{"Own", "Tagged"}));
    EXPECT_EQ(scanner.Next(), nullptr);

    query.includeBaseClassMethods = 0;
    AttributeScanner ownOnly(TestClass("DerivedMethods"), query, kMemTempAlloc);
    ASSERT_NE(ownOnly.Next(), nullptr);
    match = ownOnly.Next();
    ASSERT_NE(match, nullptr);
    EXPECT_STREQ(scripting_method_get_name(match->method), "Own");
    EXPECT_EQ(ownOnly.Next(), nullptr);
}

TEST_F(ManagedAttributeManagerTest, AFieldsAttributeIsReadWithItsValues)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(TestClass("FieldHolder"), "speed");
    ASSERT_NE(field, nullptr);
    ScriptingClassPtr attribute = GetCoreScriptingClasses().defaultExecutionOrder;
    EXPECT_TRUE(scripting_field_has_attribute(field, attribute));
    NatrunCustomAttrInfo* info = NatrunBinding::natrun_custom_attrs_from_field(field);
    ScriptingObjectPtr instance(NatrunBinding::natrun_custom_attrs_get_attr(info, attribute));
    NatrunBinding::natrun_custom_attrs_free(info);
    ASSERT_NE(instance, nullptr);
    int32_t order = 0;
    scripting_field_get_value(instance, scripting_class_get_field_from_name(attribute, "m_Order"), &order);
    EXPECT_EQ(order, -100);
}

TEST_F(ManagedAttributeManagerTest, AFailingAttributeConstructorIsLoggedAndCountsNoObjects)
{
    AttributeScannerQuery query = QueryOf({TestClass("ThrowingAttribute")});
    AttributeScanner scanner(TestClass("WithThrowing"), query, kMemTempAlloc);
    AttributeCollectionInfo* match = scanner.Next();
    ASSERT_NE(match, nullptr);
    LogCapture log;
    log.Expect(LogType_Error, "Attribute construction is not available");
    match->AllocAttributesArrayIfNeeded();
    EXPECT_EQ(match->count, 0);
    EXPECT_FALSE(match->attributeObjects.HasTarget());
    AttributeInfo info = {0, match};
    EXPECT_EQ(BaseAttributeFieldReader(TestClass("ThrowingAttribute"), "m_Order").ReadInt32(info), 0)
        << "a reader without its field";
}
} // namespace
