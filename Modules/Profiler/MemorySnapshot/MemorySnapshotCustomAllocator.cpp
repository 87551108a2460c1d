#include "Modules/Profiler/MemorySnapshot/MemorySnapshotCustomAllocator.h"

#include "Modules/Profiler/MemorySnapshot/MemorySnapshotAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"

namespace profiling::memory
{
namespace
{
// The snapshot allocator's blocks are cache-line aligned objects of their own.
constexpr size_t kAllocatorAlignment = 64;
} // namespace

void CreateCustomAllocator(MemorySnapshotCustomAllocator& custom, const MemLabelId& ownerLabel)
{
    if (custom.allocator != nullptr)
        return;
    MemoryManager* manager = MemoryManager::InitializeMemoryLazily();
    BaseAllocator* allocator;
    if (manager->IsDebugAllocatorInUse() || HasARGV("memorysnapshotdebugallocator"))
    {
        allocator = OXLEN_NEW(DebugAllocator, ownerLabel)("Memory Profiler Snapshot Debug Allocator");
        allocator->SetExemptFromMemoryLock(true);
    }
    else
    {
        allocator = OXLEN_NEW_ALIGNED(MemorySnapshotAllocator, ownerLabel, kAllocatorAlignment)(
            gDiagMemorySnapshotBlockSize.GetValue(), static_cast<int>(gDiagMemorySnapshotBlockCount.GetValue()),
            "Memory Profiler Snapshot TSLA");
    }
    const MemLabelId label = manager->AddCustomAllocator(allocator);
    if (label.identifier == kMemInvalidLabelId)
    {
        // Every custom slot is taken (logged): the operation works from the default heaps.
        OXLEN_DELETE(allocator, ownerLabel);
        return;
    }
    custom.allocator = allocator;
    custom.label = label;
}

void DestroyCustomAllocator(MemorySnapshotCustomAllocator& custom, const MemLabelId& ownerLabel)
{
    if (custom.allocator == nullptr)
        return;
    GetMemoryManagerPtr()->RemoveCustomAllocator(custom.label);
    OXLEN_DELETE(custom.allocator, ownerLabel);
    custom.label = kMemDefault;
}
} // namespace profiling::memory
