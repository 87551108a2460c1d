// Feeds arbitrary text to the ISO 8601 reader, as a string that holds it and as one that refers to
// it without a terminator, and checks that both read the same time, that the time's components
// lie in their ranges and that its text at full precision reads back to it. The first 8 bytes, as
// a tick count, also go through the conversions that take any time.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Runtime/Utilities/DateTime.h"

namespace
{
using fuzzing::Check;

void CheckComponents(const DateTime& time)
{
    int year, month, day, hour, minute, second, ticks;
    time.ToComponents(year, month, day, hour, minute, second, ticks);
    Check(year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31);
    Check(hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59);
    Check(ticks >= 0 && ticks < DateTime::kTicksPerSecond);
}

void ReadText(const uint8_t* data, size_t size)
{
    const char* chars = reinterpret_cast<const char*>(data);
    const DateTime owned = DateTime::FromISO8601DateTimeString(core::string(chars, size, kMemTempAlloc));
    const DateTime external =
        DateTime::FromISO8601DateTimeString(core::string::create_from_external(chars, size, kMemTempAlloc));
    Check(owned == external);
    CheckComponents(owned);

    core::string text(kMemTempAlloc);
    owned.ToISO8601DateTimeString(text, 7);
    Check(DateTime::FromISO8601DateTimeString(text) == owned);
    owned.ToISO8601DateTimeString(text, -1);
    Check(DateTime::FromISO8601DateTimeString(text) == owned);
}

// Any tick count, however far from the calendar's range, decomposes and prints without fault.
void ConvertTicks(const uint8_t* data, size_t size)
{
    if (size < sizeof(int64_t))
        return;
    DateTime time;
    memcpy(&time.ticks, data, sizeof(time.ticks));
    int year, month, day, hour, minute, second, ticks;
    time.ToComponents(year, month, day, hour, minute, second, ticks);
    core::string text(kMemTempAlloc);
    time.ToISO8601DateTimeString(text, int(data[0] % 10) - 1);
    long unixSeconds = 0;
    OxlenTimeToUnixTime(time, unixSeconds);
    SecondsBetween(time, DateTime());
    ToLocalFileSystemPrecision(time);
    CheckComponents(DateTime(time_t(time.ticks)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadText(data, size);
    ConvertTicks(data, size);
    return 0;
}
