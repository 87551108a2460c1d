#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerRender.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
std::vector<std::string> s_RenderEvents;

// Records the frame-level calls; presents in the mode it is given.
class RecordingGfxDevice final : public GfxDevice
{
public:
    int GetPresentMode() override { return presentMode; }
    bool IsValidState() override { return invalidChecks-- <= 0; }
    bool HandleInvalidState() override
    {
        s_RenderEvents.push_back("HandleInvalidState");
        return recovers;
    }
    void BeginFrame() override
    {
        m_InsideFrame = true;
        s_RenderEvents.push_back("BeginFrame");
    }
    void EndFrame() override
    {
        m_InsideFrame = false;
        s_RenderEvents.push_back("EndFrame");
    }
    void PresentFrame(int channelMask) override
    {
        s_RenderEvents.push_back("PresentFrame " + std::to_string(channelMask));
    }
    void FinishRendering() override {}
    void EndDynamicVBOFrame() override { s_RenderEvents.push_back("EndDynamicVBOFrame"); }
    void SetInvertProjectionMatrix(bool invert) override {}
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }

    int presentMode = 0;
    // IsValidState answers false this many times.
    int invalidChecks = 0;
    bool recovers = true;

private:
    bool m_SRGBWrite = false;
};

class PlayerRenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_RenderEvents.clear();
        m_Batchmode = IsBatchmode();
        SetIsBatchmode(false);
        SetGfxDevice(&device);
        SetIsFirstFrame(true);
        SetHasFrameToPresent(true);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        SetIsBatchmode(m_Batchmode);
        SetIsFirstFrame(true);
        SetHasFrameToPresent(true);
        gPlayerLoopCallbacks.UIEvents = {};
        gPlayerLoopCallbacks.FrameEvents = {};
        gPlayerLoopCallbacks.CleanUp = {};
    }

    // The two present points of a frame around its drawing, as the loop's steps run them.
    void RunFrame()
    {
        if (device.GetPresentMode() == 0 && HasFrameToPresent())
            PresentAndSync();
        s_RenderEvents.push_back("draw");
        PlayerRender(false);
        if (device.IsInsideFrame())
            device.EndFrame();
        PresentAfterDraw(device.GetPresentMode());
    }

    RecordingGfxDevice device;

private:
    bool m_Batchmode = false;
};

TEST_F(PlayerRenderTest, RenderingWithPresentNowEndsAndPresentsTheFrame)
{
    PlayerRender(true);
    EXPECT_EQ(s_RenderEvents,
              (std::vector<std::string>{"BeginFrame", "EndFrame", "EndDynamicVBOFrame", "PresentFrame -1"}));
    EXPECT_FALSE(HasFrameToPresent());
    EXPECT_FALSE(device.IsInsideFrame());
}

TEST_F(PlayerRenderTest, RenderingLeavesTheFrameOpenWithAFrameToPresent)
{
    SetHasFrameToPresent(false);
    device.BeginFrame();
    s_RenderEvents.clear();
    PlayerRender(false);
    // Already inside a frame: no second BeginFrame.
    EXPECT_TRUE(s_RenderEvents.empty());
    EXPECT_TRUE(HasFrameToPresent());
    EXPECT_TRUE(device.IsInsideFrame());
}

TEST_F(PlayerRenderTest, ADeviceThatStaysInvalidSkipsTheFrameWithOneLine)
{
    device.invalidChecks = 1000;
    device.recovers = false;
    SetHasFrameToPresent(false);
    LogCapture log;
    PlayerRender(true);
    EXPECT_EQ(log.Texts(LogType_Log),
              (std::vector<std::string>{"Skipped rendering frame because GfxDevice is in invalid state (device lost)\n"}));
    EXPECT_EQ(s_RenderEvents, (std::vector<std::string>{"HandleInvalidState"}));
    EXPECT_FALSE(HasFrameToPresent());
}

TEST_F(PlayerRenderTest, ADeviceThatRecoversRendersTheFrame)
{
    device.invalidChecks = 2;
    PlayerRender(false);
    EXPECT_EQ(s_RenderEvents, (std::vector<std::string>{"HandleInvalidState", "HandleInvalidState", "BeginFrame"}));
    EXPECT_TRUE(HasFrameToPresent());
}

TEST_F(PlayerRenderTest, InModeZeroAFrameIsPresentedAtTheNextFramesStartExceptTheFirst)
{
    device.presentMode = 0;
    SetHasFrameToPresent(false);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    const std::vector<std::string> expected = {
        // Frame 1 presents right after drawing.
        "draw", "BeginFrame", "EndFrame", "EndDynamicVBOFrame", "PresentFrame -1",
        // Frame 2 draws; frame 3 presents it before drawing its own.
        "draw", "BeginFrame", "EndFrame",
        "EndDynamicVBOFrame", "PresentFrame -1", "draw", "BeginFrame", "EndFrame"};
    EXPECT_EQ(s_RenderEvents, expected);
    EXPECT_TRUE(HasFrameToPresent());
    EXPECT_FALSE(IsFirstFrame());
}

TEST_F(PlayerRenderTest, InModeOneEveryFrameIsPresentedRightAfterDrawing)
{
    device.presentMode = 1;
    for (int frame = 0; frame < 2; ++frame)
        RunFrame();
    const std::vector<std::string> expected = {"draw", "BeginFrame", "EndFrame", "EndDynamicVBOFrame",
                                               "PresentFrame -1", "draw", "BeginFrame", "EndFrame",
                                               "EndDynamicVBOFrame", "PresentFrame -1"};
    EXPECT_EQ(s_RenderEvents, expected);
}

TEST_F(PlayerRenderTest, BatchModePresentsNothing)
{
    SetIsBatchmode(true);
    PresentAndSync();
    PresentAfterDraw(1);
    EXPECT_EQ(s_RenderEvents, (std::vector<std::string>{"EndDynamicVBOFrame", "EndDynamicVBOFrame"}));
    EXPECT_TRUE(HasFrameToPresent());
}

#define OXLEN_RECORD_HOOK(name) []() { s_RenderEvents.push_back(name); }
#define OXLEN_RECORD_DISPLAY_HOOK(name) [](int display) { s_RenderEvents.push_back(name " " + std::to_string(display)); }

TEST_F(PlayerRenderTest, TheWrappersCallTheirFilledHooksInOrder)
{
    struct WrapperCase
    {
        const char* name;
        void (*call)();
        std::vector<std::string> hooks;
    };
    const WrapperCase cases[] = {
        {"update canvases", [] { PlayerUpdateCanvases(false); },
         {"UpdateCanvasRectTransform", "AlignCanvasRectTransformWithCamera", "WillRenderCanvases"}},
        {"update canvases stand-alone", [] { PlayerUpdateCanvases(true); },
         {"StandAloneRenderUpdateCanvasRectTransform", "AlignCanvasRectTransformWithCamera", "WillRenderCanvases"}},
        {"emit canvas geometry", [] { PlayerEmitCanvasGeometry(); },
         {"CanvasManagerEmitOffScreenGeometry", "CanvasmanagerEmitOnScreenGeometry"}},
        {"emit for a camera", [] { PlayerEmitCanvasGeometryForCamera(nullptr); },
         {"CanvasManagerEmitGeometryForCamera"}},
        {"canvas overlays", [] { PlayerRenderCanvasOverlays(2); }, {"CanvasManagerRenderOverlays 2"}},
        {"panel overlays", [] { PlayerRenderUIEPanelOverlays(); }, {"UIERenderOverlays"}},
        {"immediate GUI", [] { PlayerRenderOxlenGUI(1); }, {"IMGUIRenderOverlays 1"}},
        {"frame started", [] { PlayerSendFrameStarted(); },
         {"XRBeginFrame", "NewInputBeforeRenderUpdate", "OnBeforeRenderCallback"}},
        {"frame complete", [] { PlayerSendFrameComplete(); }, {"XREndFrame"}},
        {"cached data", [] { PlayerCleanupCachedData(); }, {"TextRenderingGarbageCollect"}},
        {"render", [] { PlayerRender(false); },
         {"BeginFrame", "CanvasManagerRenderOverlays 0", "UIERenderOverlays", "IMGUIRenderOverlays 0"}},
    };

    // With no hook filled, nothing but the device is called.
    for (const WrapperCase& c : cases)
        c.call();
    EXPECT_EQ(s_RenderEvents, (std::vector<std::string>{"BeginFrame"}));

    PlayerLoopCallbacks& hooks = gPlayerLoopCallbacks;
    hooks.UIEvents.UpdateCanvasRectTransform = OXLEN_RECORD_HOOK("UpdateCanvasRectTransform");
    hooks.UIEvents.StandAloneRenderUpdateCanvasRectTransform =
        OXLEN_RECORD_HOOK("StandAloneRenderUpdateCanvasRectTransform");
    hooks.UIEvents.AlignCanvasRectTransformWithCamera = OXLEN_RECORD_HOOK("AlignCanvasRectTransformWithCamera");
    hooks.UIEvents.WillRenderCanvases = OXLEN_RECORD_HOOK("WillRenderCanvases");
    hooks.UIEvents.CanvasManagerEmitGeometryForCamera = [](Camera*) {
        s_RenderEvents.push_back("CanvasManagerEmitGeometryForCamera");
    };
    hooks.UIEvents.CanvasmanagerEmitOnScreenGeometry = OXLEN_RECORD_HOOK("CanvasmanagerEmitOnScreenGeometry");
    hooks.UIEvents.CanvasManagerEmitOffScreenGeometry = OXLEN_RECORD_HOOK("CanvasManagerEmitOffScreenGeometry");
    hooks.UIEvents.CanvasManagerRenderOverlays = OXLEN_RECORD_DISPLAY_HOOK("CanvasManagerRenderOverlays");
    hooks.UIEvents.UIERenderOverlays = OXLEN_RECORD_HOOK("UIERenderOverlays");
    hooks.UIEvents.IMGUIRenderOverlays = OXLEN_RECORD_DISPLAY_HOOK("IMGUIRenderOverlays");
    hooks.FrameEvents.XRBeginFrame = OXLEN_RECORD_HOOK("XRBeginFrame");
    hooks.FrameEvents.XREndFrame = OXLEN_RECORD_HOOK("XREndFrame");
    hooks.FrameEvents.NewInputBeforeRenderUpdate = OXLEN_RECORD_HOOK("NewInputBeforeRenderUpdate");
    hooks.FrameEvents.OnBeforeRenderCallback = OXLEN_RECORD_HOOK("OnBeforeRenderCallback");
    hooks.CleanUp.TextRenderingGarbageCollect = OXLEN_RECORD_HOOK("TextRenderingGarbageCollect");

    for (const WrapperCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.EndFrame();
        s_RenderEvents.clear();
        c.call();
        EXPECT_EQ(s_RenderEvents, c.hooks);
    }
}

#undef OXLEN_RECORD_HOOK
#undef OXLEN_RECORD_DISPLAY_HOOK
} // namespace
