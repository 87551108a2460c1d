#include "Runtime/Profiler/Counter.h"

#include <atomic>

#include "Runtime/Profiler/ProfilerSampling.h"

namespace profiling
{
Counter::Record* Counter::CreateCounterValue(uint16_t category, core::string_ref name, uint16_t markerFlags,
                                             uint8_t dataType, uint8_t unit, size_t valueSize, uint16_t counterFlags,
                                             ProfilerManager::CounterCallback activate,
                                             ProfilerManager::CounterCallback deactivate, void* userData)
{
    ProfilerManager* manager = GetProfilerManagerPtr();
    if (manager == nullptr)
        return nullptr;
    return manager->CreateCounterData(nullptr, 0, category, name, markerFlags, dataType, unit, valueSize, counterFlags,
                                      activate, deactivate, userData);
}

Counter::Record* Counter::CreateCounterProperty(ProfilerManager::CounterPropertyGetter getter, uint16_t category,
                                                core::string_ref name, uint16_t markerFlags, uint8_t dataType,
                                                uint8_t unit, size_t valueSize, uint16_t counterFlags,
                                                ProfilerManager::CounterCallback activate,
                                                ProfilerManager::CounterCallback deactivate, void* userData)
{
    ProfilerManager* manager = GetProfilerManagerPtr();
    if (manager == nullptr)
        return nullptr;
    return manager->CreateCounterData(nullptr, reinterpret_cast<uintptr_t>(getter), category, name, markerFlags,
                                      dataType, unit, valueSize, counterFlags, activate, deactivate, userData);
}

uint64_t Counter::GetCounterValue(const Record* record)
{
    if (record == nullptr)
        return 0;
    if (record->counterFlags & kProperty)
    {
        uint64_t slot = 0;
        if (record->getter != nullptr)
            record->getter(&slot);
        return slot;
    }
    // Owners write the value from any thread.
    const uint64_t value =
        std::atomic_ref<uint64_t>(const_cast<uint64_t&>(record->value)).load(std::memory_order_relaxed);
    if ((record->counterFlags & kSizedValue) && record->valueSize == 4)
        return value & 0xFFFFFFFFu;
    return value;
}

void Counter::FlushCounter(Record* record)
{
    if (record == nullptr)
        return;
    const Marker* marker = record->marker;
    const bool listening = marker->GetCallbackRelaxed() != nullptr;
    const bool recording = IsRecording() && profiler_is_category_enabled(marker->categoryId);
    if (listening || recording)
    {
        const uint64_t slot = GetCounterValue(record);
        const ProfilerMarkerData value = {record->dataType, {}, record->valueSize, &slot};
        if (listening)
            InvokeMarkerCallbacksWithData(marker, kOxlenProfilerMarkerEventTypeSingle, 1, &value);
        if (recording && ProfilerRecordingInterface::EmitSampleWithMetadata(
                             marker->id, detail::kRecordSampleWithMetadata + kOxlenProfilerMarkerEventTypeSingle, 1))
            ProfilerRecordingInterface::EmitMetaData(record->dataType, &slot, record->valueSize);
    }
    // A property counter's value field is its getter, which a reset would destroy.
    if ((record->counterFlags & kResetToZeroOnFlush) && (record->counterFlags & kProperty) == 0)
        std::atomic_ref<uint64_t>(record->value).store(0, std::memory_order_relaxed);
}
} // namespace profiling

void profiler_flush_counter(profiling::Counter::Record* counter)
{
    profiling::Counter::FlushCounter(counter);
}
