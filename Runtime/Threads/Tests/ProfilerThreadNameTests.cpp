#include <gtest/gtest.h>

#include "Runtime/Threads/ProfilerThreadName.h"

namespace
{
TEST(ProfilerThreadName, GroupIsTheTextBeforeTheFirstDot)
{
    struct Case
    {
        const char* threadName;
        const char* group;
        const char* name;
    };
    const Case cases[] = {
        {"Loading.PreloadManager", "Loading", "PreloadManager"},
        {"Job.worker 3", "Job", "worker 3"},
        {"A.B.C", "A", "B.C"},
        {".x", "", "x"},
        {"Profiler.", "Profiler", ""},
        {"OxlenGfxDeviceWorker", "Other Threads", "OxlenGfxDeviceWorker"},
    };
    for (const Case& c : cases)
    {
        const ProfilerThreadName result = GetProfilerThreadName(core::string(c.threadName), 7);
        EXPECT_STREQ(result.group.c_str(), c.group) << c.threadName;
        EXPECT_STREQ(result.name.c_str(), c.name) << c.threadName;
        EXPECT_EQ(result.group.get_memory_label().identifier, kMemTempAllocId);
        EXPECT_EQ(result.name.get_memory_label().identifier, kMemTempAllocId);
    }
}

TEST(ProfilerThreadName, UnnamedThreadIsNamedByItsHandle)
{
    const ProfilerThreadName result = GetProfilerThreadName(core::string(), 140234567890ull);
    EXPECT_STREQ(result.group.c_str(), "Other Threads");
    EXPECT_STREQ(result.name.c_str(), "#140234567890");
}
} // namespace
