// Platform events wait for their delivery point, and any number of raises before it make one
// delivery.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/DeferredPlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/Tests/ScreenTestSupport.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerLoopNativeSteps.h"

namespace
{
std::vector<std::string> g_PauseMessages;

void RecordPauseMessage(void*, int, MessageData& data)
{
    g_PauseMessages.push_back(data.GetData<bool>() ? "pause" : "resume");
}

class DeferredPlatformEventsTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        MessageHandler& handler = MessageHandler::Get();
        handler.RegisterMessageCallback(TypeOf<TestComponent>(), kPlayerPause, &RecordPauseMessage, TypeOf<bool>());
        handler.ResolveCallbacks();
        AddTestComponent(*MakeGameObject("Listener", true), "listener");
        g_PauseMessages.clear();
    }
};

TEST_F(DeferredPlatformEventsTest, APauseOrAResumeIsSentOnceAtTheNextFrame)
{
    iphone::ShouldFireWillPause();
    iphone::ShouldFireWillPause();
    EXPECT_TRUE(iphone::IsPauseScheduled());
    EXPECT_FALSE(iphone::IsResumeScheduled());
    EXPECT_TRUE(g_PauseMessages.empty()) << "nothing is sent before the frame";
    InitPlayerLoopCallbacks();
    ASSERT_NE(gPlayerLoopCallbacks.EarlyUpdate.DeliverIosPlatformEvents, nullptr);
    gPlayerLoopCallbacks.EarlyUpdate.DeliverIosPlatformEvents();
    gPlayerLoopCallbacks.EarlyUpdate.DeliverIosPlatformEvents();
    EXPECT_EQ(g_PauseMessages, std::vector<std::string>{"pause"});
    EXPECT_FALSE(iphone::IsPauseScheduled());

    iphone::ShouldFireWillResume();
    EXPECT_TRUE(iphone::IsResumeScheduled());
    iphone::DeliverOxlenUIEvents();
    EXPECT_EQ(g_PauseMessages, std::vector<std::string>{"pause"}) << "the host's point sends no message";
    iphone::DeliverPlatformEvents();
    EXPECT_EQ(g_PauseMessages, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_TRUE(TakeHostCalls().empty());
}

TEST_F(DeferredPlatformEventsTest, HostEventsReachTheHostOnceEachInTheirOrder)
{
    const struct
    {
        void (*raise)();
        int times;
    } raises[] = {
        {&iphone::DeferSystemGesturesChanged, 2}, {&OxlenShouldCreateReplayKitOverlay, 1},
        {&iphone::HideHomeButtonChanged, 3},      {&iphone::ShouldFireShowKeyboard, 2},
    };
    for (const auto& raise : raises)
        for (int i = 0; i < raise.times; ++i)
            raise.raise();
    iphone::DeliverPlatformEvents();
    EXPECT_TRUE(TakeHostCalls().empty()) << "the frame's point calls no host";
    EXPECT_TRUE(g_PauseMessages.empty());

    OxlenDeliverUIEvents();
    EXPECT_EQ(TakeHostCalls(),
              (std::vector<std::string>{"keyboard show", "home button", "system gestures", "overlay"}));
    OxlenDeliverUIEvents();
    EXPECT_TRUE(TakeHostCalls().empty());

    iphone::HideHomeButtonChanged();
    OxlenDeliverUIEvents();
    EXPECT_EQ(TakeHostCalls(), std::vector<std::string>{"home button"});
}
} // namespace
