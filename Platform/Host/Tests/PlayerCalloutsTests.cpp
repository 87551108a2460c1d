// The call-outs oxlen-player installs, called through the library's thunks: the real answers, and a
// neutral body that reports its first unexpected call only.
#include <string>

#include <gtest/gtest.h>

#include "Platform/Host/PlayerCallouts.h"
#include "PlatformDependent/iPhonePlayer/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/HostCallouts.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::string UnexpectedLine(const char* name)
{
    return std::string("oxlen-player: unexpected call-out ") + name + "\n";
}
} // namespace

TEST(PlayerCallouts, TheRealAnswersAreTheRunsAndTheDevicesOwn)
{
    LogCapture log;
    testing::internal::CaptureStderr();
    InstallPlayerCallouts({});
    EXPECT_EQ(OxlenSelectedRenderingAPI(), -1);
    InstallPlayerCallouts({4, true});
    EXPECT_EQ(OxlenSelectedRenderingAPI(), 4);
    EXPECT_EQ(OxleniOS91orNewer(), 1);
    EXPECT_STREQ(OxlenSystemName(), "iOS");
    EXPECT_STREQ(OxlenSystemVersion(), "17.0");
    EXPECT_GE(OxlenDeviceCPUCount(), 1);
    EXPECT_GT(OxlenGetPhysicalMemory(), 0);
    EXPECT_EQ(OxlenDisplayManager_DisplayCount(), 1);
    EXPECT_EQ(OxlenMainScreenRefreshRate(), 60);
    // The display list names the one display; its handle selects its record.
    ReportPlayerDisplays();
    EXPECT_EQ(GetReportedDisplayCount(), 1u);
    const DisplayDevice* device = OxlenDisplayManager_GetDisplayDeviceAt(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->renderingWidth, 1920);
    EXPECT_EQ(device->renderingHeight, 1080);
    EXPECT_TRUE(OxlenDisplayManager_DisplayActiveAt(0));
    void* const display = device->handle;
    int width = 0, height = 0;
    // Scripts change the rendering resolution; the display stays what it is.
    OxlenDisplayManager_SetRenderingResolution(display, 1280, 720);
    OxlenDisplayManager_DisplayRenderingResolution(display, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    OxlenDisplayManager_DisplaySystemResolution(display, &width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    OxlenDisplayManager_SetRenderingResolution(display, 1920, 1080);
    // A handle that is no display of this host has no size and is not active.
    int otherHandle = 0;
    OxlenDisplayManager_DisplaySystemResolution(&otherHandle, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(OxlenDisplayManager_DisplayActive(&otherHandle), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PlayerCallouts, AnUnexpectedCallIsReportedOnceAndAnExpectedOneNever)
{
    LogCapture log;
    InstallPlayerCallouts({});
    testing::internal::CaptureStderr();
    for (int call = 0; call < 2; ++call)
    {
        OxlenKeyboard_Show();
        EXPECT_EQ(OxlenReplayKitStartRecording(), 0);
        EXPECT_EQ(LocationService::GetLocationStatus(), 0);
        OxlenUpdateGyroData();
        OxlenFramerateChangeCallback(30);
        EXPECT_EQ(OxlenGetIosAppOnMac(), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), UnexpectedLine("OxlenKeyboard_Show") +
                                                          UnexpectedLine("OxlenReplayKitStartRecording") +
                                                          UnexpectedLine("LocationService::GetLocationStatus"));
}
