#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Scripting/Marshalling/StringMarshalling.h"

namespace
{
using ConfigChange = void(ScriptingBackendNativeObjectPtrOpaque*, ScriptingBackendNativeStringPtrOpaque*,
                          ScriptingBackendNativeStringPtrOpaque*);
using ConfigRead = ScriptingBackendNativeStringPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*,
                                                          ScriptingBackendNativeStringPtrOpaque*, int);

class BootConfigDataBindingsTest : public ExportBindingsTest
{
protected:
    // A managed wrapper around the configuration (none: a wrapper without one).
    static NatrunObject* WrapConfig(BootConfig::Data* data)
    {
        NatrunObject* managed = scripting_object_new(CoreClass("BootConfigData")).GetBackendPointer();
        std::memcpy(reinterpret_cast<char*>(managed) + scripting_object_header_size(), &data, sizeof(data));
        return managed;
    }
    // The value as a script reads it; "<null>" for none.
    static std::string Read(NatrunObject* self, const char* key, int index)
    {
        ScriptingBackendNativeStringPtrOpaque* value = nullptr;
        const std::string raised = RunScript(
            [&] {
                value =
                    InternalCall<ConfigRead>("OxlenEngine.BootConfigData::GetValue")(self, ManagedString(key), index);
            });
        if (!raised.empty())
            return raised;
        if (value == nullptr)
            return "<null>";
        Marshalling::StringMarshaller text(value);
        return std::string(text.GetString().c_str());
    }
};

TEST_F(BootConfigDataBindingsTest, ScriptsAppendSetAndReadValues)
{
    BootConfig::Data data;
    data.Append("job-worker-count", "3");
    NatrunObject* self = WrapConfig(&data);
    auto append = InternalCall<ConfigChange>("OxlenEngine.BootConfigData::Append");
    auto set = InternalCall<ConfigChange>("OxlenEngine.BootConfigData::Set");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      append(self, ManagedString("JOB-worker-count"), ManagedString("4"));
                      append(self, ManagedString("headless"), nullptr);
                      set(self, ManagedString("gfx"), ManagedString("a"));
                      set(self, ManagedString("gfx"), ManagedString("b"));
                      append(self, nullptr, ManagedString("ignored"));
                  }),
              "");
    EXPECT_EQ(Read(self, "job-worker-count", 0), "3");
    EXPECT_EQ(Read(self, "job-worker-count", 1), "4");
    EXPECT_EQ(Read(self, "job-worker-count", 2), "<null>");
    EXPECT_TRUE(data.HasKey("headless"));
    EXPECT_EQ(data.GetValueCount("headless"), 0) << "a null value adds the key alone";
    EXPECT_EQ(Read(self, "gfx", 0), "b");
    EXPECT_EQ(data.GetValueCount("gfx"), 1);
    EXPECT_EQ(data.GetKeyCount(), 3);
}

TEST_F(BootConfigDataBindingsTest, AWrapperWithoutAConfigurationIsRefused)
{
    for (NatrunObject* self : {WrapConfig(nullptr), static_cast<NatrunObject*>(nullptr)})
    {
        const std::string refusal = Read(self, "key", 0);
        EXPECT_EQ(refusal.rfind("System.ArgumentNullException: ", 0), 0u) << refusal;
        EXPECT_NE(refusal.find("_oxlen_self"), std::string::npos) << refusal;
    }
}
} // namespace
