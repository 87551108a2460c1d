#include <climits>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Platform/Apple/AppleValues.h"
#include "Platform/Apple/Bundle.h"
#include "External/platkit/Tests/TemporaryDirectory.h"
#include "Platform/Apple/Tests/AppleTestSupport.h"

using namespace apple;

namespace
{
std::string RunningProgram()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

class BundleTest : public ::testing::Test
{
protected:
    void TearDown() override { Bundle::SetMainBundlePath(nullptr); }
    TemporaryDirectory m_Folder;
};
} // namespace

TEST_F(BundleTest, TheInfoDictionaryComesFromInfoPlist)
{
    WriteAppleTestFile(m_Folder.File("Info.plist"),
                       AppleTestPlist("<dict><key>CFBundleIdentifier</key><string>com.example.game</string>"
                                      "<key>CFBundleVersion</key><string>12</string>"
                                      "<key>CFBundleExecutable</key><string>Game</string></dict>"));
    WriteAppleTestFile(m_Folder.File("Game"), "program");
    WriteAppleTestFile(m_Folder.File("embedded.mobileprovision"), "profile");
    Ref<Bundle> bundle = Bundle::Open(m_Folder.Path().c_str());
    ASSERT_TRUE(bundle);
    ASSERT_NE(bundle->GetBundleIdentifier(), nullptr);
    EXPECT_EQ(bundle->GetBundleIdentifier()->GetUTF8(), "com.example.game");
    EXPECT_EQ(DynamicCast<String>(bundle->GetObjectForInfoDictionaryKey("CFBundleVersion"))->GetUTF8(), "12");
    EXPECT_EQ(bundle->GetObjectForInfoDictionaryKey("CFBundleShortVersionString"), nullptr);
    EXPECT_EQ(bundle->GetExecutablePath(), m_Folder.File("Game"));
    EXPECT_EQ(bundle->GetPathForResource("embedded", "mobileprovision"), m_Folder.File("embedded.mobileprovision"));
    EXPECT_EQ(bundle->GetPathForResource("Settings", "bundle"), "");
    EXPECT_EQ(bundle->GetPathForResource("Game", nullptr), m_Folder.File("Game"));
}

TEST_F(BundleTest, AMissingOrBrokenInfoPlistGivesAnEmptyDictionary)
{
    for (const char* contents : {"", "<plist><dict><key>cut", "<plist><array/></plist>"})
    {
        TemporaryDirectory folder;
        if (*contents != 0)
            WriteAppleTestFile(folder.File("Info.plist"), contents);
        Ref<Bundle> bundle = Bundle::Open(folder.Path().c_str());
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->GetInfoDictionary().GetCount(), 0u) << contents;
        EXPECT_EQ(bundle->GetBundleIdentifier(), nullptr);
        EXPECT_EQ(bundle->GetExecutablePath(), "");
    }
    EXPECT_FALSE(Bundle::Open(m_Folder.File("none").c_str()));
    WriteAppleTestFile(m_Folder.File("file"), "x");
    EXPECT_FALSE(Bundle::Open(m_Folder.File("file").c_str())) << "a file is no bundle";
    EXPECT_FALSE(Bundle::Open(nullptr));
}

TEST_F(BundleTest, TheMainBundleIsTheHostsFolderAndItsExecutableTheRunningProgram)
{
    const std::string program = RunningProgram();
    EXPECT_EQ(Bundle::GetMain()->GetBundlePath(), program.substr(0, program.rfind('/')));
    WriteAppleTestFile(m_Folder.File("Info.plist"),
                       AppleTestPlist("<dict><key>CFBundleIdentifier</key><string>main.id</string></dict>"));
    Ref<Bundle> before = Bundle::GetMain();
    Bundle::SetMainBundlePath(m_Folder.Path().c_str());
    Ref<Bundle> main = Bundle::GetMain();
    EXPECT_EQ(main->GetBundlePath(), m_Folder.Path());
    EXPECT_EQ(main->GetBundleIdentifier()->GetUTF8(), "main.id");
    EXPECT_EQ(main->GetExecutablePath(), program);
    EXPECT_EQ(Bundle::GetMain().Get(), main.Get()) << "the main bundle is made once";
    EXPECT_NE(before->GetBundlePath(), main->GetBundlePath()) << "a holder keeps the bundle it had";
}
