#pragma once
// Profiler counters: markers that carry a number. A counter's handle is its value record, whose
// first field is the value itself, so the owner writes new values (atomically where several
// threads count) straight through the handle.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Profiler/ProfilerManager.h"

namespace profiling
{
struct Counter
{
    enum Flags : uint16_t
    {
        kFlushOnEndOfFrame = 0x2,
        // After each flush the value is set to zero (per-frame totals).
        kResetToZeroOnFlush = 0x4,
        // A 4-byte value is read as its low 32 bits, zero-extended.
        kSizedValue = 0x8,
        // The value field holds a getter that produces the value when read.
        kProperty = 0x10,
    };

    typedef ProfilerManager::CounterValueData Record;

    // The counter's record, created with the value 0 on first request; null before the
    // registry exists.
    static Record* CreateCounterValue(uint16_t category, core::string_ref name, uint16_t markerFlags, uint8_t dataType,
                                      uint8_t unit, size_t valueSize, uint16_t counterFlags,
                                      ProfilerManager::CounterCallback activate = nullptr,
                                      ProfilerManager::CounterCallback deactivate = nullptr, void* userData = nullptr);
    // The same with the getter in the value field; callers pass kProperty.
    static Record* CreateCounterProperty(ProfilerManager::CounterPropertyGetter getter, uint16_t category,
                                         core::string_ref name, uint16_t markerFlags, uint8_t dataType, uint8_t unit,
                                         size_t valueSize, uint16_t counterFlags,
                                         ProfilerManager::CounterCallback activate = nullptr,
                                         ProfilerManager::CounterCallback deactivate = nullptr,
                                         void* userData = nullptr);

    // The current value as 8 bytes; 0 for a null record.
    static uint64_t GetCounterValue(const Record* record);
    // Hands the value to the marker's listeners, then resets it when the counter asks for that.
    static void FlushCounter(Record* record);
};
} // namespace profiling

// Flushes one counter: the same as profiling::Counter::FlushCounter.
void profiler_flush_counter(profiling::Counter::Record* counter);
