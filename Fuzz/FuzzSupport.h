#pragma once
// What every fuzz target needs before its first input: a silent engine log. Rejected inputs log
// errors by design; printing them, and the stack traces attached to them, would dominate each run.
#include <cstdarg>
#include <cstddef>
#include <cstring>

#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Logging/StackTraceSettings.h"

namespace fuzzing
{
inline bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

inline void SilenceEngineLog()
{
    SetLogEntryHandler(&DropLogEntry);
    SetStackTraceLogType(kStackTraceLogNone);
}

// Stops the run the way a sanitizer report would, for a broken promise of the code under test.
[[noreturn]] inline void Fail()
{
    __builtin_trap();
}

inline void Check(bool promiseKept)
{
    if (!promiseKept)
        Fail();
}

// The next NUL-terminated piece of the text from `cursor`, which moves past the NUL; the whole rest
// when there is no NUL. Pieces are views into the input.
inline core::string_ref TakePiece(const char*& cursor, const char* end)
{
    const char* start = cursor;
    while (cursor != end && *cursor != '\0')
        ++cursor;
    const core::string_ref piece(start, size_t(cursor - start));
    if (cursor != end)
        ++cursor;
    return piece;
}

// memcmp for blocks that may be empty, and then null.
inline bool SameBytes(const void* a, const void* b, size_t size)
{
    return size == 0 || memcmp(a, b, size) == 0;
}
} // namespace fuzzing
