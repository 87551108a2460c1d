#pragma once
// GetTimeSinceStartup: seconds on the platform's start-up clock, counted from the first reading, so
// the first call returns 0. Monotonic; any thread. Tests install a clock of their own (install it
// before the code under test reads the time, remove it after), so nothing they check is timed.

typedef double (*TimeSinceStartupFunction)();

double GetTimeSinceStartup();
// Null restores the platform clock.
void SetTimeSinceStartupFunction(TimeSinceStartupFunction now);
