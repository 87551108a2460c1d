#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TEST(GfxDeviceNull, ReportsItselfAndPresentsAtTheNextFrame)
{
    LogCapture log;
    GfxDevice* created = InitializeGfxDevice();
    ASSERT_NE(created, nullptr);
    ASSERT_EQ(GetGfxDevicePtr(), created);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].text, "NullGfxDevice:\n");
    EXPECT_EQ(entries[1].text, "    Version:  NULL 1.0 [1.0]\n");
    EXPECT_EQ(entries[2].text, "    Renderer: Null Device\n");
    EXPECT_EQ(entries[3].text, "    Vendor:   Vantrel\n");

    GfxDevice& device = GetGfxDevice();
    EXPECT_EQ(device.GetRenderer(), kGfxRendererNull);
    EXPECT_EQ(device.GetPresentMode(), 0);
    EXPECT_TRUE(device.IsValidState());
    EXPECT_FALSE(device.IsInsideFrame());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    device.SetSRGBWrite(true);
    EXPECT_FALSE(device.GetSRGBWrite());

    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    DestroyGfxDevice();
}

TEST(GfxDeviceNull, ASecondInitializationKeepsTheDevice)
{
    LogCapture log;
    GfxDevice* device = InitializeGfxDevice();
    EXPECT_EQ(InitializeGfxDevice(), device);
    EXPECT_EQ(log.Entries().size(), 4u);
    DestroyGfxDevice();
}
} // namespace
