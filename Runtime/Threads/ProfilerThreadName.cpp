#include "Runtime/Threads/ProfilerThreadName.h"

#include "Runtime/Utilities/FormatString.h"

namespace
{
constexpr const char* kOtherThreadsGroup = "Other Threads";
} // namespace

ProfilerThreadName GetProfilerThreadName(const core::string& threadName, uint64_t threadHandle)
{
    if (threadName.empty())
        return {core::string(kOtherThreadsGroup, kMemTempAlloc),
                Format("#%llu", static_cast<unsigned long long>(threadHandle))};
    const size_t dot = threadName.find('.');
    if (dot == core::string::npos)
        return {core::string(kOtherThreadsGroup, kMemTempAlloc), core::string(threadName, kMemTempAlloc)};
    return {core::string(threadName, 0, dot, kMemTempAlloc),
            core::string(threadName, dot + 1, core::string::npos, kMemTempAlloc)};
}
