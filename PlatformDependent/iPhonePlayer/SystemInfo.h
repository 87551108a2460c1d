#pragma once
// What the device reports about itself.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

namespace systeminfo
{
// The runtime platform of this player: 8, "iPhonePlayer".
int GetRuntimePlatform();
core::string GetRuntimePlatformString();
// The same text as the platform name.
core::string GetApplicationPackageName();

// The processors the system has online; at least 1.
int GetProcessorCount();

// Installed physical memory, and the part of it in use, in MB; 0 when the system does not say.
int GetPhysicalMemoryMB();
int GetUsedPhysicalMemoryMB();
// The code of the executable and of the libraries it loaded, in MB; 0 when the system does not say.
int GetExecutableSizeMB();
// Bytes of this process that are resident in memory, and that it has committed (its virtual size);
// 0 when the system does not say.
uint64_t GetAppResidentMemorySize();
uint64_t GetAppCommittedMemorySize();

// The host's documents folder, where the application keeps its data.
core::string GetPersistentDataPath();
// The host's caches folder.
core::string GetTemporaryCachePath();
} // namespace systeminfo
