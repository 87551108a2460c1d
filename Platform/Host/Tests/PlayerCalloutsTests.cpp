// The call-outs oxlen-player installs, called through the library's thunks: the real answers, and a
// neutral body that reports its first unexpected call only.
#include <string>

#include <gtest/gtest.h>

#include "Platform/Host/PlayerCallouts.h"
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
    int width = 0, height = 0;
    OxlenDisplayManager_DisplayRenderingResolution(nullptr, &width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    // Scripts change the rendering resolution; the display stays what it is.
    OxlenDisplayManager_SetRenderingResolution(nullptr, 1280, 720);
    OxlenDisplayManager_DisplayRenderingResolution(nullptr, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    OxlenDisplayManager_DisplaySystemResolution(nullptr, &width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    OxlenDisplayManager_SetRenderingResolution(nullptr, 1920, 1080);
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
