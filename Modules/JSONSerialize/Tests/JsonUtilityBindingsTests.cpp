// The scripts' JsonUtility calls, made from a managed method as scripts make them.
#include "Modules/JSONSerialize/Tests/JSONManagedFieldsTestSupport.h"

#include "Runtime/Scripting/Tests/ScriptCallerTestSupport.h"

namespace
{
using Opaque = ScriptingBackendNativeObjectPtrOpaque;
using ToJsonCall = ScriptingBackendNativeStringPtrOpaque*(Opaque*, unsigned char);
using FromJsonCall = Opaque*(ScriptingBackendNativeStringPtrOpaque*, Opaque*, Opaque*);
constexpr const char* kToJson = "OxlenEngine.JsonUtility::ToJsonInternal";
constexpr const char* kFromJson = "OxlenEngine.JsonUtility::FromJsonInternal";

class JsonUtilityBindingsTest : public JSONManagedFieldsTest
{
protected:
    void SetUp() override
    {
        JSONManagedFieldsTest::SetUp();
        ScriptCaller::Method();
    }
    static std::string Script(const std::function<void()>& script)
    {
        return DescribeManagedException(ScriptCaller::Run(script));
    }
    // FromJson(json, type of the class) as a script calls it: the exception's description.
    static std::string FromJsonScript(const char* json, const char* className, ScriptingObjectPtr& result)
    {
        Opaque* type = TypeObjectOf(FieldClass(className));
        return Script(
            [&] {
                result = ScriptingObjectPtr(InternalCall<FromJsonCall>(kFromJson)(ManagedString(json), nullptr, type));
            });
    }
};

struct RefusedText
{
    const char* json;
    const char* exception;
};
} // namespace

TEST_F(JsonUtilityBindingsTest, ObjectsBecomeTextAndTextBecomesObjects)
{
    ScriptingObjectPtr holder = New("Holder");
    Field<int32_t>(holder, "before") = 5;
    std::string compact, pretty;
    EXPECT_EQ(Script(
                  [&]
                  {
                      compact = Text(ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(
                          InternalCall<ToJsonCall>(kToJson)(holder.GetBackendPointer(), 0))));
                      pretty = Text(ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(
                          InternalCall<ToJsonCall>(kToJson)(holder.GetBackendPointer(), 1))));
                  }),
              "");
    EXPECT_EQ(compact, "{\"before\":5,\"inner\":{\"a\":0,\"deep\":{\"x\":0,\"y\":0},\"b\":0},\"after\":0}");
    EXPECT_EQ(pretty.substr(0, 21), "{\n    \"before\": 5,\n  ");

    ScriptingObjectPtr created;
    EXPECT_EQ(FromJsonScript("{}", "Holder", created), "");
    EXPECT_EQ(ClassName(created), "Holder");
    EXPECT_EQ(FromJsonScript(R"({"after":3})", "Holder", created), "");
    EXPECT_EQ(Field<int32_t>(created, "after"), 3);

    // Only the fields the text names change.
    Opaque* overwritten = nullptr;
    EXPECT_EQ(Script(
                  [&]
                  {
                      overwritten = InternalCall<FromJsonCall>(kFromJson)(ManagedString(R"({"after":4})"),
                                                                          holder.GetBackendPointer(), nullptr);
                  }),
              "");
    EXPECT_EQ(overwritten, holder.GetBackendPointer());
    EXPECT_EQ(Field<int32_t>(holder, "before"), 5);
    EXPECT_EQ(Field<int32_t>(holder, "after"), 4);
}

TEST_F(JsonUtilityBindingsTest, RefusedTextsAndArguments_RaiseTheirExceptions)
{
    const RefusedText rows[] = {
        {"{", "System.ArgumentException: JSON parse error: Missing a name for object member."},
        {"", "System.ArgumentException: JSON parse error: The document is empty."},
        {"[]", "System.ArgumentException: JSON must represent an object type."},
        {"5", "System.ArgumentException: JSON must represent an object type."},
    };
    for (const RefusedText& row : rows)
    {
        ScriptingObjectPtr result;
        EXPECT_EQ(FromJsonScript(row.json, "Holder", result).substr(0, strlen(row.exception)), row.exception)
            << row.json;
        EXPECT_FALSE(result) << row.json;
    }
    ScriptingObjectPtr result;
    EXPECT_EQ(FromJsonScript("{}", "Log", result).substr(0, 25), "System.ArgumentException:");
    EXPECT_FALSE(result);
    const std::string nullObject = Script([] { InternalCall<ToJsonCall>(kToJson)(nullptr, 0); });
    EXPECT_EQ(nullObject, "System.ArgumentNullException: Value cannot be null.\nParameter name: obj");
}
