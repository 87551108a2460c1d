// The internal calls of OxlenEngine.Cursor: the texture a script sets, the visibility that cannot
// change on this platform, the lock mode, and the main-thread guard of every call.
#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/Cursor.h"
#include "Runtime/Math/Vector2.h"

namespace
{
using SetCursorCall = void(NatrunObject*, const Vector2f&, int);
using GetBoolCall = unsigned char();
using SetBoolCall = void(unsigned char);
using GetIntCall = int();
using SetIntCall = void(int);

using CursorBindingsTest = ExportBindingsTest;

TEST_F(CursorBindingsTest, TheCallsSetTheCursorAndAnswerVisibilityAndLock)
{
    Texture2D* texture = Make<Texture2D>();
    const Vector2f hotSpot(2, 3);
    auto setCursor = InternalCall<SetCursorCall>("OxlenEngine.Cursor::SetCursor_Injected");
    EXPECT_EQ(RunScript([&] { setCursor(WrapperOf(texture), hotSpot, kCursorModeAuto); }), "");
    EXPECT_EQ(Cursors::GetCurrentCursor().textureInstanceID, texture->GetInstanceID());
    EXPECT_EQ(Cursors::GetCurrentCursor().hotSpot.y, 3.0f);
    EXPECT_EQ(RunScript([&] { setCursor(nullptr, hotSpot, kCursorModeAuto); }), "");
    EXPECT_EQ(Cursors::GetCurrentCursor().textureInstanceID, Cursors::GetDefaultCursor().textureInstanceID);
    // An object that is no texture sets none.
    EXPECT_EQ(RunScript([&] { setCursor(WrapperOf(Make<TestNamedAsset>()), hotSpot, kCursorModeAuto); }), "");
    EXPECT_EQ(Cursors::GetCurrentCursor().textureInstanceID, Cursors::GetDefaultCursor().textureInstanceID);

    unsigned char visible = 0;
    int lock = -1;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<SetBoolCall>("OxlenEngine.Cursor::set_visible")(0);
                      visible = InternalCall<GetBoolCall>("OxlenEngine.Cursor::get_visible")();
                      InternalCall<SetIntCall>("OxlenEngine.Cursor::set_lockState")(kCursorLockConfined);
                      lock = InternalCall<GetIntCall>("OxlenEngine.Cursor::get_lockState")();
                      InternalCall<SetIntCall>("OxlenEngine.Cursor::set_lockState")(kCursorLockNone);
                  }),
              "");
    EXPECT_EQ(visible, 1) << "always shown here";
    EXPECT_EQ(lock, kCursorLockConfined);
    EXPECT_EQ(Cursors::GetLockCursor(), kCursorLockNone);

    const CallFamily calls = {
        {"SetCursor_Injected", [&](NatrunObject*) { setCursor(nullptr, hotSpot, 0); }},
        {"get_visible", [](NatrunObject*) { InternalCall<GetBoolCall>("OxlenEngine.Cursor::get_visible")(); }},
        {"set_visible", [](NatrunObject*) { InternalCall<SetBoolCall>("OxlenEngine.Cursor::set_visible")(1); }},
        {"get_lockState", [](NatrunObject*) { InternalCall<GetIntCall>("OxlenEngine.Cursor::get_lockState")(); }},
        {"set_lockState", [](NatrunObject*) { InternalCall<SetIntCall>("OxlenEngine.Cursor::set_lockState")(1); }},
    };
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
    EXPECT_EQ(Cursors::GetLockCursor(), kCursorLockNone) << "a refused call changes nothing";
}
} // namespace
