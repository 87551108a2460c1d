// [SerializeReference] fields over JSON: ids, the "references" list, its older form and its errors,
// and the classes a list may make the engine create.
#include "Modules/JSONSerialize/Tests/JSONManagedFieldsTestSupport.h"

namespace
{
const std::string kJSONNullEntry = R"({"rid":-2,"type":{"class":"","ns":"","asm":""},"data":{}})";

std::string Entry(int64_t id, const std::string& className, const std::string& data,
                  const std::string& nameSpace = "FieldTests", const std::string& assembly = "ScriptTests")
{
    return "{\"rid\":" + std::to_string(id) + ",\"type\":{\"class\":\"" + className + "\",\"ns\":\"" + nameSpace +
           "\",\"asm\":\"" + assembly + "\"},\"data\":" + data + "}";
}

std::string ReferencesList(const std::string& entries, int version = 2)
{
    return "\"references\":{\"version\":" + std::to_string(version) + ",\"RefIds\":[" + entries + "]}";
}

class JSONManagedReferencesTest : public JSONManagedFieldsTest
{
protected:
    void SetUp() override
    {
        JSONManagedFieldsTest::SetUp();
        refs = New("Refs");
    }
    ScriptingObjectPtr NewBase(int32_t value, const char* className = "RefBase")
    {
        ScriptingObjectPtr object = New(className);
        Field<int32_t>(object, "value") = value;
        return object;
    }

    ScriptingObjectPtr refs;
};

struct RefusedType
{
    const char* name;
    std::string className, nameSpace, assembly;
    const char* error;
};
} // namespace

TEST_F(JSONManagedReferencesTest, OneObjectInTwoFields_IsListedOnceAndReadAsOne)
{
    ScriptingObjectPtr shared = NewBase(7);
    SetReference(refs, "first", shared);
    SetReference(refs, "second", shared);
    const std::string written = ToJson(refs);
    EXPECT_EQ(written, "{\"value\":0,\"first\":{\"rid\":1000},\"second\":{\"rid\":1000},\"many\":[],"
                       "\"chain\":{\"rid\":-2}," +
                           ReferencesList(kJSONNullEntry + "," + Entry(1000, "RefBase", "{\"value\":7}")) + "}");
    ScriptingObjectPtr read = FromJson("Refs", written);
    ASSERT_TRUE(read);
    ScriptingObjectPtr first = Reference(read, "first");
    ASSERT_TRUE(first);
    EXPECT_NE(first, shared);
    EXPECT_EQ(Reference(read, "second"), first);
    EXPECT_EQ(Field<int32_t>(first, "value"), 7);
    EXPECT_FALSE(Reference(read, "chain"));
    // Once the references were set.
    EXPECT_EQ(TakeLog(), "Refs(0) ");
}

TEST_F(JSONManagedReferencesTest, ACycleAndObjectsReachedOnlyThroughOthers_RoundTrip)
{
    ScriptingObjectPtr a = New("RefChained");
    ScriptingObjectPtr b = New("RefChained");
    Field<int32_t>(a, "value") = 1;
    Field<int32_t>(b, "value") = 2;
    SetReference(a, "next", NewBase(3, "RefDerived"));
    ScriptingObjectPtr receiver = NewBase(4, "RefReceiver");
    ScriptingObjectPtr many = ScriptingObjectPtr(
        reinterpret_cast<NatrunObject*>(scripting_array_new(FieldClass("RefBase"), 8, 2).GetBackendPointer()));
    Scripting::SetScriptingArrayObjectElementImpl(ScriptingArrayPtr(many.GetBackendPointer()), 1, receiver);
    SetReference(refs, "many", many);
    SetReference(refs, "chain", a);
    SetReference(b, "next", ScriptingObjectPtr());
    const std::string written = ToJson(refs);
    EXPECT_EQ(written,
              "{\"value\":0,\"first\":{\"rid\":-2},\"second\":{\"rid\":-2},\"many\":[{\"rid\":-2},{\"rid\":1000}],"
              "\"chain\":{\"rid\":1001}," +
                  ReferencesList(kJSONNullEntry + "," + Entry(1000, "RefReceiver", "{\"value\":4}") + "," +
                                 Entry(1001, "RefChained", "{\"value\":1,\"next\":{\"rid\":1002}}") + "," +
                                 Entry(1002, "RefDerived", "{\"value\":3,\"extra\":0}")) +
                  "}");

    // A cycle: two objects name each other through fields that can hold any object.
    ScriptingObjectPtr x = New("Refs");
    ScriptingObjectPtr y = New("Refs");
    Field<int32_t>(y, "value") = 2;
    SetReference(x, "first", y);
    SetReference(y, "first", x);
    ScriptingObjectPtr root = New("Refs");
    SetReference(root, "first", x);
    ScriptingObjectPtr cycle = FromJson("Refs", ToJson(root));
    ASSERT_TRUE(cycle);
    ScriptingObjectPtr first = Reference(cycle, "first");
    ASSERT_TRUE(first);
    ScriptingObjectPtr second = Reference(first, "first");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(Field<int32_t>(second, "value"), 2);
    EXPECT_EQ(Reference(second, "first"), first);
    // The listed objects' callbacks first, later ones before earlier ones; the read object's last.
    EXPECT_EQ(TakeLog(), "Refs(2) Refs(0) Refs(0) ");
}

// The null reference met first inside a listed object is listed after the objects met before it.
TEST_F(JSONManagedReferencesTest, NullMetOnlyInsideListedObjects_IsListedWhenMet)
{
    ScriptingObjectPtr chained = New("RefChained");
    SetReference(refs, "first", chained);
    SetReference(refs, "second", NewBase(2));
    SetReference(refs, "chain", chained);
    EXPECT_EQ(ToJson(refs), "{\"value\":0,\"first\":{\"rid\":1000},\"second\":{\"rid\":1001},\"many\":[],"
                            "\"chain\":{\"rid\":1000}," +
                                ReferencesList(Entry(1000, "RefChained", "{\"value\":0,\"next\":{\"rid\":-2}}") + "," +
                                               Entry(1001, "RefBase", "{\"value\":2}") + "," + kJSONNullEntry) +
                                "}");
}

TEST_F(JSONManagedReferencesTest, OlderIdsAndMinusOne_FollowTheirRules)
{
    ScriptingObjectPtr kept = NewBase(1);
    SetReference(refs, "second", kept);
    LogCapture log;
    log.Expect(LogType_Error, "The serialized array of [SerializeReference] objects is missing entry for Refid -1");
    EXPECT_EQ(Overwrite(refs, "{\"first\":{\"id\":5},\"second\":{\"rid\":-1},\"many\":[{\"rid\":-1},{\"id\":5}]," +
                                  ReferencesList(Entry(5, "RefBase", "{\"value\":9}")) + "}"),
              "");
    ScriptingObjectPtr first = Reference(refs, "first");
    ASSERT_TRUE(first);
    EXPECT_EQ(Field<int32_t>(first, "value"), 9);
    EXPECT_EQ(Reference(refs, "second"), kept);
    ScriptingObjectPtr many = Reference(refs, "many");
    ASSERT_EQ(Length(many), 2u);
    EXPECT_FALSE(ScriptingObjectPtr(Elements<NatrunObject*>(many)[0]));
    EXPECT_EQ(ScriptingObjectPtr(Elements<NatrunObject*>(many)[1]), first);
}

TEST_F(JSONManagedReferencesTest, OlderListForm_NamesEntriesByIndex)
{
    EXPECT_EQ(
        Overwrite(refs,
                  R"({"first":{"id":0},"second":{"id":1},"references":{"version":1,)"
                  R"("00000000":{"type":{"class":"RefBase","ns":"FieldTests","asm":"ScriptTests"},"data":{"value":4}},)"
                  R"("00000001":{"type":{"class":"","ns":"","asm":""}},)"
                  R"("00000002":{"type":{"class":"Terminus","ns":"OxlenEngine.DMAT","asm":"FAKE_ASM"}}}})"),
        "");
    ScriptingObjectPtr first = Reference(refs, "first");
    ASSERT_TRUE(first);
    EXPECT_EQ(Field<int32_t>(first, "value"), 4);
    EXPECT_FALSE(Reference(refs, "second"));
}

TEST_F(JSONManagedReferencesTest, NewerOrUnknownLists_LeaveTheFieldsAndSkipTheirCallbacks)
{
    ScriptingObjectPtr kept = NewBase(1);
    SetReference(refs, "first", kept);
    {
        LogCapture log;
        log.Expect(LogType_Error, "The list of [SerializeReference] objects being deserialized is from a more recent "
                                  "version of Oxlen. This is not supported and objects will be skipped.");
        EXPECT_EQ(Overwrite(refs, "{\"first\":{\"rid\":5}," + ReferencesList(Entry(5, "RefBase", "{}"), 3) + "}"), "");
    }
    EXPECT_EQ(Reference(refs, "first"), kept);
    EXPECT_EQ(TakeLog(), "Refs(0) ");
    {
        LogCapture log;
        log.Expect(LogType_Warning, "Unknown managed type referenced: ScriptTests FieldTests.Nowhere");
        EXPECT_EQ(Overwrite(refs, "{\"first\":{\"rid\":5}," + ReferencesList(Entry(5, "Nowhere", "{}")) + "}"), "");
    }
    EXPECT_EQ(Reference(refs, "first"), kept);
    EXPECT_EQ(TakeLog(), "");
    {
        LogCapture log;
        log.Expect(LogType_Error, "The list of [SerializeReference] objects being deserialized has unexpected content");
        log.Expect(LogType_Error, "missing entry for Refid 5");
        EXPECT_EQ(Overwrite(refs, R"({"first":{"rid":5},"references":{"version":2}})"), "");
    }
    EXPECT_FALSE(Reference(refs, "first"));
    // Without a list the fields stay and the callback still runs.
    SetReference(refs, "first", kept);
    TakeLog();
    EXPECT_EQ(Overwrite(refs, R"({"first":{"rid":5}})"), "");
    EXPECT_EQ(Reference(refs, "first"), kept);
    EXPECT_EQ(TakeLog(), "Refs(0) ");
}

// A list may name any class: only concrete, fully instantiated serializable classes of the loaded
// script assemblies are created, and only into fields that can hold them.
TEST_F(JSONManagedReferencesTest, ClassesThatCannotBeReferenced_AreNotCreatedAndTheFieldsEndNull)
{
    const std::string corlib = scripting_class_get_assemblyname(GetCommonScriptingClasses().string);
    const RefusedType rows[] = {
        {"engine-library class", "Object", "System", corlib,
         "names the class Object, which is not a concrete serializable class of the loaded script assemblies"},
        {"abstract class", "Log", "FieldTests", "ScriptTests",
         "names the class Log, which is not a concrete serializable class of the loaded script assemblies"},
        {"open generic class", "List`1", "System.Collections.Generic", corlib,
         "Cannot create an object for class List`1 that is not yet fully instantiated!"},
        {"class the field cannot hold", "RefOther", "FieldTests", "ScriptTests",
         "which the field's type RefBase cannot hold; the field is set to null"},
    };
    for (const RefusedType& row : rows)
    {
        SetReference(refs, "first", NewBase(1));
        SetReference(refs, "second", NewBase(2));
        LogCapture log;
        log.Expect(LogType_Error, row.error);
        EXPECT_EQ(Overwrite(refs, "{\"first\":{\"rid\":5},\"second\":{\"rid\":5}," +
                                      ReferencesList(Entry(5, row.className, "{}", row.nameSpace, row.assembly)) + "}"),
                  "")
            << row.name;
        EXPECT_EQ(ClassName(Reference(refs, "second")), "null") << row.name;
        if (row.className != "RefOther")
            EXPECT_EQ(ClassName(Reference(refs, "first")), "null") << row.name;
    }
}
