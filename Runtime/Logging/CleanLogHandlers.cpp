#include "Runtime/Logging/CleanLogHandlers.h"

#include <cstddef>
#include <mutex>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Stand-in for the engine's recursive Mutex until it is available here; same Lock/Unlock/AutoLock
// shape so that the switch touches only this class.
class HandlerListMutex
{
public:
    void Lock() { m_Mutex.lock(); }
    void Unlock() { m_Mutex.unlock(); }

    class AutoLock
    {
    public:
        explicit AutoLock(HandlerListMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        HandlerListMutex& m_Mutex;
    };

private:
    std::recursive_mutex m_Mutex;
};

HandlerListMutex s_HandlerListMutex;

// Created on first addition, under the log label.
LogEntryHandler* s_Handlers = nullptr;
size_t s_HandlerCount = 0;
size_t s_HandlerCapacity = 0;
} // namespace

void AddCleanLogEntryHandler(LogEntryHandler handler)
{
    HandlerListMutex::AutoLock lock(s_HandlerListMutex);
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
    HandlerListMutex::AutoLock lock(s_HandlerListMutex);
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
    HandlerListMutex::AutoLock lock(s_HandlerListMutex);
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
    HandlerListMutex::AutoLock lock(s_HandlerListMutex);
    if (s_Handlers != nullptr)
        OXLEN_FREE(kMemLog, s_Handlers);
    s_Handlers = nullptr;
    s_HandlerCount = 0;
    s_HandlerCapacity = 0;
}
