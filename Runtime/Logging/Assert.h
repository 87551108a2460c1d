#pragma once
// Assertions of the check build: a failed condition is logged as an assertion with its source
// position ("Assertion failed: <condition>") and execution continues. Builds with NDEBUG compile
// them away without evaluating the condition.
#include "Runtime/Logging/LogAssert.h"

#if !defined(NDEBUG)
#define AssertMsg(condition, message)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            DebugStringToFile(message, __FILE__, __LINE__, -1, kLogModeAssert);                                        \
    } while (0)
#else
#define AssertMsg(condition, message)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        (void)sizeof(!(condition));                                                                                    \
    } while (0)
#endif

#define Assert(condition) AssertMsg(condition, #condition)
