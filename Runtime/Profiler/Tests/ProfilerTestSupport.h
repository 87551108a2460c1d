#pragma once
// Shared by the profiler tests: a fixture that runs each test against a fresh registry (and checks
// that shutting it down returns all of its memory), and a listener that records every event it gets.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/ProfilerManager.h"

class ProfilerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(profiling::GetProfilerManagerPtr(), nullptr);
        m_ProfilerAllocations = MemoryManager::InitializeMemoryLazily()->GetAllocCount(kMemProfiler);
        profiling::ProfilerManager::Initialize();
        manager = profiling::GetProfilerManagerPtr();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        profiling::ProfilerManager::Shutdown();
        EXPECT_EQ(profiling::GetProfilerManagerPtr(), nullptr);
        EXPECT_EQ(GetMemoryManagerPtr()->GetAllocCount(kMemProfiler), m_ProfilerAllocations)
            << "the registry kept memory after shutdown";
    }

    profiling::ProfilerManager* manager = nullptr;

private:
    size_t m_ProfilerAllocations = 0;
};

// Records the events of the markers it listens to; the listener's own name tags each event.
class RecordingListener
{
public:
    struct Event
    {
        std::string listener;
        const profiling::Marker* marker;
        uint16_t type;
        std::thread::id thread;
        std::vector<ProfilerMarkerData> values;
        std::vector<uint64_t> numbers; // the first 8 bytes of each value
    };

    RecordingListener(std::string name, std::vector<Event>& log, std::mutex& mutex)
        : m_Name(std::move(name)), m_Log(log), m_Mutex(mutex)
    {
        m_Node.function = &RecordingListener::OnEvent;
        m_Node.userData = this;
        m_Node.next.store(nullptr);
    }

    profiling::Marker::Callback* Node() { return &m_Node; }

private:
    static void OnEvent(const profiling::Marker* marker, uint16_t type, uint16_t count,
                        const ProfilerMarkerData* values, void* userData)
    {
        RecordingListener* self = static_cast<RecordingListener*>(userData);
        Event event{self->m_Name, marker, type, std::this_thread::get_id(), {}, {}};
        for (uint16_t i = 0; i < count; ++i)
        {
            event.values.push_back(values[i]);
            uint64_t number = 0;
            if (values[i].size >= 1 && values[i].size <= 8)
                memcpy(&number, values[i].ptr, values[i].size);
            event.numbers.push_back(number);
        }
        std::lock_guard<std::mutex> lock(self->m_Mutex);
        self->m_Log.push_back(std::move(event));
    }

    std::string m_Name;
    std::vector<Event>& m_Log;
    std::mutex& m_Mutex;
    profiling::Marker::Callback m_Node;
};
