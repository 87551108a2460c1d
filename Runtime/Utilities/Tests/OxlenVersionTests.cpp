#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Testing/EngineText.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/OxlenVersion.h"

namespace
{
OxlenVersion Fields(unsigned major, unsigned minor, unsigned revision, unsigned type, unsigned number)
{
    return OxlenVersion(OxlenVersion::Fields{major, minor, revision, type, number});
}

TEST(OxlenVersion, ParsesEveryField)
{
    EXPECT_EQ(OxlenVersion("2018.2.0a8"), Fields(2018, 2, 0, OxlenVersion::kAlpha, 8));
    EXPECT_EQ(OxlenVersion("5.4.0f14"), Fields(5, 4, 0, OxlenVersion::kFinal, 14));
    EXPECT_EQ(OxlenVersion("5.4.3P5"), Fields(5, 4, 3, OxlenVersion::kPatch, 5));
    // Omitted parts take their end-of-text values: 0, and release type final.
    EXPECT_EQ(OxlenVersion(""), Fields(0, 0, 0, OxlenVersion::kFinal, 0));
    EXPECT_EQ(OxlenVersion("7"), Fields(7, 0, 0, OxlenVersion::kFinal, 0));
    EXPECT_EQ(OxlenVersion("5.4.0x1-preview"), Fields(5, 4, 0, OxlenVersion::kExperimental, 0));
}

TEST(OxlenVersion, EquivalentSpellingsAreEqual)
{
    const char* const cases[][2] = {
        {"1.", "1"},
        {"1.1.", "1.1"},
        {"1.0.0", "1"},
        {"1.0.0", "1.0"},
        {"1.1.1a0", "1.1.1a"},
        {"1.1.1a00", "1.1.1a"},
        {"1.1.1a000", "1.1.1a"},
        {"01.1.1", "1.1.1"},
        {"1.1.1a01", "1.1.1a1"},
        {"1.0.0f", "1.0.0"},
        {"1.1.1A", "1.1.1a"},
        {"1.1.1B", "1.1.1b"},
        {"1.1.1F", "1.1.1f"},
        {"1.1.1P", "1.1.1p"},
        {"1.1.1X", "1.1.1x"},
        {"5.4.0f14-any", "5.4.0f14"},
        // Nothing after an "x" is read.
        {"5.4.0x1", "5.4.0x-FeaturePreviewBuild"},
        {"2016.1.1x-Feature-1", "2016.1.1x-Feature-2"},
    };
    for (const auto& pair : cases)
    {
        EXPECT_EQ(OxlenVersion(pair[0]), OxlenVersion(pair[1])) << pair[0] << " vs " << pair[1];
        EXPECT_FALSE(OxlenVersion(pair[0]) < OxlenVersion(pair[1])) << pair[0] << " vs " << pair[1];
        EXPECT_TRUE(OxlenVersion(pair[0]) <= OxlenVersion(pair[1])) << pair[0] << " vs " << pair[1];
        EXPECT_TRUE(OxlenVersion(pair[0]) >= OxlenVersion(pair[1])) << pair[0] << " vs " << pair[1];
    }
}

TEST(OxlenVersion, OrdersFieldByField)
{
    // Each pair is strictly ascending.
    const char* const cases[][2] = {
        {"5.4.0a1", "5.4.0b1"},
        {"5.4.0b1", "5.4.0b7"},
        {"5.4.0", "5.4.0f1"},
        {"5.4.0f1", "5.4.0f9"},
        {"5.4.0f9", "5.4.0f14"},
        {"5.4.0f14", "5.4.0p1"},
        {"5.4.0f14", "5.4.0x1"},
        {"5.4.1b10", "5.4.1"},
        {"5.4.1", "5.4.1f1"},
        {"5.4.1f1", "5.4.1x2"},
        {"5.4.3p5", "5.4.3x1"},
        {"5.4.9p11", "5.4.10"},
        {"5.4.10", "5.4.10p1"},
        {"5.4.10a", "5.4.10b"},
        {"5.4.10b", "5.4.10"},
        {"5.4.10", "5.4.10p"},
        {"5.4.10p", "5.4.10x"},
        {"5.0.0a", "5"},
        {"5.0.0a1", "5.0.0"},
        {"5.6.2017", "6.1"},
        {"6.10.10f1", "6.12.0"},
        {"2016.4.2016", "2017.1"},
        {"5.10.10f1", "2017.12.0"},
        {"5.4.0x-FeaturePreviewBuild", "5.4.1x-FeaturePreviewBuild"},
        // Fields compare as unsigned numbers.
        {"2147483647", "4294967295"},
    };
    for (const auto& pair : cases)
    {
        const OxlenVersion low(pair[0]);
        const OxlenVersion high(pair[1]);
        EXPECT_TRUE(low < high) << pair[0] << " < " << pair[1];
        EXPECT_TRUE(high > low) << pair[0] << " < " << pair[1];
        EXPECT_TRUE(low <= high) << pair[0] << " < " << pair[1];
        EXPECT_TRUE(high >= low) << pair[0] << " < " << pair[1];
        EXPECT_FALSE(high < low) << pair[0] << " < " << pair[1];
        EXPECT_FALSE(low == high) << pair[0] << " < " << pair[1];
    }
}

TEST(OxlenVersion, MalformedTextIsLoggedAndKeepsWhatWasRead)
{
    struct Case
    {
        const char* text;
        const char* message;
        OxlenVersion parsed;
    };
    const Case cases[] = {
        {"INVALID", "number digit(0 - 9) or end of string expected, got I", Fields(0, 0, 0, 0, 0)},
        {"FIVE.THREE.FOUR", "number digit(0 - 9) or end of string expected, got F", Fields(0, 0, 0, 0, 0)},
        {"5..0", "number digit(0 - 9) or end of string expected, got .", Fields(5, 0, 0, 0, 0)},
        {"5.0.0.a1", "release type(a|b|f|p|x) or end of string expected, got .", Fields(5, 0, 0, 0, 0)},
        {"5.0.0z1", "release type(a|b|f|p|x) or end of string expected, got z", Fields(5, 0, 0, 0, 0)},
        {"5.4a1", "separator (.) or end of string expected, got a", Fields(5, 4, 0, 0, 0)},
        {"-5", "number digit(0 - 9) or end of string expected, got -", Fields(0, 0, 0, 0, 0)},
        {" 5", "number digit(0 - 9) or end of string expected, got  ", Fields(0, 0, 0, 0, 0)},
        // The release type was read, so it stays.
        {"5.4.0p-1", "number digit(0 - 9) or end of string expected, got -", Fields(5, 4, 0, 3, 0)},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, "Invalid version provided");
        const OxlenVersion version(c.text);
        EXPECT_EQ(log.Texts(LogType_Error),
                  std::vector<std::string>{std::string("Invalid version provided - ") + c.message + "\n"})
            << c.text;
        EXPECT_EQ(version, c.parsed) << c.text;
        // A malformed version orders before its correct spelling and before the running engine.
        EXPECT_LT(version, OxlenVersion::kCurrentVersion) << c.text;
    }

    LogCapture log;
    log.Expect(LogType_Error, "Invalid version provided");
    EXPECT_LT(OxlenVersion("5.0.0.a1"), OxlenVersion("5"));
    EXPECT_LT(OxlenVersion("5.0.0z1"), OxlenVersion("5"));
}

TEST(OxlenVersion, WellFormedTextLogsNothing)
{
    LogCapture log;
    const OxlenVersion versions[] = {OxlenVersion(""), OxlenVersion("5."), OxlenVersion("5.4.0f"),
                                     OxlenVersion(nullptr), OxlenVersion("5.4.0x?")};
    EXPECT_EQ(versions[0], versions[3]);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(OxlenVersion, ToStringWritesEveryField)
{
    const char* const cases[][2] = {
        {"2017.1", "2017.1.0f0"},          {"2017.0.1", "2017.0.1f0"},
        {"2032.1.0x14-any", "2032.1.0x0"}, {"5.4.0b1", "5.4.0b1"},
        {"5.4.0f14", "5.4.0f14"},          {"2018.2.0a8", "2018.2.0a8"},
        {"2032.1.0a14", "2032.1.0a14"},    {"2032.1.0b14", "2032.1.0b14"},
        {"2032.1.0p14", "2032.1.0p14"},    {"4294967295.0.0", "4294967295.0.0f0"},
    };
    for (const auto& pair : cases)
        EXPECT_EQ(Text(OxlenVersion(pair[0]).ToString()), pair[1]) << pair[0];
}

TEST(OxlenVersion, ToStringOfAnUnknownReleaseTypeLogsAndOmitsTheLetter)
{
    LogCapture log;
    log.Expect(LogType_Error, "Invalid release type index");
    EXPECT_EQ(Text(Fields(1, 2, 3, 5, 4).ToString()), "1.2.34");
    EXPECT_EQ(log.Texts(LogType_Error),
              std::vector<std::string>{"Invalid release type index - (0|1|2|3|4) expected, got 5\n"});
}

TEST(OxlenVersion, CurrentVersionIsTheBuildVersion)
{
    const core::string text = OxlenVersion::kCurrentVersion.ToString();
    EXPECT_EQ(OxlenVersion(text.c_str()), OxlenVersion::kCurrentVersion);
}
} // namespace
