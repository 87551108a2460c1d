// The engine's writer and the data writer tool, each with its own code, give the same bytes for the
// same managed values, and what the engine writes reads back to those values.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"

#include <string>
#include <vector>

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedTypeTreeTestSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Tools/DataWriter/DataWriterManagedFields.h"
#include "Tools/DataWriter/DataWriterManagedTypeTree.h"
#include "Tools/DataWriter/DataWriterText.h"

namespace
{
class ManagedFieldsDataWriterTest : public ManagedFieldsTest
{
protected:
    // The tool's bytes of an object's "managed" and "references" members.
    static Bytes ToolBytes(const std::string& members)
    {
        const DataWriterDocument document = Parse(members);
        DataWriterError error;
        dynamic_array<uint8_t> out(kMemTempAlloc);
        if (document.objects.size() != 1)
            return {};
        EXPECT_TRUE(EncodeDataWriterManagedFields(document.objects[0], false, 0, 0, out, error)) << error.message;
        return ToBytes(out);
    }
    static DataWriterDocument Parse(const std::string& members)
    {
        const std::string text = "object 1 DuviZaderadir\n" + members;
        DataWriterDocument document;
        DataWriterError error;
        EXPECT_TRUE(ParseDataWriterText(text.data(), text.size(), document, error)) << error.message;
        return document;
    }
    // The tool's tree of the fields under a root "Base".
    static NodeLines ToolTree(const std::string& members)
    {
        const DataWriterDocument document = Parse(members);
        TypeTree tree(kMemTypeTree);
        GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, nullptr, 0);
        transfer.BeginTransfer("Base", "Base", nullptr, kMetaNone);
        DataWriterError error;
        if (document.objects.size() == 1)
        {
            EXPECT_TRUE(AppendDataWriterManagedTypeTree(document.objects[0], transfer, error)) << error.message;
        }
        transfer.EndTransfer();
        return TypeTreeLines(tree);
    }
    static NodeLines EngineTree(ScriptingClassPtr klass)
    {
        TypeTree tree(kMemTypeTree);
        GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, nullptr, 0);
        transfer.BeginTransfer("Base", "Base", nullptr, kMetaNone);
        SerializationCache::Data* data = nullptr;
        TransferScriptingObject(transfer, ScriptingObjectPtr(), klass, data);
        transfer.EndTransfer();
        return TypeTreeLines(tree);
    }
    // The engine's bytes, with the referenced instance registered under `id` as a host's would be.
    static Bytes EngineBytes(ScriptingObjectPtr object, ScriptingObjectPtr referenced, int64_t id)
    {
        ManagedReferencesRegistry registry(true);
        registry.TrackInstance(id, referenced, kTrackReplaceOnConflict);
        TransferBase::RegistryProvider provider = [&registry](bool) { return &registry; };
        return WriteStream(
            [&](StreamedBinaryWrite& transfer)
            {
                transfer.SetRegistryProvider(&provider);
                SerializationCache::Data* data = nullptr;
                TransferScriptingObject(transfer, object, scripting_object_get_class(object), data);
                transfer.SetRegistryProvider(nullptr);
            });
    }
    static ScriptingObjectPtr Instance(const char* nameSpace, const char* name)
    {
        return scripting_object_new(FieldClass(name, nameSpace));
    }
    // A List<T> of the field's type holding the elements.
    static ScriptingObjectPtr ListFor(ScriptingObjectPtr holder, const char* field, ScriptingArrayPtr elements,
                                      int32_t count)
    {
        ScriptingFieldPtr found = scripting_class_get_field_from_name(scripting_object_get_class(holder), field);
        ScriptingObjectPtr list = scripting_object_new(scripting_class_from_type(scripting_field_get_type(found)));
        ManagedListLayout& layout = ManagedListLayoutOf(list);
        scripting_gc_wbarrier_set_field(list, reinterpret_cast<void**>(&layout.items),
                                        ScriptingObjectPtr(elements.GetBackendPointer()));
        layout.size = count;
        SetReference(holder, field, list);
        return list;
    }
    static ScriptingArrayPtr Ints(const std::vector<int32_t>& values)
    {
        ScriptingArrayPtr array = scripting_array_new(GetCommonScriptingClasses().int32, 4, values.size());
        for (size_t i = 0; i < values.size(); ++i)
            *static_cast<int32_t*>(scripting_array_element_ptr(array, int(i), 4)) = values[i];
        return array;
    }
    static std::vector<int32_t> ListValues(ScriptingObjectPtr list)
    {
        if (!list)
            return {};
        const int32_t* values = Elements<int32_t>(ScriptingObjectPtr(ManagedListLayoutOf(list).items));
        return std::vector<int32_t>(values, values + ListCount(list));
    }
};

TEST_F(ManagedFieldsDataWriterTest, SampleScript_BothWritersAgreeAndTheBytesReadBack)
{
    ScriptingObjectPtr spinner = Instance("Sample", "Spinner");
    Field<int32_t>(spinner, "count") = 3;
    SetReference(spinner, "label", scripting_string_new("hello").ToScriptingObject());
    Field<float>(spinner, "speed") = 1.5f;
    ListFor(spinner, "steps", Ints({10, 20, 30}), 3);
    int32_t* tilt = &Field<int32_t>(spinner, "tilt");
    tilt[0] = 2;
    tilt[1] = 5;
    ScriptingObjectPtr step = Instance("Sample", "Step");
    Field<int32_t>(step, "value") = 9;
    SetReference(spinner, "first", step);
    SetReference(spinner, "second", step);

    const Bytes engine = EngineBytes(spinner, step, 77);
    const Bytes tool = ToolBytes(R"(  managed: [
    {int: 3}, {string: "hello"}, {float: 1.5}, {list: [{int: 10}, {int: 20}, {int: 30}]},
    {class: [{int: 2}, {int: 5}]}, {object: {file: 0, id: 0}}, {reference: 77}, {reference: 77},
  ]
  references: [{id: 77, class: "Step", namespace: "Sample", assembly: "ScriptTests", fields: [{int: 9}]}]
)");
    EXPECT_EQ(engine, tool);

    ScriptingObjectPtr read = Instance("Sample", "Spinner");
    const ReadResult result = ReadFields(read, engine);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, engine.size());
    EXPECT_EQ(Field<int32_t>(read, "count"), 3);
    EXPECT_EQ(Text(Reference(read, "label")), "hello");
    EXPECT_EQ(Field<float>(read, "speed"), 1.5f);
    EXPECT_EQ(ListValues(Reference(read, "steps")), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ((&Field<int32_t>(read, "tilt"))[1], 5);
    ScriptingObjectPtr first = Reference(read, "first");
    ASSERT_TRUE(first);
    EXPECT_EQ(Field<int32_t>(first, "value"), 9);
    EXPECT_EQ(Reference(read, "second"), first);
}

TEST_F(ManagedFieldsDataWriterTest, EveryKindTheToolNames_BothWritersAgreeAndTheBytesReadBack)
{
    ScriptingObjectPtr kinds = Instance("WriteTests", "Kinds");
    ScriptingClassPtr stepClass = FieldClass("Step", "WriteTests");
    auto step = [&](int32_t value)
    {
        ScriptingObjectPtr made = scripting_object_new(stepClass);
        Field<int32_t>(made, "value") = value;
        return made;
    };
    Field<int32_t>(kinds, "integer") = -5;
    SetReference(kinds, "text", scripting_string_new("kinds").ToScriptingObject());
    Field<float>(kinds, "single") = 0.25f;
    ListFor(kinds, "list", Ints({1, 2}), 2);
    SetReference(kinds, "nested", step(8));
    Field<int64_t>(kinds, "wide") = -9000000000;
    Field<double>(kinds, "precise") = 0.125;
    Field<uint8_t>(kinds, "small") = 200;
    Field<uint8_t>(kinds, "flag") = 1;
    SetReference(kinds, "array", ScriptingObjectPtr(Ints({7}).GetBackendPointer()));
    ScriptingArrayPtr steps = scripting_array_new(stepClass, 8, 2);
    Scripting::SetScriptingArrayObjectElementImpl(steps, 0, step(3));
    Scripting::SetScriptingArrayObjectElementImpl(steps, 1, step(4));
    ListFor(kinds, "steps", steps, 2);
    ScriptingObjectPtr shared = step(6);
    SetReference(kinds, "shared", shared);

    const Bytes engine = EngineBytes(kinds, shared, 1000);
    const Bytes tool = ToolBytes(R"(  managed: [
    {int: -5}, {string: "kinds"}, {float: 0.25}, {list: [{int: 1}, {int: 2}]}, {class: [{int: 8}]},
    {object: {file: 0, id: 0}}, {long: -9000000000}, {double: 0.125}, {byte: 200}, {bool: true},
    {array: [{int: 7}]}, {list: [{class: [{int: 3}]}, {class: [{int: 4}]}]}, {reference: 1000},
  ]
  references: [{id: 1000, class: "Step", namespace: "WriteTests", assembly: "ScriptTests", fields: [{int: 6}]}]
)");
    EXPECT_EQ(engine, tool);

    ScriptingObjectPtr read = Instance("WriteTests", "Kinds");
    const ReadResult result = ReadFields(read, engine);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, engine.size());
    EXPECT_EQ(Field<int32_t>(read, "integer"), -5);
    EXPECT_EQ(Text(Reference(read, "text")), "kinds");
    EXPECT_EQ(Field<float>(read, "single"), 0.25f);
    EXPECT_EQ(ListValues(Reference(read, "list")), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Field<int32_t>(Reference(read, "nested"), "value"), 8);
    EXPECT_FALSE(Reference(read, "target"));
    EXPECT_EQ(Field<int64_t>(read, "wide"), -9000000000);
    EXPECT_EQ(Field<double>(read, "precise"), 0.125);
    EXPECT_EQ(Field<uint8_t>(read, "small"), 200);
    EXPECT_EQ(Field<uint8_t>(read, "flag"), 1);
    ASSERT_EQ(Length(Reference(read, "array")), 1u);
    EXPECT_EQ(Elements<int32_t>(Reference(read, "array"))[0], 7);
    ScriptingObjectPtr readSteps = Reference(read, "steps");
    ASSERT_EQ(ListCount(readSteps), 2);
    ScriptingObjectPtr items = ScriptingObjectPtr(ManagedListLayoutOf(readSteps).items);
    EXPECT_EQ(Field<int32_t>(Scripting::GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr(items.GetBackendPointer()), 1),
                             "value"),
              4);
    EXPECT_EQ(Field<int32_t>(Reference(read, "shared"), "value"), 6);
}
TEST_F(ManagedFieldsDataWriterTest, SampleScriptAndEveryKind_BothTypeTreesAgree)
{
    const std::string spinner = R"(  managed: [
    {int: 3, name: "count"}, {string: "hello", name: "label"}, {float: 1.5, name: "speed"},
    {list: [], of: {int: 0}, name: "steps"}, {class: [{int: 2, name: "x"}, {int: 5, name: "y"}], name: "tilt", type: "Tilt"},
    {object: {file: 0, id: 0}, name: "target", type: "GameObject"}, {reference: 77, name: "first"},
    {reference: 77, name: "second"},
  ]
  references: []
)";
    EXPECT_EQ(ToolTree(spinner), EngineTree(FieldClass("Spinner", "Sample")));
    // The values are still written as before their descriptions.
    EXPECT_EQ(ToolBytes(spinner).size(), 4 + 12 + 4 + 4 + 8 + 12 + 16 + 8);

    const std::string kinds = R"(  managed: [
    {int: 0, name: "integer"}, {string: "", name: "text"}, {float: 0, name: "single"},
    {list: [{int: 1}], name: "list"}, {class: [{int: 0, name: "value"}], name: "nested", type: "Step"},
    {object: {file: 0, id: 0}, name: "target", type: "GameObject"}, {long: 0, name: "wide"},
    {double: 0, name: "precise"}, {byte: 0, name: "small"}, {bool: false, name: "flag"},
    {array: [], of: {int: 0}, name: "array"},
    {list: [], of: {class: [{int: 0, name: "value"}], type: "Step"}, name: "steps"},
    {reference: -2, name: "shared"},
  ]
)";
    EXPECT_EQ(ToolTree(kinds), EngineTree(FieldClass("Kinds", "WriteTests")));
}

TEST_F(ManagedFieldsDataWriterTest, ATypeTreeOfValuesWithoutNames_IsRefusedWithTheLine)
{
    const DataWriterDocument document = Parse("  managed: [\n    {int: 3}]\n");
    ASSERT_EQ(document.objects.size(), 1u);
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, nullptr, 0);
    transfer.BeginTransfer("Base", "Base", nullptr, kMetaNone);
    DataWriterError error;
    EXPECT_FALSE(AppendDataWriterManagedTypeTree(document.objects[0], transfer, error));
    transfer.EndTransfer();
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(error.message, "a field's type tree needs its name: {int: 3, name: \"count\"}");
}
} // namespace
