#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Platform/Apple/AppleCollections.h"
#include "Platform/Apple/Bundle.h"
#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/EmbeddedLaunch.h"
#include "PlatformDependent/iPhonePlayer/MobileProvision.h"
#include "PlatformDependent/iPhonePlayer/Tests/ApplicationInfoTestSupport.h"
#include "Runtime/Interfaces/IAnalytics.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// What the version setting answers; tests change it between requests.
std::string g_VersionSetting;

core::string TestVersionSetting()
{
    return core::string(g_VersionSetting.c_str());
}

const char kDevices[] = "<key>ProvisionedDevices</key><array><string>00008030-001A</string></array>";

std::string Entitlements(bool debuggable)
{
    return std::string("<key>Entitlements</key><dict><key>get-task-allow</key>") + (debuggable ? "<true/>" : "<false/>") +
           "</dict>";
}

class RecordingAnalytics : public IAnalytics
{
public:
    RecordingAnalytics() { SetIAnalytics(this); }
    ~RecordingAnalytics() override { SetIAnalytics(nullptr); }
    bool QueueEvent(const char* name, const char* text) override
    {
        events.push_back(std::string(name) + " " + text);
        return true;
    }
    bool GetUserOptOutStatus() const override { return false; }
    bool SetUserOptOutStatus(bool optOut) override { return optOut; }
    std::vector<std::string> events;
};
} // namespace

TEST(ApplicationInfo, TheVersionFallsBackToTheBuildNumberAndThenToTheSetting)
{
    const struct
    {
        const char* entries;
        const char* setting;
        const char* version;
        const char* buildNumber;
    } cases[] = {
        {"<key>CFBundleShortVersionString</key><string>1.2</string><key>CFBundleVersion</key><string>34</string>",
         "9.9", "1.2", "34"},
        {"<key>CFBundleVersion</key><string>34</string>", "9.9", "34", "34"},
        {"<key>CFBundleShortVersionString</key><integer>3</integer>", "9.9", "9.9", ""},
        {"", "9.9", "9.9", ""},
        {"", "", "", ""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.entries);
        TestApplicationBundle bundle(test.entries);
        g_VersionSetting = test.setting;
        ApplicationInfo info(bundle.Open(), &TestVersionSetting);
        EXPECT_EQ(info.GetVersion(), test.version);
        EXPECT_EQ(info.GetApplicationBuildNumber(), test.buildNumber);
    }
}

TEST(ApplicationInfo, AnEmptyAnswerIsLookedUpAgainAndAFoundOneKept)
{
    TestApplicationBundle bundle("<key>CFBundleIdentifier</key><string>com.example.game</string>");
    g_VersionSetting = "";
    ApplicationInfo info(bundle.Open(), &TestVersionSetting);
    EXPECT_EQ(info.GetVersion(), "");
    g_VersionSetting = "2.0";
    EXPECT_EQ(info.GetVersion(), "2.0") << "the settings were loaded since";
    g_VersionSetting = "3.0";
    EXPECT_EQ(info.GetVersion(), "2.0");
    EXPECT_EQ(info.GetApplicationIdentifier(), "com.example.game");
    EXPECT_EQ(ApplicationInfo(TestApplicationBundle("").Open()).GetApplicationIdentifier(), "");
}

TEST(ApplicationInfo, TheProfileDecidesTheInstallModeAndTheInstaller)
{
    const struct
    {
        const char* what;
        std::string profile;
        int mode;
        const char* installer;
    } cases[] = {
        {"all devices", "<key>ProvisionsAllDevices</key><true/>" + std::string(kDevices), kInstallModeEnterprise, ""},
        {"a development profile", kDevices + Entitlements(true), kInstallModeDeveloperBuild, ""},
        {"an ad hoc profile", kDevices + Entitlements(false), kInstallModeAdhoc, ""},
        {"devices without entitlements", kDevices, kInstallModeAdhoc, ""},
        {"no devices", "<key>ProvisionedDevices</key><array/>" + Entitlements(true), kInstallModeStore, "Apple Store"},
        {"all devices off", "<key>ProvisionsAllDevices</key><false/>", kInstallModeStore, "Apple Store"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        TestApplicationBundle bundle("");
        bundle.AddProfile(test.profile);
        ApplicationInfo info(bundle.Open());
        EXPECT_EQ(info.GetInstallMode(), test.mode);
        EXPECT_EQ(info.GetInstallerName(), test.installer);
    }
    TestApplicationBundle storeBundle("");
    ApplicationInfo store(storeBundle.Open());
    EXPECT_EQ(store.GetInstallMode(), kInstallModeStore) << "no profile";
    EXPECT_EQ(store.GetInstallerName(), "Apple Store");
}

TEST(ApplicationInfo, TheInstallModeIsDecidedOnce)
{
    TestApplicationBundle bundle("");
    bundle.AddProfile("<key>ProvisionsAllDevices</key><true/>");
    ApplicationInfo info(bundle.Open());
    EXPECT_EQ(info.GetInstallMode(), kInstallModeEnterprise);
    bundle.AddProfile(kDevices + Entitlements(true));
    EXPECT_EQ(info.GetInstallMode(), kInstallModeEnterprise);
}

TEST(ApplicationInfo, AnUnreadableProfileCountsAsAStoreInstall)
{
    const std::string whole = WrapInProfileEnvelope(AppleTestPlist("<dict><key>ProvisionsAllDevices</key><true/></dict>"));
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut off inside the list", whole.substr(0, whole.find("<true/>"))},
        {"cut off before the list's end", whole.substr(0, whole.find("</plist>") + 7)},
        {"no list at all", std::string("0\x82\x01\x00garbage", 12)},
        {"a list that is no dictionary", WrapInProfileEnvelope(AppleTestPlist("<array/>"))},
        {"larger than any profile",
         WrapInProfileEnvelope(AppleTestPlist("<dict><key>ProvisionsAllDevices</key><true/><key>Pad</key><string>" +
                                              std::string(iPhoneMobileProvisionUtil::kMaxProfileSize, 'x') +
                                              "</string></dict>"))},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        TestApplicationBundle bundle("");
        bundle.AddProfileBytes(test.bytes);
        LogCapture log;
        log.Expect(LogType_Error, "embedded.mobileprovision cannot be read");
        ApplicationInfo info(bundle.Open());
        EXPECT_EQ(info.GetInstallMode(), kInstallModeStore);
        EXPECT_EQ(info.GetInstallerName(), "Apple Store");
    }
}

TEST(ApplicationInfo, TheProfileIsCutOutOfTheEnvelopeBytes)
{
    const std::string list = AppleTestPlist("<dict><key>ProvisionsAllDevices</key><true/></dict>");
    // Text after the list that looks like another list must not be read into it.
    const std::string bytes = WrapInProfileEnvelope(list) + "<plist><dict><key>Other</key></dict></plist>";
    const apple::Ref<apple::Dictionary> profile =
        iPhoneMobileProvisionUtil::ReadProfile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->GetCount(), 1u);
    EXPECT_EQ(InstallModeFromProfile(profile.Get()), kInstallModeEnterprise);
    EXPECT_FALSE(iPhoneMobileProvisionUtil::ReadProfile(nullptr, 0));
    EXPECT_EQ(InstallModeFromProfile(nullptr), kInstallModeStore);
}

TEST(ApplicationInfo, TracesOfAnUnsandboxedSystemAreProbedOnce)
{
    TemporaryDirectory root;
    EXPECT_EQ(ProbeSandboxType(root.Path().c_str()), kSandboxTypeSandboxed);
    ASSERT_EQ(mkdir(root.Path("Applications").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(root.Path("Applications/Cydia.app").c_str(), 0755), 0);
    EXPECT_EQ(ProbeSandboxType(root.Path().c_str()), kSandboxTypeNotSandboxed);

    ApplicationInfo info(TestApplicationBundle("").Open());
    const int type = info.GetSandboxType();
    EXPECT_EQ(type, ProbeSandboxType(""));
    EXPECT_EQ(info.GetSandboxType(), type);
}

TEST(ApplicationInfo, AnEmbeddedLaunchIsReportedAsOneAnalyticsEvent)
{
    EXPECT_FALSE(SendEmbeddedLaunchEvent(1, 0)) << "nothing takes it without analytics";
    RecordingAnalytics analytics;
    OxlenSendEmbeddedLaunchEvent(3);
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0], "embeddedLaunch { \"launch_type\": 3, \"launch_process_type\": 0 }");
}
