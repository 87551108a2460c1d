// The internal calls of OxlenEngine.PlayerPrefs over an in-memory store: typed sets and reads with
// the caller's default, keys, the script's delete-all and the main-thread guard of every call.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Apple/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"

namespace
{
using PrefsText = NatrunString*;

PrefsText PrefsString(const char* text)
{
    return static_cast<PrefsText>(scripting_string_new(text).GetBackendPointer());
}

std::vector<bool> g_PrefsDeleteAllHeard;

void RecordPrefsDeleteAll(bool done)
{
    g_PrefsDeleteAllHeard.push_back(done);
}

class PlayerPrefsBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        m_Store = std::make_unique<apple::UserDefaults>(std::string());
        PlayerPrefs::SetStore(m_Store.get());
    }
    void TearDown() override
    {
        PlayerPrefs::SetStore(nullptr);
        ExportBindingsTest::TearDown();
    }

    template <typename Function>
    static Function* Prefs(const char* member)
    {
        return InternalCall<Function>((std::string("OxlenEngine.PlayerPrefs::") + member).c_str());
    }

    std::unique_ptr<apple::UserDefaults> m_Store;
};

TEST_F(PlayerPrefsBindingsTest, TheCallsSetReadAndDeleteThePreferences)
{
    unsigned char setInt = 0, setFloat = 0, setString = 0, hasKey = 1, hadKey = 0;
    int count = 0, wrongInt = 0;
    float speed = 0.0f;
    std::string name, fallback;
    g_PrefsDeleteAllHeard.clear();
    PlayerPrefs::GetDeleteAllCallback().Register(&RecordPrefsDeleteAll);
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      setInt = Prefs<unsigned char(PrefsText, int)>("TrySetInt")(PrefsString("count@1"), 5);
                      setFloat = Prefs<unsigned char(PrefsText, float)>("TrySetFloat")(PrefsString("speed"), 2.5f);
                      setString = Prefs<unsigned char(PrefsText, PrefsText)>("TrySetSetString")(PrefsString("name"),
                                                                                              PrefsString("Ada"));
                      count = Prefs<int(PrefsText, int)>("GetInt")(PrefsString("count_1"), 0);
                      wrongInt = Prefs<int(PrefsText, int)>("GetInt")(PrefsString("speed"), 7);
                      speed = Prefs<float(PrefsText, float)>("GetFloat")(PrefsString("speed"), 0.0f);
                      name = TextOf(Prefs<PrefsText(PrefsText, PrefsText)>("GetString")(PrefsString("name"),
                                                                                        PrefsString("none")));
                      fallback = TextOf(Prefs<PrefsText(PrefsText, PrefsText)>("GetString")(PrefsString("count_1"),
                                                                                            PrefsString("none")));
                      hadKey = Prefs<unsigned char(PrefsText)>("HasKey")(PrefsString("speed"));
                      Prefs<void(PrefsText)>("DeleteKey")(PrefsString("speed"));
                      hasKey = Prefs<unsigned char(PrefsText)>("HasKey")(PrefsString("speed"));
                      Prefs<void()>("DeleteAll")();
                      Prefs<void()>("Save")();
                  }),
              "");
    PlayerPrefs::GetDeleteAllCallback().Unregister(&RecordPrefsDeleteAll);
    EXPECT_EQ(setInt + setFloat + setString, 3);
    EXPECT_EQ(count, 5) << "\"@\" is stored as \"_\"";
    EXPECT_EQ(wrongInt, 7);
    EXPECT_EQ(speed, 2.5f);
    EXPECT_EQ(name, "Ada");
    EXPECT_EQ(fallback, "none");
    EXPECT_EQ(hadKey, 1);
    EXPECT_EQ(hasKey, 0);
    EXPECT_EQ(g_PrefsDeleteAllHeard, (std::vector<bool>{false, true}));
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));

    const CallFamily calls = {
        {"TrySetInt", [](NatrunObject*) { Prefs<unsigned char(PrefsText, int)>("TrySetInt")(PrefsString("k"), 1); }},
        {"TrySetFloat",
         [](NatrunObject*) { Prefs<unsigned char(PrefsText, float)>("TrySetFloat")(PrefsString("k"), 1.0f); }},
        {"TrySetSetString",
         [](NatrunObject*)
         { Prefs<unsigned char(PrefsText, PrefsText)>("TrySetSetString")(PrefsString("k"), PrefsString("v")); }},
        {"GetInt", [](NatrunObject*) { Prefs<int(PrefsText, int)>("GetInt")(PrefsString("k"), 0); }},
        {"GetFloat", [](NatrunObject*) { Prefs<float(PrefsText, float)>("GetFloat")(PrefsString("k"), 0.0f); }},
        {"GetString",
         [](NatrunObject*) { Prefs<PrefsText(PrefsText, PrefsText)>("GetString")(PrefsString("k"), PrefsString("")); }},
        {"HasKey", [](NatrunObject*) { Prefs<unsigned char(PrefsText)>("HasKey")(PrefsString("k")); }},
        {"DeleteKey", [](NatrunObject*) { Prefs<void(PrefsText)>("DeleteKey")(PrefsString("k")); }},
        {"DeleteAll", [](NatrunObject*) { Prefs<void()>("DeleteAll")(); }},
        {"Save", [](NatrunObject*) { Prefs<void()>("Save")(); }},
    };
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("k")) << "a refused call changes nothing";
}
} // namespace
