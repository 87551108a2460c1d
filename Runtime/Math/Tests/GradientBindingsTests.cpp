#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Math/GradientBindings.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
const Gradient::ColorKey kRedToBlue[] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
const Gradient::AlphaKey kHalfAlpha[] = {{0.5f, 0.0f}, {0.5f, 1.0f}};

TEST(GradientBindings, RefusedKeyArraysLeaveTheGradientUnchanged)
{
    Gradient::ColorKey nine[9];
    Gradient::AlphaKey nineAlpha[9];
    for (int i = 0; i < 9; ++i)
    {
        nine[i] = {ColorRGBAf(0, 1, 0, 1), float(i) / 8};
        nineAlpha[i] = {0.0f, float(i) / 8};
    }
    struct Case
    {
        const char* message;
        std::function<bool(Gradient&)> call;
    };
    const Case cases[] = {
        {"SetKeys: Invalid input ColorKey array",
         [](Gradient& g) { return GradientBindings::SetColorKeys(g, nullptr, 0); }},
        {"Max number of color keys is 8 (given 9)",
         [&](Gradient& g) { return GradientBindings::SetColorKeys(g, nine, 9); }},
        {"SetKeys: Invalid input AlphaKey array",
         [](Gradient& g) { return GradientBindings::SetAlphaKeys(g, nullptr, 0); }},
        {"Max number of alpha keys is 8 (given 9)",
         [&](Gradient& g) { return GradientBindings::SetAlphaKeys(g, nineAlpha, 9); }},
        // SetKeys checks both arrays before changing either.
        {"Max number of alpha keys is 8 (given 9)",
         [&](Gradient& g) { return GradientBindings::SetKeys(g, kRedToBlue, 2, nineAlpha, 9); }},
        {"SetKeys: Invalid input ColorKey array",
         [](Gradient& g) { return GradientBindings::SetKeys(g, nullptr, 0, kHalfAlpha, 2); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const Gradient before;
        Gradient g;
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        EXPECT_FALSE(c.call(g));
        EXPECT_TRUE(g == before);
        EXPECT_EQ(log.Count(LogType_Error), 1u);
    }
}

TEST(GradientBindings, AcceptedKeysReachTheGradient)
{
    LogCapture log;
    Gradient g;
    EXPECT_TRUE(GradientBindings::SetKeys(g, kRedToBlue, 2, kHalfAlpha, 2));
    EXPECT_EQ(g.EvaluateHDR(0.0f), ColorRGBAf(1, 0, 0, 0.5f));
    Gradient::ColorKey eight[8];
    for (int i = 0; i < 8; ++i)
        eight[i] = {ColorRGBAf(float(i), 0, 0, 1), float(i) / 7};
    EXPECT_TRUE(GradientBindings::SetColorKeys(g, eight, 8));
    EXPECT_EQ(g.m_NumColorKeys, 8);
    // An empty array gives the two-key repair.
    EXPECT_TRUE(GradientBindings::SetAlphaKeys(g, kHalfAlpha, 0));
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(log.Count(LogType_Error), 0u);
}

TEST(GradientBindings, EvaluateClampsTimeAndRefusesNaN)
{
    Gradient g;
    GradientBindings::SetKeys(g, kRedToBlue, 2, kHalfAlpha, 2);
    EXPECT_EQ(GradientBindings::Evaluate(g, -3.0f), ColorRGBAf(1, 0, 0, 0.5f));
    EXPECT_EQ(GradientBindings::Evaluate(g, 7.0f), ColorRGBAf(0, 0, 1, 0.5f));
    LogCapture log;
    log.Expect(LogType_Error, "Evaluate: time parameter is not a valid number");
    EXPECT_EQ(GradientBindings::Evaluate(g, std::numeric_limits<float>::quiet_NaN()), ColorRGBAf(0, 0, 0, 0));
}

TEST(GradientBindings, InternalEqualsHandlesNull)
{
    Gradient a, b;
    EXPECT_TRUE(GradientBindings::Internal_Equals(&a, &a));
    EXPECT_TRUE(GradientBindings::Internal_Equals(nullptr, nullptr));
    EXPECT_FALSE(GradientBindings::Internal_Equals(&a, nullptr));
    EXPECT_FALSE(GradientBindings::Internal_Equals(nullptr, &b));
    EXPECT_TRUE(GradientBindings::Internal_Equals(&a, &b));
    b.m_Mode = kGradientModeFixed;
    EXPECT_FALSE(GradientBindings::Internal_Equals(&a, &b));
}
} // namespace
