// Managed fields read from hand-built raw streams straight into managed memory.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

namespace
{
struct Vector3Value
{
    float x, y, z;
};
} // namespace

TEST_F(ManagedFieldsTest, PlainValues_AreReadInPlaceWithPaddingAfterSmallValues)
{
    ScriptingObjectPtr values = New("Values");
    Field<int32_t>(values, "hidden") = 77;
    const Bytes bytes = FieldBytes()
                            .Byte(1)
                            .Int32(3)
                            .Float(2.5f)
                            .String("hello")
                            .Float(1)
                            .Float(2)
                            .Float(3)
                            .Int64(-9)
                            .Byte(200)
                            .Short('Q')
                            .Double(0.125)
                            .Int32(42)
                            .Get();
    const ReadResult result = ReadFields(values, bytes);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, bytes.size());
    EXPECT_EQ(Field<uint8_t>(values, "flag"), 1);
    EXPECT_EQ(Field<int32_t>(values, "count"), 3);
    EXPECT_EQ(Field<float>(values, "speed"), 2.5f);
    EXPECT_EQ(Text(Reference(values, "label")), "hello");
    const Vector3Value position = Field<Vector3Value>(values, "position");
    EXPECT_EQ(position.x, 1);
    EXPECT_EQ(position.z, 3);
    EXPECT_EQ(Field<int64_t>(values, "big"), -9);
    EXPECT_EQ(Field<uint8_t>(values, "small"), 200);
    EXPECT_EQ(Field<uint16_t>(values, "letter"), 'Q');
    EXPECT_EQ(Field<double>(values, "precise"), 0.125);
    EXPECT_EQ(Field<int32_t>(values, "last"), 42);
    // Neither public nor marked: not in the stream, left alone.
    EXPECT_EQ(Field<int32_t>(values, "hidden"), 77);
}

TEST_F(ManagedFieldsTest, StructInsideStruct_IsReadInPlaceBetweenItsNeighbours)
{
    ScriptingObjectPtr holder = New("Holder");
    const Bytes bytes = FieldBytes().Int32(1).Int32(2).Int32(3).Int32(4).Int32(5).Int32(6).Get();
    EXPECT_FALSE(ReadFields(holder, bytes).outOfBounds);
    const int32_t* inner = &Field<int32_t>(holder, "inner");
    EXPECT_EQ(Field<int32_t>(holder, "before"), 1);
    EXPECT_EQ(inner[0], 2);
    EXPECT_EQ(inner[1], 3);
    EXPECT_EQ(inner[2], 4);
    EXPECT_EQ(inner[3], 5);
    EXPECT_EQ(Field<int32_t>(holder, "after"), 6);
}

TEST_F(ManagedFieldsTest, BaseClassFields_ComeFirst)
{
    ScriptingObjectPtr derived = New("DerivedFields");
    EXPECT_FALSE(ReadFields(derived, FieldBytes().Int32(10).Int32(20).Get()).outOfBounds);
    EXPECT_EQ(Field<int32_t>(derived, "first"), 10);
    EXPECT_EQ(Field<int32_t>(derived, "second"), 20);
}

TEST_F(ManagedFieldsTest, EnumOfInt_IsReadAsInt_EnumOfLong_IsLeftOut)
{
    ScriptingObjectPtr enums = New("Enums");
    LogCapture log;
    log.Expect(LogType_Error, "Unsupported enum type 'FieldTests.HugeEnum' used for field 'huge' in class 'Enums'");
    EXPECT_FALSE(ReadFields(enums, FieldBytes().Int32(7).Int32(8).Get()).outOfBounds);
    EXPECT_EQ(Field<int32_t>(enums, "small"), 7);
    EXPECT_EQ(Field<int64_t>(enums, "huge"), 0);
    EXPECT_EQ(Field<int32_t>(enums, "after"), 8);
}

TEST_F(ManagedFieldsTest, FixedBuffer_TakesWhatFitsAndLeavesTheTail)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> stored;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"surplus dropped", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
        {"tail unchanged", {1, 2}, {1, 2, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingObjectPtr holder = New("FixedHolder");
        int32_t* buffer = &Field<int32_t>(holder, "data");
        for (int i = 0; i < 4; ++i)
            buffer[i] = -1;
        FieldBytes bytes;
        bytes.Int32(int32_t(c.stored.size()));
        for (int32_t value : c.stored)
            bytes.Int32(value);
        bytes.Int32(99);
        EXPECT_FALSE(ReadFields(holder, bytes.Get()).outOfBounds);
        EXPECT_EQ(std::vector<int32_t>(buffer, buffer + 4), c.expected);
        EXPECT_EQ(Field<int32_t>(holder, "after"), 99);
    }
}

// The collections class: numbers, steps, names, items, points, then the engine references.
Bytes CollectionsStream(const std::vector<int32_t>& numbers, const std::vector<int32_t>& steps)
{
    FieldBytes bytes;
    bytes.Int32(int32_t(numbers.size()));
    for (int32_t number : numbers)
        bytes.Int32(number);
    bytes.Int32(int32_t(steps.size()));
    for (int32_t step : steps)
        bytes.Int32(step);
    bytes.Int32(2).String("a").String("bc");
    bytes.Int32(2).Int32(5).Int32(6);
    bytes.Int32(1).Int32(8).Int32(9);
    bytes.Int32(0);
    bytes.Reference(0);
    return bytes.Get();
}

TEST_F(ManagedFieldsTest, Collections_AreReadIntoNewArraysAndLists)
{
    ScriptingObjectPtr collections = New("Collections");
    EXPECT_FALSE(ReadFields(collections, CollectionsStream({4, 5}, {7, 8, 9})).outOfBounds);
    ScriptingObjectPtr numbers = Reference(collections, "numbers");
    ASSERT_TRUE(numbers);
    EXPECT_EQ(Length(numbers), 2u);
    EXPECT_EQ(Elements<int32_t>(numbers)[1], 5);
    // A list that was null: a new list whose count and backing array hold the three values.
    ScriptingObjectPtr steps = Reference(collections, "steps");
    ASSERT_TRUE(steps);
    EXPECT_EQ(ListCount(steps), 3);
    ScriptingObjectPtr backing(ManagedListLayoutOf(steps).items);
    EXPECT_EQ(Length(backing), 3u);
    EXPECT_EQ(Elements<int32_t>(backing)[2], 9);
    ScriptingObjectPtr names = Reference(collections, "names");
    ASSERT_TRUE(names);
    EXPECT_EQ(Text(Elements<NatrunObject*>(names)[1] != nullptr ? ScriptingObjectPtr(Elements<NatrunObject*>(names)[1])
                                                                 : ScriptingObjectPtr()),
              "bc");
    // Elements of a nested class that were null are new, constructed instances.
    ScriptingObjectPtr items = Reference(collections, "items");
    ASSERT_TRUE(items);
    EXPECT_EQ(ListCount(items), 2);
    ScriptingObjectPtr second(Elements<NatrunObject*>(ScriptingObjectPtr(ManagedListLayoutOf(items).items))[1]);
    EXPECT_EQ(ClassName(second), "Item");
    EXPECT_EQ(Field<int32_t>(second, "value"), 6);
    ScriptingObjectPtr points = Reference(collections, "points");
    ASSERT_TRUE(points);
    EXPECT_EQ(Elements<int32_t>(points)[1], 9);
    EXPECT_FALSE(Reference(collections, "jagged"));
    EXPECT_FALSE(Reference(collections, "lists"));
}

TEST_F(ManagedFieldsTest, ArrayOfTheStoredLength_KeepsItsIdentity)
{
    ScriptingObjectPtr collections = New("Collections");
    EXPECT_FALSE(ReadFields(collections, CollectionsStream({1, 2, 3, 4, 5}, {})).outOfBounds);
    ScriptingObjectPtr first = Reference(collections, "numbers");
    EXPECT_FALSE(ReadFields(collections, CollectionsStream({5, 4, 3, 2, 1}, {})).outOfBounds);
    EXPECT_EQ(Reference(collections, "numbers"), first);
    EXPECT_EQ(Elements<int32_t>(first)[0], 5);
    EXPECT_FALSE(ReadFields(collections, CollectionsStream({1, 2, 3, 4}, {})).outOfBounds);
    EXPECT_NE(Reference(collections, "numbers"), first);
}

TEST_F(ManagedFieldsTest, CountsBeyondTheData_FailTheReadAndLeaveTheFieldAlone)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"array count", FieldBytes().Int32(0x10000000).Int32(1).Get()},
        {"negative count", FieldBytes().Int32(-1).Get()},
        {"list count", FieldBytes().Int32(0).Int32(1 << 30).Get()},
        {"string count", FieldBytes().Int32(0).Int32(0).Int32(1).Int32(1 << 30).Get()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingObjectPtr collections = New("Collections");
        LogCapture log;
        log.Expect(LogType_Error, "");
        EXPECT_TRUE(ReadFields(collections, c.bytes).outOfBounds);
        EXPECT_FALSE(Reference(collections, "names"));
        EXPECT_FALSE(Reference(collections, "items"));
    }
}

TEST_F(ManagedFieldsTest, TruncatedValue_LeavesTheFieldAsItWas)
{
    ScriptingObjectPtr derived = New("DerivedFields");
    Field<int32_t>(derived, "second") = 5;
    LogCapture log;
    log.Expect(LogType_Error, "");
    const Bytes bytes = FieldBytes().Int32(10).Raw("\1\2", 2).Get();
    EXPECT_TRUE(ReadFields(derived, bytes).outOfBounds);
    EXPECT_EQ(Field<int32_t>(derived, "first"), 10);
    EXPECT_EQ(Field<int32_t>(derived, "second"), 5);
}

TEST_F(ManagedFieldsTest, EngineObjectReference_BecomesTheWrapperOfTheObject)
{
    GameObject* target = Make<GameObject>();
    ScriptingObjectPtr collections = New("Collections");
    FieldBytes bytes;
    for (int i = 0; i < 5; ++i)
        bytes.Int32(0);
    bytes.Int32(1).Reference(target->GetInstanceID()).Reference(target->GetInstanceID());
    EXPECT_FALSE(ReadFields(collections, bytes.Get()).outOfBounds);
    ScriptingObjectPtr wrapper = Reference(collections, "target");
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(Scripting::GetInstanceIDFor(wrapper), target->GetInstanceID());
    ScriptingObjectPtr objects = Reference(collections, "objects");
    ASSERT_TRUE(objects);
    EXPECT_EQ(ScriptingObjectPtr(Elements<NatrunObject*>(objects)[0]), wrapper);
}

TEST_F(ManagedFieldsTest, EmptyStringAtTheEndOfTheData_IsReadAcrossOneByteBlocks)
{
    ScriptingObjectPtr values = New("Values");
    SetReference(values, "label", ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(scripting_string_new("stale").GetBackendPointer())));
    const Bytes bytes = FieldBytes().Byte(1).Int32(3).Float(2.5f).String("").Get();
    std::vector<uint8_t> stream(bytes.begin(), bytes.end());
    // One block per byte: the block after the last one is null.
    std::vector<uint8_t*> blocks;
    for (uint8_t& byte : stream)
        blocks.push_back(&byte);
    MemoryCacherReadBlocks source(blocks.data(), int(stream.size()), 1);
    LogCapture log;
    log.Expect(LogType_Error, "");
    StreamedBinaryRead transfer;
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(source, 0, stream.size());
    SerializationCache::Data* data = nullptr;
    TransferScriptingObject(transfer, values, scripting_object_get_class(values), data);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(Field<int32_t>(values, "count"), 3);
    EXPECT_EQ(Text(Reference(values, "label")), "");
}
