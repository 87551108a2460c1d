#pragma once
// Debug check of the managed runtime's write barriers, for runtimes built with strict barriers:
// every managed allocation and every barrier is recorded while the program runs, and at shut-down
// every recorded object is scanned for words that point into another recorded object without a
// barrier having stored them. Findings go to the console and into one "##otp:" report line.
//
// The trackers are called by the runtime from any of its threads; the verification runs once, on
// the thread that shuts the runtime down, while the collector stays disabled (no recorded object
// moves or dies in between).
#include <cstddef>
#include <cstdint>

// As the runtime reports it; other values are scanned word by word.
enum AllocationKind : int32_t
{
    kAllocationKindNeverScanned = 0,
    kAllocationKindNeverReferenced = 2,
    kAllocationKindClassBitmap = 3,
};

// Installs the two trackers in the runtime.
void SetupGCInstrumentation();
bool GCInstrumentationIsEnabled();
void TrackAllocation(void* start, size_t size, int32_t kind);
void TrackWBarrier(void** slot);
// Verifies and forgets every record; nothing when the trackers were not installed.
void VerifyHeapIfNeeded();
