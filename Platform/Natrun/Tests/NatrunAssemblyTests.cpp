// Assemblies: the built-in ones, and script assemblies opened from the runtime's data folder.
#include <string>

#include "Platform/Natrun/Tests/NatrunBuildFiles.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

using namespace NatrunBinding;

namespace
{
TEST_F(NatrunTest, BuiltInAssembliesOpenByName)
{
    for (const char* name : {"mscorlib.dll", "OxlenEngine.dll", "OxlenEngine.CoreModule.dll"})
    {
        SCOPED_TRACE(name);
        const NatrunAssembly* assembly = natrun_domain_assembly_open(natrun_domain_get(), name);
        ASSERT_NE(assembly, nullptr);
        EXPECT_EQ(std::string(natrun_image_get_name(natrun_assembly_get_image(assembly))) + ".dll", name);
    }
    EXPECT_EQ(natrun_assembly_get_image(natrun_domain_assembly_open(natrun_domain_get(), "mscorlib.dll")),
              natrun_get_corlib());
}

TEST_F(NatrunTest, AScriptAssemblyRegistersItsClassesFromTheDataFolder)
{
    const std::string path = NatrunBuildFile("TestAssembly.dll");
    natrun_set_data_dir(TestEnvironmentPath("OXLEN_NATRUN_FOLDER"));
    const char file[] = "TestAssembly.dll";
    const NatrunAssembly* assembly = natrun_domain_assembly_open(natrun_domain_get(), file);
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(natrun_domain_assembly_open(natrun_domain_get(), file), assembly);
    const NatrunImage* image = natrun_assembly_get_image(assembly);
    EXPECT_STREQ(natrun_image_get_name(image), "TestAssembly");
    EXPECT_EQ(natrun_image_get_filename(image), path);
    NatrunClass* greeter = natrun_class_from_name(image, "Fixture", "Greeter");
    ASSERT_NE(greeter, nullptr);
    EXPECT_STREQ(natrun_class_get_assemblyname(greeter), "TestAssembly");
    NatrunException* exception = nullptr;
    NatrunObject* greeting =
        natrun_runtime_invoke(natrun_class_get_method_from_name(greeter, "Greet", 0), nullptr, nullptr, &exception);
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(natrun_string_length(reinterpret_cast<NatrunString*>(greeting)), 19);
}

TEST_F(NatrunTest, AMissingOrMisnamedAssemblyIsNull)
{
    for (const char* name : {"Missing.dll", "../TestAssembly.dll", "Fixtures/TestAssembly.dll", "", ".."})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(natrun_domain_assembly_open(natrun_domain_get(), name), nullptr);
    }
}
} // namespace
