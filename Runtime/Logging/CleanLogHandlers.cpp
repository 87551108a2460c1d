#include "Runtime/Logging/CleanLogHandlers.h"

#include <cstddef>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Recursive: a clean handler that logs again re-enters the list on the same thread.
Mutex s_HandlerListMutex;

// Created on first addition, under the log label.
LogEntryHandler* s_Handlers = nullptr;
size_t s_HandlerCount = 0;
size_t s_HandlerCapacity = 0;
} // namespace

void AddCleanLogEntryHandler(LogEntryHandler handler)
{
    Mutex::AutoLock lock(s_HandlerListMutex);
    if (s_HandlerCount == s_HandlerCapacity)
    {
        s_HandlerCapacity = s_HandlerCapacity == 0 ? 4 : s_HandlerCapacity * 2;
        s_Handlers = static_cast<LogEntryHandler*>(
            OXLEN_REALLOC(kMemLog, s_Handlers, sizeof(LogEntryHandler) * s_HandlerCapacity));
    }
    s_Handlers[s_HandlerCount++] = handler;
}

void RemoveCleanLogEntryHandler(LogEntryHandler handler)
{
    Mutex::AutoLock lock(s_HandlerListMutex);
    size_t kept = 0;
    for (size_t i = 0; i < s_HandlerCount; ++i)
    {
        if (s_Handlers[i] != handler)
            s_Handlers[kept++] = s_Handlers[i];
    }
    s_HandlerCount = kept;
}

void CleanLogHandler(LogType type, const char* format, ...)
{
    Mutex::AutoLock lock(s_HandlerListMutex);
    va_list args;
    va_start(args, format);
    // Indexed afresh each time: a handler may add or remove handlers on this thread.
    for (size_t i = 0; i < s_HandlerCount; ++i)
    {
        va_list handlerArgs;
        va_copy(handlerArgs, args);
        s_Handlers[i](type, format, handlerArgs);
        va_end(handlerArgs);
    }
    va_end(args);
}

void ReleaseLogHandlers()
{
    Mutex::AutoLock lock(s_HandlerListMutex);
    if (s_Handlers != nullptr)
        OXLEN_FREE(kMemLog, s_Handlers);
    s_Handlers = nullptr;
    s_HandlerCount = 0;
    s_HandlerCapacity = 0;
}
