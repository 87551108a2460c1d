// The iOS screen manager and the view record: the host's reports, the engine's requests waiting for
// the host, and sizes scaled from view pixels to rendering pixels.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/Tests/ScreenTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::string RectText(const Rectf& rect)
{
    char text[96];
    snprintf(text, sizeof(text), "{%g,%g,%g,%g}", rect.x, rect.y, rect.width, rect.height);
    return text;
}

std::string RenderingResolutionText()
{
    int width = 0, height = 0;
    OxlenGetRenderingResolution(&width, &height);
    return std::to_string(width) + "x" + std::to_string(height);
}

class ScreenManagerIPhoneTest : public ScreenTest
{
protected:
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        ScreenTest::TearDown();
    }

    PlayerSettings& InstallPlayerSettings()
    {
        PlayerSettings* settings = Make<PlayerSettings>();
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
        return *settings;
    }
};

TEST_F(ScreenManagerIPhoneTest, ViewReportsCorrectTheOrientationAgainstTheViewsShape)
{
    const struct
    {
        uint32_t width, height;
        int orientation;
        int answer;
        const char* rendering;
    } reports[] = {
        {1024, 768, kPortrait, kLandscapeLeft, "1024x768"},
        {1024, 768, kPortraitUpsideDown, kLandscapeRight, "1024x768"},
        {768, 1024, kLandscapeRight, kPortrait, "768x1024"},
        {768, 1024, kLandscapeLeft, kPortraitUpsideDown, "768x1024"},
        {800, 800, kLandscapeLeft, kLandscapeLeft, "800x800"},
        {1024, 768, kLandscapeRight, kLandscapeRight, "1024x768"},
        // An unknown orientation keeps the rendering size of the report before.
        {640, 480, kScreenOrientationUnknown, kScreenOrientationUnknown, "1024x768"},
    };
    for (const auto& report : reports)
    {
        EXPECT_EQ(OxlenReportResizeView(report.width, report.height, report.orientation), report.answer)
            << report.width << "x" << report.height << " " << report.orientation;
        EXPECT_EQ(Screen().GetScreenOrientation(), report.answer);
        EXPECT_EQ(std::to_string(Screen().GetWidth()) + "x" + std::to_string(Screen().GetHeight()), report.rendering);
        int width = 0, height = 0;
        OxlenGetSystemResolution(&width, &height);
        EXPECT_EQ(uint32_t(width), report.width);
        EXPECT_EQ(uint32_t(height), report.height);
    }
}

TEST_F(ScreenManagerIPhoneTest, RequestedResolutionsFollowTheOrientationAndTheResizeSetting)
{
    OxlenReportResizeView(750, 1334, kPortrait);
    EXPECT_EQ(RenderingResolutionText(), "750x1334") << "nothing requested: the back buffer";
    Screen().RequestResolution(1920, 1080, 1, RefreshRate{60, 1});
    EXPECT_EQ(RenderingResolutionText(), "1080x1920");
    EXPECT_EQ(Screen().GetRequestedWidth(), 1920) << "the base keeps the request as made";

    // Without the setting a new view size keeps the request; with it only a new size drops it.
    OxlenReportResizeView(1334, 750, kLandscapeLeft);
    EXPECT_EQ(RenderingResolutionText(), "1920x1080");
    EXPECT_EQ(Screen().GetWidth(), 1920);
    InstallPlayerSettings().resetResolutionOnWindowResize = true;
    OxlenReportResizeView(1334, 750, kLandscapeRight);
    EXPECT_EQ(RenderingResolutionText(), "1920x1080") << "the same size keeps the request";
    OxlenReportResizeView(750, 1334, kPortrait);
    EXPECT_EQ(RenderingResolutionText(), "750x1334");
    EXPECT_EQ(Screen().GetWidth(), 750);

    // The back buffer's own report.
    OxlenReportBackbufferChange(375, 667);
    EXPECT_EQ(RenderingResolutionText(), "375x667");
    EXPECT_EQ(Screen().GetCurrentResolution().refreshRate.numerator, 120u);
    EXPECT_EQ(Screen().GetSystemResolution().width, 750);
}

TEST_F(ScreenManagerIPhoneTest, OrientationRequestsWaitForTheHost)
{
    OxlenReportResizeView(750, 1334, kPortrait);
    Screen().RequestOrientation(kAutoRotation);
    EXPECT_EQ(OxlenHasOrientationRequest(), 1);
    EXPECT_EQ(OxlenShouldAutorotate(), 1);
    EXPECT_EQ(OxlenAutorotationStatusChanged(), 1);
    EXPECT_EQ(OxlenRequestedScreenOrientation(), kAutoRotation);
    OxlenOrientationRequestWasCommitted();
    EXPECT_EQ(OxlenHasOrientationRequest(), 0);
    EXPECT_EQ(OxlenAutorotationStatusChanged(), 0);
    EXPECT_EQ(OxlenRequestedScreenOrientation(), kPortrait) << "no request: the current orientation";

    Screen().RequestOrientation(kAutoRotation);
    EXPECT_EQ(OxlenAutorotationStatusChanged(), 0) << "still auto-rotating";
    Screen().RequestOrientation(kPortrait);
    EXPECT_EQ(OxlenAutorotationStatusChanged(), 1);
    EXPECT_EQ(OxlenShouldAutorotate(), 0);
    EXPECT_EQ(OxlenRequestedScreenOrientation(), kPortrait);

    // An orientation the host does not support is dropped; the pending request stays.
    TheScreenTestHost().supportedOrientations = 1 << kPortrait;
    Screen().RequestOrientation(kLandscapeLeft);
    EXPECT_EQ(OxlenRequestedScreenOrientation(), kPortrait);
    EXPECT_EQ(Screen().GetRequestedOrientation(), kLandscapeLeft) << "the base stores every request";

    LogCapture log;
    TheScreenTestHost().supportsUpsideDown = 0;
    Screen().RequestOrientation(kPortraitUpsideDown);
    EXPECT_EQ(OxlenRequestedScreenOrientation(), kPortrait);
    Screen().SetScreenOrientation(kLandscapeLeft);
    EXPECT_EQ(Screen().GetScreenOrientation(), kPortrait);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "This device does not support UpsideDown orientation, so we use Portrait instead.\n");
    EXPECT_EQ(entries[1].text, "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

TEST_F(ScreenManagerIPhoneTest, StartUpEnablesTheSettingsOrientationsAndRequestsTheirDefault)
{
    PlayerSettings& settings = InstallPlayerSettings();
    settings.allowedAutorotateToPortraitUpsideDown = false;
    settings.allowedAutorotateToLandscapeRight = false;
    const struct
    {
        int defaultOrientation;
        int requested;
        int statusChanged;
    } cases[] = {
        // The start-up request of auto-rotation is not reported as a change; leaving it is.
        {4, kAutoRotation, 0},
        {0, kPortrait, 1},
        {1, kPortraitUpsideDown, 0},
        {2, kLandscapeRight, 0},
        {3, kLandscapeLeft, 0},
    };
    for (const auto& c : cases)
    {
        OxlenOrientationRequestWasCommitted();
        settings.defaultScreenOrientation = c.defaultOrientation;
        Screen().EnableOrientationsFromPlayerSettings();
        Screen().ProcessOrientationsOnStartup();
        EXPECT_EQ(OxlenRequestedScreenOrientation(), c.requested) << c.defaultOrientation;
        EXPECT_EQ(OxlenAutorotationStatusChanged(), c.statusChanged) << c.defaultOrientation;
        EXPECT_EQ(OxlenShouldChangeAllowedOrientations(), 1);
    }
    const std::pair<int, int> enabled[] = {{kPortrait, 1}, {kPortraitUpsideDown, 0}, {kLandscapeLeft, 1},
                                           {kLandscapeRight, 0}, {kAutoRotation, 0}, {0, 0}};
    for (const auto& [orientation, expected] : enabled)
        EXPECT_EQ(OxlenIsOrientationEnabled(orientation), expected) << orientation;
    ReleaseScreenManager();
    EXPECT_EQ(OxlenIsOrientationEnabled(kLandscapeRight), 1) << "no screen manager: every orientation";
    InitScreenManager();
}

TEST_F(ScreenManagerIPhoneTest, SafeAreaAndCutoutsAreScaledToRenderingPixels)
{
    // Before the host's first view report there is nothing to scale by.
    OxlenReportSafeAreaChange(0, 44, 375, 734);
    const float xs[] = {10}, ys[] = {0}, widths[] = {20}, heights[] = {5};
    OxlenReportDisplayCutouts(xs, ys, widths, heights, 1);
    OxlenReportBackbufferChange(750, 1624);
    EXPECT_EQ(RectText(Screen().GetSafeArea()), "{0,0,750,1624}");
    dynamic_array<Rectf> cutouts(kMemTempAlloc);
    Screen().GetCutouts(cutouts);
    EXPECT_TRUE(cutouts.empty());

    OxlenReportResizeView(375, 812, kPortrait);
    OxlenReportBackbufferChange(750, 1624);
    EXPECT_EQ(RectText(Screen().GetSafeArea()), "{0,88,750,1468}");
    OxlenReportSafeAreaChange(0.25f, 10.25f, 100.5f, 1.75f);
    EXPECT_EQ(RectText(Screen().GetSafeArea()), "{1,21,201,4}") << "halves away from zero";

    const struct
    {
        uint32_t viewWidth, viewHeight;
        int orientation;
        uint32_t renderWidth, renderHeight;
        const char* cutout;
    } frames[] = {
        {812, 375, kLandscapeLeft, 812, 375, "{807,10,5,20}"},
        {812, 375, kLandscapeRight, 812, 375, "{0,345,5,20}"},
        {375, 812, kPortraitUpsideDown, 375, 812, "{345,807,20,5}"},
        {375, 812, kPortrait, 375, 812, "{10,0,20,5}"},
        // Components are cut toward zero after scaling.
        {375, 812, kPortrait, 500, 1000, "{13,0,26,6}"},
    };
    for (const auto& frame : frames)
    {
        OxlenReportResizeView(frame.viewWidth, frame.viewHeight, frame.orientation);
        OxlenReportBackbufferChange(frame.renderWidth, frame.renderHeight);
        OxlenReportDisplayCutouts(xs, ys, widths, heights, 1);
        Screen().GetCutouts(cutouts);
        ASSERT_EQ(cutouts.size(), 1u);
        EXPECT_EQ(RectText(cutouts[0]), frame.cutout) << frame.orientation;
    }

    OxlenReportDisplayCutouts(nullptr, nullptr, nullptr, nullptr, 0);
    Screen().GetCutouts(cutouts);
    EXPECT_TRUE(cutouts.empty()) << "the output's old entries go too";

    LogCapture log;
    log.Expect(LogType_Error, "cutouts without their coordinates");
    OxlenReportDisplayCutouts(xs, nullptr, widths, heights, 1);
}

TEST_F(ScreenManagerIPhoneTest, TheHostAnswersBrightnessAndTheIdleTimerGivesTheTimeout)
{
    Screen().SetScreenTimeout(-1);
    EXPECT_EQ(Screen().GetScreenTimeout(), -1);
    for (int timeout : {0, 30, -2})
    {
        Screen().SetScreenTimeout(timeout);
        EXPECT_EQ(Screen().GetScreenTimeout(), -2) << timeout;
    }
    EXPECT_TRUE(Screen().SetResolutionImmediate(1, 1, 1, RefreshRate{}));
}
} // namespace
