#pragma once
// What the device reports about itself.
#include <cstdint>

namespace systeminfo
{
// The processors the system has online; at least 1.
int GetProcessorCount();

// The runtime platform number of this player: 8, "iPhonePlayer".
int32_t GetRuntimePlatform();

// Installed physical memory, and the part of it in use, in MB; 0 when the system does not say.
int GetPhysicalMemoryMB();
int GetUsedPhysicalMemoryMB();
// Bytes of this process that are resident in memory, and that it has committed (its virtual size);
// 0 when the system does not say.
uint64_t GetAppResidentMemorySize();
uint64_t GetAppCommittedMemorySize();
} // namespace systeminfo
