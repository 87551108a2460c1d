#pragma once
// Shared by the tests of the screen, the display list cache and the deferred platform events: a host
// whose display, orientation and notification call-outs record what the library asks, the running
// managed runtime, and an empty display cache, view record and screen manager for each test.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/DeferredPlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/HostCalloutSetters.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ViewInfo.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

struct ScreenTestHost
{
    std::vector<std::string> calls;
    std::map<void*, std::pair<int, int>> renderingResolutions;
    int resolutionQueries = 0;
    int supportsUpsideDown = 1;
    // Bit n for screen orientation n: 1 to 4.
    int supportedOrientations = 0x1e;
};

inline ScreenTestHost& TheScreenTestHost()
{
    static ScreenTestHost host;
    return host;
}

// The recorded name of a display handle: 'A' + its offset from the first test display.
inline char s_ScreenTestDisplays[9];
inline void* ScreenTestDisplay(char name)
{
    return &s_ScreenTestDisplays[name - 'A'];
}
inline std::string ScreenTestDisplayName(void* display)
{
    return display == nullptr ? "null" : std::string(1, char('A' + (static_cast<char*>(display) - s_ScreenTestDisplays)));
}

namespace screentesthost
{
inline void Record(const std::string& call)
{
    TheScreenTestHost().calls.push_back(call);
}
inline void RenderingResolution(void* display, int* width, int* height)
{
    ++TheScreenTestHost().resolutionQueries;
    const auto found = TheScreenTestHost().renderingResolutions.find(display);
    *width = found != TheScreenTestHost().renderingResolutions.end() ? found->second.first : 640;
    *height = found != TheScreenTestHost().renderingResolutions.end() ? found->second.second : 480;
}
inline void SystemResolution(void* display, int* width, int* height)
{
    *width = display == ScreenTestDisplay('A') ? 2732 : 1920;
    *height = display == ScreenTestDisplay('A') ? 2048 : 1080;
}
// The surfaces stand for themselves: the first two test displays' addresses.
inline void RenderingBuffers(void*, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    *color = reinterpret_cast<RenderSurfaceBase*>(ScreenTestDisplay('A'));
    *depth = reinterpret_cast<RenderSurfaceBase*>(ScreenTestDisplay('B'));
}
inline int DisplayActive(void* display)
{
    return display == ScreenTestDisplay('A') ? 1 : 0;
}
inline void ActivateScreen(void* display)
{
    Record("activate " + ScreenTestDisplayName(display));
}
inline void SetRenderingResolution(void* display, int width, int height)
{
    Record("resolution " + ScreenTestDisplayName(display) + " " + std::to_string(width) + "x" +
           std::to_string(height));
}
inline void KeyboardShow()
{
    Record("keyboard show");
}
inline void HomeButtonChange()
{
    Record("home button");
}
inline void SystemGesturesChange()
{
    Record("system gestures");
}
inline void ReplayKitOverlay()
{
    Record("overlay");
}
inline int SupportsUpsideDown()
{
    return TheScreenTestHost().supportsUpsideDown;
}
inline int SupportedOrientations()
{
    return TheScreenTestHost().supportedOrientations;
}
inline int RefreshRate()
{
    return 120;
}
} // namespace screentesthost

// Installs the recording host's bodies, with a fresh record.
inline void InstallScreenTestHost()
{
    TheScreenTestHost() = ScreenTestHost();
    SetOxlenDisplayManager_DisplaySystemResolutionBody(&screentesthost::SystemResolution);
    SetOxlenDisplayManager_DisplayRenderingBuffersBody(&screentesthost::RenderingBuffers);
    SetOxlenDisplayManager_DisplayRenderingResolutionBody(&screentesthost::RenderingResolution);
    SetOxlenDisplayManager_DisplayActiveBody(&screentesthost::DisplayActive);
    SetOxlenActivateScreenForRenderingBody(&screentesthost::ActivateScreen);
    SetOxlenDisplayManager_SetRenderingResolutionBody(&screentesthost::SetRenderingResolution);
    SetOxlenKeyboard_ShowBody(&screentesthost::KeyboardShow);
    SetOxlenNotifyHideHomeButtonChangeBody(&screentesthost::HomeButtonChange);
    SetOxlenNotifyDeferSystemGesturesChangeBody(&screentesthost::SystemGesturesChange);
    SetOxlenReplayKitCreateOverlayWindowBody(&screentesthost::ReplayKitOverlay);
    SetOxlenDeviceSupportsUpsideDownBody(&screentesthost::SupportsUpsideDown);
    SetOxlenDeviceSupportedOrientationsBody(&screentesthost::SupportedOrientations);
    SetOxlenMainScreenRefreshRateBody(&screentesthost::RefreshRate);
}

class ScreenTest : public ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        InstallScreenTestHost();
        ClearDisplayListCache();
        g_ViewInfo = ViewInfo();
        InitScreenManager();
        // Flags an earlier test raised and left.
        iphone::DeliverPlatformEvents();
        iphone::DeliverOxlenUIEvents();
        TheScreenTestHost().calls.clear();
    }

    void TearDown() override
    {
        ReleaseScreenManager();
        ScriptingManagerTest::TearDown();
    }

    static ScreenManagerIPhone& Screen() { return static_cast<ScreenManagerIPhone&>(GetScreenManager()); }

    static std::vector<std::string> TakeHostCalls()
    {
        std::vector<std::string> calls;
        calls.swap(TheScreenTestHost().calls);
        return calls;
    }
};
