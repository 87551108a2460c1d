#include <string>

#include <gtest/gtest.h>

#include "Runtime/Export/Graphics/GraphicsBuffer.bindings.h"
#include "Runtime/Export/Graphics/LineParameterEdits.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"

namespace
{
class GraphicsBufferValidationTest : public ExportBindingsTest
{
protected:
    // The byte count, or the refusal's text.
    static std::string Validate(GraphicsBufferShape buffer, size_t start, size_t count, size_t elementSize)
    {
        ScriptingExceptionPtr exception;
        const size_t bytes = GraphicsBuffer_Bindings::ValidateDataAccessSizeFromScript(
            buffer, start, count, elementSize, "SetData", &exception);
        if (exception.IsSet())
        {
            EXPECT_EQ(bytes, 0u);
            return DescribeManagedException(exception);
        }
        return std::to_string(bytes);
    }
};

TEST_F(GraphicsBufferValidationTest, AnAccessInsideTheBufferGivesItsByteCount)
{
    const GraphicsBufferShape buffer = {10, 4, 0};
    EXPECT_EQ(Validate(buffer, 2, 8, 4), "32");
    EXPECT_EQ(Validate(buffer, 3, 8, 4), "System.ArgumentException: SetData: Accessing 32 bytes at offset 12 for "
                                         "Buffer of size 40 bytes is not possible.");
}

TEST_F(GraphicsBufferValidationTest, StridesAndElementSizesMustDivideEachOther)
{
    const GraphicsBufferShape buffer = {10, 4, 0};
    EXPECT_EQ(Validate(buffer, 0, 4, 2), "8");
    EXPECT_EQ(Validate(buffer, 0, 4, 3), "System.ArgumentException: SetData: One of C# data stride (3 bytes) and "
                                         "Buffer stride (4 bytes) should be multiple of other.");
    EXPECT_EQ(Validate(buffer, 0, 4, 0), "System.ArgumentException: SetData: One of C# data stride (0 bytes) and "
                                         "Buffer stride (4 bytes) should be multiple of other.");
    EXPECT_EQ(Validate(buffer, 1, 4, 2), "System.ArgumentException: SetData: Buffer offset (2 bytes) is not integer "
                                         "multiple of Buffer stride (4 bytes).");
    EXPECT_EQ(Validate(buffer, 0, 3, 2), "System.ArgumentException: SetData: Data size (6 bytes) is not integer "
                                         "multiple of Buffer stride (4 bytes).");
    EXPECT_EQ(Validate({10, 0, 0}, 0, 1, 4), "System.ArgumentException: SetData: Buffer stride is 0");
    EXPECT_EQ(Validate({10, 8, GraphicsBuffer_Bindings::kTargetIndex}, 0, 1, 8),
              "System.ArgumentException: SetData: Index Buffer stride should be 2 or 4 bytes");
    EXPECT_EQ(Validate({10, 2, GraphicsBuffer_Bindings::kTargetIndex}, 0, 1, 2), "2");
}

TEST(LineParameterEdits, TheEndWidthChangesTheLastKeyOrAddsOneAtTheEnd)
{
    AnimationCurveTpl<float> curve;
    curve.AddKey(AnimationCurveTpl<float>::Keyframe(0.0f, 1.0f));
    SetLineEndWidth(curve, 0.25f);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).value, 1.0f) << "the first key is kept";
    EXPECT_EQ(curve.GetKey(1).time, 1.0f);
    EXPECT_EQ(curve.GetKey(1).value, 0.25f);
    SetLineEndWidth(curve, 0.5f);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, 0.5f);
}

TEST(LineParameterEdits, TheEndColorGivesTheGradientASecondKeyAtTheEnd)
{
    Gradient gradient;
    gradient.m_NumColorKeys = 1;
    gradient.m_NumAlphaKeys = 1;
    gradient.m_Keys[0] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    SetLineEndColor(gradient, ColorRGBA32(255, 0, 51, 102));
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.m_ColorKeyTimes[1], 65535);
    EXPECT_EQ(gradient.m_AlphaKeyTimes[1], 65535);
    EXPECT_EQ(gradient.m_Keys[1].r, 1.0f);
    EXPECT_EQ(gradient.m_Keys[1].g, 0.0f);
    EXPECT_FLOAT_EQ(gradient.m_Keys[1].b, 0.2f);
    EXPECT_FLOAT_EQ(gradient.m_Keys[1].a, 0.4f);
    EXPECT_EQ(gradient.m_Keys[0].g, 1.0f) << "the first key is kept";
}
} // namespace
