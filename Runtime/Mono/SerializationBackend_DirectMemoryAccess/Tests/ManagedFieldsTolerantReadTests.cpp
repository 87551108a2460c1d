// Managed fields read by the tolerant reader from stored type trees of older layouts: conversions,
// reordered, renamed, absent and extra fields, the other byte order, arrays, null fields, callbacks,
// managed references with their block, and hostile counts.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Stored bytes as a tree lays them out (no padding but what the test adds), in either byte order.
class StoredBytes
{
public:
    explicit StoredBytes(bool bigEndian = false) : m_Swap(bigEndian) {}

    template <typename T>
    StoredBytes& Value(T value)
    {
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i)
            m_Bytes.push_back(m_Swap ? bytes[sizeof(T) - 1 - i] : bytes[i]);
        return *this;
    }
    // Count, characters, padding to 4.
    StoredBytes& Text(const std::string& text)
    {
        Value(int32_t(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    const Bytes& Get() const { return m_Bytes; }

private:
    bool m_Swap;
    Bytes m_Bytes;
};

class ManagedFieldsTolerantReadTest : public ManagedFieldsTest
{
protected:
    void SetUp() override
    {
        ManagedFieldsTest::SetUp();
        SafeBinaryRead::InitializeStdConverters();
    }

    // The object read as a script's fields: the root named after its class.
    static SafeReadResult TolerantRead(ScriptingObjectPtr object, const StoredTree& stored, const StoredBytes& bytes,
                                       TransferInstructionFlags flags = kNoTransferInstructionFlags)
    {
        ScriptingClassPtr klass = scripting_object_get_class(object);
        return SafeRead(
            stored, bytes.Get(),
            [&](SafeBinaryRead& transfer)
            {
                if (transfer.BeginTransfer("Base", scripting_class_get_name(klass), nullptr, true) == 0)
                    return;
                TransferScriptingObject(transfer, object, klass, nullptr);
                transfer.EndTransfer();
            },
            flags);
    }
    static ScriptingObjectPtr NewTolerant(const char* name)
    {
        return scripting_object_new(FieldClass(name, "TolerantTests"));
    }
    static ScriptingObjectPtr ManagedString(const char* text)
    {
        return ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(scripting_string_new(text).GetBackendPointer()));
    }
};

// Values' plain fields as text, by their managed type.
std::string ValueText(const char* field, void* address)
{
    char text[64];
    const std::string name = field;
    if (name == "count")
        snprintf(text, sizeof(text), "%d", *static_cast<int32_t*>(address));
    else if (name == "big")
        snprintf(text, sizeof(text), "%lld", static_cast<long long>(*static_cast<int64_t*>(address)));
    else if (name == "speed")
        snprintf(text, sizeof(text), "%g", double(*static_cast<float*>(address)));
    else if (name == "precise")
        snprintf(text, sizeof(text), "%g", *static_cast<double*>(address));
    else if (name == "flag" || name == "small")
        snprintf(text, sizeof(text), "%u", unsigned(*static_cast<uint8_t*>(address)));
    else
        return "?";
    return text;
}

struct ConversionCase
{
    const char* field;
    const char* storedType;
    int byteSize;
    uint64_t storedBits;
    const char* expected;
};

TEST_F(ManagedFieldsTolerantReadTest, StoredTypesConvertThroughTheTableOrLeaveTheInitialValue)
{
    const uint64_t minusFive = uint64_t(int64_t(-5));
    float twoAndAHalf = 2.5f;
    uint32_t twoAndAHalfBits = 0;
    memcpy(&twoAndAHalfBits, &twoAndAHalf, 4);
    float oneAndAHalf = 1.5f;
    uint32_t oneAndAHalfBits = 0;
    memcpy(&oneAndAHalfBits, &oneAndAHalf, 4);
    const ConversionCase cases[] = {
        {"big", "int", 4, minusFive & 0xFFFFFFFFu, "-5"},
        {"count", "SInt64", 8, 5, "99"},
        {"speed", "int", 4, 3, "3"},
        {"count", "float", 4, twoAndAHalfBits, "99"},
        {"flag", "int", 4, 256, "0"},
        {"flag", "int", 4, 3, "3"},
        {"flag", "bool", 1, 1, "1"},
        {"count", "UInt8", 1, 200, "200"},
        {"count", "SInt16", 2, uint64_t(uint16_t(-7)), "-7"},
        {"precise", "float", 4, oneAndAHalfBits, "1.5"},
        {"speed", "double", 8, 0x4004000000000000ull, "2.5"},
        {"small", "SInt64", 8, 9, "99"},
    };
    for (const ConversionCase& row : cases)
    {
        SCOPED_TRACE(std::string(row.field) + " stored as " + row.storedType);
        ScriptingObjectPtr values = New("Values");
        Field<int32_t>(values, "count") = 99;
        Field<int64_t>(values, "big") = 99;
        Field<float>(values, "speed") = 99;
        Field<double>(values, "precise") = 99;
        Field<uint8_t>(values, "flag") = 99;
        Field<uint8_t>(values, "small") = 99;
        StoredTree stored;
        stored.Node(0, "Values", "Base", -1).Node(1, row.storedType, row.field, row.byteSize);
        StoredBytes bytes;
        for (int i = 0; i < row.byteSize; ++i)
            bytes.Value(uint8_t(row.storedBits >> (8 * i)));
        EXPECT_FALSE(TolerantRead(values, stored, bytes).outOfBounds);
        EXPECT_EQ(ValueText(row.field, &Field<uint8_t>(values, row.field)), row.expected);
    }
}

TEST_F(ManagedFieldsTolerantReadTest, StringStoredAsAnInteger_BecomesEmpty_AbsentStringKeepsItsValue)
{
    ScriptingObjectPtr values = New("Values");
    SetReference(values, "label", ManagedString("initial"));
    StoredTree stored;
    stored.Node(0, "Values", "Base", -1).Node(1, "int", "label", 4);
    EXPECT_FALSE(TolerantRead(values, stored, StoredBytes().Value(int32_t(12))).outOfBounds);
    EXPECT_EQ(Text(Reference(values, "label")), "");

    SetReference(values, "label", ManagedString("initial"));
    StoredTree none;
    none.Node(0, "Values", "Base", -1).Node(1, "int", "count", 4);
    EXPECT_FALSE(TolerantRead(values, none, StoredBytes().Value(int32_t(12))).outOfBounds);
    EXPECT_EQ(Text(Reference(values, "label")), "initial");
}

TEST_F(ManagedFieldsTolerantReadTest, FieldsInAnotherOrder_AreAllFound_FieldsTheClassLost_AreSkipped)
{
    ScriptingObjectPtr values = New("Values");
    Field<int64_t>(values, "big") = 77;
    StoredTree stored;
    stored.Node(0, "Values", "Base", -1)
        .Node(1, "int", "last", 4)
        .String(1, "removed")
        .Node(1, "float", "speed", 4)
        .String(1, "label")
        .Node(1, "int", "count", 4);
    const StoredBytes bytes = StoredBytes().Value(int32_t(9)).Text("gone").Value(1.5f).Text("hi").Value(int32_t(4));
    const SafeReadResult result = TolerantRead(values, stored, bytes);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(Field<int32_t>(values, "last"), 9);
    EXPECT_EQ(Field<float>(values, "speed"), 1.5f);
    EXPECT_EQ(Text(Reference(values, "label")), "hi");
    EXPECT_EQ(Field<int32_t>(values, "count"), 4);
    EXPECT_EQ(Field<int64_t>(values, "big"), 77) << "not stored: kept";
}

TEST_F(ManagedFieldsTolerantReadTest, FormerName_IsReadWhenRegisteredForTheClass_AndOnlyThen)
{
    RegisterAllowNameConversion("Values", "formerLast", "last");
    ScriptingObjectPtr values = New("Values");
    Field<int32_t>(values, "count") = 5;
    StoredTree stored;
    stored.Node(0, "Values", "Base", -1).Node(1, "int", "formerLast", 4).Node(1, "int", "formerCount", 4);
    EXPECT_FALSE(TolerantRead(values, stored, StoredBytes().Value(int32_t(31)).Value(int32_t(32))).outOfBounds);
    EXPECT_EQ(Field<int32_t>(values, "last"), 31);
    EXPECT_EQ(Field<int32_t>(values, "count"), 5) << "no former name registered: the stored value is skipped";
}

TEST_F(ManagedFieldsTolerantReadTest, OtherByteOrder_ReadsTheSameValues)
{
    StoredTree stored;
    stored.Node(0, "Values", "Base", -1)
        .Node(1, "int", "count", 4)
        .Node(1, "float", "speed", 4)
        .Node(1, "SInt64", "big", 8)
        .String(1, "label")
        .Node(1, "UInt16", "letter", 2)
        .Node(1, "double", "precise", 8);
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        ScriptingObjectPtr values = New("Values");
        StoredBytes bytes(bigEndian);
        bytes.Value(int32_t(-3)).Value(0.25f).Value(int64_t(1) << 40).Text("swap").Value(uint16_t('Q'));
        bytes.Value(0.125);
        const TransferInstructionFlags flags = bigEndian ? kTransferSwapBytes : kNoTransferInstructionFlags;
        EXPECT_FALSE(TolerantRead(values, stored, bytes, flags).outOfBounds);
        EXPECT_EQ(Field<int32_t>(values, "count"), -3);
        EXPECT_EQ(Field<float>(values, "speed"), 0.25f);
        EXPECT_EQ(Field<int64_t>(values, "big"), int64_t(1) << 40);
        EXPECT_EQ(Text(Reference(values, "label")), "swap");
        EXPECT_EQ(Field<uint16_t>(values, "letter"), uint16_t('Q'));
        EXPECT_EQ(Field<double>(values, "precise"), 0.125);
    }
}

TEST_F(ManagedFieldsTolerantReadTest, ArraysStoredWithNarrowerElements_ConvertEachElement)
{
    ScriptingObjectPtr widened = NewTolerant("Widened");
    StoredTree stored;
    stored.Node(0, "Widened", "Base", -1)
        .Vector(1, "ratios")
        .Node(3, "double", "data", 8)
        .Vector(1, "corners")
        .Node(3, "Vector2f", "data", 8)
        .Node(4, "float", "x", 4)
        .Node(4, "float", "y", 4)
        .Vector(1, "counts")
        .Node(3, "SInt16", "data", 2, kMetaAlignAfter);
    StoredBytes bytes;
    bytes.Value(int32_t(2)).Value(0.5).Value(-4.0);
    bytes.Value(int32_t(2)).Value(1.0f).Value(2.0f).Value(3.0f).Value(4.0f);
    bytes.Value(int32_t(1)).Value(int16_t(-2)).Value(int16_t(0));
    EXPECT_FALSE(TolerantRead(widened, stored, bytes).outOfBounds);
    ScriptingObjectPtr ratios = Reference(widened, "ratios");
    ASSERT_TRUE(ratios);
    ASSERT_EQ(Length(ratios), 2u);
    EXPECT_EQ(Elements<float>(ratios)[0], 0.5f);
    EXPECT_EQ(Elements<float>(ratios)[1], -4.0f);
    ScriptingObjectPtr corners = Reference(widened, "corners");
    ASSERT_TRUE(corners);
    ASSERT_EQ(Length(corners), 2u);
    const float* xyz = Elements<float>(corners);
    const float expected[] = {1, 2, 0, 3, 4, 0};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(xyz[i], expected[i]) << "component " << i << ": x and y stored, z 0";
    ScriptingObjectPtr counts = Reference(widened, "counts");
    ASSERT_TRUE(counts);
    ASSERT_EQ(ListCount(counts), 1);
    EXPECT_EQ(Elements<int32_t>(ScriptingObjectPtr(ManagedListLayoutOf(counts).items.GetBackendPointer()))[0], -2);
}

TEST_F(ManagedFieldsTolerantReadTest, ArrayOfTheStoredCount_IsKept_OtherCountsAndSingleValuesReplaceIt)
{
    StoredTree asArray;
    asArray.Node(0, "Collections", "Base", -1).Vector(1, "numbers").Node(3, "int", "data", 4);
    const StoredBytes three = StoredBytes().Value(int32_t(3)).Value(int32_t(1)).Value(int32_t(2)).Value(int32_t(3));
    ScriptingObjectPtr collections = New("Collections");
    for (uint32_t length : {3u, 5u})
    {
        ScriptingArrayPtr initial = scripting_array_new(GetCommonScriptingClasses().int32, 4, length);
        ScriptingObjectPtr before(initial.GetBackendPointer());
        SetReference(collections, "numbers", before);
        EXPECT_FALSE(TolerantRead(collections, asArray, three).outOfBounds);
        ScriptingObjectPtr numbers = Reference(collections, "numbers");
        ASSERT_EQ(Length(numbers), 3u);
        EXPECT_EQ(Elements<int32_t>(numbers)[2], 3);
        EXPECT_EQ(numbers == before, length == 3) << length;
    }
    StoredTree single;
    single.Node(0, "Collections", "Base", -1).Node(1, "int", "numbers", 4);
    EXPECT_FALSE(TolerantRead(collections, single, StoredBytes().Value(int32_t(8))).outOfBounds);
    ASSERT_TRUE(Reference(collections, "numbers"));
    EXPECT_EQ(Length(Reference(collections, "numbers")), 0u) << "an array stored as a single value becomes empty";
}

TEST_F(ManagedFieldsTolerantReadTest, NullFieldsAbsentFromTheData_ListAndClassGetInstances_ArrayStaysNull)
{
    ScriptingObjectPtr collections = New("Collections");
    ScriptingObjectPtr remapped = NewTolerant("Remapped");
    StoredTree empty;
    empty.Node(0, "Collections", "Base", -1).Node(1, "int", "unrelated", 4);
    EXPECT_FALSE(TolerantRead(collections, empty, StoredBytes().Value(int32_t(0))).outOfBounds);
    ASSERT_TRUE(Reference(collections, "steps"));
    EXPECT_EQ(ListCount(Reference(collections, "steps")), 0);
    EXPECT_FALSE(Reference(collections, "numbers"));
    StoredTree emptyRemapped;
    emptyRemapped.Node(0, "Remapped", "Base", -1).Node(1, "int", "unrelated", 4);
    EXPECT_FALSE(TolerantRead(remapped, emptyRemapped, StoredBytes().Value(int32_t(0))).outOfBounds);
    EXPECT_TRUE(Reference(remapped, "inner"));
}

TEST_F(ManagedFieldsTolerantReadTest, NestedStruct_FindsItsMembersByName_MissingOnesKeepTheirValues)
{
    ScriptingObjectPtr holder = New("Holder");
    StoredTree stored;
    stored.Node(0, "Holder", "Base", -1)
        .Node(1, "int", "after", 4)
        .Node(1, "Inner", "inner", -1)
        .Node(2, "int", "b", 4)
        .Node(2, "Deep", "deep", -1)
        .Node(3, "int", "y", 4);
    char* base = reinterpret_cast<char*>(holder.GetBackendPointer()) + OffsetOf(holder, "inner") - 16;
    ScriptingClassPtr inner = FieldClass("Inner");
    const int32_t a = int32_t(scripting_field_get_offset(scripting_class_get_field_from_name(inner, "a")));
    *reinterpret_cast<int32_t*>(base + a) = 41;
    const StoredBytes bytes = StoredBytes().Value(int32_t(3)).Value(int32_t(2)).Value(int32_t(7));
    EXPECT_FALSE(TolerantRead(holder, stored, bytes).outOfBounds);
    EXPECT_EQ(Field<int32_t>(holder, "after"), 3);
    const int32_t b = int32_t(scripting_field_get_offset(scripting_class_get_field_from_name(inner, "b")));
    const int32_t deep = int32_t(scripting_field_get_offset(scripting_class_get_field_from_name(inner, "deep")));
    EXPECT_EQ(*reinterpret_cast<int32_t*>(base + b), 2);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(base + a), 41);
    const int32_t y = int32_t(scripting_field_get_offset(scripting_class_get_field_from_name(FieldClass("Deep"), "y")));
    EXPECT_EQ(*reinterpret_cast<int32_t*>(base + deep - 16 + y), 7) << "deep.y";
}

TEST_F(ManagedFieldsTolerantReadTest, CallbackReceiver_GetsOnAfterDeserializeOncePerRead_NotWhileCloning)
{
    StoredTree stored;
    stored.Node(0, "Refs", "Base", -1).Node(1, "int", "value", 4);
    ScriptingObjectPtr refs = New("Refs");
    TakeLog();
    EXPECT_FALSE(TolerantRead(refs, stored, StoredBytes().Value(int32_t(6))).outOfBounds);
    EXPECT_EQ(TakeLog(), "Refs(6) ");
    EXPECT_FALSE(TolerantRead(refs, stored, StoredBytes().Value(int32_t(7)), TransferInstructionFlags(0x80)).outOfBounds);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(Field<int32_t>(refs, "value"), 7);
}

TEST_F(ManagedFieldsTolerantReadTest, ManagedReference_IsAssignedFromTheReferencesBlock)
{
    StoredTree stored;
    stored.Node(0, "Refs", "Base", -1)
        .Node(1, "managedReference", "second", -1)
        .Flags(TypeTreeNode::kFlagIsRef)
        .Node(2, "SInt64", "rid", 8)
        .Node(1, "ManagedReferencesRegistry", "references", -1, 1)
        .Flags(TypeTreeNode::kFlagIsRegistry)
        .Node(2, "int", "version", 4)
        .Vector(2, "RefIds")
        .Node(4, "ReferencedObject", "data", -1)
        .Node(5, "SInt64", "rid", 8)
        .Node(5, "ReferencedManagedType", "type", -1)
        .String(6, "class")
        .String(6, "ns")
        .String(6, "asm")
        .Node(5, "ReferencedObjectData", "data", -1)
        .Node(6, "int", "value", 4);
    StoredBytes bytes;
    bytes.Value(int64_t(5)).Value(int32_t(2)).Value(int32_t(1)).Value(int64_t(5));
    bytes.Text("RefBase").Text("FieldTests").Text("ScriptTests").Value(int32_t(23));
    ScriptingObjectPtr refs = New("Refs");
    TakeLog();
    EXPECT_FALSE(TolerantRead(refs, stored, bytes).outOfBounds);
    ScriptingObjectPtr second = Reference(refs, "second");
    ASSERT_TRUE(second);
    EXPECT_EQ(ClassName(second), "RefBase");
    EXPECT_EQ(Field<int32_t>(second, "value"), 23);
    EXPECT_EQ(TakeLog(), "Refs(0) ") << "after the block";
}

TEST_F(ManagedFieldsTolerantReadTest, EngineValueTypes_ReadThroughTheirOwnTransfers_MissingMembersKeepTheirValues)
{
    StoredTree stored;
    // A node of `type` whose members of `memberType` are named by `members`.
    const auto compound = [&stored](int level, const char* type, const char* name, const char* memberType,
                                    std::initializer_list<const char*> members)
    {
        stored.Node(level, type, name, -1);
        for (const char* member : members)
            stored.Node(level + 1, memberType, member, 4);
    };
    stored.Node(0, "EngineValues", "Base", -1);
    compound(1, "BitField", "mask", "unsigned int", {"m_Bits"});
    compound(1, "int2_storage", "cell", "int", {"x", "y"});
    compound(1, "RectInt", "area", "int", {"x", "y", "width", "height"});
    stored.Node(1, "AABB", "box", -1);
    compound(2, "Vector3f", "m_Center", "float", {"x", "y", "z"});
    compound(2, "Vector3f", "m_Extent", "float", {"x", "y", "z"});
    stored.Node(1, "BoundsInt", "cells", -1);
    compound(2, "int3_storage", "m_Position", "int", {"x", "y", "z"});
    stored.Node(1, "string", "name", -1).String(2, "id").Node(1, "Hash128", "hash", -1);
    for (int i = 0; i < 16; ++i)
    {
        const std::string member = "bytes[" + std::to_string(i) + "]";
        stored.Node(2, "UInt8", member.c_str(), 1);
    }
    stored.Vector(1, "names").Node(3, "string", "data", -1).String(4, "id");
    StoredBytes bytes;
    bytes.Value(uint32_t(0x105)).Value(int32_t(3)).Value(int32_t(-4));
    bytes.Value(int32_t(1)).Value(int32_t(2)).Value(int32_t(30)).Value(int32_t(40));
    bytes.Value(1.5f).Value(2.5f).Value(3.5f).Value(0.5f).Value(0.25f).Value(0.125f);
    bytes.Value(int32_t(7)).Value(int32_t(8)).Value(int32_t(9));
    bytes.Text("42");
    for (int i = 0; i < 16; ++i)
        bytes.Value(uint8_t(i + 1));
    bytes.Value(int32_t(2)).Text("5").Text("-6");

    ScriptingObjectPtr values = NewTolerant("EngineValues");
    int32_t* size = &Field<int32_t>(values, "cells") + 3;
    size[0] = size[1] = size[2] = 77;
    EXPECT_FALSE(TolerantRead(values, stored, bytes).outOfBounds);
    EXPECT_EQ(Field<uint32_t>(values, "mask"), 0x105u);
    const int32_t* cell = &Field<int32_t>(values, "cell");
    EXPECT_EQ(std::vector<int32_t>(cell, cell + 2), (std::vector<int32_t>{3, -4}));
    const int32_t* area = &Field<int32_t>(values, "area");
    EXPECT_EQ(std::vector<int32_t>(area, area + 4), (std::vector<int32_t>{1, 2, 30, 40}));
    const float* box = &Field<float>(values, "box");
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{1.5f, 2.5f, 3.5f, 0.5f, 0.25f, 0.125f}));
    const int32_t* cells = &Field<int32_t>(values, "cells");
    EXPECT_EQ(std::vector<int32_t>(cells, cells + 6), (std::vector<int32_t>{7, 8, 9, 77, 77, 77}))
        << "the size is not stored: kept";
    EXPECT_EQ(Field<int32_t>(values, "name"), 42);
    const uint8_t* hash = &Field<uint8_t>(values, "hash");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(hash[i], uint8_t(i + 1)) << i;
    ScriptingObjectPtr names = Reference(values, "names");
    ASSERT_TRUE(names);
    ASSERT_EQ(Length(names), 2u);
    EXPECT_EQ(Elements<int32_t>(names)[0], 5);
    EXPECT_EQ(Elements<int32_t>(names)[1], -6);
}

// The older block: records named by their index, no count and no ids, an end-of-list record; a
// record without a type stands for null.
TEST_F(ManagedFieldsTolerantReadTest, OlderReferencesBlock_AssignsRecordsByTheirIndex)
{
    StoredTree stored;
    stored.Node(0, "Refs", "Base", -1)
        .Node(1, "managedReference", "first", -1)
        .Flags(TypeTreeNode::kFlagIsRef)
        .Node(2, "int", "id", 4)
        .Node(1, "managedReference", "second", -1)
        .Flags(TypeTreeNode::kFlagIsRef)
        .Node(2, "int", "id", 4)
        .Node(1, "ManagedReferencesRegistry", "references", -1)
        .Flags(TypeTreeNode::kFlagIsRegistry)
        .Node(2, "int", "version", 4);
    const auto record = [&stored](const char* name, bool withData)
    {
        stored.Node(2, "ReferencedObject", name, -1)
            .Node(3, "ReferencedManagedType", "type", -1)
            .String(4, "class")
            .String(4, "ns")
            .String(4, "asm");
        stored.Node(3, "ReferencedObjectData", "data", -1);
        if (withData)
            stored.Node(4, "int", "value", 4);
    };
    record("00000000", false);
    record("00000001", true);
    record("00000002", false);
    record("00000003", true);
    StoredBytes bytes;
    bytes.Value(int32_t(0)).Value(int32_t(1)).Value(int32_t(1));
    bytes.Text("").Text("").Text("");
    bytes.Text("RefBase").Text("FieldTests").Text("ScriptTests").Value(int32_t(23));
    bytes.Text("Terminus").Text("OxlenEngine.DMAT").Text("FAKE_ASM");
    bytes.Text("RefBase").Text("FieldTests").Text("ScriptTests").Value(int32_t(99));

    ScriptingObjectPtr refs = New("Refs");
    SetReference(refs, "first", New("RefBase"));
    TakeLog();
    EXPECT_FALSE(TolerantRead(refs, stored, bytes).outOfBounds);
    EXPECT_FALSE(Reference(refs, "first")) << "the null record";
    ScriptingObjectPtr second = Reference(refs, "second");
    ASSERT_TRUE(second);
    EXPECT_EQ(ClassName(second), "RefBase");
    EXPECT_EQ(Field<int32_t>(second, "value"), 23);
    EXPECT_EQ(TakeLog(), "Refs(0) ") << "after the block";
}

TEST_F(ManagedFieldsTolerantReadTest, HostileCounts_FailTheReadWithTheCorruptionError_WithoutSizingAnything)
{
    StoredTree stored;
    stored.Node(0, "Collections", "Base", -1)
        .Vector(1, "items")
        .Node(3, "Item", "data", -1)
        .Node(4, "int", "value", 4);
    ScriptingObjectPtr collections = New("Collections");
    LogCapture log;
    log.Expect(LogType_Error, "[Position out of bounds!]");
    const SafeReadResult result =
        TolerantRead(collections, stored, StoredBytes().Value(int32_t(0x7FFFFFFF)).Value(int32_t(1)));
    EXPECT_TRUE(result.outOfBounds);
    ScriptingObjectPtr items = Reference(collections, "items");
    EXPECT_TRUE(!items || ListCount(items) == 0);
}

TEST_F(ManagedFieldsTolerantReadTest, ScriptComponentStoredWithoutScriptReference_KeepsItsScriptAndReadsItsFields)
{
    MonoScript* script = Make<MonoScript>();
    script->Initialize("Spinner", "Sample", "ScriptTests.dll");
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    DuviZaderadir* spinner = Make<DuviZaderadir>();
    spinner->SetScript(script, ScriptingObjectPtr());
    spinner->SetEnabled(false);
    StoredTree stored;
    stored.Node(0, "DuviZaderadir", "Base", -1)
        .Node(1, "UInt8", "m_Enabled", 1, kMetaAlignAfter)
        .String(1, "m_Name")
        .Node(1, "int", "count", 4);
    const StoredBytes bytes = StoredBytes().Value(int32_t(1)).Text("named").Value(int32_t(42));
    EXPECT_FALSE(SafeRead(stored, bytes.Get(), [&](SafeBinaryRead& transfer) { spinner->VirtualRedirectTransfer(transfer); })
                     .outOfBounds);
    EXPECT_EQ(spinner->GetScript(), script->GetInstanceID());
    EXPECT_TRUE(spinner->GetEnabled());
    EXPECT_STREQ(spinner->GetName(), "named");
    ScriptingObjectPtr instance = spinner->GetManagedInstance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(Field<int32_t>(instance, "count"), 42);
}
} // namespace
