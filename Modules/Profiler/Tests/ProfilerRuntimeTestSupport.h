#pragma once
// Shared by the profiler runtime tests: an output stream that keeps what it is given in memory (and
// can refuse, like a tool that is not connected), and a dispatcher without its thread, so that a
// test decides when queued buffers are written.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "Modules/Profiler/Dispatch/DispatchBuffersPool.h"
#include "Modules/Profiler/Dispatch/DispatchStream.h"
#include "Modules/Profiler/Dispatch/Dispatcher.h"

class MemoryDispatchStream : public profiling::DispatchStream
{
public:
    MemoryDispatchStream(profiling::Profiler* profiler, profiling::ProfilerManager* manager,
                         profiling::Dispatcher* dispatcher)
        : DispatchStream(kMemProfiler, profiler, manager, dispatcher)
    {
    }
    ~MemoryDispatchStream() override { Flush(); }

    // What was written so far; the dispatcher thread may be writing meanwhile.
    std::string Bytes() const
    {
        std::lock_guard<std::mutex> lock(m_BytesMutex);
        return m_Bytes;
    }

    // Switched by the test while the dispatcher thread writes.
    std::atomic<bool> refuse{false};
    size_t blocksWritten = 0;

protected:
    bool WriteBlock(const uint8_t* data, size_t size) override
    {
        if (refuse)
            return false;
        std::lock_guard<std::mutex> lock(m_BytesMutex);
        m_Bytes.append(reinterpret_cast<const char*>(data), size);
        ++blocksWritten;
        return true;
    }

private:
    mutable std::mutex m_BytesMutex;
    std::string m_Bytes;
};

// A pool and a dispatcher that runs on the test's thread (Update writes what is queued).
class UnthreadedDispatch
{
public:
    explicit UnthreadedDispatch(size_t maxUsedMemory = 1 << 24)
        : pool(kMemProfiler, 0x4000, maxUsedMemory), dispatcher(kMemProfiler, &pool, false)
    {
    }

    profiling::DispatchBuffersPool pool;
    profiling::Dispatcher dispatcher;
};
