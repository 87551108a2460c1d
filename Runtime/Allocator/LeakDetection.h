#pragma once
// Leak detection for the native memory that script code allocates for its collections. In mode
// Enabled it counts live allocations per category; in mode EnabledWithStackTrace it keeps one
// record per allocation with its call stack, and reports temporary job memory that outlives four
// frames. Leaks are reported on request and before the script domain unloads.
//
// Record and Erase run on any thread without locks; everything else runs on the main thread.
#include <cstdint>

namespace NativeCollection
{
enum NativeLeakDetectionMode : int32_t
{
    kNativeLeakDetectionDisabled = 1,
    kNativeLeakDetectionEnabled = 2,
    kNativeLeakDetectionEnabledWithStackTrace = 3,
};

enum LeakCategory : int32_t
{
    kLeakCategoryInvalid = 0,
    kLeakCategoryMalloc = 1,
    kLeakCategoryTempJob = 2,
    kLeakCategoryPersistent = 3,
    kLeakCategoryLightProbesQuery = 4,
    kLeakCategoryNativeTest = 5,
    kLeakCategoryMeshDataArray = 6,
    kLeakCategoryTransformAccessArray = 7,
    kLeakCategoryNavMeshQuery = 8,
    kLeakCategoryCount = 9,
};
} // namespace NativeCollection

// Results of LeakDetection::Record and Erase.
enum LeakDetectionResult : int32_t
{
    kLeakDetectionSuccess = 0,
    kLeakDetectionTableFullOrNotFound = 0x2000002,
    kLeakDetectionNullPointer = 0x2000003,
    kLeakDetectionNotCreated = 0x2000004,
    kLeakDetectionInvalidCategory = 0x2000005,
};

class LeakDetection
{
public:
    static NativeCollection::NativeLeakDetectionMode GetMode();
    // Modes 2 and 3 create the detector; entering them from Disabled forgives old leaks first,
    // switching between them keeps the records. Any other mode forgives all leaks and disables.
    static void SetMode(NativeCollection::NativeLeakDetectionMode mode);

    // Records an allocation; the call stack (EnabledWithStackTrace) is taken without the
    // skipFrames innermost frames of the caller.
    static int32_t Record(const void* pointer, NativeCollection::LeakCategory category, int32_t skipFrames);
    static int32_t Erase(const void* pointer, NativeCollection::LeakCategory category);

    // Logs and clears every leak; returns the number of records that were live.
    static int64_t CheckForLeaks();
    // Forgets every record and count unless disabled; returns the number of records that were live.
    static int64_t ForgiveLeaks();
    // The per-frame check of temporary job memory, on the main thread (nothing when cleanup is set).
    static void FrameMaintenance(bool cleanup);

    // Slots of the record table, 0 without a detector.
    static uint64_t TableSize();
    // The category of a script allocator kind: TempJob (3) and Persistent (4), else Malloc.
    static NativeCollection::LeakCategory AllocatorToLeakCategory(int32_t allocator);
};
