// The internal calls of OxlenEngine.Display: each forwards to the display manager or the host's
// display call-outs; a display the cache has no slot for (a zero handle) does nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/Tests/ScreenTestSupport.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"

namespace
{
using DisplaySizeCall = void(void*, int*, int*);
using DisplayFlagCall = unsigned char(void*);

struct DisplayRenderBuffer
{
    int32_t renderTextureInstanceID;
    void* bufferPtr;
};

class DisplayBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        InstallScreenTestHost();
    }

    static std::string DisplaySize(const char* member, void* display)
    {
        int width = -1, height = -1;
        const std::string raised = RunScript(
            [&] { InternalCall<DisplaySizeCall>((std::string("OxlenEngine.Display::") + member).c_str())(display, &width, &height); });
        EXPECT_EQ(raised, "") << member;
        return std::to_string(width) + "x" + std::to_string(height);
    }

    static int DisplayFlag(const char* member, void* display)
    {
        unsigned char flag = 9;
        EXPECT_EQ(RunScript([&] {
                      flag = InternalCall<DisplayFlagCall>((std::string("OxlenEngine.Display::") + member).c_str())(
                          display);
                  }),
                  "")
            << member;
        return flag;
    }
};

TEST_F(DisplayBindingsTest, TheCallsForwardToTheDisplayManagerAndTheHost)
{
    void* const a = ScreenTestDisplay('A');
    void* const b = ScreenTestDisplay('B');
    const struct
    {
        const char* member;
        void* display;
        const char* size;
    } sizes[] = {
        {"GetSystemExtImpl", a, "2732x2048"},
        {"GetSystemExtImpl", b, "1920x1080"},
        {"GetSystemExtImpl", nullptr, "0x0"},
        {"GetRenderingExtImpl", a, "640x480"},
        {"GetRenderingExtImpl", nullptr, "0x0"},
    };
    for (const auto& entry : sizes)
        EXPECT_EQ(DisplaySize(entry.member, entry.display), entry.size) << entry.member;

    const struct
    {
        const char* member;
        void* display;
        int answer;
    } flags[] = {
        {"GetActiveImpl", a, 1},
        {"GetActiveImpl", b, 0},
        {"GetActiveImpl", nullptr, 0},
        {"RequiresBlitToBackbufferImpl", a, 0},
        {"RequiresSrgbBlitToBackbufferImpl", a, 0},
    };
    for (const auto& entry : flags)
        EXPECT_EQ(DisplayFlag(entry.member, entry.display), entry.answer) << entry.member;

    DisplayRenderBuffer color{5, nullptr}, depth{6, nullptr};
    const RefreshRate rate{60, 1};
    int relativeX = 7, relativeY = 7, relative = -1;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<void(void*, DisplayRenderBuffer*, DisplayRenderBuffer*)>(
                          "OxlenEngine.Display::GetRenderingBuffersImpl")(b, &color, &depth);
                      InternalCall<void(void*, int, int)>("OxlenEngine.Display::SetRenderingResolutionImpl")(b, 800,
                                                                                                            600);
                      InternalCall<void(void*, int, int, const RefreshRate&)>(
                          "OxlenEngine.Display::ActivateDisplayImpl_Injected")(b, 0, 1080, rate);
                      InternalCall<void(void*, int, int, const RefreshRate&)>(
                          "OxlenEngine.Display::ActivateDisplayImpl_Injected")(nullptr, 1, 1, rate);
                      InternalCall<void(void*, int, int)>("OxlenEngine.Display::SetRenderingResolutionImpl")(
                          nullptr, 1, 1);
                      InternalCall<void(void*, int, int, int, int)>("OxlenEngine.Display::SetParamsImpl")(a, 1, 2, 3,
                                                                                                          4);
                      relative = InternalCall<int(int, int, int*, int*)>("OxlenEngine.Display::RelativeMouseAtImpl")(
                          10, 20, &relativeX, &relativeY);
                  }),
              "");
    EXPECT_EQ(color.bufferPtr, a);
    EXPECT_EQ(depth.bufferPtr, b);
    EXPECT_EQ(color.renderTextureInstanceID, 5) << "only the buffer pointer is written";
    EXPECT_EQ(relative, 0);
    EXPECT_EQ(relativeX, 0);
    EXPECT_EQ(relativeY, 0);
    EXPECT_EQ(TheScreenTestHost().calls, (std::vector<std::string>{"resolution B 800x600", "activate B"}));

    const CallFamily calls = {
        {"GetSystemExtImpl",
         [](NatrunObject*)
         {
             int w, h;
             InternalCall<DisplaySizeCall>("OxlenEngine.Display::GetSystemExtImpl")(nullptr, &w, &h);
         }},
        {"GetRenderingExtImpl",
         [](NatrunObject*)
         {
             int w, h;
             InternalCall<DisplaySizeCall>("OxlenEngine.Display::GetRenderingExtImpl")(nullptr, &w, &h);
         }},
        {"GetRenderingBuffersImpl",
         [](NatrunObject*)
         {
             DisplayRenderBuffer c{}, d{};
             InternalCall<void(void*, DisplayRenderBuffer*, DisplayRenderBuffer*)>(
                 "OxlenEngine.Display::GetRenderingBuffersImpl")(nullptr, &c, &d);
         }},
        {"SetRenderingResolutionImpl",
         [](NatrunObject*)
         { InternalCall<void(void*, int, int)>("OxlenEngine.Display::SetRenderingResolutionImpl")(nullptr, 1, 1); }},
        {"ActivateDisplayImpl_Injected",
         [&](NatrunObject*)
         {
             InternalCall<void(void*, int, int, const RefreshRate&)>(
                 "OxlenEngine.Display::ActivateDisplayImpl_Injected")(nullptr, 1, 1, rate);
         }},
        {"SetParamsImpl",
         [](NatrunObject*)
         { InternalCall<void(void*, int, int, int, int)>("OxlenEngine.Display::SetParamsImpl")(nullptr, 1, 2, 3, 4); }},
        {"RelativeMouseAtImpl",
         [](NatrunObject*)
         {
             int x, y;
             InternalCall<int(int, int, int*, int*)>("OxlenEngine.Display::RelativeMouseAtImpl")(1, 2, &x, &y);
         }},
        {"GetActiveImpl", [](NatrunObject*) { InternalCall<DisplayFlagCall>("OxlenEngine.Display::GetActiveImpl")(nullptr); }},
        {"RequiresBlitToBackbufferImpl",
         [](NatrunObject*) { InternalCall<DisplayFlagCall>("OxlenEngine.Display::RequiresBlitToBackbufferImpl")(nullptr); }},
        {"RequiresSrgbBlitToBackbufferImpl",
         [](NatrunObject*)
         { InternalCall<DisplayFlagCall>("OxlenEngine.Display::RequiresSrgbBlitToBackbufferImpl")(nullptr); }},
    };
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
}
} // namespace
