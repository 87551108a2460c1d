#include "Runtime/Profiler/ProfilerRecorder.h"

#include <cstring>
#include <type_traits>

#include "External/platkit/Platkit_Timer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/Counter.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Threads/CurrentThread.h"

namespace profiling
{
namespace
{
uint64_t Now()
{
    return OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks();
}

// Rounded to the nearest nanosecond.
int64_t TicksToNanoseconds(int64_t ticks)
{
    static const double factor = []
    {
        const OxlenClassic::Platkit_Timer_TickToNanosecondConversionRatio ratio =
            OxlenClassic::Platkit_Timer_GetTicksToNanosecondsConversionRatio();
        return double(ratio.ticksToNanosecondsNumerator) / double(ratio.ticksToNanosecondsDenominator);
    }();
    return int64_t(uint64_t(double(ticks) * factor + 0.5));
}

// At most 8 bytes of a value, zero-extended: a 4-byte value must not be read as 8.
int64_t ReadValue(const ProfilerMarkerData& data)
{
    uint64_t value = 0;
    if (data.ptr != nullptr)
        memcpy(&value, data.ptr, data.size < sizeof(value) ? data.size : sizeof(value));
    return int64_t(value);
}
} // namespace

ProfilerRecorder::ProfilerRecorder(const MemLabelId& label, Marker* marker, uint32_t capacity, uint32_t mode)
    : m_Mode(mode & ~uint32_t(kRunning)), m_Capacity(capacity), m_Marker(marker), m_Label(label)
{
    m_Samples = capacity != 0 ? static_cast<Sample*>(OXLEN_MALLOC(label, sizeof(Sample) * capacity)) : nullptr;
    if (m_Samples != nullptr)
        memset(static_cast<void*>(m_Samples), 0, sizeof(Sample) * capacity);
    m_Node.function = IsGpu() ? &ProfilerRecorder::GpuSampleCallback : &ProfilerRecorder::SampleCallback;
    m_Node.userData = this;
    m_Node.next.store(nullptr, std::memory_order_relaxed);
}

ProfilerRecorder::~ProfilerRecorder()
{
    if (m_Samples != nullptr)
        OXLEN_FREE(m_Label, m_Samples);
}

void ProfilerRecorder::Start()
{
    if (IsRunning())
        return;
    m_Mode |= kRunning;
    if (m_Marker != nullptr)
    {
        if (ProfilerManager* manager = GetProfilerManagerPtr())
            manager->AttachProfilerRecorder(this);
    }
    else
    {
        m_Accumulator.value = int64_t(Now());
    }
}

void ProfilerRecorder::Stop()
{
    if (!IsRunning())
        return;
    if (m_Marker != nullptr)
    {
        if (IsSumming())
            NewFrame(Now());
        if (ProfilerManager* manager = GetProfilerManagerPtr())
            manager->DetachProfilerRecorder(this);
    }
    else
    {
        m_Accumulator.value = TicksToNanoseconds(int64_t(Now()) - m_Accumulator.value);
    }
    m_Mode &= ~uint32_t(kRunning);
}

void ProfilerRecorder::Reset()
{
    m_WriteIndex.store(0, std::memory_order_release);
    m_Wrapped = false;
    m_Depth = 0;
    m_Accumulator = {};
}

void ProfilerRecorder::FilterToCurrentThread()
{
    m_ThreadFilter = CurrentThread::GetID();
}

void ProfilerRecorder::CollectFromAllThreads()
{
    m_ThreadFilter = 0;
}

ProfilerRecorder::Sample* ProfilerRecorder::GetNextWriteSample()
{
    const uint64_t index = m_WriteIndex.fetch_add(1, std::memory_order_acq_rel);
    if (index < m_Capacity)
        return &m_Samples[index];
    if ((m_Mode & kWrapAround) == 0 || m_Capacity == 0)
        return nullptr;
    m_Wrapped = true;
    if (m_Capacity == 1)
    {
        m_WriteIndex.store(1, std::memory_order_release);
        return &m_Samples[0];
    }
    const uint64_t slot = index % m_Capacity;
    // Keeps the index bounded; a concurrent writer that moved it on wins.
    uint64_t expected = index + 1;
    m_WriteIndex.compare_exchange_strong(expected, slot + 1, std::memory_order_acq_rel);
    return &m_Samples[slot];
}

void ProfilerRecorder::NewFrame(uint64_t time)
{
    RecordCurrentBeginEndAccumulator(time);
}

void ProfilerRecorder::RecordCurrentBeginEndAccumulator(uint64_t time)
{
    Sample* sample = GetNextWriteSample();
    if (sample == nullptr)
        return;
    uint32_t depth;
    {
        AutoWriteLockT<ReadWriteSpinLock> lock(m_Lock);
        *sample = m_Accumulator;
        depth = m_Depth;
        m_Accumulator = {};
        m_Depth = 0;
    }
    if (IsCounter())
        return;
    // Samples still open count up to the frame boundary; their later ends are ignored.
    sample->value += int64_t(time) * int64_t(depth);
    if (!IsGpu())
        sample->value = TicksToNanoseconds(sample->value);
}

void ProfilerRecorder::SampleCallback(const Marker*, uint16_t eventType, uint16_t count,
                                      const ProfilerMarkerData* values, void* recorder)
{
    ProfilerRecorder* self = static_cast<ProfilerRecorder*>(recorder);
    if (self->m_ThreadFilter != 0 && !CurrentThread::EqualsID(self->m_ThreadFilter))
        return;
    switch (eventType)
    {
        case kOxlenProfilerMarkerEventTypeSingle:
        {
            if (count < 1)
                return;
            const int64_t value = ReadValue(values[0]);
            if (self->IsSumming())
            {
                AutoWriteLockT<ReadWriteSpinLock> lock(self->m_Lock);
                self->m_Accumulator.count += 1;
                self->m_Accumulator.value += value;
                return;
            }
            Sample* sample = self->GetNextWriteSample();
            if (sample == nullptr)
                return;
            sample->value = value;
            sample->timestamp = (self->m_Mode & kRecordTimestamps) != 0 ? Now() : 0;
            sample->count = 1;
            return;
        }
        case kOxlenProfilerMarkerEventTypeBegin:
        {
            const uint64_t ticks = Now();
            if (self->IsSumming())
            {
                AutoWriteLockT<ReadWriteSpinLock> lock(self->m_Lock);
                self->m_Accumulator.count += 1;
                self->m_Accumulator.value -= int64_t(ticks);
                self->m_Depth += 1;
                return;
            }
            if (self->m_ThreadFilter == 0)
                return;
            if (self->m_Depth++ != 0)
                return;
            Sample* sample = self->GetNextWriteSample();
            if (sample == nullptr)
                return;
            sample->count = 1;
            sample->value = -int64_t(ticks);
            sample->timestamp = (self->m_Mode & kRecordTimestamps) != 0 ? ticks : 0;
            return;
        }
        case kOxlenProfilerMarkerEventTypeEnd:
        {
            const uint64_t ticks = Now();
            if (self->m_Depth == 0)
                return;
            if (self->IsSumming())
            {
                AutoWriteLockT<ReadWriteSpinLock> lock(self->m_Lock);
                if (self->m_Depth == 0)
                    return;
                self->m_Accumulator.value += int64_t(ticks);
                self->m_Depth -= 1;
                return;
            }
            if (self->m_ThreadFilter == 0)
                return;
            self->m_Depth -= 1;
            const uint64_t index = self->m_WriteIndex.load(std::memory_order_acquire) - 1;
            if (index >= self->m_Capacity || self->m_Depth != 0)
                return;
            Sample& sample = self->m_Samples[index];
            sample.value = TicksToNanoseconds(int64_t(ticks) + sample.value);
            return;
        }
        default:
            return;
    }
}

void ProfilerRecorder::GpuSampleCallback(const Marker*, uint16_t eventType, uint16_t count,
                                         const ProfilerMarkerData* values, void* recorder)
{
    if (count != 1)
        return;
    ProfilerRecorder* self = static_cast<ProfilerRecorder*>(recorder);
    const int64_t timestamp = ReadValue(values[0]);
    if (eventType == kOxlenProfilerMarkerEventTypeBegin)
    {
        const uint32_t depth = self->m_Depth++;
        if (self->IsSumming())
        {
            self->m_Accumulator.count += 1;
            self->m_Accumulator.value -= timestamp;
            return;
        }
        if (depth != 0)
            return;
        if (Sample* sample = self->GetNextWriteSample())
        {
            sample->count = 1;
            sample->value = -timestamp;
        }
        return;
    }
    if (eventType != kOxlenProfilerMarkerEventTypeEnd || self->m_Depth == 0)
        return;
    self->m_Depth -= 1;
    if (self->IsSumming())
    {
        self->m_Accumulator.value += timestamp;
        return;
    }
    const uint64_t index = self->m_WriteIndex.load(std::memory_order_acquire) - 1;
    if (index < self->m_Capacity && self->m_Depth == 0)
        self->m_Samples[index].value += timestamp;
}

uint32_t ProfilerRecorder::GetCount() const
{
    if (m_Wrapped)
        return m_Capacity;
    const uint64_t written = GetWriteIndex();
    return uint32_t(written < m_Capacity ? written : m_Capacity);
}

uint8_t ProfilerRecorder::GetValueType() const
{
    if (IsCounter() && m_Marker->metadata != nullptr)
        return m_Marker->metadata->type;
    return kOxlenProfilerMarkerDataTypeInt64;
}

uint8_t ProfilerRecorder::GetValueUnit() const
{
    if (IsCounter() && m_Marker->metadata != nullptr)
        return m_Marker->metadata->unit;
    return kOxlenProfilerMarkerDataUnitTimeNanoseconds;
}

template <typename T>
T ProfilerRecorder::ToNumber(int64_t value, uint8_t type)
{
    if constexpr (std::is_same_v<T, double>)
    {
        switch (type)
        {
            case kOxlenProfilerMarkerDataTypeInstanceId:
            case kOxlenProfilerMarkerDataTypeInt32:
                return double(int32_t(value));
            case kOxlenProfilerMarkerDataTypeUInt32:
                return double(uint32_t(value));
            case kOxlenProfilerMarkerDataTypeInt64:
                return double(value);
            case kOxlenProfilerMarkerDataTypeUInt64:
                return double(uint64_t(value));
            case kOxlenProfilerMarkerDataTypeFloat:
            {
                float number;
                const uint32_t bits = uint32_t(value);
                memcpy(&number, &bits, sizeof(number));
                return double(number);
            }
            case kOxlenProfilerMarkerDataTypeDouble:
            {
                double number;
                memcpy(&number, &value, sizeof(number));
                return number;
            }
            default:
                return 0.0;
        }
    }
    else
    {
        switch (type)
        {
            case kOxlenProfilerMarkerDataTypeInstanceId:
            case kOxlenProfilerMarkerDataTypeInt32:
                return int64_t(int32_t(value));
            case kOxlenProfilerMarkerDataTypeUInt32:
                return int64_t(uint32_t(value));
            case kOxlenProfilerMarkerDataTypeInt64:
            case kOxlenProfilerMarkerDataTypeUInt64:
                return value;
            case kOxlenProfilerMarkerDataTypeFloat:
            case kOxlenProfilerMarkerDataTypeDouble:
                return int64_t(ToNumber<double>(value, type));
            default:
                return 0;
        }
    }
}

template <typename T>
T ProfilerRecorder::GetCurrent()
{
    if (m_Marker == nullptr)
    {
        if (IsRunning())
            return T(TicksToNanoseconds(int64_t(Now()) - m_Accumulator.value));
        return T(m_Accumulator.value);
    }
    if (IsGpu())
        return T(0);
    if (IsCounter())
    {
        ProfilerManager* manager = GetProfilerManagerPtr();
        const ProfilerManager::CounterValueData* record =
            manager != nullptr ? manager->GetCounterData(m_Marker) : nullptr;
        if (record == nullptr)
            return GetLast<T>();
        return ToNumber<T>(int64_t(Counter::GetCounterValue(record)), GetValueType());
    }
    int64_t value;
    uint32_t depth;
    {
        AutoWriteLockT<ReadWriteSpinLock> lock(m_Lock);
        value = m_Accumulator.value;
        depth = m_Depth;
    }
    return T(TicksToNanoseconds(value + int64_t(Now()) * int64_t(depth)));
}

template <typename T>
T ProfilerRecorder::GetLast()
{
    if (m_Marker == nullptr)
        return GetCurrent<T>();
    const uint64_t written = GetWriteIndex();
    if (written == 0)
    {
        if ((m_Mode & kWrapAround) != 0 && m_Wrapped && m_Capacity != 0)
            return ToNumber<T>(m_Samples[m_Capacity - 1].value, GetValueType());
        return T(0);
    }
    const uint64_t position = (written < m_Capacity ? written : m_Capacity) - 1;
    return ToNumber<T>(m_Samples[position].value, GetValueType());
}

template int64_t ProfilerRecorder::GetCurrent<int64_t>();
template double ProfilerRecorder::GetCurrent<double>();
template int64_t ProfilerRecorder::GetLast<int64_t>();
template double ProfilerRecorder::GetLast<double>();
template int64_t ProfilerRecorder::ToNumber<int64_t>(int64_t, uint8_t);
template double ProfilerRecorder::ToNumber<double>(int64_t, uint8_t);
} // namespace profiling
