#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Marshalling/ArrayMarshalling.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Scripting/Marshalling/ObjectMarshalling.h"
#include "Runtime/Scripting/Marshalling/StringMarshalling.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

// Game.Record of the test game assembly and its native counterpart.
struct Record__
{
    int number;
    unsigned char flag;
    Marshalling::StringStructField label;
    Marshalling::OxlenObjectStructField<Object> target;

    static constexpr const char* kAssembly = "Game.dll";
    static constexpr const char* kNamespace = "Game";
    static constexpr const char* kName = "Record";
};

struct MarshallingTestRecord
{
    int number = 0;
    bool flag = false;
    core::string label;
    PPtr<Object> target;
};

// Game.Summary, a class with a struct-like layout.
struct Summary__
{
    int count;
    long long total;

    static constexpr const char* kAssembly = "Game.dll";
    static constexpr const char* kNamespace = "Game";
    static constexpr const char* kName = "Summary";
};

// The native object behind Game.Handle.
struct MarshallingTestHandle
{
    int value;
};

template <>
struct Marshalling::Converter<Record__, MarshallingTestRecord>
{
    static void Marshal(MarshallingTestRecord& out, const Record__& in, ScriptingExceptionPtr* exception)
    {
        out.number = in.number;
        Converter<unsigned char, bool>::Marshal(out.flag, in.flag, exception);
        StringMarshaller::Marshal(out.label, in.label);
        Converter<OxlenObjectStructField<Object>, PPtr<Object>>::Marshal(out.target, in.target, exception);
    }
    static void Unmarshal(Record__& out, const MarshallingTestRecord& in)
    {
        out.number = in.number;
        Converter<unsigned char, bool>::Unmarshal(out.flag, in.flag);
        Converter<StringStructField, core::string>::Unmarshal(out.label, in.label);
        Converter<OxlenObjectStructField<Object>, PPtr<Object>>::Unmarshal(out.target, in.target);
    }
};

template <>
struct Marshalling::IntPtrObjectClass<MarshallingTestHandle>
{
    static ScriptingClassPtr Get() { return RequireType("Game.dll", "Game", "Handle"); }
};

namespace
{
using namespace Marshalling;

template <typename T>
std::vector<T> AsVector(const dynamic_array<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

class MarshallingTest : public ScriptingManagerTest
{
protected:
    static ScriptingArrayPtr NewArray(ScriptingClassPtr klass, int elementSize, uintptr_t length)
    {
        return scripting_array_new(klass, elementSize, length);
    }
    template <typename Managed>
    static Managed& At(ScriptingArrayPtr array, int index)
    {
        return *static_cast<Managed*>(scripting_array_element_ptr(array, index, sizeof(Managed)));
    }
    static ScriptingClassPtr Vector3Class() { return ManagedClassOf<Vector3__>::Get(); }
    static std::string Utf8(ScriptingStringPtr string)
    {
        ICallString text{};
        text.str = string;
        return text.ToUTF8().c_str();
    }
};

TEST_F(MarshallingTest, TheMirrorsMatchTheManagedLayout)
{
    ScriptingClassPtr record = ManagedClassOf<Record__>::Get();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(scripting_class_array_element_size(record), int(sizeof(Record__)));
    EXPECT_EQ(scripting_field_get_offset(scripting_class_get_field_from_name(record, "label")) -
                  size_t(scripting_object_header_size()),
              offsetof(Record__, label));
    EXPECT_EQ(scripting_field_get_offset(scripting_class_get_field_from_name(record, "target")) -
                  size_t(scripting_object_header_size()),
              offsetof(Record__, target));
    EXPECT_EQ(scripting_class_array_element_size(Vector3Class()), int(sizeof(Vector3__)));
}

TEST_F(MarshallingTest, ANullAndAnEmptyArrayGiveAnEmptyContainer)
{
    for (ScriptingArrayPtr array : {ScriptingArrayPtr(), NewArray(Vector3Class(), sizeof(Vector3__), 0)})
    {
        ArrayMarshaller<Vector3__, Vector3f, false> marshaller;
        ScriptingExceptionPtr exception;
        marshaller.Marshal(array, &exception);
        EXPECT_TRUE(marshaller.GetArray().empty());
        EXPECT_FALSE(exception.IsSet());
        ArrayMarshaller<Record__, MarshallingTestRecord, true> converted;
        converted.Marshal(array, &exception);
        EXPECT_TRUE(converted.GetArray().empty());
        EXPECT_FALSE(exception.IsSet());
    }
}

TEST_F(MarshallingTest, AnArrayOfPlainValuesIsABorrowedViewOfTheManagedElements)
{
    ScriptingArrayPtr array = NewArray(Vector3Class(), sizeof(Vector3__), 3);
    for (int i = 0; i < 3; ++i)
        At<Vector3__>(array, i) = {float(i), float(i * 10), 0};
    ArrayMarshaller<Vector3__, Vector3f, false> marshaller;
    ScriptingExceptionPtr exception;
    marshaller.Marshal(array, &exception);
    dynamic_array<Vector3f>& native = marshaller;
    ASSERT_EQ(native.size(), 3u);
    EXPECT_FALSE(native.owns_data());
    EXPECT_EQ(native[2], Vector3f(2, 20, 0));
    native[1] = Vector3f(7, 8, 9);
    EXPECT_EQ(At<Vector3__>(array, 1).y, 8.0F) << "native code wrote into the managed array";
    native.push_back(Vector3f(1, 1, 1));
    EXPECT_TRUE(native.owns_data()) << "growing copies first";
    native[0] = Vector3f(5, 5, 5);
    EXPECT_EQ(At<Vector3__>(array, 0).x, 0.0F);
}

TEST_F(MarshallingTest, AnArrayOfStructsWithReferencesIsConvertedFieldByField)
{
    GameObject* hero = MakeGameObject("Hero", true);
    ScriptingArrayPtr array = NewArray(ManagedClassOf<Record__>::Get(), sizeof(Record__), 2);
    At<Record__>(array, 0).number = 4;
    At<Record__>(array, 0).flag = 2;
    StoreReference(At<Record__>(array, 0).label, scripting_string_new("first"));
    StoreReference(At<Record__>(array, 0).target.reference, Scripting::ScriptingWrapperFor(hero));
    At<Record__>(array, 1).number = 5;

    ArrayMarshaller<Record__, MarshallingTestRecord, true> marshaller;
    ScriptingExceptionPtr exception;
    marshaller.Marshal(array, &exception);
    const dynamic_array<MarshallingTestRecord>& native = marshaller.GetArray();
    ASSERT_EQ(native.size(), 2u);
    EXPECT_TRUE(native.owns_data());
    EXPECT_EQ(native[0].number, 4);
    EXPECT_TRUE(native[0].flag) << "any byte but 0 is true";
    EXPECT_EQ(native[0].label, core::string("first"));
    EXPECT_EQ(native[0].target.GetInstanceID(), hero->GetInstanceID());
    EXPECT_FALSE(native[1].flag);
    EXPECT_TRUE(native[1].label.empty()) << "a null string leaves the native one as it was";
    EXPECT_EQ(native[1].target.GetInstanceID(), 0);

    // And back, into a new managed array.
    ScriptingArrayPtr back = ArrayUnmarshaller<Record__, MarshallingTestRecord, true>::UnmarshalArray(native);
    ASSERT_EQ(scripting_array_length_safe(back), 2u);
    EXPECT_EQ(At<Record__>(back, 0).flag, 1);
    EXPECT_EQ(Utf8(At<Record__>(back, 0).label), "first");
    EXPECT_EQ(At<Record__>(back, 0).target.reference, Scripting::ScriptingWrapperFor(hero));
    EXPECT_EQ(At<Record__>(back, 1).target.reference, nullptr);
    EXPECT_EQ(Utf8(At<Record__>(back, 1).label), "") << "an empty native string is an empty managed one";
}

TEST_F(MarshallingTest, AnOutArrayOfValuesIsWrittenBackAsFarAsNativeCodeFilledIt)
{
    ScriptingArrayPtr array = NewArray(Vector3Class(), sizeof(Vector3__), 10);
    for (int i = 0; i < 10; ++i)
        At<Vector3__>(array, i) = {-1, -1, -1};
    {
        ArrayOutMarshaller<Vector3__, Vector3f, false> marshaller;
        ScriptingExceptionPtr exception;
        marshaller.Marshal(&array, &exception);
        dynamic_array<Vector3f>& native = marshaller;
        native.clear_dealloc();
        for (int i = 0; i < 4; ++i)
            native.push_back(Vector3f(float(i), 0, 0));
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At<Vector3__>(array, i).x, float(i));
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(At<Vector3__>(array, i).x, -1.0F) << i;

    // Written beyond the managed length: only the managed length is written.
    ScriptingArrayPtr shorter = NewArray(GetCommonScriptingClasses().int32, sizeof(int), 2);
    {
        ArrayOutMarshaller<int, int, false> marshaller;
        marshaller.Marshal(&shorter, nullptr);
        dynamic_array<int>& native = marshaller;
        native.clear();
        for (int value : {1, 2, 3, 4})
            native.push_back(value);
    }
    EXPECT_EQ(At<int>(shorter, 0), 1);
    EXPECT_EQ(At<int>(shorter, 1), 2);
}

TEST_F(MarshallingTest, AnOutArrayOfEngineObjectsHoldsTheWrappersAndNullsTheRest)
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < 7; ++i)
        objects.push_back(MakeGameObject("Item", true));
    using Element = OxlenObjectArrayElement<GameObject>;
    ScriptingClassPtr klass = ManagedClassOf<Element>::Get();
    ASSERT_EQ(klass, CoreClass("GameObject"));
    ScriptingArrayPtr array = NewArray(klass, sizeof(void*), 5);
    for (int i = 0; i < 5; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, i, Scripting::ScriptingWrapperFor(objects[6]));

    auto fill = [&](int count)
    {
        ArrayOutMarshaller<Element, PPtr<GameObject>, true> marshaller;
        ScriptingExceptionPtr exception;
        marshaller.Marshal(&array, &exception);
        dynamic_array<PPtr<GameObject>>& native = marshaller;
        EXPECT_EQ(native.size(), 5u) << "the managed elements came in";
        native.clear();
        for (int i = 0; i < count; ++i)
            native.push_back(PPtr<GameObject>(objects[size_t(i)]));
    };
    fill(2);
    EXPECT_EQ(At<Element>(array, 0).reference, Scripting::ScriptingWrapperFor(objects[0]));
    EXPECT_EQ(At<Element>(array, 1).reference, Scripting::ScriptingWrapperFor(objects[1]));
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(At<Element>(array, i).reference, nullptr) << i;
    fill(7);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(At<Element>(array, i).reference, Scripting::ScriptingWrapperFor(objects[size_t(i)])) << i;
}

TEST_F(MarshallingTest, EngineObjectsComeInAsPointersAndGoOutAsWrappers)
{
    GameObject* first = MakeGameObject("First", true);
    GameObject* gone = MakeGameObject("Gone", true);
    using Element = OxlenObjectArrayElement<GameObject>;
    ScriptingArrayPtr array = NewArray(CoreClass("GameObject"), sizeof(void*), 3);
    Scripting::SetScriptingArrayObjectElementImpl(array, 0, Scripting::ScriptingWrapperFor(first));
    Scripting::SetScriptingArrayObjectElementImpl(array, 2, Scripting::ScriptingWrapperFor(gone));
    const int32_t goneID = gone->GetInstanceID();
    DestroyObjectHighLevel(gone);

    dynamic_array<PPtr<GameObject>> ids(kMemTempAlloc);
    ContainerFromArray<Element, PPtr<GameObject>, true>::Marshal(ids, array, nullptr);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0].GetInstanceID(), first->GetInstanceID());
    EXPECT_EQ(ids[1].GetInstanceID(), 0);
    EXPECT_EQ(ids[2].GetInstanceID(), 0) << "a wrapper without native object";
    dynamic_array<GameObject*> pointers(kMemTempAlloc);
    MoveToContainer(pointers, ids, array);
    EXPECT_EQ(AsVector(pointers), (std::vector<GameObject*>{first, nullptr, nullptr}));

    // Out: id 0 and an id that names nothing give null elements.
    dynamic_array<PPtr<GameObject>> out(kMemTempAlloc);
    out.push_back(PPtr<GameObject>(first));
    out.push_back(PPtr<GameObject>());
    out.push_back(PPtr<GameObject>(goneID));
    ScriptingArrayPtr wrappers = ArrayUnmarshaller<Element, PPtr<GameObject>, true>(out);
    ASSERT_EQ(scripting_array_length_safe(wrappers), 3u);
    EXPECT_EQ(At<Element>(wrappers, 0).reference, Scripting::ScriptingWrapperFor(first));
    EXPECT_EQ(At<Element>(wrappers, 1).reference, nullptr);
    EXPECT_EQ(At<Element>(wrappers, 2).reference, nullptr);
    std::vector<GameObject*> list = {first};
    EXPECT_EQ(scripting_array_length_safe(ArrayUnmarshaller<Element, GameObject*, true>(list)), 1u);
}

TEST_F(MarshallingTest, AnEmptyContainerGoesOutAsAnEmptyArray)
{
    const dynamic_array<int> none(kMemTempAlloc);
    ScriptingArrayPtr array = ArrayUnmarshaller<int, int, false>::UnmarshalArray(none);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(scripting_array_length_safe(array), 0u);
    const std::vector<unsigned short> shorts = {1, 2, 65535};
    ScriptingArrayPtr copied = ArrayUnmarshaller<unsigned short, unsigned short, false>::UnmarshalArray(shorts);
    EXPECT_EQ(scripting_object_get_class(copied.GetBackendPointer() ? ScriptingObjectPtr(copied.GetBackendPointer())
                                                                    : ScriptingObjectPtr()),
              scripting_array_class_get(GetCommonScriptingClasses().uInt16, 1));
    EXPECT_EQ(At<unsigned short>(copied, 2), 65535);

    // Into an existing array, never beyond its length.
    ScriptingArrayPtr target = NewArray(GetCommonScriptingClasses().int32, sizeof(int), 2);
    const dynamic_array<int> three = {7, 8, 9};
    ArrayUnmarshaller<int, int, false>::UnmarshalArray(target, three);
    EXPECT_EQ(At<int>(target, 1), 8);
}

TEST_F(MarshallingTest, AListGivesItsItemsUpToItsCount)
{
    NatrunClass* listClass = CorlibClass("System.Collections.Generic", "List`1");
    NatrunClass* intClass = GetCommonScriptingClasses().int32;
    NatrunClass* listOfInt = natrunbuild_class_inflate(listClass, 1, &intClass);
    ScriptingObjectPtr list = scripting_object_new(listOfInt);
    ScriptingArrayPtr items = NewArray(intClass, sizeof(int), 4);
    for (int i = 0; i < 4; ++i)
        At<int>(items, i) = i + 1;
    const int count = 3;
    NatrunObject* itemsReference = items.GetBackendPointer();
    NatrunBinding::natrun_field_set_value(list.GetBackendPointer(),
                                          scripting_class_get_field_from_name(listOfInt, "_items"), &itemsReference);
    NatrunBinding::natrun_field_set_value(
        list.GetBackendPointer(), scripting_class_get_field_from_name(listOfInt, "_size"), const_cast<int*>(&count));
    dynamic_array<int> out(kMemTempAlloc);
    MarshalList(out, list);
    EXPECT_EQ(AsVector(out), (std::vector<int>{1, 2, 3}));
    dynamic_array<int> untouched = {9};
    MarshalList(untouched, ScriptingObjectPtr());
    EXPECT_EQ(AsVector(untouched), (std::vector<int>{9}));
}

TEST_F(MarshallingTest, AStringArgumentIsConvertedOnlyWhenReadAndOnce)
{
    StringMarshaller unread(scripting_string_new("never read").GetBackendPointer());
    EXPECT_FALSE(unread.IsMarshalled());

    StringMarshaller read(scripting_string_new("héllo").GetBackendPointer());
    const core::string& text = read;
    EXPECT_TRUE(read.IsMarshalled());
    EXPECT_EQ(text, core::string("héllo"));
    EXPECT_EQ(&read.GetString(), &text) << "converted once";

    StringMarshaller none(static_cast<ScriptingBackendNativeStringPtrOpaque*>(nullptr));
    EXPECT_TRUE(none.GetString().empty());
    EXPECT_FALSE(none.IsMarshalled());
    EXPECT_EQ(none.GetCStringOrNull(), nullptr);
    none = scripting_string_new("later");
    EXPECT_STREQ(none.GetCStringOrNull(), "later");
}

TEST_F(MarshallingTest, ARefStringIsReadFromAndWrittenBackIntoItsSlot)
{
    ScriptingStringPtr managed = scripting_string_new("before");
    ScriptingBackendNativeStringPtrOpaque* slot = managed.GetBackendPointer();
    {
        StringOutMarshaller marshaller(&slot);
        core::string& native = marshaller;
        EXPECT_EQ(native, core::string("before"));
        native = "after";
    }
    EXPECT_EQ(Utf8(ScriptingStringPtr(slot)), "after");
    StringOutMarshaller absent(nullptr);
    EXPECT_TRUE(static_cast<core::string&>(absent).empty());
}

TEST_F(MarshallingTest, AnOutStructIsWrittenOnlyWhereThereIsOne)
{
    Vector3__ managed{1, 1, 1};
    {
        OutMarshaller<Vector3__, Vector3f> marshaller(&managed);
        static_cast<Vector3f&>(marshaller) = Vector3f(3, 4, 5);
    }
    EXPECT_EQ(managed.y, 4.0F);
    {
        OutMarshaller<Vector3__, Vector3f> nowhere(nullptr);
        static_cast<Vector3f&>(nowhere) = Vector3f(9, 9, 9);
    }
    EXPECT_EQ(managed.x, 3.0F);
}

TEST_F(MarshallingTest, NativeValuesBecomeManagedObjects)
{
    ScriptingObjectPtr summary = ManagedObjectAsStructUnmarshaller<Summary__>(Summary__{3, 1LL << 40});
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(scripting_object_get_class(summary), GameClass("Summary"));
    long long total = 0;
    scripting_field_get_value(summary, scripting_class_get_field_from_name(GameClass("Summary"), "total"), &total);
    EXPECT_EQ(total, 1LL << 40);

    EXPECT_EQ(IntPtrObjectUnmarshaller<MarshallingTestHandle>::ConstructObject(nullptr), nullptr);
    MarshallingTestHandle native{42};
    ScriptingObjectPtr handle = IntPtrObjectUnmarshaller<MarshallingTestHandle>::ConstructObject(&native);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(scripting_object_get_class(handle), GameClass("Handle"));
    IntPtrObjectHolder<MarshallingTestHandle> holder(handle.GetBackendPointer());
    EXPECT_EQ(holder.GetPointer(), &native);
    EXPECT_EQ(IntPtrObjectHolder<MarshallingTestHandle>(nullptr).GetPointer(), nullptr);

    GameObject* hero = MakeGameObject("Hero", true);
    const OxlenObjectStructField<GameObject> field = OxlenObjectUnmarshaller<GameObject>(hero);
    EXPECT_EQ(field.reference, Scripting::ScriptingWrapperFor(hero));
    const OxlenObjectStructField<GameObject> fallback = OxlenObjectUnmarshaller<GameObject>(nullptr, summary);
    EXPECT_EQ(fallback.reference, summary);
}
} // namespace
