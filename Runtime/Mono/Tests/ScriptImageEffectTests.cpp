#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptImageEffect.h"
#include "Runtime/Mono/Tests/ScriptTestsSupport.h"

namespace
{
class ScriptImageEffectTest : public ScriptTestsTest
{
};

TEST_F(ScriptImageEffectTest, TheAttributesOfOnRenderImageChooseItsPlace)
{
    struct Case
    {
        const char* className;
        bool transformsToLDR;
        bool usesCommandBuffer;
        int insertion;
    };
    const Case cases[] = {
        {"EffectOpaqueScaled", false, false, 0},
        {"EffectScaled", true, false, 2},
        {"EffectPlain", false, true, 1},
        {"RenderImageKept", false, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        ScriptingMethodPtr method = scripting_class_get_method_from_name(TestClass(c.className), "OnRenderImage", 2);
        ASSERT_NE(method, nullptr);
        const ImageEffectOptions options = GetImageEffectOptions(method);
        EXPECT_EQ(options.transformsToLDR, c.transformsToLDR);
        EXPECT_EQ(options.usesCommandBuffer, c.usesCommandBuffer);
        EXPECT_EQ(options.insertion, c.insertion);
    }
}
} // namespace
