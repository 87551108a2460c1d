// Managed fields written to the raw stream straight from managed memory, checked against streams
// built by hand, and read back.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"

#include <functional>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
class ManagedFieldsWriteTest : public ManagedFieldsTest
{
protected:
    static ScriptingObjectPtr NewWritten(const char* name)
    {
        ScriptingClassPtr klass = FieldClass(name, "WriteTests");
        EXPECT_NE(klass, nullptr) << name;
        return scripting_object_new(klass);
    }
    static Bytes WriteFields(ScriptingObjectPtr object, TransferInstructionFlags flags = kNoTransferInstructionFlags)
    {
        return WriteStream(
            [&](StreamedBinaryWrite& transfer)
            {
                SerializationCache::Data* data = nullptr;
                TransferScriptingObject(transfer, object, scripting_object_get_class(object), data);
            },
            flags);
    }
    // A managed array of the class's values.
    template <typename T>
    static ScriptingObjectPtr ArrayOfValues(ScriptingClassPtr elementClass, const std::vector<T>& values)
    {
        ScriptingArrayPtr array = scripting_array_new(elementClass, int(sizeof(T)), values.size());
        if (!values.empty())
            memcpy(scripting_array_element_ptr(array, 0, int(sizeof(T))), values.data(), values.size() * sizeof(T));
        return ScriptingObjectPtr(array.GetBackendPointer());
    }
    static std::string ReceiverCalls()
    {
        ScriptingInvocation invocation(scripting_class_get_method_from_name(FieldClass("Calls", "WriteTests"), "Take", 0));
        ScriptingExceptionPtr exception;
        return Text(invocation.Invoke<ScriptingObjectPtr>(&exception));
    }
};

TEST_F(ManagedFieldsWriteTest, SingleValuesAndStrings_HaveTheirStoredBytes)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    struct Case
    {
        const char* className;
        std::function<void(ScriptingObjectPtr)> set;
        Bytes expected;
    };
    const Case cases[] = {
        {"OneBool", [](ScriptingObjectPtr o) { Field<uint8_t>(o, "value") = 1; }, {1, 0, 0, 0}},
        {"OneShort", [](ScriptingObjectPtr o) { Field<int16_t>(o, "value") = -2; }, {0xFE, 0xFF, 0, 0}},
        {"OneInt", [](ScriptingObjectPtr o) { Field<int32_t>(o, "value") = 0x04030201; }, {1, 2, 3, 4}},
        {"OneBytes",
         [&](ScriptingObjectPtr o) { SetReference(o, "value", ArrayOfValues<uint8_t>(common.byte, {1, 2, 3})); },
         {3, 0, 0, 0, 1, 2, 3, 0}},
        {"OneString", [](ScriptingObjectPtr) {}, {0, 0, 0, 0}},
        {"OneString",
         [](ScriptingObjectPtr o) { SetReference(o, "value", scripting_string_new("ab").ToScriptingObject()); },
         {2, 0, 0, 0, 0x61, 0x62, 0, 0}},
        // The text ends at its first U+0000.
        {"OneString",
         [](ScriptingObjectPtr o) { SetReference(o, "value", scripting_string_new("a\0b", 3).ToScriptingObject()); },
         {1, 0, 0, 0, 0x61, 0, 0, 0}},
        {"OneString",
         [](ScriptingObjectPtr o) { SetReference(o, "value", scripting_string_new("\xC3\xA9").ToScriptingObject()); },
         {2, 0, 0, 0, 0xC3, 0xA9, 0, 0}},
        {"OneName", [](ScriptingObjectPtr o) { Field<int32_t>(o, "value") = 5; }, {1, 0, 0, 0, 0x35, 0, 0, 0}},
        {"OneList", [](ScriptingObjectPtr) {}, {0, 0, 0, 0}},
        {"OneInts", [](ScriptingObjectPtr) {}, {0, 0, 0, 0}},
        {"OneInts",
         [&](ScriptingObjectPtr o) { SetReference(o, "value", ArrayOfValues<int32_t>(common.int32, {})); },
         {0, 0, 0, 0}},
        {"OneChar", [](ScriptingObjectPtr o) { Field<uint16_t>(o, "value") = 'Q'; }, {'Q', 0, 0, 0}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.className);
        ScriptingObjectPtr object = NewWritten(row.className);
        row.set(object);
        EXPECT_EQ(WriteFields(object), row.expected);
    }
}

TEST_F(ManagedFieldsWriteTest, NullCollections_AreWrittenEmptyAndStayNull)
{
    for (const char* className : {"OneList", "OneInts", "OneVectors", "Items"})
    {
        SCOPED_TRACE(className);
        ScriptingObjectPtr object = NewWritten(className);
        EXPECT_EQ(WriteFields(object), (Bytes{0, 0, 0, 0}));
        EXPECT_FALSE(Reference(object, className == std::string("Items") ? "items" : "value"));
    }
}

TEST_F(ManagedFieldsWriteTest, FixedBuffer_IsWrittenWholeWhateverItHolds)
{
    ScriptingObjectPtr holder = New("FixedHolder");
    int32_t* values = &Field<int32_t>(holder, "data");
    values[0] = 9;
    values[3] = -1;
    Field<int32_t>(holder, "after") = 5;
    const Bytes expected = FieldBytes().Int32(4).Int32(9).Int32(0).Int32(0).Int32(-1).Int32(5).Get();
    EXPECT_EQ(WriteFields(holder), expected);
}

TEST_F(ManagedFieldsWriteTest, Matrix_IsWrittenRowByRowAndReadBackInPlace)
{
    ScriptingObjectPtr object = NewWritten("OneMatrix");
    float* memory = &Field<float>(object, "value");
    for (int i = 0; i < 16; ++i)
        memory[i] = float(i);
    FieldBytes expected;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            expected.Float(float(column * 4 + row));
    }
    const Bytes bytes = WriteFields(object);
    EXPECT_EQ(bytes, expected.Get());
    ScriptingObjectPtr read = NewWritten("OneMatrix");
    EXPECT_FALSE(ReadFields(read, bytes).outOfBounds);
    EXPECT_EQ(memcmp(&Field<float>(read, "value"), memory, 16 * sizeof(float)), 0);
}

TEST_F(ManagedFieldsWriteTest, NullAndDestroyedObjects_AreWrittenAsZeroIds)
{
    GameObject* live = Make<GameObject>();
    GameObject* destroyed = Make<GameObject>();
    ScriptingObjectPtr liveWrapper = Scripting::ScriptingWrapperFor(live);
    ScriptingObjectPtr destroyedWrapper = Scripting::ScriptingWrapperFor(destroyed);
    DestroySingleObject(destroyed);
    ScriptingObjectPtr objects = NewWritten("OneObjects");
    ScriptingArrayPtr array = scripting_array_new(GetCoreScriptingClassesPtr()->gameObject, 8, 3);
    Scripting::SetScriptingArrayObjectElementImpl(array, 0, liveWrapper);
    Scripting::SetScriptingArrayObjectElementImpl(array, 2, destroyedWrapper);
    SetReference(objects, "value", ScriptingObjectPtr(array.GetBackendPointer()));
    ScriptingObjectPtr single = NewWritten("OneTexture");
    for (const TransferInstructionFlags flags : {kNoTransferInstructionFlags, kTransferFileLocalIds})
    {
        SCOPED_TRACE(flags);
        EXPECT_EQ(WriteFields(single, flags), FieldBytes().Int32(0).Int64(0).Get());
        // Not in a file: the live object's own id; null and destroyed elements are 0.
        if (flags == kNoTransferInstructionFlags)
        {
            EXPECT_EQ(WriteFields(objects, flags),
                      FieldBytes().Int32(3).Reference(live->GetInstanceID()).Reference(0).Reference(0).Get());
        }
    }
}

TEST_F(ManagedFieldsWriteTest, NullNestedClass_IsWrittenAsItsDefaultsAndCreated)
{
    ScriptingObjectPtr holder = NewWritten("NestedHolder");
    EXPECT_EQ(WriteFields(holder), FieldBytes().Int32(0).Get());
    ScriptingObjectPtr inner = Reference(holder, "inner");
    ASSERT_TRUE(inner);
    EXPECT_EQ(ClassName(inner), "Item");
}

TEST_F(ManagedFieldsWriteTest, ListOfNestedObjects_WritesEachElementAndCreatesNullOnes)
{
    ScriptingObjectPtr items = NewWritten("Items");
    ScriptingClassPtr itemClass = FieldClass("Item", "WriteTests");
    ScriptingObjectPtr first = scripting_object_new(itemClass);
    Field<int32_t>(first, "value") = 4;
    ScriptingObjectPtr list = scripting_object_new(scripting_class_from_type(
        scripting_field_get_type(scripting_class_get_field_from_name(FieldClass("Items", "WriteTests"), "items"))));
    ScriptingArrayPtr elements = scripting_array_new(itemClass, 8, 2);
    Scripting::SetScriptingArrayObjectElementImpl(elements, 0, first);
    ManagedListLayout& layout = ManagedListLayoutOf(list);
    scripting_gc_wbarrier_set_field(list, reinterpret_cast<void**>(&layout.items),
                                    ScriptingObjectPtr(elements.GetBackendPointer()));
    layout.size = 2;
    SetReference(items, "items", list);
    EXPECT_EQ(WriteFields(items), FieldBytes().Int32(2).Int32(4).Int32(0).Get());
    EXPECT_TRUE(Scripting::GetScriptingArrayObjectElementNoRefImpl(elements, 1));
}

TEST_F(ManagedFieldsWriteTest, Callbacks_OnlyBeforeSerializationOncePerWrite)
{
    ScriptingObjectPtr receiver = NewWritten("Receiver");
    Field<int32_t>(receiver, "value") = 3;
    EXPECT_EQ(WriteFields(receiver), FieldBytes().Int32(3).Get());
    EXPECT_EQ(ReceiverCalls(), "before ");
    // A clone's write leaves the callback to its remapping.
    WriteFields(receiver, TransferInstructionFlags(0x80));
    EXPECT_EQ(ReceiverCalls(), "");
}

TEST_F(ManagedFieldsWriteTest, EmptyListOfElementsWithReferences_StillBringsTheReferencesBlock)
{
    ScriptingObjectPtr holder = NewWritten("PointingList");
    EXPECT_EQ(WriteFields(holder), FieldBytes().Int32(0).Int32(2).Int32(0).Get());
}

TEST_F(ManagedFieldsWriteTest, SharedAndNullReferences_AreWrittenOnceAndReadBackAsOne)
{
    ScriptingObjectPtr refs = NewWritten("TwoRefs");
    EXPECT_EQ(WriteFields(refs), FieldBytes().Int64(-2).Int64(-2).Int32(2).Int32(1).Int64(-2).String("").String("").String("").Get());

    ScriptingObjectPtr shared = NewWritten("Shared");
    Field<int32_t>(shared, "value") = 12;
    SetReference(refs, "first", shared);
    SetReference(refs, "second", shared);
    const Bytes bytes = WriteFields(refs);
    int64_t id = 0;
    ASSERT_GE(bytes.size(), 8u);
    memcpy(&id, bytes.data(), sizeof(id));
    EXPECT_GE(id, 0);
    const Bytes expected =
        FieldBytes().Int64(id).Int64(id).Int32(2).Int32(1).Record(id, "Shared", "WriteTests").Int32(12).Get();
    EXPECT_EQ(bytes, expected);

    ScriptingObjectPtr read = NewWritten("TwoRefs");
    EXPECT_FALSE(ReadFields(read, bytes).outOfBounds);
    ScriptingObjectPtr first = Reference(read, "first");
    ASSERT_TRUE(first);
    EXPECT_NE(first, shared);
    EXPECT_EQ(Field<int32_t>(first, "value"), 12);
    EXPECT_EQ(Reference(read, "second"), first);
}

TEST_F(ManagedFieldsWriteTest, ReferencesInsideReferences_AreCollectedOnceEachInIdOrder)
{
    ScriptingObjectPtr a = NewWritten("Chain");
    ScriptingObjectPtr b = NewWritten("Chain");
    Field<int32_t>(a, "value") = 1;
    Field<int32_t>(b, "value") = 2;
    SetReference(a, "next", b);
    SetReference(b, "next", a);
    ScriptingObjectPtr host = NewWritten("Chain");
    Field<int32_t>(host, "value") = 7;
    SetReference(host, "next", a);
    const Bytes bytes = WriteFields(host);

    ScriptingObjectPtr read = NewWritten("Chain");
    const ReadResult result = ReadFields(read, bytes);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, bytes.size());
    ScriptingObjectPtr readA = Reference(read, "next");
    ASSERT_TRUE(readA);
    ScriptingObjectPtr readB = Reference(readA, "next");
    ASSERT_TRUE(readB);
    EXPECT_EQ(Field<int32_t>(readA, "value"), 1);
    EXPECT_EQ(Field<int32_t>(readB, "value"), 2);
    EXPECT_EQ(Reference(readB, "next"), readA);
    // Two records of 64 bytes (id, "Chain", "WriteTests", "ScriptTests", value, next), ascending ids.
    const size_t blockStart = 4 + 8;
    ASSERT_EQ(bytes.size(), blockStart + 8 + 2 * 64);
    int32_t count = 0;
    memcpy(&count, bytes.data() + blockStart + 4, sizeof(count));
    EXPECT_EQ(count, 2);
    int64_t ids[2] = {};
    memcpy(&ids[0], bytes.data() + blockStart + 8, sizeof(int64_t));
    memcpy(&ids[1], bytes.data() + blockStart + 8 + 64, sizeof(int64_t));
    EXPECT_LT(ids[0], ids[1]);
}
} // namespace
