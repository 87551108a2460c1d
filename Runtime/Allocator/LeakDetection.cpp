#include "Runtime/Allocator/LeakDetection.h"

#include <atomic>
#include <cstdio>

#include "Runtime/Allocator/LockFreeHashMap.h"
#include "Runtime/Allocator/StripedCounter.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Diagnostics/Stacktrace.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

using namespace NativeCollection;

namespace
{
const char* const s_name[kLeakCategoryCount] = {
    "Invalid",          "Malloc",     "TempJob",       "Persistent",
    "LightProbesQuery", "NativeTest", "MeshDataArray", "TransformAccessArray",
    "NavMeshQuery",
};

constexpr int kMaxFrames = 20;
constexpr int kFrameSlots = 4;
// Frames of the recording machinery itself, above the caller's skipFrames.
constexpr int kInternalFrames = 5;
constexpr size_t kLeakTextSize = 4096;

// One live allocation of mode EnabledWithStackTrace. The info word is written after the frames and
// read atomically, since the main thread scans records while other threads record.
struct Data
{
    static constexpr uint32_t kFrameCountMask = 0x1F;
    static constexpr uint32_t kCategoryShift = 5;
    static constexpr uint32_t kCategoryMask = 0xF;
    static constexpr uint32_t kReportedBit = 1u << 9;
    static constexpr uint32_t kFrameSlotShift = 10;
    static constexpr uint32_t kFrameSlotMask = 0x3;

    // Bits 0-4 frame count, 5-8 category, 9 reported, 10-11 frame slot.
    uint32_t info;
    void* frames[kMaxFrames];

    std::atomic_ref<uint32_t> Info() { return std::atomic_ref<uint32_t>(info); }
    static uint32_t FrameCount(uint32_t info) { return info & kFrameCountMask; }
    static uint32_t Category(uint32_t info) { return (info >> kCategoryShift) & kCategoryMask; }
    static uint32_t FrameSlot(uint32_t info) { return (info >> kFrameSlotShift) & kFrameSlotMask; }
};
static_assert(sizeof(Data) == 168);
static_assert(offsetof(Data, frames) == 8);

class Detector
{
public:
    Detector();
    ~Detector();
    Detector(const Detector&) = delete;
    Detector& operator=(const Detector&) = delete;

    LockFreeHashMap<Data> table{12, 20};
    StripedCounter categoryCounters[kLeakCategoryCount];
    // TempJob records by the frame slot they were recorded in.
    StripedCounter frameCounters[kFrameSlots];
    std::atomic<uint64_t> frameCounter{0};
};

// Striped counters are cache-line aligned.
RuntimeStatic<Detector> s_Detector(kMemUtilityId, 64);
std::atomic<NativeLeakDetectionMode> s_Mode{kNativeLeakDetectionDisabled};

Detector* GetDetector()
{
    return s_Detector.IsInitialized() ? &s_Detector.Get() : nullptr;
}

bool IsValidCategory(LeakCategory category)
{
    return static_cast<uint32_t>(category) < kLeakCategoryCount;
}

// The leak text of one record: category, address and, when frames were kept, the call stack.
void BufferLeak(char (&text)[kLeakTextSize], long long key, Data& record)
{
    const uint32_t info = record.Info().load(std::memory_order_acquire);
    int length = snprintf(text, sizeof(text), "%s leak at address %p", s_name[Data::Category(info)],
                          reinterpret_cast<void*>(key));
    if (length < 0)
        length = 0;
    if (Data::FrameCount(info) != 0 && record.frames[0] != nullptr && length < static_cast<int>(sizeof(text)) - 1)
    {
        text[length++] = '\n';
        GetReadableStackTrace(text + length, static_cast<int>(sizeof(text)) - length, record.frames,
                              static_cast<int>(Data::FrameCount(info)));
    }
}

void LogLeak(long long key, Data& record)
{
    char text[kLeakTextSize];
    BufferLeak(text, key, record);
    LogString(text);
}

int64_t ForgiveLeaksEvenIfDisabled()
{
    Detector* detector = GetDetector();
    if (detector == nullptr)
        return 0;
    const int64_t live = detector->table.Occupancy();
    detector->table.Reset();
    for (StripedCounter& counter : detector->categoryCounters)
        counter.Clear();
    for (StripedCounter& counter : detector->frameCounters)
        counter.Clear();
    return live;
}

void OnBeforeDomainUnload()
{
    LeakDetection::CheckForLeaks();
}

void OnInitialDomainReloadingComplete()
{
    LeakDetection::ForgiveLeaks();
}

Detector::Detector()
{
    GlobalCallbacks::Get().beforeDomainUnload.Register(&OnBeforeDomainUnload);
    GlobalCallbacks::Get().initialDomainReloadingComplete.Register(&OnInitialDomainReloadingComplete);
}

Detector::~Detector()
{
    GlobalCallbacks::Get().beforeDomainUnload.Unregister(&OnBeforeDomainUnload);
    GlobalCallbacks::Get().initialDomainReloadingComplete.Unregister(&OnInitialDomainReloadingComplete);
}
// The detector a record or erase of `pointer` works on, or null with the result to give instead.
int32_t Prepare(NativeLeakDetectionMode mode, const void* pointer, Detector*& detector)
{
    detector = nullptr;
    if (mode == kNativeLeakDetectionDisabled)
        return kLeakDetectionSuccess;
    if (pointer == nullptr)
        return kLeakDetectionNullPointer;
    detector = GetDetector();
    return detector == nullptr ? kLeakDetectionNotCreated : kLeakDetectionSuccess;
}
} // namespace

NativeLeakDetectionMode LeakDetection::GetMode()
{
    return s_Mode.load(std::memory_order_relaxed);
}

void LeakDetection::SetMode(NativeLeakDetectionMode mode)
{
    if (mode != kNativeLeakDetectionEnabled && mode != kNativeLeakDetectionEnabledWithStackTrace)
    {
        ForgiveLeaksEvenIfDisabled();
        s_Mode.store(kNativeLeakDetectionDisabled, std::memory_order_relaxed);
        return;
    }
    const NativeLeakDetectionMode previous = GetMode();
    if (previous != kNativeLeakDetectionEnabled && previous != kNativeLeakDetectionEnabledWithStackTrace)
        ForgiveLeaksEvenIfDisabled();
    s_Detector.Get();
    s_Mode.store(mode, std::memory_order_relaxed);
}

int32_t LeakDetection::Record(const void* pointer, LeakCategory category, int32_t skipFrames)
{
    const NativeLeakDetectionMode mode = GetMode();
    Detector* detector = nullptr;
    if (const int32_t refused = Prepare(mode, pointer, detector); detector == nullptr)
        return refused;
    // Records name their category through the name table; no mode may take one outside it.
    if (!IsValidCategory(category))
        return kLeakDetectionInvalidCategory;

    const int stripe = StripedCounter::Stripe(pointer);
    if (mode == kNativeLeakDetectionEnabled)
    {
        detector->categoryCounters[category].Increment(stripe);
        return kLeakDetectionSuccess;
    }

    const long long key = static_cast<long long>(reinterpret_cast<uintptr_t>(pointer));
    const int64_t slot = detector->table.TryAddKeyGetIndex(key);
    if (slot < 0)
        return kLeakDetectionTableFullOrNotFound;
    const uint32_t frameSlot = static_cast<uint32_t>(detector->frameCounter.load(std::memory_order_relaxed)) & 3;
    Data& record = detector->table.ValueAtIndex(static_cast<uint64_t>(slot));
    GetStacktracetNativeOption(record.frames, kMaxFrames, skipFrames + kInternalFrames, false);
    record.Info().store(kMaxFrames | (static_cast<uint32_t>(category) << Data::kCategoryShift) |
                            (frameSlot << Data::kFrameSlotShift),
                        std::memory_order_release);
    if (category == kLeakCategoryTempJob)
        detector->frameCounters[frameSlot].Increment(stripe);
    return kLeakDetectionSuccess;
}

int32_t LeakDetection::Erase(const void* pointer, LeakCategory category)
{
    const NativeLeakDetectionMode mode = GetMode();
    Detector* detector = nullptr;
    if (const int32_t refused = Prepare(mode, pointer, detector); detector == nullptr)
        return refused;

    const int stripe = StripedCounter::Stripe(pointer);
    if (mode == kNativeLeakDetectionEnabled)
    {
        if (!IsValidCategory(category))
            return kLeakDetectionInvalidCategory;
        detector->categoryCounters[category].Decrement(stripe);
        return kLeakDetectionSuccess;
    }

    const long long key = static_cast<long long>(reinterpret_cast<uintptr_t>(pointer));
    const int64_t slot = detector->table.TryGetIndexFromKey(key);
    if (slot < 0)
        return kLeakDetectionTableFullOrNotFound;
    const uint32_t info =
        detector->table.ValueAtIndex(static_cast<uint64_t>(slot)).Info().load(std::memory_order_acquire);
    if (Data::Category(info) == kLeakCategoryTempJob)
        detector->frameCounters[Data::FrameSlot(info)].Decrement(stripe);
    detector->table.RemoveKey(key);
    return kLeakDetectionSuccess;
}

int64_t LeakDetection::CheckForLeaks()
{
    Detector* detector = GetDetector();
    if (GetMode() == kNativeLeakDetectionDisabled || detector == nullptr)
        return 0;

    for (int category = 0; category < kLeakCategoryCount; ++category)
    {
        const int64_t count = detector->categoryCounters[category].Sum();
        if (count <= 0)
            continue;
        LogStringMsg("Leak Detected : %s allocates %d individual allocations. To find out more please enable "
                     "'Jobs/LeakDetection/Full StackTraces' and reproduce the leak again.",
                     s_name[category], static_cast<int>(count));
        detector->categoryCounters[category].Clear();
    }

    const int64_t live = detector->table.Occupancy();
    if (live > 0)
    {
        for (uint64_t slot = 0; slot < detector->table.Size(); ++slot)
        {
            const long long key = detector->table.KeyAtIndex(slot);
            if (key == 0)
                continue;
            LogLeak(key, detector->table.ValueAtIndex(slot));
            detector->table.RemoveAtIndex(slot);
        }
        for (StripedCounter& counter : detector->frameCounters)
            counter.Clear();
    }
    return live;
}

int64_t LeakDetection::ForgiveLeaks()
{
    if (GetMode() == kNativeLeakDetectionDisabled)
        return 0;
    return ForgiveLeaksEvenIfDisabled();
}

void LeakDetection::FrameMaintenance(bool cleanup)
{
    Detector* detector = GetDetector();
    if (GetMode() != kNativeLeakDetectionEnabledWithStackTrace || cleanup || detector == nullptr)
        return;

    const uint64_t next = detector->frameCounter.load(std::memory_order_relaxed) + 1;
    const uint32_t frameSlot = static_cast<uint32_t>(next) & 3;
    StripedCounter& slotCounter = detector->frameCounters[frameSlot];
    if (slotCounter.Sum() > 0)
    {
        slotCounter.Clear();
        // Records of this slot were made four frames ago: what is left of them has outlived its budget.
        for (uint64_t slot = 0; slot < detector->table.Size(); ++slot)
        {
            const long long key = detector->table.KeyAtIndex(slot);
            if (key == 0)
                continue;
            Data& record = detector->table.ValueAtIndex(slot);
            const uint32_t info = record.Info().load(std::memory_order_acquire);
            if (Data::Category(info) != kLeakCategoryTempJob || (info & Data::kReportedBit) != 0 ||
                Data::FrameSlot(info) != frameSlot)
                continue;
            LogLeak(key, record);
            record.Info().fetch_or(Data::kReportedBit, std::memory_order_relaxed);
        }
    }
    detector->frameCounter.store(next, std::memory_order_relaxed);
    detector->table.GrowIfNecessary();
}

uint64_t LeakDetection::TableSize()
{
    Detector* detector = GetDetector();
    return detector != nullptr ? detector->table.Size() : 0;
}

LeakCategory LeakDetection::AllocatorToLeakCategory(int32_t allocator)
{
    constexpr int32_t kAllocatorTempJob = 3;
    constexpr int32_t kAllocatorPersistent = 4;
    if (allocator == kAllocatorTempJob)
        return kLeakCategoryTempJob;
    if (allocator == kAllocatorPersistent)
        return kLeakCategoryPersistent;
    return kLeakCategoryMalloc;
}
