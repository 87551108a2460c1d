// Player preferences: the key rule, typed reads that fall back to the caller's default, the
// settings bundle's defaults with their child panes, the delete-all with its callbacks, and values
// kept from one run of the program to the next.
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Apple/Bundle.h"
#include "Platform/Apple/FileManager.h"
#include "Platform/Apple/Tests/AppleTestSupport.h"
#include "Platform/Apple/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::string MakePrefsTestFolder()
{
    char pattern[] = "/tmp/oxlen-prefs-XXXXXX";
    const char* folder = mkdtemp(pattern);
    return folder != nullptr ? folder : "";
}

// One specifier of a settings pane: a key with its default, or a child pane.
std::string DefaultSpecifier(const std::string& key, const std::string& value)
{
    return "<dict><key>Type</key><string>PSTextFieldSpecifier</string><key>Key</key><string>" + key +
           "</string><key>DefaultValue</key>" + value + "</dict>";
}

std::string ChildSpecifier(const std::string& file)
{
    return "<dict><key>Type</key><string>PSChildPaneSpecifier</string><key>Title</key><string>More</string>"
           "<key>File</key><string>" +
           file + "</string></dict>";
}

std::string Pane(const std::string& specifiers)
{
    return AppleTestPlist("<dict><key>PreferenceSpecifiers</key><array>" + specifiers + "</array></dict>");
}

class PlayerPrefsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = MakePrefsTestFolder();
        ASSERT_FALSE(m_Folder.empty());
        m_Store = std::make_unique<apple::UserDefaults>(StorePath());
        PlayerPrefs::SetStore(m_Store.get());
    }
    void TearDown() override
    {
        PlayerPrefs::SetStore(nullptr);
        apple::Bundle::SetMainBundlePath(nullptr);
        system(("rm -rf '" + m_Folder + "'").c_str());
    }

    std::string StorePath() const { return m_Folder + "/prefs.plist"; }

    // An application bundle whose settings bundle holds the panes, by name.
    void InstallSettingsBundle(const std::vector<std::pair<std::string, std::string>>& panes)
    {
        const std::string app = m_Folder + "/Game.app";
        const std::string settings = app + "/Settings.bundle";
        ASSERT_EQ(system(("mkdir -p '" + settings + "'").c_str()), 0);
        for (const auto& [name, text] : panes)
            WriteAppleTestFile(settings + "/" + name + ".plist", text);
        apple::Bundle::SetMainBundlePath(app.c_str());
    }

    std::string m_Folder;
    std::unique_ptr<apple::UserDefaults> m_Store;
};

TEST_F(PlayerPrefsTest, AReadOfTheWrongKindAnswersTheDefault)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("count", 5));
    EXPECT_TRUE(PlayerPrefs::SetFloat("speed", 2.5f));
    EXPECT_TRUE(PlayerPrefs::SetString("name", "Ada"));
    const struct
    {
        const char* key;
        int intRead;
        float floatRead;
        const char* stringRead;
    } reads[] = {
        {"count", 5, 1.5f, "none"},
        {"speed", 7, 2.5f, "none"},
        {"name", 7, 1.5f, "Ada"},
        {"missing", 7, 1.5f, "none"},
    };
    for (const auto& read : reads)
    {
        EXPECT_EQ(PlayerPrefs::GetInt(read.key, 7), read.intRead) << read.key;
        EXPECT_EQ(PlayerPrefs::GetFloat(read.key, 1.5f), read.floatRead) << read.key;
        EXPECT_EQ(PlayerPrefs::GetString(read.key, "none"), read.stringRead) << read.key;
    }
    EXPECT_TRUE(PlayerPrefs::HasKey("speed"));
    PlayerPrefs::DeleteKey("speed");
    EXPECT_FALSE(PlayerPrefs::HasKey("speed"));
}

TEST_F(PlayerPrefsTest, AnAtInAKeyIsStoredAsAnUnderscore)
{
    PlayerPrefs::SetString("user@home", "here");
    EXPECT_EQ(PlayerPrefs::GetString("user_home", ""), "here");
    EXPECT_TRUE(PlayerPrefs::HasKey("user_home"));
    EXPECT_EQ(GetPreferencesKey("a@b@c"), "a_b_c");
    PlayerPrefs::SetInt("user_home", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("user@home", 0), 3) << "one key";
}

TEST_F(PlayerPrefsTest, SettingsBundleDefaultsAnswerAndSurviveADeleteAll)
{
    InstallSettingsBundle({
        {"Root", Pane(DefaultSpecifier("volume", "<real>0.75</real>") + ChildSpecifier("Advanced") +
                      DefaultSpecifier("nickname", "<string>Player</string>"))},
        {"Advanced", Pane(DefaultSpecifier("level", "<integer>3</integer>") +
                          DefaultSpecifier("nickname", "<string>Hidden</string>"))},
    });
    PlayerPrefs::Init();
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.0f), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 3) << "a child pane named by File";
    EXPECT_EQ(PlayerPrefs::GetString("nickname", ""), "Player") << "the later item wins";
    EXPECT_TRUE(PlayerPrefs::HasKey("level"));

    PlayerPrefs::SetInt("level", 9);
    PlayerPrefs::SetInt("score", 100);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("score"));
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 3) << "the stored value goes, the default stays";
    EXPECT_TRUE(PlayerPrefs::HasKey("volume"));
}

TEST_F(PlayerPrefsTest, PanesThatReferToEachOtherAreReadOnceAndDeepChainsAreCut)
{
    std::vector<std::pair<std::string, std::string>> panes = {
        {"Root", Pane(DefaultSpecifier("root", "<integer>1</integer>") + ChildSpecifier("Loop") +
                      ChildSpecifier("Pane1"))},
        {"Loop", Pane(DefaultSpecifier("loop", "<integer>2</integer>") + ChildSpecifier("Root") +
                      ChildSpecifier("Loop") + ChildSpecifier("../Escape"))},
    };
    // Pane1 to Pane20, each naming the next: the chain is cut below 16 levels.
    for (int i = 1; i <= 20; ++i)
        panes.push_back({"Pane" + std::to_string(i), Pane(DefaultSpecifier("depth" + std::to_string(i), "<true/>") +
                                                          ChildSpecifier("Pane" + std::to_string(i + 1)))});
    InstallSettingsBundle(panes);
    LogCapture log;
    log.Expect(LogType_Warning, "skipping child pane 'Root': it was read already");
    log.Expect(LogType_Warning, "skipping child pane 'Loop': it was read already");
    log.Expect(LogType_Warning, "skipping child pane '../Escape': not a file of the bundle");
    log.Expect(LogType_Warning, "skipping child pane 'Pane17': panes nest deeper than 16");
    PlayerPrefs::Init();
    EXPECT_TRUE(PlayerPrefs::HasKey("root"));
    EXPECT_TRUE(PlayerPrefs::HasKey("loop"));
    EXPECT_TRUE(PlayerPrefs::HasKey("depth16"));
    EXPECT_FALSE(PlayerPrefs::HasKey("depth17"));
    EXPECT_EQ(log.Count(LogType_Warning), 4u);
}

TEST_F(PlayerPrefsTest, AMalformedSettingsListRegistersNothing)
{
    const std::string whole = Pane(DefaultSpecifier("volume", "<real>0.75</real>"));
    const std::string lists[] = {whole.substr(0, whole.size() / 2), "<plist><dict><key>", "",
                                 AppleTestPlist("<array><string>PreferenceSpecifiers</string></array>"),
                                 AppleTestPlist("<dict><key>PreferenceSpecifiers</key><string>x</string></dict>")};
    for (const std::string& list : lists)
    {
        PlayerPrefs::SetStore(nullptr);
        m_Store = std::make_unique<apple::UserDefaults>(std::string());
        PlayerPrefs::SetStore(m_Store.get());
        InstallSettingsBundle({{"Root", list}});
        PlayerPrefs::Init();
        EXPECT_TRUE(m_Store->GetDictionaryRepresentation()->GetCount() == 0) << list;
    }
}

std::vector<std::string> g_DeleteAllHeard;

void RecordDeleteAll(bool done)
{
    g_DeleteAllHeard.push_back(std::string(done ? "after" : "before") +
                               (PlayerPrefs::HasKey("score") ? " with score" : " without score"));
}

TEST_F(PlayerPrefsTest, AScriptsDeleteAllTellsTheCallbacksAndWritesAtOnce)
{
    PlayerPrefs::SetInt("score", 100);
    PlayerPrefs::Sync();
    g_DeleteAllHeard.clear();
    PlayerPrefs::GetDeleteAllCallback().Register(&RecordDeleteAll);
    PlayerPrefs::DeleteAllWithCallback();
    PlayerPrefs::GetDeleteAllCallback().Unregister(&RecordDeleteAll);
    EXPECT_EQ(g_DeleteAllHeard, (std::vector<std::string>{"before with score", "after without score"}));
    const apple::UserDefaults reread(StorePath());
    EXPECT_FALSE(bool(reread.GetValue("score"))) << "the emptied store is on disk";
}

// The child run of the test below: "write" stores a value, "read" exits with 0 when it reads it.
TEST(PlayerPrefsRun, ChildRun)
{
    const char* phase = getenv("OXLEN_PREFS_TEST_PHASE");
    const char* home = getenv("OXLEN_PREFS_TEST_HOME");
    if (phase == nullptr || home == nullptr)
        GTEST_SKIP() << "only as the child of AValueSetInOneRunReadsBackInTheNext";
    ASSERT_TRUE(apple::FileManager::GetDefault().SetSandboxHome(home));
    if (std::string(phase) == "write")
    {
        PlayerPrefs::SetInt("best@score", 4200);
        PlayerPrefs::SetString("name", "Ada");
        PlayerPrefs::Sync();
        exit(0);
    }
    exit(PlayerPrefs::GetInt("best_score", 0) == 4200 && PlayerPrefs::GetString("name", "") == "Ada" ? 0 : 3);
}

TEST_F(PlayerPrefsTest, AValueSetInOneRunReadsBackInTheNext)
{
    const std::string home = m_Folder + "/home";
    ASSERT_EQ(system(("mkdir -p '" + home + "'").c_str()), 0);
    const auto run = [&](const char* phase)
    {
        const std::string command = std::string("OXLEN_PREFS_TEST_PHASE=") + phase + " OXLEN_PREFS_TEST_HOME='" +
                                    home + "' /proc/" + std::to_string(getpid()) +
                                    "/exe --gtest_filter=PlayerPrefsRun.ChildRun > /dev/null 2>&1";
        return system(command.c_str());
    };
    EXPECT_NE(run("read"), 0) << "nothing stored yet";
    EXPECT_EQ(run("write"), 0);
    EXPECT_EQ(run("read"), 0);
}
} // namespace
