#pragma once
// Thread limits of this platform.

namespace PlatformThreadConfig
{
// The most job workers this platform runs on a device with `processorCount` processors: 8 below
// 10 processors, otherwise one per processor but one.
int GetJobSchedulerMaxThreads(int processorCount);
// The same for this device.
int GetJobSchedulerMaxThreadsFromCommandLine();
} // namespace PlatformThreadConfig
