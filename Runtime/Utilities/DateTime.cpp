#include "Runtime/Utilities/DateTime.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/time.h>

namespace
{
const int kMaxYear = 9999;
// 0001-01-01 to 1970-01-01.
const int64_t kUnixEpochDays = DateTime::kUnixEpochTicks / DateTime::kTicksPerDay;
const int kFractionDigits = 7;

// Days before each month in a common year.
const int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

int Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// Division and remainder rounding toward minus infinity, so that times before tick 0 still
// decompose into a valid time of day.
int64_t FloorDivide(int64_t value, int64_t divisor)
{
    const int64_t quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

int64_t FloorModulo(int64_t value, int64_t divisor)
{
    const int64_t remainder = value % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}

// Differences of two tick counts in modular arithmetic: exact whenever the true difference fits,
// and never undefined for counts far apart.
int64_t TickDifference(int64_t to, int64_t from)
{
    return int64_t(uint64_t(to) - uint64_t(from));
}

DateTime FromTicks(uint64_t ticks)
{
    DateTime time;
    time.ticks = int64_t(ticks);
    return time;
}

// The civil date of a day count since 1970-01-01 (Howard Hinnant's days-to-civil algorithm over
// 400-year eras), valid for counts before that day too.
void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
    days += 719468; // from 0000-03-01, so that leap days end each year of the computation
    const int64_t era = FloorDivide(days, 146097);
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153; // 0 is March
    day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}
} // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int ticks)
{
    // Years above 9999 would overflow the tick count long before they could be formatted.
    year = Clamp(year, 1, kMaxYear);
    month = Clamp(month, 1, 12);
    day = Clamp(day, 1, 31);
    hour = Clamp(hour, 0, 23);
    minute = Clamp(minute, 0, 59);
    second = Clamp(second, 0, 59);

    const int64_t yearsBefore = year - 1;
    int64_t days = yearsBefore * 365 + yearsBefore / 4 - yearsBefore / 100 + yearsBefore / 400;
    days += kDaysBeforeMonth[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
    days += day - 1;
    this->ticks = ((days * 24 + hour) * 3600 + minute * 60 + second) * kTicksPerSecond + ticks;
}

DateTime::DateTime(time_t unixSeconds)
{
    tm parts;
    if (gmtime_r(&unixSeconds, &parts) == nullptr)
    {
        // Only times whose year does not fit an int fail; they lie beyond either end of the range.
        if (unixSeconds > 0)
            *this = DateTime(kMaxYear, 12, 31, 23, 59, 59, 0);
        return;
    }
    const int64_t year = int64_t(parts.tm_year) + 1900;
    *this = DateTime(int(year < 1          ? 1
                         : year > kMaxYear ? kMaxYear
                                           : year),
                     parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, 0);
}

bool DateTime::IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

DateTime DateTime::FromSecondsSinceUnixEpoch(uint64_t seconds)
{
    return FromTicks(seconds * uint64_t(kTicksPerSecond) + uint64_t(kUnixEpochTicks));
}

DateTime DateTime::FromMicrosecondsSinceUnixEpoch(uint64_t microseconds)
{
    return FromTicks(microseconds * 10 + uint64_t(kUnixEpochTicks));
}

DateTime DateTime::FromISO8601DateTimeString(const core::string& text)
{
    // An external string need not be terminated, and sscanf must not read past the text.
    core::string terminated(kMemTempAlloc);
    const char* chars = text.c_str();
    if (!text.owns_data())
    {
        terminated.assign(text.data(), text.size());
        chars = terminated.c_str();
    }

    unsigned int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    char fraction[kFractionDigits + 1] = {};
    (void)sscanf(chars, "%4u-%2u-%2uT%2u:%2u:%2u.%7[0-9]", &year, &month, &day, &hour, &minute, &second, fraction);

    int fractionTicks = 0;
    const size_t digits = strlen(fraction);
    for (int i = 0; i < kFractionDigits; ++i)
        fractionTicks = fractionTicks * 10 + (size_t(i) < digits ? fraction[i] - '0' : 0);

    // "%u" accepts a sign: a negative field wraps to a large unsigned value, which converts back to
    // the negative int and clamps to the lowest value.
    return DateTime(int(year), int(month), int(day), int(hour), int(minute), int(second), fractionTicks);
}

void DateTime::ToComponents(int& year, int& month, int& day, int& hour, int& minute, int& second, int& ticks) const
{
    const int64_t days = FloorDivide(this->ticks, kTicksPerDay);
    // Not ticks - days * kTicksPerDay: for the lowest tick counts that product does not fit.
    const int64_t tickOfDay = FloorModulo(this->ticks, kTicksPerDay);
    CivilFromDays(days - kUnixEpochDays, year, month, day);
    const int64_t secondOfDay = tickOfDay / kTicksPerSecond;
    hour = int(secondOfDay / 3600);
    minute = int(secondOfDay / 60 % 60);
    second = int(secondOfDay % 60);
    ticks = int(tickOfDay % kTicksPerSecond);
}

void DateTime::ToISO8601DateTimeString(core::string& out, int fractionDigits) const
{
    int year, month, day, hour, minute, second, fractionTicks;
    ToComponents(year, month, day, hour, minute, second, fractionTicks);

    // Base text, ".", seven digits and "Z" with room for any year.
    char text[64];
    int length = snprintf(text, sizeof(text), "%04i-%02i-%02iT%02i:%02i:%02i", year, month, day, hour, minute, second);

    char fraction[kFractionDigits + 1];
    snprintf(fraction, sizeof(fraction), "%07i", fractionTicks);
    int shown = fractionDigits > kFractionDigits ? kFractionDigits : fractionDigits;
    if (fractionDigits < 0)
    {
        shown = kFractionDigits;
        while (shown > 0 && fraction[shown - 1] == '0')
            --shown;
    }
    if (shown > 0)
    {
        text[length++] = '.';
        memcpy(text + length, fraction, size_t(shown));
        length += shown;
    }
    text[length++] = 'Z';
    out.assign(text, size_t(length));
}

DateTime GetCurrentTimeAsDateTime()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return DateTime::FromMicrosecondsSinceUnixEpoch(uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_usec));
}

void UnixTimeToOxlenTime(long unixSeconds, DateTime& out)
{
    // Modular arithmetic gives times before the epoch their exact tick count too.
    out = DateTime::FromSecondsSinceUnixEpoch(uint64_t(unixSeconds));
}

void OxlenTimeToUnixTime(const DateTime& time, long& unixSeconds)
{
    unixSeconds = long(TickDifference(time.ticks, DateTime::kUnixEpochTicks) / DateTime::kTicksPerSecond);
}

int64_t SecondsBetween(const DateTime& from, const DateTime& to)
{
    return TickDifference(to.ticks, from.ticks) / DateTime::kTicksPerSecond;
}

DateTime ToLocalFileSystemPrecision(const DateTime& time)
{
    DateTime truncated;
    const int64_t fraction = FloorModulo(time.ticks, DateTime::kTicksPerSecond);
    // Within the lowest second of the tick range the whole second below is not representable: the
    // one above is the nearest that is.
    truncated.ticks = time.ticks >= INT64_MIN + fraction ? time.ticks - fraction
                                                         : time.ticks + (DateTime::kTicksPerSecond - fraction);
    return truncated;
}
