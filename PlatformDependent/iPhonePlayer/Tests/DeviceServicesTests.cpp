#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Apple/ClassRegistry.h"
#include "Platform/Apple/Reachability.h"
#include "Platform/Apple/SharedApplication.h"
#include "PlatformDependent/iPhonePlayer/DeviceServices.h"
#include "PlatformDependent/iPhonePlayer/InternetReachability.h"
#include "PlatformDependent/iPhonePlayer/LoadPluginIOS.h"
#include "PlatformDependent/iPhonePlayer/SystemInfoDevice.h"

TEST(DeviceServices, VibrationPlaysTheVibrationSoundOnAnIPhone)
{
    std::vector<uint32_t> played;
    apple::SetSystemSoundHandler([&](uint32_t sound) { played.push_back(sound); });
    Vibrate();
    apple::SetSystemSoundHandler(nullptr);
    EXPECT_EQ(played, std::vector<uint32_t>{4095});
    EXPECT_EQ(iphone::SupportsVibration(), std::string(systeminfo::GetDeviceModel()).rfind("iPhone", 0) == 0);
}

TEST(DeviceServices, TheIdleTimerIsTheOppositeOfTheApplicationsDisabledFlag)
{
    EXPECT_TRUE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(false);
    EXPECT_TRUE(apple::IsIdleTimerDisabled());
    EXPECT_FALSE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(true);
    EXPECT_FALSE(apple::IsIdleTimerDisabled());
}

TEST(DeviceServices, OnlyAddressesReachThePlatform)
{
    std::vector<std::string> opened;
    apple::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
    for (const char* url : {"https://example.com/a?b=c", "mailto:someone@example.com", "", "no scheme",
                            "://missing", "1http://x", "https://with space"})
        OpenURL(core::string(url));
    apple::SetOpenURLHandler(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a?b=c", "mailto:someone@example.com"}));
}

TEST(DeviceServices, ReachabilityFollowsTheFlags)
{
    constexpr uint32_t reachable = apple::kReachabilityFlagReachable;
    constexpr uint32_t required = apple::kReachabilityFlagConnectionRequired;
    constexpr uint32_t carrier = apple::kReachabilityFlagIsWWAN;
    const struct
    {
        bool read;
        uint32_t flags;
        int answer;
    } cases[] = {
        {false, reachable, kNotReachable},
        {true, 0, kNotReachable},
        {true, carrier, kNotReachable},
        {true, reachable, kReachableViaLocalAreaNetwork},
        {true, reachable | carrier, kReachableViaCarrierDataNetwork},
        {true, reachable | required, kNotReachable},
        {true, reachable | required | carrier, kReachableViaCarrierDataNetwork},
    };
    for (const auto& test : cases)
        EXPECT_EQ(InternetReachabilityFromFlags(test.read, test.flags), test.answer) << test.read << " " << test.flags;
    const int machine = GetInternetReachability();
    EXPECT_TRUE(machine >= kNotReachable && machine <= kReachableViaLocalAreaNetwork);
}

TEST(DeviceServices, APluginClassStartsOnlyWhenItAnswersLoadPlugin)
{
    int loads = 0;
    int others = 0;
    ASSERT_TRUE(apple::RegisterClass("TestLinkedPlugin", {{"loadPlugin", [&] { ++loads; }}}));
    ASSERT_TRUE(apple::RegisterClass("TestOtherClass", {{"start", [&] { ++others; }}}));
    EXPECT_TRUE(PLATFORM_LoadPlugin_IOS("TestLinkedPlugin"));
    EXPECT_FALSE(PLATFORM_LoadPlugin_IOS("TestOtherClass"));
    EXPECT_FALSE(PLATFORM_LoadPlugin_IOS("TestMissingClass"));
    EXPECT_FALSE(PLATFORM_LoadPlugin_IOS(nullptr));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(others, 0) << "nothing is called on a class without loadPlugin";
    apple::UnregisterClass("TestLinkedPlugin");
    apple::UnregisterClass("TestOtherClass");
}
