#include <string>

#include <gtest/gtest.h>

#include "Platform/Apple/AppleValues.h"
#include "Platform/Apple/UserDefaults.h"
#include "External/platkit/Tests/TemporaryDirectory.h"
#include "Platform/Apple/Tests/AppleTestSupport.h"

using namespace apple;

TEST(UserDefaults, StoredValuesOutliveTheStoreAndRegisteredOnesDoNot)
{
    TemporaryDirectory folder;
    const std::string path = folder.File("defaults.plist");
    {
        UserDefaults defaults(path);
        defaults.SetInt("level", 5);
        defaults.SetFloat("volume", 0.5f);
        defaults.SetString("name", "Ada");
        defaults.SetBool("muted", true);
        Ref<Dictionary> registered = Dictionary::Create();
        registered->Set("difficulty", String::FromUTF8("normal"));
        registered->Set("level", Number::FromInt(1));
        defaults.RegisterDefaults(*registered);
        EXPECT_EQ(defaults.GetInt("level"), 5) << "the application's value wins over the registered one";
        EXPECT_EQ(defaults.GetString("difficulty")->GetUTF8(), "normal");
        std::string error;
        ASSERT_TRUE(defaults.Synchronize(error)) << error;
    }
    UserDefaults reread(path);
    EXPECT_EQ(reread.GetInt("level"), 5);
    EXPECT_FLOAT_EQ(reread.GetFloat("volume"), 0.5f);
    EXPECT_EQ(reread.GetString("name")->GetUTF8(), "Ada");
    EXPECT_TRUE(reread.GetBool("muted"));
    EXPECT_FALSE(reread.GetValue("difficulty")) << "registered defaults are never written";
    // The kinds survive the file: integers stay integers and floats stay floating point.
    const Ref<Object> level = reread.GetValue("level");
    EXPECT_FALSE(DynamicCast<Number>(level.Get())->IsFloatingPoint());
    const Ref<Object> volume = reread.GetValue("volume");
    EXPECT_TRUE(DynamicCast<Number>(volume.Get())->IsFloatingPoint());
}

TEST(UserDefaults, RemovingAValueUncoversTheRegisteredOne)
{
    UserDefaults defaults("");
    Ref<Dictionary> registered = Dictionary::Create();
    registered->Set("speed", Number::FromInt(3));
    defaults.RegisterDefaults(*registered);
    defaults.SetInt("speed", 9);
    defaults.SetString("extra", "x");
    EXPECT_EQ(defaults.GetDictionaryRepresentation()->GetCount(), 2u);
    defaults.RemoveObject("speed");
    EXPECT_EQ(defaults.GetInt("speed"), 3);
    defaults.RemoveObject("extra");
    EXPECT_FALSE(defaults.GetValue("extra"));
    std::string error;
    EXPECT_TRUE(defaults.Synchronize(error)) << "a store without a file has nothing to write";
}

TEST(UserDefaults, TypedReadsConvertAsThePlatformDoes)
{
    UserDefaults defaults("");
    defaults.SetFloat("float", 2.75f);
    defaults.SetString("digits", "42");
    defaults.SetString("word", "yes");
    defaults.SetInt("int", 7);
    defaults.SetString("invalid", "\xc3(");
    const struct
    {
        const char* key;
        int intValue;
        float floatValue;
        bool boolValue;
        const char* text;
    } cases[] = {
        {"float", 2, 2.75f, true, "2.75"},
        {"digits", 42, 42.0f, true, "42"},
        {"word", 0, 0.0f, true, "yes"},
        {"int", 7, 7.0f, true, "7"},
        {"missing", 0, 0.0f, false, nullptr},
        {"invalid", 0, 0.0f, false, nullptr},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(defaults.GetInt(test.key), test.intValue) << test.key;
        EXPECT_FLOAT_EQ(defaults.GetFloat(test.key), test.floatValue) << test.key;
        EXPECT_EQ(defaults.GetBool(test.key), test.boolValue) << test.key;
        const Ref<String> text = defaults.GetString(test.key);
        EXPECT_EQ(text ? text->GetUTF8() : std::string("(none)"), test.text ? test.text : "(none)") << test.key;
    }
}

TEST(UserDefaults, ABrokenFileStartsAnEmptyStore)
{
    TemporaryDirectory folder;
    for (const char* contents : {"not a list", "<plist><array/></plist>"})
    {
        WriteAppleTestFile(folder.File("broken.plist"), contents);
        UserDefaults defaults(folder.File("broken.plist"));
        EXPECT_EQ(defaults.GetDictionaryRepresentation()->GetCount(), 0u) << contents;
        defaults.SetInt("fresh", 1);
        std::string error;
        EXPECT_TRUE(defaults.Synchronize(error)) << error;
    }
    EXPECT_EQ(UserDefaults(folder.File("broken.plist")).GetInt("fresh"), 1) << "the next write replaces it";
}
