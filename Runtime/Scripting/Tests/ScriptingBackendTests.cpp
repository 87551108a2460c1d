// The scripting layer over the runtime: the method search, arrays, types, strings, the list and
// enum helpers and internal-call registration.
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

using namespace NatrunBinding;
using namespace ScriptingMethodFiltering;

namespace
{
NatrunObject* NoBody(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

class ScriptingBackend : public NatrunTest
{
protected:
    NatrunMethod* AddMethod(NatrunClass* klass, const char* name, uint32_t flags,
                            std::vector<const NatrunType*> parameters = {})
    {
        return natrunbuild_class_add_method(klass, name, NoBody, kNatrunMethodAttributePublic | flags, nullptr,
                                            static_cast<int>(parameters.size()), parameters.data(), nullptr);
    }
};

TEST_F(ScriptingBackend, MethodSearchFollowsCountTypesFilterAndBaseClasses)
{
    NatrunImage* image = TestImage();
    NatrunClass* base = natrunbuild_class_new(image, "Game", "Base", nullptr, kNatrunTypeAttributePublic);
    NatrunClass* klass = natrunbuild_class_new(image, "Game", "Actor", base, kNatrunTypeAttributePublic);
    const NatrunType* intType = CorlibType("Int32");
    const NatrunType* floatType = CorlibType("Single");
    const NatrunMethod* moveStatic = AddMethod(klass, "Move", kNatrunMethodAttributeStatic, {intType, floatType});
    const NatrunMethod* moveInts = AddMethod(klass, "Move", 0, {intType, intType});
    const NatrunMethod* moveFloats = AddMethod(klass, "Move", 0, {intType, floatType});
    const NatrunMethod* inherited = AddMethod(base, "Reset", 0, {floatType});
    const ScriptingTypePtr wanted[] = {intType, floatType};
    const ScriptingTypePtr mismatched[] = {intType, intType, intType};
    const struct
    {
        const char* name;
        int count;
        uint32_t filter;
        const ScriptingTypePtr* types;
        ScriptingMethodPtr expected;
    } cases[] = {
        {"Move", -1, 0, nullptr, moveStatic},
        {"Move", 2, kInstanceMethodsOnly, nullptr, moveInts},
        {"Move", 2, kInstanceMethodsOnly, wanted, moveFloats},
        {"Move", 2, kStaticMethodsOnly, nullptr, moveStatic},
        {"Move", 2, kMethodsWithoutParametersOnly, nullptr, nullptr},
        {"Move", 3, 0, nullptr, nullptr},
        {"Reset", 1, 0, nullptr, inherited},
        // In the base class only the name and the count are compared.
        {"Reset", 1, 0, mismatched, inherited},
        {"Reset", 1, kDontSearchBaseClasses, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.count << " " << c.filter);
        EXPECT_EQ(scripting_class_get_method_from_name_filter(klass, c.name, c.count,
                                                              static_cast<MethodSearchFilter>(c.filter), c.types),
                  c.expected);
    }
    EXPECT_EQ(scripting_class_get_method_from_name(klass, "Reset", 1), inherited);
}

TEST_F(ScriptingBackend, ArrayElementsAreAddressedDirectly)
{
    EXPECT_EQ(scripting_array_length_safe(ScriptingArrayPtr()), 0u);
    ScriptingArrayPtr array = scripting_array_new(CorlibClass("System", "Int64"), 8, 5);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(scripting_array_length(array), 5u);
    EXPECT_EQ(scripting_array_element_ptr(array, 3, 8), reinterpret_cast<char*>(array.GetBackendPointer()) + 56);
    ScriptingArrayPtr strings = scripting_array_new(CorlibClass("System", "String"), 8, 2);
    ScriptingStringPtr text = scripting_string_new("kept");
    Scripting::SetScriptingArrayStringElementImpl(strings, 1, text);
    EXPECT_EQ(Scripting::GetScriptingArrayStringElementNoRefImpl(strings, 1), text);
    ScriptingArrayPtr grid = scripting_array_new_3d(CorlibClass("System", "Byte"), 1, 2, 3, 4);
    EXPECT_EQ(scripting_array_length(grid), 24u);
    EXPECT_EQ(scripting_class_get_rank(scripting_object_get_class(ScriptingObjectPtr(grid.GetBackendPointer()))), 3);
}

TEST_F(ScriptingBackend, InAndOutNeedAByReferenceParameter)
{
    const NatrunType* intType = CorlibType("Int32");
    const struct
    {
        const NatrunType* type;
        bool in;
        bool out;
    } cases[] = {
        {natrunbuild_type_with_attributes(intType, kNatrunParamAttributeIn), false, false},
        {natrunbuild_type_by_reference(intType, kNatrunParamAttributeIn), true, false},
        {natrunbuild_type_by_reference(intType, kNatrunParamAttributeOut), false, true},
        {natrunbuild_type_by_reference(intType, 0), false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(scripting_type_is_in(c.type), c.in);
        EXPECT_EQ(scripting_type_is_out(c.type), c.out);
    }
}

TEST_F(ScriptingBackend, OnlyTheCoreLibrarysListIsTheGenericList)
{
    NatrunClass* int32 = CorlibClass("System", "Int32");
    NatrunClass* list = natrunbuild_class_inflate(CorlibClass("System.Collections.Generic", "List`1"), 1, &int32);
    EXPECT_TRUE(Scripting::IsSystemCollectionsGenericList(list));
    ScriptingFieldPtr items = Scripting::BackingArrayFieldForListOfT(list);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(scripting_field_get_name(items), "_items");
    NatrunClass* lookalike =
        natrunbuild_class_new(TestImage(), "System.Collections.Generic", "List`1", nullptr, kNatrunTypeAttributePublic);
    natrunbuild_class_add_field(lookalike, "_items", CorlibType("Object"), kNatrunFieldAttributePrivate);
    EXPECT_FALSE(Scripting::IsSystemCollectionsGenericList(lookalike));
    EXPECT_EQ(Scripting::BackingArrayFieldForListOfT(lookalike), nullptr);
}

TEST_F(ScriptingBackend, UnsupportedEnumFieldsAreNamedWithTheirTypeAndClass)
{
    NatrunClass* klass = natrunbuild_class_new(TestImage(), "Game", "Settings", nullptr, kNatrunTypeAttributePublic);
    ScriptingFieldPtr field =
        natrunbuild_class_add_field(klass, "quality", CorlibType("Int64"), kNatrunFieldAttributePublic);
    EXPECT_STREQ(Scripting::ErrorMessageForUnsupportedEnumField(field).c_str(),
                 "Unsupported enum type 'System.Int64' used for field 'quality' in class 'Settings'");
}

TEST_F(ScriptingBackend, StringsConvertToUtf8ThroughEitherPath)
{
    EXPECT_STREQ(scripting_cpp_string_for(ScriptingStringPtr()).c_str(), "");
    EXPECT_STREQ(scripting_icall_string_to_utf8(ScriptingStringPtr()).c_str(), "");
    const std::string ascii24(24, 'a');
    const std::string mixed24 = std::string(22, 'b') + "\xc3\xa9";
    const std::string ascii25(25, 'c');
    const std::string long500(500, 'd');
    for (const std::string& text : {ascii24, mixed24, ascii25, std::string(499, 'e'), long500})
    {
        ScriptingStringPtr string = scripting_string_new(text.c_str(), static_cast<unsigned>(text.size()));
        EXPECT_EQ(std::string(scripting_icall_string_to_utf8(string).c_str()), text);
        EXPECT_EQ(std::string(scripting_cpp_string_for(string).c_str()), text);
    }
}

std::vector<std::string> s_RegistrationOrder;

void FirstRegistrationCallback(const char* name, const void*)
{
    // Told before the runtime knows the name.
    s_RegistrationOrder.push_back(std::string("first ") + name +
                                  (natrun_resolve_icall(name) == nullptr ? " unknown" : " known"));
}

void SecondRegistrationCallback(const char* name, const void*)
{
    s_RegistrationOrder.push_back(std::string("second ") + name);
}

void SomeInternalCall() {}

TEST_F(ScriptingBackend, RegistrationCallbacksHearOfEveryLaterInternalCallInOrder)
{
    scripting_add_icall_registration_callback(FirstRegistrationCallback);
    scripting_add_icall_registration_callback(SecondRegistrationCallback);
    scripting_add_internal_call("Game.Tests::Call", reinterpret_cast<const void*>(SomeInternalCall));
    EXPECT_EQ(s_RegistrationOrder,
              (std::vector<std::string>{"first Game.Tests::Call unknown", "second Game.Tests::Call"}));
    EXPECT_EQ(natrun_resolve_icall("Game.Tests::Call"), reinterpret_cast<const void*>(SomeInternalCall));
}
} // namespace
