#pragma once
// What the device reports about itself.

namespace systeminfo
{
// The processors the system has online; at least 1.
int GetProcessorCount();
} // namespace systeminfo
