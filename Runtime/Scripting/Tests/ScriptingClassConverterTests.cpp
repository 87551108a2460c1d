// Names of managed classes as serialized data stores them.
#include <gtest/gtest.h>

#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingClassConverter.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"

namespace
{
class ScriptingClassConverterTest : public NatrunTest
{
protected:
    struct Names
    {
        core::string className = "kept class";
        core::string nameSpace = "kept ns";
        core::string assemblyName = "kept asm";
    };
    static Names FullFQN(ScriptingClassPtr klass)
    {
        Names names;
        ScriptingClassConverter::ToFullFQN(klass, names.className, names.nameSpace, names.assemblyName);
        return names;
    }
};

TEST_F(ScriptingClassConverterTest, NestedClassesAreNamedFromTheOutermostWithItsNamespace)
{
    NatrunImage* image = TestImage();
    NatrunClass* outer = natrunbuild_class_new(image, "Game.Units", "Outer", nullptr, kNatrunTypeAttributePublic);
    NatrunClass* middle = natrunbuild_class_new(image, "", "Middle", nullptr, kNatrunTypeAttributeNestedPublic);
    NatrunClass* inner = natrunbuild_class_new(image, "", "Inner", nullptr, kNatrunTypeAttributeNestedPublic);
    natrunbuild_class_set_declaring_type(middle, outer);
    natrunbuild_class_set_declaring_type(inner, middle);
    const core::string assembly = scripting_class_get_assemblyname(outer);
    const struct
    {
        ScriptingClassPtr klass;
        const char* className;
        const char* nameSpace;
        const char* assemblyName;
    } cases[] = {
        {outer, "Outer", "Game.Units", assembly.c_str()},
        {middle, "Outer/Middle", "Game.Units", assembly.c_str()},
        {inner, "Outer/Middle/Inner", "Game.Units", assembly.c_str()},
        {nullptr, "kept class", "kept ns", "kept asm"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.className);
        const Names names = FullFQN(c.klass);
        EXPECT_STREQ(names.className.c_str(), c.className);
        EXPECT_STREQ(names.nameSpace.c_str(), c.nameSpace);
        EXPECT_STREQ(names.assemblyName.c_str(), c.assemblyName);
    }
}
} // namespace
