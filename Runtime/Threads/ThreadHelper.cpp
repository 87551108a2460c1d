#include "Runtime/Threads/ThreadHelper.h"

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include "Runtime/Threads/Posix/PlatformThread.h"
#include "Runtime/Threads/Thread.h"

namespace
{
using SetNameFunction = int (*)(pthread_t, const char*);

// Looked up at run time: not every C library offers it.
SetNameFunction FindSetNameFunction()
{
    static const SetNameFunction function =
        reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    return function;
}
} // namespace

void ThreadHelper::SetThreadName(const Thread* thread)
{
    SetCurrentThreadName(thread->GetName().c_str());
}

void ThreadHelper::SetCurrentThreadName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return;
    const SetNameFunction setName = FindSetNameFunction();
    if (setName == nullptr)
        return;
    // The system refuses longer names outright.
    char truncated[kMaxThreadNameLength + 1];
    strncpy(truncated, name, kMaxThreadNameLength);
    truncated[kMaxThreadNameLength] = '\0';
    setName(pthread_self(), truncated);
}

ThreadHelper::SleepInterval ThreadHelper::GetSleepInterval(double seconds)
{
    const double wholeSeconds = std::floor(static_cast<float>(seconds));
    const int64_t microseconds = static_cast<int64_t>((seconds - wholeSeconds) * 1000000.0);
    return {static_cast<int64_t>(wholeSeconds), microseconds * 1000};
}

void ThreadHelper::SleepInSeconds(double seconds)
{
    const SleepInterval interval = GetSleepInterval(seconds);
    timespec request;
    request.tv_sec = static_cast<time_t>(interval.seconds);
    request.tv_nsec = static_cast<long>(interval.nanoseconds);
    nanosleep(&request, nullptr);
}

void ThreadHelper::SetThreadAffinity(const Thread*, int) {}

void ThreadHelper::Yield()
{
    PlatformThread::Yield();
}
