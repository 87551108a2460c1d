#include "Runtime/Threads/ConcurrentCache.h"

#include "Runtime/Logging/LogAssert.h"

namespace ConcurrentCacheHelpers
{
void ReportUncachedValue()
{
    ErrorString("The value has been generated using the callback but couldn't be inserted in the cache."
                "                     This value cannot be retrieved from the cache and so cannot be destroyed if "
                "requested.\n");
}
} // namespace ConcurrentCacheHelpers
