#include "Runtime/Utilities/HashFunctions.h"

#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/SpookyV2.h"

Hash128 ComputeHash128(const void* data, size_t length)
{
    Hash128 hash;
    SpookyHash::Hash128(data, length, &hash.u64[0], &hash.u64[1]);
    return hash;
}

uint64_t ComputeHash64(const void* data, size_t length)
{
    return CityHash64(static_cast<const char*>(data), length);
}

uint64_t ComputeHash64(const void* data, size_t length, uint64_t seed)
{
    return CityHash64WithSeed(static_cast<const char*>(data), length, seed);
}
