// The host call-outs: the library's thunks pass each call to the body the host installed last, and
// a call-out the host never installed is reported once and answered neutrally.
#include <string>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/HostCalloutSetters.h"
#include "PlatformDependent/iPhonePlayer/HostCallouts.h"
#include "PlatformDependent/iPhonePlayer/HostFolders.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
int s_GyroIndexSeen = -1;
float s_AccuracySeen = 0.0f;

int FirstCPUCount()
{
    return 3;
}

int SecondCPUCount()
{
    return 7;
}

int GyroEnabledEcho(int gyroIndex)
{
    s_GyroIndexSeen = gyroIndex;
    return gyroIndex == 2 ? 1 : 0;
}

void RecordAccuracy(float accuracy)
{
    s_AccuracySeen = accuracy;
}

std::string MissingLine(const char* name)
{
    return std::string("host call-out ") + name + " is not installed";
}
} // namespace

TEST(HostCallouts, InstallingTwiceKeepsTheSecondBody)
{
    SetOxlenDeviceCPUCountBody(&FirstCPUCount);
    EXPECT_EQ(OxlenDeviceCPUCount(), 3);
    SetOxlenDeviceCPUCountBody(&SecondCPUCount);
    EXPECT_EQ(OxlenDeviceCPUCount(), 7);
    SetOxlenDeviceCPUCountBody(nullptr);
}

TEST(HostCallouts, ThunksPassArgumentsAndAnswersUnchanged)
{
    SetOxlenIsGyroEnabledBody(&GyroEnabledEcho);
    SetLocationServiceSetDesiredAccuracyBody(&RecordAccuracy);
    EXPECT_EQ(OxlenIsGyroEnabled(2), 1);
    EXPECT_EQ(s_GyroIndexSeen, 2);
    EXPECT_EQ(OxlenIsGyroEnabled(5), 0);
    EXPECT_EQ(s_GyroIndexSeen, 5);
    LocationService::SetDesiredAccuracy(12.5f);
    EXPECT_EQ(s_AccuracySeen, 12.5f);
    SetOxlenIsGyroEnabledBody(nullptr);
    SetLocationServiceSetDesiredAccuracyBody(nullptr);
}

// Each call-out here is used by no other test of this executable: the report is once per process.
TEST(HostCallouts, AMissingCalloutIsReportedOnceAndAnswersNeutrally)
{
    LogCapture log;
    const char* names[] = {"OxlenReplayKitIsRecording", "OxlenGetGyroUpdateInterval", "OxlenSystemName",
                           "OxlenSelectedRenderingAPI", "OxlenKeyboard_GetSelection",
                           "LocationService::IsHeadingAvailable", "OxlenFontFallbacks"};
    for (const char* name : names)
        log.Expect(LogType_Error, MissingLine(name));
    for (int call = 0; call < 2; ++call)
    {
        SCOPED_TRACE(call);
        EXPECT_EQ(OxlenReplayKitIsRecording(), 0);
        EXPECT_EQ(OxlenGetGyroUpdateInterval(0), 0.0f);
        EXPECT_EQ(OxlenSystemName(), nullptr);
        // Without a host that says otherwise nothing renders.
        EXPECT_EQ(OxlenSelectedRenderingAPI(), -1);
        int location = 4, length = 5;
        OxlenKeyboard_GetSelection(&location, &length);
        EXPECT_EQ(location, 4);
        EXPECT_EQ(length, 5);
        EXPECT_FALSE(LocationService::IsHeadingAvailable());
        const char* const* fonts = OxlenFontFallbacks();
        ASSERT_NE(fonts, nullptr);
        EXPECT_EQ(fonts[0], nullptr);
    }
    const std::vector<std::string> errors = log.Texts(LogType_Error);
    ASSERT_EQ(errors.size(), std::size(names));
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_NE(errors[i].find(MissingLine(names[i])), std::string::npos) << errors[i];
}

TEST(HostFolders, StoredFoldersAreTheFolderCalloutsAnswers)
{
    ASSERT_TRUE(SetHostFolders("/bundle", "/home/Library", "/home/Library/Caches", nullptr));
    EXPECT_STREQ(OxlenDataBundleDir(), "/bundle");
    EXPECT_STREQ(OxlenLibraryDir(), "/home/Library");
    EXPECT_STREQ(OxlenCachesDir(), "/home/Library/Caches");
    EXPECT_STREQ(OxlenDocumentsDir(), "");
    const std::string tooLong(kMaxHostFolderLength + 1, 'a');
    EXPECT_FALSE(SetHostFolders("/other", nullptr, nullptr, tooLong.c_str()));
    EXPECT_STREQ(OxlenDataBundleDir(), "/bundle");
    ASSERT_TRUE(SetHostFolders(nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ(OxlenDataBundleDir(), "");
}
