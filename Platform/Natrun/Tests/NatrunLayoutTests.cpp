// The object layouts the engine relies on, read through the binding the way engine code reads them.
#include <cstring>

#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

using namespace NatrunBinding;

namespace
{
template <typename T>
T ReadAt(const void* object, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof(T));
    return value;
}

TEST_F(NatrunTest, HeaderAndArrayLayoutOffsets)
{
    EXPECT_EQ(natrun_object_header_size(), 16);
    EXPECT_EQ(natrun_array_object_header_size(), 32);
    EXPECT_EQ(natrun_offset_of_array_length_in_array_object_header(), 24);
    EXPECT_EQ(natrun_offset_of_array_bounds_in_array_object_header(), 16);
    EXPECT_EQ(natrun_allocation_granularity(), 16);
}

TEST_F(NatrunTest, OneDimensionalArrayHasItsLengthAt24AndItsElementsAt32)
{
    NatrunClass* int32 = CorlibClass("System", "Int32");
    NatrunArray* array = natrun_array_new(int32, 5);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ReadAt<uintptr_t>(array, 24), 5u);
    EXPECT_EQ(ReadAt<void*>(array, 16), nullptr);
    int32_t* elements = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(array) + 32);
    elements[4] = 77;
    EXPECT_EQ(natrun_array_length(array), 5u);
    EXPECT_EQ(natrun_array_get_byte_length(array), 20u);
    EXPECT_EQ(natrun_array_element_size(natrun_object_get_class(reinterpret_cast<NatrunObject*>(array))), 4);
    EXPECT_EQ(ReadAt<int32_t>(array, 32 + 4 * 4), 77);
}

TEST_F(NatrunTest, MultiDimensionalArraysCountEveryElement)
{
    NatrunClass* arrayClass = natrun_array_class_get(CorlibClass("System", "Double"), 2);
    uintptr_t lengths[] = {3, 4};
    NatrunArray* array = natrun_array_new_full(arrayClass, lengths, nullptr);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(natrun_array_length(array), 12u);
    EXPECT_EQ(natrun_class_get_rank(arrayClass), 2);
    EXPECT_NE(ReadAt<void*>(array, 16), nullptr);
}

TEST_F(NatrunTest, BoxedPayloadStartsAt16)
{
    const int32_t value = 0x12345678;
    NatrunObject* box = natrun_value_box(CorlibClass("System", "Int32"), const_cast<int32_t*>(&value));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(natrun_object_unbox(box), reinterpret_cast<char*>(box) + 16);
    EXPECT_EQ(ReadAt<int32_t>(box, 16), value);
}

TEST_F(NatrunTest, EngineObjectCachesItsNativePointerFirst)
{
    const NatrunAssembly* assembly = natrun_domain_assembly_open(natrun_domain_get(), "OxlenEngine.CoreModule.dll");
    ASSERT_NE(assembly, nullptr);
    NatrunClass* object = natrun_class_from_name(natrun_assembly_get_image(assembly), "OxlenEngine", "Object");
    ASSERT_NE(object, nullptr);
    NatrunClassField* cachedPtr = natrun_class_get_field_from_name(object, "m_CachedPtr");
    ASSERT_NE(cachedPtr, nullptr);
    EXPECT_EQ(natrun_field_get_offset(cachedPtr), 16u);
    NatrunObject* wrapper = natrun_object_new(object);
    int native = 0;
    void* pointer = &native;
    natrun_field_set_value(wrapper, cachedPtr, &pointer);
    EXPECT_EQ(ReadAt<void*>(wrapper, 16), &native);
}

TEST_F(NatrunTest, ListOfTKeepsItsItemsAt16AndItsCountAt24)
{
    NatrunClass* list = CorlibClass("System.Collections.Generic", "List`1");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(natrun_class_is_generic(list));
    NatrunClass* int32 = CorlibClass("System", "Int32");
    NatrunClass* ofInt = natrunbuild_class_inflate(list, 1, &int32);
    ASSERT_NE(ofInt, nullptr);
    EXPECT_TRUE(natrun_class_is_inflated(ofInt));
    EXPECT_STREQ(natrun_class_get_name(ofInt), "List`1");
    EXPECT_EQ(natrun_class_get_image(ofInt), natrun_get_corlib());
    NatrunClassField* items = natrun_class_get_field_from_name(ofInt, "_items");
    EXPECT_EQ(natrun_field_get_offset(items), 16u);
    EXPECT_EQ(natrun_field_get_offset(natrun_class_get_field_from_name(ofInt, "_size")), 24u);
    EXPECT_EQ(natrun_type_get_class_or_element_class(natrun_field_get_type(items)), int32);
    EXPECT_EQ(natrunbuild_class_inflate(list, 1, &int32), ofInt);
}

TEST_F(NatrunTest, FieldOffsetsCountTheHeaderAndAlignEachField)
{
    NatrunClass* klass = natrunbuild_class_new(TestImage(), "Game", "Record", nullptr, kNatrunTypeAttributePublic);
    NatrunClassField* flag = natrunbuild_class_add_field(klass, "flag", CorlibType("Boolean"), kNatrunFieldAttributePublic);
    NatrunClassField* amount = natrunbuild_class_add_field(klass, "amount", CorlibType("Double"), kNatrunFieldAttributePublic);
    NatrunClassField* name = natrunbuild_class_add_field(klass, "name", CorlibType("String"), kNatrunFieldAttributePrivate);
    NatrunClassField* count = natrunbuild_class_add_field(klass, "count", CorlibType("Int32"),
                                                          kNatrunFieldAttributeStatic | kNatrunFieldAttributePublic);
    EXPECT_EQ(natrun_field_get_offset(flag), 16u);
    EXPECT_EQ(natrun_field_get_offset(amount), 24u);
    EXPECT_EQ(natrun_field_get_offset(name), 32u);
    EXPECT_EQ(natrun_class_instance_size(klass), 40);
    EXPECT_EQ(natrun_field_get_flags(count), 0x16);
    EXPECT_EQ(natrun_field_get_flags(name), 0x01);
    EXPECT_EQ(natrun_class_get_data_size(klass), 4u);
    EXPECT_TRUE(natrun_class_has_references(klass));
}

TEST_F(NatrunTest, TypeCodesAreThoseOfEcma335)
{
    const struct
    {
        const char* name;
        int code;
    } cases[] = {{"Void", 0x01},   {"Boolean", 0x02}, {"Char", 0x03},   {"SByte", 0x04},  {"Byte", 0x05},
                 {"Int16", 0x06},  {"UInt16", 0x07},  {"Int32", 0x08},  {"UInt32", 0x09}, {"Int64", 0x0a},
                 {"UInt64", 0x0b}, {"Single", 0x0c},  {"Double", 0x0d}, {"String", 0x0e}, {"IntPtr", 0x18},
                 {"UIntPtr", 0x19}, {"Object", 0x1c}, {"Exception", 0x12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(natrun_type_get_type(CorlibType(c.name)), c.code);
    }
    NatrunClass* intArray = natrun_array_class_get(CorlibClass("System", "Int32"), 1);
    EXPECT_EQ(natrun_type_get_type(natrun_class_get_type(intArray)), 0x1d);
    EXPECT_EQ(natrun_type_get_type(natrun_class_get_type(natrun_array_class_get(CorlibClass("System", "Int32"), 3))),
              0x14);
}

TEST_F(NatrunTest, ClassFlagsAreThoseOfEcma335)
{
    NatrunImage* image = TestImage();
    NatrunClass* iface = natrunbuild_class_new(image, "Game", "IShape", nullptr,
                                               kNatrunTypeAttributePublic | kNatrunTypeAttributeInterface |
                                                   kNatrunTypeAttributeAbstract);
    EXPECT_EQ(natrun_class_get_flags(iface), 0xa1);
    EXPECT_TRUE(natrun_class_is_interface(iface));
    EXPECT_TRUE(natrun_class_is_abstract(iface));
    EXPECT_EQ(natrun_class_get_flags(CorlibClass("System", "String")), 0x101);
}

TEST_F(NatrunTest, ClassUserDataIsOneLoadAtTheOffset)
{
    NatrunClass* klass = natrunbuild_class_new(TestImage(), "Game", "Player", nullptr, kNatrunTypeAttributePublic);
    int engineType = 0;
    natrun_class_set_userdata(klass, &engineType);
    EXPECT_EQ(g_NatrunClassUserDataOffset, natrun_class_get_userdata_offset());
    EXPECT_EQ(ReadAt<void*>(klass, static_cast<size_t>(g_NatrunClassUserDataOffset)), &engineType);
}

TEST_F(NatrunTest, ValueTypesLayTheirFieldsOutInTheBox)
{
    NatrunClass* vector = natrunbuild_class_new(TestImage(), "Game", "Vector2", CorlibClass("System", "ValueType"),
                                                kNatrunTypeAttributePublic | kNatrunTypeAttributeSealed);
    natrunbuild_class_add_field(vector, "x", CorlibType("Single"), kNatrunFieldAttributePublic);
    NatrunClassField* y = natrunbuild_class_add_field(vector, "y", CorlibType("Single"), kNatrunFieldAttributePublic);
    EXPECT_TRUE(natrun_class_is_valuetype(vector));
    EXPECT_TRUE(natrun_class_is_blittable(vector));
    EXPECT_EQ(natrun_field_get_offset(y), 20u);
    uint32_t alignment = 0;
    EXPECT_EQ(natrun_class_value_size(vector, &alignment), 8);
    EXPECT_EQ(alignment, 4u);
    const float values[] = {1.5f, -2.0f};
    NatrunObject* box = natrun_value_box(vector, const_cast<float*>(values));
    float read = 0;
    natrun_field_get_value(box, y, &read);
    EXPECT_EQ(read, -2.0f);
}
} // namespace
