#include <string>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "PlatformDependent/iPhonePlayer/SystemInfoDevice.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"

namespace
{
class SystemInfoBindingsTest : public ExportBindingsTest
{
protected:
    template <typename Result>
    static Result CallSystemInfo(const std::string& member)
    {
        Result result{};
        const std::string raised =
            RunScript([&] { result = InternalCall<Result()>(("OxlenEngine.SystemInfo::" + member).c_str())(); });
        EXPECT_EQ(raised, "") << member;
        return result;
    }

    static std::string SystemInfoText(const std::string& member)
    {
        NatrunString* text = CallSystemInfo<NatrunString*>(member);
        EXPECT_NE(text, nullptr) << member;
        return text != nullptr ? TextOf(text) : "";
    }
};

TEST_F(SystemInfoBindingsTest, DeviceAndPlatformAnswers)
{
    const struct
    {
        const char* member;
        int expected;
    } numbers[] = {
        {"GetBatteryStatus", 0},
        {"GetOperatingSystemFamily", 0},
        {"GetProcessorCount", systeminfo::GetProcessorCount()},
        {"GetPhysicalMemoryMB", systeminfo::GetPhysicalMemoryMB()},
        {"GetProcessorFrequencyMHz", systeminfo::GetProcessorFrequencyMHz()},
        {"GetDeviceType", 1},
    };
    for (const auto& entry : numbers)
        EXPECT_EQ(CallSystemInfo<int>(entry.member), entry.expected) << entry.member;

    const struct
    {
        const char* member;
        unsigned char expected;
    } flags[] = {
        {"SupportsAccelerometer", 1}, {"SupportsLocationService", 1}, {"IsGyroAvailable", 0},
        {"SupportsVibration", 0},     {"SupportsAudio", 1},
    };
    for (const auto& entry : flags)
        EXPECT_EQ(CallSystemInfo<unsigned char>(entry.member), entry.expected) << entry.member;

    EXPECT_EQ(CallSystemInfo<float>("GetBatteryLevel"), -1.0f);
    EXPECT_EQ(SystemInfoText("GetOperatingSystem"), "iOS 17.0");
    EXPECT_EQ(SystemInfoText("GetDeviceModel"), "iPhone");
    EXPECT_EQ(SystemInfoText("GetDeviceName"), systeminfo::GetDeviceName());
    EXPECT_EQ(SystemInfoText("GetDeviceUniqueIdentifier").size(), 36u);
    EXPECT_FALSE(SystemInfoText("GetProcessorType").empty());
}

TEST_F(SystemInfoBindingsTest, EveryMemberIsRefusedOffTheMainThread)
{
    CallFamily calls;
    for (const char* member : {"GetBatteryLevel", "GetOperatingSystem", "GetProcessorCount", "GetDeviceName",
                               "SupportsAccelerometer", "GetDeviceType"})
    {
        const std::string name = std::string("OxlenEngine.SystemInfo::") + member;
        calls.emplace_back(member, [name](NatrunObject*) { InternalCall<void()>(name.c_str())(); });
    }
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
}

TEST(SystemInfoDevice, TheLanguageComesFromThePreferredCode)
{
    EXPECT_EQ(systeminfo::GetSystemLanguage(), 10) << "the stand-in prefers English";
}
} // namespace
