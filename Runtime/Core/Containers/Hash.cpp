#include "Runtime/Core/Containers/Hash.h"

#include <xxhash.h>

namespace core::hash_detail
{
uint32_t HashBytes(const void* data, size_t size)
{
    return XXH32(data, size, kStringSeed);
}
} // namespace core::hash_detail
