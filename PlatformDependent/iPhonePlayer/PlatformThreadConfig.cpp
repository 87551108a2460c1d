#include "PlatformDependent/iPhonePlayer/PlatformThreadConfig.h"

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

namespace PlatformThreadConfig
{
int GetJobSchedulerMaxThreads(int processorCount)
{
    return processorCount < 10 ? 8 : processorCount - 1;
}

int GetJobSchedulerMaxThreadsFromCommandLine()
{
    return GetJobSchedulerMaxThreads(systeminfo::GetProcessorCount());
}
} // namespace PlatformThreadConfig
