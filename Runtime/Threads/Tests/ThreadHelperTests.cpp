#include <chrono>
#include <pthread.h>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Threads/ThreadHelper.h"

namespace
{
std::string CurrentSystemName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

TEST(ThreadHelper, SleepIntervalHasMicrosecondResolution)
{
    struct Case
    {
        double seconds;
        int64_t wholeSeconds;
        int64_t nanoseconds;
    };
    const Case cases[] = {
        {0.0000005, 0, 0},    // below one microsecond
        {0.0000015, 0, 1000}, // cut to whole microseconds
        {0.25, 0, 250000000}, {2.5, 2, 500000000}, {3.0, 3, 0},
    };
    for (const Case& c : cases)
    {
        const ThreadHelper::SleepInterval interval = ThreadHelper::GetSleepInterval(c.seconds);
        EXPECT_EQ(interval.seconds, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(interval.nanoseconds, c.nanoseconds) << c.seconds;
    }
}

TEST(ThreadHelper, SleepLastsAtLeastTheInterval)
{
    const auto start = std::chrono::steady_clock::now();
    ThreadHelper::SleepInSeconds(0.02);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(ThreadHelper, ThreadNamesAreCutToWhatTheSystemKeeps)
{
    std::string named;
    std::string cut;
    std::string afterEmpty;
    std::thread thread(
        [&]
        {
            ThreadHelper::SetCurrentThreadName("Short");
            named = CurrentSystemName();
            ThreadHelper::SetCurrentThreadName("A name far longer than fifteen characters");
            cut = CurrentSystemName();
            ThreadHelper::SetCurrentThreadName("");
            ThreadHelper::SetCurrentThreadName(nullptr);
            afterEmpty = CurrentSystemName();
        });
    thread.join();
    EXPECT_EQ(named, "Short");
    EXPECT_EQ(cut, "A name far long");
    EXPECT_EQ(afterEmpty, cut);
}
} // namespace
