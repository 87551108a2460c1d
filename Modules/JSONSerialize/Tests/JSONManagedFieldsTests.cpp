// Managed objects' fields written to JSON and read back through the command lists: golden texts of
// every kind of field, and what reading does to fields whose members are missing or of another kind.
#include "Modules/JSONSerialize/Tests/JSONManagedFieldsTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
constexpr const char kValuesText[] = "{\"flag\":true,\"count\":5,\"speed\":1.5,\"label\":\"Hello\","
                                     "\"position\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"big\":-10000000000,"
                                     "\"small\":200,\"letter\":65,\"precise\":0.25,\"last\":9}";

struct CollectionRead
{
    const char* name;
    const char* json;
    // The numbers afterwards (-1 entries: no array) and whether the array object is the old one.
    std::vector<int32_t> numbers;
    bool sameArray;
};

std::vector<int32_t> NumbersOf(ScriptingObjectPtr array, uint32_t length)
{
    const int32_t* first = static_cast<const int32_t*>(
        scripting_array_element_ptr(ScriptingArrayPtr(array.GetBackendPointer()), 0, sizeof(int32_t)));
    return std::vector<int32_t>(first, first + length);
}
} // namespace

TEST_F(JSONManagedFieldsTest, ValuesOfEveryPlainKind_WriteTheirJSONForms)
{
    ScriptingObjectPtr values = New("Values");
    Field<uint8_t>(values, "flag") = 1;
    Field<int32_t>(values, "count") = 5;
    Field<float>(values, "speed") = 1.5f;
    SetReference(values, "label", scripting_string_new("Hello").ToScriptingObject());
    Field<int32_t>(values, "hidden") = 8;
    float* position = &Field<float>(values, "position");
    position[0] = 1.0f;
    position[1] = 2.0f;
    position[2] = 3.0f;
    Field<int64_t>(values, "big") = -10000000000;
    Field<uint8_t>(values, "small") = 200;
    Field<uint16_t>(values, "letter") = 'A';
    Field<double>(values, "precise") = 0.25;
    Field<int32_t>(values, "last") = 9;
    EXPECT_EQ(ToJson(values), kValuesText);

    ScriptingObjectPtr read = FromJson("Values", kValuesText);
    ASSERT_TRUE(read);
    EXPECT_EQ(Field<uint8_t>(read, "flag"), 1);
    EXPECT_EQ(Field<float>(read, "speed"), 1.5f);
    EXPECT_EQ(Text(Reference(read, "label")), "Hello");
    EXPECT_EQ((&Field<float>(read, "position"))[2], 3.0f);
    EXPECT_EQ(Field<int64_t>(read, "big"), -10000000000);
    EXPECT_EQ(Field<uint16_t>(read, "letter"), 'A');
    EXPECT_EQ(Field<int32_t>(read, "last"), 9);
    EXPECT_EQ(ToJson(read), kValuesText);
}

TEST_F(JSONManagedFieldsTest, NestedStructsAndNullCollections_PrintIndented)
{
    ScriptingObjectPtr holder = New("Holder");
    EXPECT_EQ(Overwrite(holder, R"({"before":1,"inner":{"a":2,"deep":{"x":3,"y":4},"b":5},"after":6})"), "");
    EXPECT_EQ(ToJson(holder, true), "{\n"
                                    "    \"before\": 1,\n"
                                    "    \"inner\": {\n"
                                    "        \"a\": 2,\n"
                                    "        \"deep\": {\n"
                                    "            \"x\": 3,\n"
                                    "            \"y\": 4\n"
                                    "        },\n"
                                    "        \"b\": 5\n"
                                    "    },\n"
                                    "    \"after\": 6\n"
                                    "}");
    // Null collections are written as empty arrays and stay null.
    ScriptingObjectPtr collections = New("Collections");
    EXPECT_EQ(ToJson(collections), "{\"numbers\":[],\"steps\":[],\"names\":[],\"items\":[],\"points\":[],"
                                   "\"objects\":[],\"target\":{\"instanceID\":0}}");
    EXPECT_FALSE(Reference(collections, "numbers"));
    EXPECT_FALSE(Reference(collections, "steps"));
}

TEST_F(JSONManagedFieldsTest, ArrayReads_ReuseTheArrayOnlyForAnEqualCount)
{
    const CollectionRead rows[] = {
        {"equal count", R"({"numbers":[4,5,6]})", {4, 5, 6}, true},
        {"other count", R"({"numbers":[4,5]})", {4, 5}, false},
        {"missing", R"({})", {1, 2, 3}, true},
        {"null", R"({"numbers":null})", {}, false},
        {"not an array", R"({"numbers":"text"})", {1, 2, 3}, true},
    };
    for (const CollectionRead& row : rows)
    {
        ScriptingObjectPtr collections = New("Collections");
        ASSERT_EQ(Overwrite(collections, R"({"numbers":[1,2,3]})"), "");
        ScriptingObjectPtr before = Reference(collections, "numbers");
        EXPECT_EQ(ToJson(collections).substr(0, 20), "{\"numbers\":[1,2,3],\"") << row.name;
        EXPECT_EQ(Overwrite(collections, row.json), "") << row.name;
        ScriptingObjectPtr after = Reference(collections, "numbers");
        ASSERT_TRUE(after) << row.name;
        EXPECT_EQ(after == before, row.sameArray) << row.name;
        EXPECT_EQ(NumbersOf(after, Length(after)), row.numbers) << row.name;
    }
}

TEST_F(JSONManagedFieldsTest, ListsStringsAndNestedElements_AreCreatedFromTheirMembers)
{
    ScriptingObjectPtr collections =
        FromJson("Collections",
                 R"({"steps":[7,8],"names":["a",""],"items":[{"value":1},{"value":2}],"points":[{"x":1,"y":2}]})");
    ASSERT_TRUE(collections);
    ScriptingObjectPtr steps = Reference(collections, "steps");
    ASSERT_TRUE(steps);
    EXPECT_EQ(ListCount(steps), 2);
    ScriptingObjectPtr names = Reference(collections, "names");
    ASSERT_EQ(Length(names), 2u);
    EXPECT_EQ(Text(ScriptingObjectPtr(Elements<NatrunObject*>(names)[0])), "a");
    EXPECT_EQ(ListCount(Reference(collections, "items")), 2);
    EXPECT_EQ(ToJson(collections), "{\"numbers\":[],\"steps\":[7,8],\"names\":[\"a\",\"\"],"
                                   "\"items\":[{\"value\":1},{\"value\":2}],\"points\":[{\"x\":1,\"y\":2}],"
                                   "\"objects\":[],\"target\":{\"instanceID\":0}}");
}

TEST_F(JSONManagedFieldsTest, FixedBuffer_TakesTheElementsThatFit)
{
    ScriptingObjectPtr holder = New("FixedHolder");
    EXPECT_EQ(Overwrite(holder, R"({"data":{"values":[1,2,3,4,5,6]},"after":7})"), "");
    EXPECT_EQ(ToJson(holder), "{\"data\":{\"values\":[1,2,3,4]},\"after\":7}");
    EXPECT_EQ(Overwrite(holder, R"({"data":{"values":[9]}})"), "");
    EXPECT_EQ(ToJson(holder), "{\"data\":{\"values\":[9,2,3,4]},\"after\":7}");
}

TEST_F(JSONManagedFieldsTest, MissingOrMistypedMembers_KeepTheFields)
{
    ScriptingObjectPtr holder = New("Holder");
    ASSERT_EQ(Overwrite(holder, R"({"before":1,"inner":{"a":2,"deep":{"x":3,"y":4},"b":5},"after":6})"), "");
    EXPECT_EQ(Overwrite(holder, R"({"inner":5,"after":7,"unknown":[1]})"), "");
    EXPECT_EQ(ToJson(holder), "{\"before\":1,\"inner\":{\"a\":2,\"deep\":{\"x\":3,\"y\":4},\"b\":5},\"after\":7}");
    EXPECT_EQ(Overwrite(holder, R"({"inner":{"deep":[]}})"), "");
    EXPECT_EQ(ToJson(holder), "{\"before\":1,\"inner\":{\"a\":2,\"deep\":{\"x\":3,\"y\":4},\"b\":5},\"after\":7}");
}

TEST_F(JSONManagedFieldsTest, EngineObjectReferences_AreInstanceIds)
{
    GameObject* gameObject = MakeGameObject("Target", true);
    ScriptingObjectPtr collections = New("Collections");
    SetReference(collections, "target", Scripting::ScriptingWrapperFor(gameObject));
    const std::string id = std::to_string(gameObject->GetInstanceID());
    EXPECT_EQ(ToJson(collections), "{\"numbers\":[],\"steps\":[],\"names\":[],\"items\":[],\"points\":[],"
                                   "\"objects\":[],\"target\":{\"instanceID\":" +
                                       id + "}}");
    ScriptingObjectPtr read = FromJson("Collections", "{\"objects\":[{\"instanceID\":" + id + "},{}]}");
    ASSERT_TRUE(read);
    ScriptingObjectPtr objects = Reference(read, "objects");
    ASSERT_EQ(Length(objects), 2u);
    EXPECT_EQ(ScriptingObjectPtr(Elements<NatrunObject*>(objects)[0]), Scripting::ScriptingWrapperFor(gameObject));
    EXPECT_FALSE(ScriptingObjectPtr(Elements<NatrunObject*>(objects)[1]));
    EXPECT_EQ(Overwrite(collections, R"({"target":{"instanceID":0}})"), "");
    EXPECT_FALSE(Reference(collections, "target"));
}

TEST_F(JSONManagedFieldsTest, NullElementsOfNestedClasses_GetNewObjectsOnWritingToo)
{
    ScriptingObjectPtr collections = FromJson("Collections", R"({"items":[{"value":1},{"value":2}]})");
    ASSERT_TRUE(collections);
    ScriptingObjectPtr items = Reference(collections, "items");
    ScriptingObjectPtr backing = Reference(items, "_items");
    ASSERT_TRUE(backing);
    Scripting::SetScriptingArrayObjectElementImpl(ScriptingArrayPtr(backing.GetBackendPointer()), 0,
                                                  ScriptingObjectPtr());
    EXPECT_EQ(ToJson(collections), "{\"numbers\":[],\"steps\":[],\"names\":[],\"items\":[{\"value\":0},{\"value\":2}],"
                                   "\"points\":[],\"objects\":[],\"target\":{\"instanceID\":0}}");
    EXPECT_TRUE(ScriptingObjectPtr(Elements<NatrunObject*>(backing)[0]));
}
