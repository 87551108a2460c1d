#include "Runtime/Allocator/DebugAllocator.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "External/platkit/SystemHeap.h"

template <>
const EnumTraits::ReflectionInfo& EnumTraits::GetReflectionInfo<DebugAllocator::ProtectionMode>()
{
    static constexpr const char* kNames[] = {"NoProtection", "WriteProtection", "ReadWriteProtection"};
    static constexpr EnumTraits::ReflectionInfo kInfo{3, kNames, nullptr, nullptr, false};
    return kInfo;
}

DiagnosticSwitchEnumImpl<DebugAllocator::ProtectionMode>
    gDiagDebugAllocatorProtectionMode("gDiagDebugAllocatorProtectionMode", "-diag-debug-allocator-protection-mode",
                                      "Protection of the guard page behind every debug allocator block", "Core",
                                      DiagnosticSwitch::kNoFlags, DebugAllocator::ReadWriteProtection);

DebugAllocator::DebugAllocator(const char* name) : BaseAllocator(name), m_PageSize(static_cast<uint64_t>(getpagesize()))
{
}

const char* DebugAllocator::ProtectionModeToString(int32_t mode)
{
    const EnumTraits::ReflectionInfo& info = EnumTraits::GetReflectionInfo<ProtectionMode>();
    if (mode < 0 || static_cast<uint64_t>(mode) >= info.count)
        return "<UNKNOWN>";
    return info.names[mode];
}

void* DebugAllocator::Allocate(size_t size, int alignment)
{
    const size_t align = alignment < 1 ? 1 : static_cast<size_t>(alignment);
    const size_t page = static_cast<size_t>(m_PageSize);
    // The offset and overhead fields are 16 bits wide.
    if (align + 2 * page + sizeof(Header) > 0xFFFF || size > SIZE_MAX - align - 2 * page - sizeof(Header))
        return nullptr;
    const size_t mappingSize = (size + align + 2 * page + sizeof(Header) - 1) / page * page;
    void* mapping = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;

    char* start = static_cast<char*>(mapping);
    char* guard = start + mappingSize - page;
    if (m_ProtectionMode == ReadWriteProtection)
    {
        mprotect(guard, page, PROT_NONE);
        madvise(guard, page, MADV_DONTNEED);
    }
    else if (m_ProtectionMode == WriteProtection)
    {
        mprotect(guard, page, PROT_READ);
    }

    const uintptr_t end = reinterpret_cast<uintptr_t>(guard) - size;
    char* block = reinterpret_cast<char*>(end / align * align);
    Header* header = HeaderOf(block);
    header->requestedSize = size;
    header->offsetInMapping = static_cast<uint16_t>(block - start);
    header->overhead = static_cast<uint16_t>(mappingSize - size);
    header->marker = kLiveMarker;
    header->profilerHeader = 0;

    Mutex::AutoLock lock(m_Mutex);
    RegisterAllocationData(size, header->overhead);
    return block;
}

void* DebugAllocator::Reallocate(void* block, size_t size, int alignment)
{
    void* moved = Allocate(size, alignment);
    if (block != nullptr && moved != nullptr)
    {
        const size_t oldSize = static_cast<size_t>(HeaderOf(block)->requestedSize);
        memcpy(moved, block, oldSize < size ? oldSize : size);
        Deallocate(block);
    }
    return moved;
}

void DebugAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    Header* header = HeaderOf(block);
    header->marker = 0;
    const size_t size = static_cast<size_t>(header->requestedSize);
    const size_t overhead = header->overhead;
    char* start = static_cast<char*>(block) - header->offsetInMapping;
    {
        Mutex::AutoLock lock(m_Mutex);
        RegisterDeallocationData(size, overhead);
    }
    munmap(start, size + overhead);
}

bool DebugAllocator::Contains(const void* block) const
{
    // A system heap block has no header in front: blocks from before engine start are asked about too.
    return block != nullptr && OxlenClassic::SystemHeap_GetSize(block) == 0 && HeaderOf(block)->marker == kLiveMarker;
}

bool DebugAllocator::ValidateIntegrity(const void* block)
{
    return HeaderOf(block)->marker == kLiveMarker;
}

size_t DebugAllocator::GetPtrSize(const void* block) const
{
    return block != nullptr ? static_cast<size_t>(HeaderOf(block)->requestedSize) : 0;
}

void* DebugAllocator::GetProfilerHeader(const void* block) const
{
    return block != nullptr ? &HeaderOf(block)->profilerHeader : nullptr;
}
