#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Utilities/DateTime.h"

namespace
{
std::string ISO(const DateTime& time, int fractionDigits)
{
    core::string text;
    time.ToISO8601DateTimeString(text, fractionDigits);
    return std::string(text.c_str(), text.size());
}

DateTime Parse(const char* text)
{
    return DateTime::FromISO8601DateTimeString(core::string(text));
}

DateTime Ticks(int64_t ticks)
{
    DateTime time;
    time.ticks = ticks;
    return time;
}

struct Components
{
    int year, month, day, hour, minute, second, ticks;
    bool operator==(const Components&) const = default;
};

Components Split(const DateTime& time)
{
    Components c;
    time.ToComponents(c.year, c.month, c.day, c.hour, c.minute, c.second, c.ticks);
    return c;
}

void PrintTo(const Components& c, std::ostream* os)
{
    *os << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second << "+"
        << c.ticks;
}

TEST(DateTime, LeapYears)
{
    EXPECT_TRUE(DateTime::IsLeapYear(2016));
    EXPECT_FALSE(DateTime::IsLeapYear(2015));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
}

TEST(DateTime, UnixEpochFromEveryDirection)
{
    const DateTime epoch(1970, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(epoch.ticks, 621355968000000000);
    EXPECT_EQ(DateTime::FromSecondsSinceUnixEpoch(0), epoch);
    EXPECT_EQ(DateTime::FromMicrosecondsSinceUnixEpoch(0), epoch);
    EXPECT_EQ(DateTime(time_t(0)), epoch);
    DateTime converted;
    UnixTimeToOxlenTime(0, converted);
    EXPECT_EQ(converted, epoch);
    EXPECT_EQ(DateTime().ticks, 0);
}

TEST(DateTime, UnixTimeConversions)
{
    const DateTime time(2016, 2, 29, 12, 30, 15, 1234567);
    EXPECT_EQ(DateTime(time_t(1456749015)), DateTime(2016, 2, 29, 12, 30, 15, 0));
    EXPECT_EQ(DateTime::FromSecondsSinceUnixEpoch(1456749015), DateTime(2016, 2, 29, 12, 30, 15, 0));
    EXPECT_EQ(DateTime::FromMicrosecondsSinceUnixEpoch(1456749015123456), DateTime(2016, 2, 29, 12, 30, 15, 1234560));
    long seconds = 0;
    OxlenTimeToUnixTime(time, seconds);
    EXPECT_EQ(seconds, 1456749015);
    EXPECT_EQ(ToLocalFileSystemPrecision(time), DateTime(2016, 2, 29, 12, 30, 15, 0));

    // Before the epoch: exact, and truncated toward zero.
    DateTime before;
    UnixTimeToOxlenTime(-86400, before);
    EXPECT_EQ(before, DateTime(1969, 12, 31, 0, 0, 0, 0));
    EXPECT_EQ(DateTime(time_t(-86400)), before);
    OxlenTimeToUnixTime(DateTime(1969, 12, 31, 23, 59, 59, 5000000), seconds);
    EXPECT_EQ(seconds, 0);

    EXPECT_EQ(SecondsBetween(DateTime(2016, 1, 1, 0, 0, 0, 0), DateTime(2016, 1, 2, 0, 0, 1, 9999999)), 86401);
    EXPECT_EQ(SecondsBetween(DateTime(2016, 1, 2, 0, 0, 1, 9999999), DateTime(2016, 1, 1, 0, 0, 0, 0)), -86401);
    EXPECT_EQ(SecondsBetween(Ticks(0), Ticks(LLONG_MAX)), LLONG_MAX / 10000000);
}

TEST(DateTime, NowIsAfterTheTimeThisWasWritten)
{
    const DateTime now = GetCurrentTimeAsDateTime();
    EXPECT_GT(now, DateTime(2024, 1, 1, 0, 0, 0, 0));
    EXPECT_LT(now, DateTime(9999, 1, 1, 0, 0, 0, 0));
}

TEST(DateTime, ComponentsAreClampedAndTicksAddedAsTheyAre)
{
    EXPECT_EQ(DateTime(1, 1, 1, 0, 0, 0, 0).ticks, 0);
    EXPECT_EQ(DateTime(0, 0, 0, -1, -1, -1, 0), DateTime(1, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(DateTime(2015, 13, 32, 24, 60, 60, 0), DateTime(2015, 12, 31, 23, 59, 59, 0));
    // Days clamp to 31 whatever the month: February 31 is in March.
    EXPECT_EQ(DateTime(2015, 2, 31, 0, 0, 0, 0), DateTime(2015, 3, 3, 0, 0, 0, 0));
    EXPECT_EQ(DateTime(2016, 2, 31, 0, 0, 0, 0), DateTime(2016, 3, 2, 0, 0, 0, 0));
    EXPECT_EQ(DateTime(2015, 12, 31, 23, 59, 59, 10000000), DateTime(2016, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(DateTime(1, 1, 1, 0, 0, 0, -1).ticks, -1);
    // Years beyond 9999 would overflow the tick count.
    EXPECT_EQ(DateTime(INT_MAX, 12, 31, 0, 0, 0, 0), DateTime(9999, 12, 31, 0, 0, 0, 0));
    EXPECT_EQ(DateTime(time_t(LLONG_MAX)), DateTime(9999, 12, 31, 23, 59, 59, 0));
    EXPECT_EQ(DateTime(time_t(LLONG_MIN)), DateTime());
}

TEST(DateTime, EveryDayDecomposesIntoItsDate)
{
    int64_t expectedTicks = 0;
    for (int year = 1; year <= 9999; ++year)
    {
        const int monthLengths[12] = {31, DateTime::IsLeapYear(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int month = 1; month <= 12; ++month)
        {
            for (int day = 1; day <= monthLengths[month - 1]; ++day)
            {
                const DateTime time(year, month, day, 0, 0, 0, 0);
                ASSERT_EQ(time.ticks, expectedTicks) << year << "-" << month << "-" << day;
                const Components c = Split(time);
                ASSERT_TRUE(c.year == year && c.month == month && c.day == day && c.hour == 0 && c.ticks == 0)
                    << year << "-" << month << "-" << day;
                expectedTicks += DateTime::kTicksPerDay;
            }
        }
    }
}

TEST(DateTime, ComponentsOfTheTimeOfDay)
{
    EXPECT_EQ(Split(DateTime(2016, 7, 4, 13, 45, 59, 9999999)), (Components{2016, 7, 4, 13, 45, 59, 9999999}));
    // Ticks before 0001-01-01 still give a valid time of day.
    EXPECT_EQ(Split(Ticks(-1)), (Components{0, 12, 31, 23, 59, 59, 9999999}));
    EXPECT_EQ(Split(Ticks(LLONG_MAX)).year, 29228);
    EXPECT_EQ(Split(Ticks(LLONG_MIN)), (Components{-29227, 4, 19, 21, 11, 54, 5224192}));
}

TEST(DateTime, FileSystemPrecisionAtTheEndsOfTheTickRange)
{
    EXPECT_EQ(ToLocalFileSystemPrecision(Ticks(-1)).ticks, -DateTime::kTicksPerSecond);
    EXPECT_EQ(ToLocalFileSystemPrecision(Ticks(LLONG_MAX)).ticks, LLONG_MAX - LLONG_MAX % DateTime::kTicksPerSecond);
    // No whole second below the lowest tick count fits: the one above it is taken.
    EXPECT_EQ(ToLocalFileSystemPrecision(Ticks(LLONG_MIN)).ticks, LLONG_MIN + (DateTime::kTicksPerSecond - 5224192));
}

TEST(DateTime, ISO8601RoundTrips)
{
    const char* const cases[] = {
        "0001-01-01T00:00:00Z", "0001-12-31T23:59:59Z",     "0002-01-01T00:00:00Z",         "9999-12-31T23:59:59Z",
        "1970-01-01T00:00:00Z", "1970-01-01T00:00:00.001Z", "2016-02-29T12:30:15.1234567Z",
    };
    for (const char* text : cases)
        EXPECT_EQ(ISO(Parse(text), -1), text);
    EXPECT_EQ(Parse("0001-01-01T00:00:00Z").ticks, 0);
    EXPECT_EQ(Parse("1970-01-01T00:00:00Z").ticks, DateTime::kUnixEpochTicks);
}

TEST(DateTime, ISO8601FractionDigits)
{
    struct Case
    {
        DateTime time;
        int fractionDigits;
        const char* text;
    };
    const DateTime second(2016, 1, 1, 0, 0, 0, 0);
    const DateTime fraction(2016, 1, 1, 0, 0, 0, 1234567);
    const Case cases[] = {
        {Ticks(1), -1, "0001-01-01T00:00:00.0000001Z"},
        {Ticks(10000), -1, "0001-01-01T00:00:00.001Z"},
        {second, -1, "2016-01-01T00:00:00Z"},
        {second, 0, "2016-01-01T00:00:00Z"},
        {second, 3, "2016-01-01T00:00:00.000Z"},
        {fraction, 0, "2016-01-01T00:00:00Z"},
        {fraction, 1, "2016-01-01T00:00:00.1Z"},
        {fraction, 6, "2016-01-01T00:00:00.123456Z"}, // truncated, not rounded
        {fraction, 7, "2016-01-01T00:00:00.1234567Z"},
        {fraction, 12, "2016-01-01T00:00:00.1234567Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ISO(c.time, c.fractionDigits), c.text) << c.fractionDigits;
}

TEST(DateTime, ISO8601ParsingTakesDefaultsClampsAndIgnoresTheZone)
{
    struct Case
    {
        const char* text;
        DateTime time;
    };
    const Case cases[] = {
        {"2016", DateTime(2016, 1, 1, 0, 0, 0, 0)},
        {"2016-05", DateTime(2016, 5, 1, 0, 0, 0, 0)},
        {"2016-05-17", DateTime(2016, 5, 17, 0, 0, 0, 0)},
        {"2016-05-17T08:09", DateTime(2016, 5, 17, 8, 9, 0, 0)},
        {"2016-05-17T08:09:10.5", DateTime(2016, 5, 17, 8, 9, 10, 5000000)},
        {"2016-05-17T08:09:10.12345678", DateTime(2016, 5, 17, 8, 9, 10, 1234567)},
        {"2016-05-17T08:09:10+02:00", DateTime(2016, 5, 17, 8, 9, 10, 0)},
        {"2016-05-17T08:09:10.25-07:00", DateTime(2016, 5, 17, 8, 9, 10, 2500000)},
        // Bad dates: whatever is out of range is clamped, whatever cannot be read keeps its default.
        {"2016-13-45T25:61:99", DateTime(2016, 12, 31, 23, 59, 59, 0)},
        {"2015-02-30", DateTime(2015, 3, 2, 0, 0, 0, 0)},
        {"0000-00-00T00:00:00Z", DateTime()},
        {"-001-05-01", DateTime(1, 5, 1, 0, 0, 0, 0)},
        {"2016-x5-17", DateTime(2016, 1, 1, 0, 0, 0, 0)},
        {"2016/05/17", DateTime(2016, 1, 1, 0, 0, 0, 0)},
        {"20160517", DateTime(2016, 1, 1, 0, 0, 0, 0)},
        {"2016-05-17T", DateTime(2016, 5, 17, 0, 0, 0, 0)},
        {"2016-05-17T08:09:10.", DateTime(2016, 5, 17, 8, 9, 10, 0)},
        {"garbage", DateTime()},
        {"", DateTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.time) << c.text;
}

TEST(DateTime, ISO8601ParsingStopsAtTheEndOfAnExternalText)
{
    // The view ends before the fraction, which must not be read.
    const char buffer[] = "2016-05-17T08:09:10.999";
    const core::string external = core::string::create_from_external(buffer, 19);
    EXPECT_EQ(DateTime::FromISO8601DateTimeString(external), DateTime(2016, 5, 17, 8, 9, 10, 0));
}
} // namespace
