#pragma once
// DateTime: a UTC time stamp counted in 100-nanosecond ticks since 0001-01-01T00:00:00 in the
// proleptic Gregorian calendar, with conversions to and from calendar components, Unix time and
// ISO 8601 text. A plain value ordered by its tick count; every operation is reentrant.
#include <compare>
#include <cstdint>
#include <ctime>

#include "Runtime/Core/Containers/String.h"

class DateTime
{
public:
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
    // 1970-01-01T00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    // Tick 0.
    DateTime() = default;
    // Components are clamped first: year to 1..9999, month to 1..12, day to 1..31 (not to the
    // month's length, so February 31 falls in March), hour to 0..23, minute and second to 0..59.
    // `ticks` is added as it is.
    DateTime(int year, int month, int day, int hour, int minute, int second, int ticks);
    // The components of gmtime of the value.
    explicit DateTime(time_t unixSeconds);

    static bool IsLeapYear(int year);
    static DateTime FromSecondsSinceUnixEpoch(uint64_t seconds);
    static DateTime FromMicrosecondsSinceUnixEpoch(uint64_t microseconds);

    // Reads "%4u-%2u-%2uT%2u:%2u:%2u.%7[0-9]": parts the text does not reach keep the defaults
    // 0001-01-01T00:00:00.0 (so "2016" alone is accepted), anything after the fraction (a "Z", an
    // offset) is ignored and the result is taken as UTC. Out-of-range parts are clamped as above.
    static DateTime FromISO8601DateTimeString(const core::string& text);

    // The calendar date and time of day; `ticks` receives the ticks within the second.
    void ToComponents(int& year, int& month, int& day, int& hour, int& minute, int& second, int& ticks) const;

    // "YYYY-MM-DDThh:mm:ss" and "Z", with between them "." and the first fractionDigits digits of the
    // seven-digit fraction (0 none, at most 7, truncated), or with -1 the fraction without its
    // trailing zeros when it is not 0.
    void ToISO8601DateTimeString(core::string& out, int fractionDigits) const;

    friend bool operator==(const DateTime& a, const DateTime& b) = default;
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) = default;

    int64_t ticks = 0;
};

// Now, from gettimeofday.
DateTime GetCurrentTimeAsDateTime();
void UnixTimeToOxlenTime(long unixSeconds, DateTime& out);
// Whole seconds since the Unix epoch, truncated toward zero.
void OxlenTimeToUnixTime(const DateTime& time, long& unixSeconds);
// Whole seconds from `from` to `to`, truncated toward zero.
int64_t SecondsBetween(const DateTime& from, const DateTime& to);
// The time truncated to a whole second, the precision file systems keep.
DateTime ToLocalFileSystemPrecision(const DateTime& time);
