#pragma once
// Run-time instance ids: negative and even, from one process-wide counter, never reused. 0 means
// no object; positive ids belong to objects of serialized files.
#include <cstdint>

// The next run-time id (-12, -14, ...); any thread. Also used for identities that are not objects.
int32_t AllocateNextLowestInstanceID();
