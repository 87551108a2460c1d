#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/CoreModuleBindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

namespace
{
// The registrations a callback saw while recording is on.
std::vector<std::string>* g_CoreRegistrations = nullptr;

void RecordCoreRegistration(const char* name, const void* function)
{
    if (g_CoreRegistrations != nullptr && function != nullptr)
        g_CoreRegistrations->push_back(name);
}

using CoreModuleBindingsTest = ExportBindingsTest;

TEST_F(CoreModuleBindingsTest, EveryCallIsRegisteredOnceInTableOrder)
{
    static bool installed = false;
    if (!installed)
        scripting_add_icall_registration_callback(&RecordCoreRegistration);
    installed = true;
    std::vector<std::string> names;
    g_CoreRegistrations = &names;
    ExportCoreBindingsNew();
    g_CoreRegistrations = nullptr;
    ASSERT_EQ(names.size(), GetCoreBindingCount());
    // The engine objects' calls come first, then each binding file's.
    EXPECT_EQ(names.front(), "OxlenEngine.Object::GetName");
    for (size_t i = 0; i < names.size(); ++i)
    {
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(names[i], names[j]) << "registered twice";
        EXPECT_NE(natrunbuild_internal_call(names[i].c_str()), nullptr) << names[i];
    }
}

TEST_F(CoreModuleBindingsTest, TheRuntimesStartUpRegistersTheCoreModule)
{
    EXPECT_NE(natrunbuild_internal_call("OxlenEngine.Diagnostics.Utils::ForceCrash"), nullptr);
    EXPECT_NE(natrunbuild_internal_call("OxlenEngine.Gradient::Evaluate_Injected"), nullptr);
    EXPECT_EQ(natrunbuild_internal_call("OxlenEngine.Gradient::Evaluate"), nullptr) << "registered with its suffix";
}
} // namespace
