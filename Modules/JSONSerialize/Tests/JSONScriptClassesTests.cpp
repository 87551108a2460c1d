// Serialization callbacks, gradients (a managed wrapper of a native value) and a nested class held by
// reference, over JSON.
#include "Modules/JSONSerialize/Tests/JSONManagedFieldsTestSupport.h"

#include "Modules/JSONSerialize/JSONRead.h"
#include "Modules/JSONSerialize/JSONWrite.h"
#include "Runtime/Export/Math/Gradient.bindings.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/GradientTransfer.h"

namespace
{
constexpr TransferInstructionFlags kCloningFlag = TransferInstructionFlags(0x80);

class JSONScriptClassesTest : public JSONManagedFieldsTest
{
protected:
    static ScriptingObjectPtr NewScriptClass(const char* name)
    {
        return scripting_object_new(FieldClass(name, "JSONTests"));
    }
    static std::string TakeEvents()
    {
        ScriptingInvocation invocation(
            scripting_class_get_method_from_name(FieldClass("Events", "JSONTests"), "Take", 0));
        ScriptingExceptionPtr exception;
        return Text(invocation.Invoke<ScriptingObjectPtr>(&exception));
    }
    // A gradient wrapper owning a native gradient, freed by the test.
    ScriptingObjectPtr NewGradient()
    {
        ScriptingObjectPtr wrapper = scripting_object_new(
            scripting_class_from_fullname("OxlenEngine.CoreModule.dll", "OxlenEngine", "Gradient"));
        Gradient* native = Gradient_Bindings::Init();
        memcpy(static_cast<char*>(static_cast<void*>(wrapper.GetBackendPointer())) + 16, &native, sizeof(native));
        m_Gradients.push_back(native);
        return wrapper;
    }
    static Gradient& NativeOf(ScriptingObjectPtr wrapper)
    {
        Gradient* native;
        memcpy(&native, static_cast<char*>(static_cast<void*>(wrapper.GetBackendPointer())) + 16, sizeof(native));
        return *native;
    }
    void TearDown() override
    {
        for (Gradient* gradient : m_Gradients)
            Gradient_Bindings::Cleanup(gradient);
        JSONManagedFieldsTest::TearDown();
    }

private:
    std::vector<Gradient*> m_Gradients;
};
} // namespace

TEST_F(JSONScriptClassesTest, Callbacks_RunBeforeWritingAndAfterReading_ButNotForClones)
{
    ScriptingObjectPtr notified = NewScriptClass("Notified");
    Field<int32_t>(notified, "value") = 1;
    EXPECT_EQ(ToJson(notified), "{\"value\":11}");
    EXPECT_EQ(TakeEvents(), "before(11) ");
    EXPECT_EQ(Overwrite(notified, R"({"value":5})"), "");
    EXPECT_EQ(TakeEvents(), "after(5) ");

    JSONWrite writer(kCloningFlag);
    TransferScriptingObject(writer, notified, scripting_object_get_class(notified), nullptr);
    core::string text;
    writer.OutputToString(text, false);
    EXPECT_EQ(text, "{\"value\":5}");
    char json[] = R"({"value":6})";
    JSONRead reader(json, kCloningFlag, true);
    TransferScriptingObject(reader, notified, scripting_object_get_class(notified), nullptr);
    EXPECT_EQ(Field<int32_t>(notified, "value"), 6);
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(JSONScriptClassesTest, Gradients_AreTheirNativeValues)
{
    core::string defaults;
    JSONUtility::SerializeToJSON(Gradient(), defaults);
    ScriptingObjectPtr painted = NewScriptClass("Painted");
    // A null gradient writes a new one's values and stays null.
    EXPECT_EQ(ToJson(painted), "{\"value\":0,\"gradient\":" + std::string(defaults.c_str()) + ",\"gradients\":[]}");
    EXPECT_FALSE(Reference(painted, "gradient"));

    ScriptingObjectPtr held = NewGradient();
    SetReference(painted, "gradient", held);
    Gradient changed;
    changed.m_Mode = 1;
    changed.m_NumColorKeys = 3;
    core::string changedText;
    JSONUtility::SerializeToJSON(changed, changedText);
    EXPECT_EQ(Overwrite(painted, "{\"gradient\":" + std::string(changedText.c_str()) + "}"), "");
    EXPECT_EQ(Reference(painted, "gradient"), held);
    EXPECT_EQ(NativeOf(held).m_Mode, 1);
    EXPECT_EQ(NativeOf(held).m_NumColorKeys, 3);
    EXPECT_EQ(ToJson(painted), "{\"value\":0,\"gradient\":" + std::string(changedText.c_str()) + ",\"gradients\":[]}");

    // Elements get wrappers; one without a native gradient is left as it is.
    EXPECT_EQ(Overwrite(painted, "{\"gradients\":[" + std::string(changedText.c_str()) + "]}"), "");
    ScriptingObjectPtr gradients = Reference(painted, "gradients");
    ASSERT_EQ(Length(gradients), 1u);
    EXPECT_TRUE(ScriptingObjectPtr(Elements<NatrunObject*>(gradients)[0]));
}

TEST_F(JSONScriptClassesTest, NestedClass_IsNamedThroughItsEnclosingClass)
{
    ScriptingObjectPtr holder = NewScriptClass("AnyHolder");
    std::vector<ScriptingClassPtr> nested;
    scripting_class_get_nested_types(FieldClass("Outer", "JSONTests"), nested);
    ASSERT_EQ(nested.size(), 1u);
    ScriptingClassPtr inner = nested[0];
    ScriptingObjectPtr value = scripting_object_new(inner);
    Field<int32_t>(value, "value") = 3;
    SetReference(holder, "any", value);
    const std::string written = ToJson(holder);
    EXPECT_EQ(written, R"({"any":{"rid":1000},"references":{"version":2,"RefIds":[{"rid":1000,"type":)"
                       R"({"class":"Outer/Inner","ns":"JSONTests","asm":"ScriptTests"},"data":{"value":3}}]}})");
    ScriptingObjectPtr read = scripting_object_new(FieldClass("AnyHolder", "JSONTests"));
    EXPECT_EQ(Overwrite(read, written), "");
    ScriptingObjectPtr any = Reference(read, "any");
    ASSERT_TRUE(any);
    EXPECT_EQ(scripting_object_get_class(any), inner);
    EXPECT_EQ(Field<int32_t>(any, "value"), 3);
}
