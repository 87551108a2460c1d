#pragma once
// Shared by the profiler tests: a fixture that runs each test against a fresh registry (and checks
// that shutting it down returns all of its memory), a listener that records every event it gets, and
// a scope that restores the built-in categories.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/ProfilerCategory.h"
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

// The built-in category records are process-wide: a test that switches them holds one of these,
// which puts every flag back when it ends.
class BuiltinCategoryFlagsScope
{
public:
    BuiltinCategoryFlagsScope()
    {
        profiling::Category::GetBuiltinCategories(m_Categories);
        for (const profiling::Category* category : m_Categories)
            m_Flags.push_back(category->flags.load());
    }
    ~BuiltinCategoryFlagsScope()
    {
        for (size_t i = 0; i < m_Categories.size(); ++i)
            m_Categories[i]->flags.store(m_Flags[i]);
    }
    BuiltinCategoryFlagsScope(const BuiltinCategoryFlagsScope&) = delete;
    BuiltinCategoryFlagsScope& operator=(const BuiltinCategoryFlagsScope&) = delete;

private:
    dynamic_array<profiling::Category*> m_Categories{kMemDefault};
    std::vector<uint16_t> m_Flags;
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
