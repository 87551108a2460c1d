#include "Runtime/BaseClasses/InstanceID.h"

#include <atomic>
#include <limits>

#include "Runtime/Logging/LogAssert.h"

namespace
{
constinit std::atomic<int64_t> s_LowestInstanceID{-10};
} // namespace

int32_t AllocateNextLowestInstanceID()
{
    const int64_t id = s_LowestInstanceID.fetch_sub(2, std::memory_order_relaxed) - 2;
    // Past the last negative id the counter would reach ids that serialized files use.
    if (id < std::numeric_limits<int32_t>::min())
        FatalErrorString("All run-time instance ids are used up.");
    return int32_t(id);
}
