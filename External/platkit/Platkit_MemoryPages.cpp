// Page-level virtual memory: mapping, protection and advice.
#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#include "External/platkit/Platkit_ErrorStateReport.h"
#include "External/platkit/Platkit_Memory.h"

namespace OxlenClassic
{
namespace
{
uint64_t SystemPageSize()
{
    static const uint64_t pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return pageSize;
}

bool IsPowerOfTwo(uint64_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Checks the page size and the byte size; false (with the error stored) when either is bad.
bool CheckPageRange(uint64_t pageSize, uint64_t pageCount, uint64_t& byteCount, Platkit_ErrorState* errorState)
{
    if (pageSize != SystemPageSize())
        Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::InvalidPageSize);
    if (__builtin_mul_overflow(pageSize, pageCount, &byteCount))
        Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::OutOfMemory);
    return !Platkit_ErrorState_HasError(errorState);
}

// Executable pages are refused on this platform.
bool PageStateToProtection(Platkit_Memory_PageState pageState, int& protection, Platkit_ErrorState* errorState)
{
    switch (pageState)
    {
        case Platkit_Memory_PageState::Reserved:
        case Platkit_Memory_PageState::NoAccess:
            protection = PROT_NONE;
            return true;
        case Platkit_Memory_PageState::ReadOnly:
            protection = PROT_READ;
            return true;
        case Platkit_Memory_PageState::ReadWrite:
            protection = PROT_READ | PROT_WRITE;
            return true;
        case Platkit_Memory_PageState::ReadOnly_Executable:
        case Platkit_Memory_PageState::ReadWrite_Executable:
            break;
    }
    Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::UnsupportedPageState);
    return false;
}

void RaiseUnmapError(Platkit_ErrorState* errorState, int errorNumber)
{
    Platkit_ErrorState_RaiseErrno(
        errorState, errorNumber == EINVAL ? Platkit_ErrorCode::InvalidAddressRange : Platkit_ErrorCode::UnexpectedError,
        errorNumber);
}

void Unmap(void* start, uint64_t byteCount, Platkit_ErrorState* errorState)
{
    if (byteCount != 0 && munmap(start, byteCount) != 0)
        RaiseUnmapError(errorState, errno);
}

void RaiseAdviceOrProtectionError(Platkit_ErrorState* errorState, int errorNumber)
{
    Platkit_ErrorCode code = Platkit_ErrorCode::UnexpectedError;
    if (errorNumber == ENOMEM || errorNumber == EINVAL)
        code = Platkit_ErrorCode::InvalidAddressRange;
    else if (errorNumber == EACCES)
        code = Platkit_ErrorCode::UnsupportedPageState;
    Platkit_ErrorState_RaiseErrno(errorState, code, errorNumber);
}
} // namespace

void Platkit_Memory_GetPageSizeInfo(Platkit_Memory_PageSizeInfo* info)
{
    if (info == nullptr)
        return;
    *info = Platkit_Memory_PageSizeInfo{};
    info->defaultPageSize = SystemPageSize();
    info->pageSizes[0] = SystemPageSize();
    info->pageSizesLen = 1;
}

Platkit_Memory_PageAllocation Platkit_Memory_AllocatePages(uint64_t pageSize, uint64_t pageCount,
                                                           uint64_t alignmentInPages,
                                                           Platkit_Memory_PageState pageState,
                                                           Platkit_ErrorState* errorState)
{
    const Platkit_Memory_PageAllocation empty = {};
    if (Platkit_ErrorState_HasError(errorState))
        return empty;
    if (pageCount == 0)
    {
        Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::InvalidPageCount);
        return empty;
    }
    if (pageSize != SystemPageSize())
        Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::InvalidPageSize);
    if (!IsPowerOfTwo(alignmentInPages))
        Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::UnsupportedAlignment);
    uint64_t byteCount;
    if (__builtin_mul_overflow(pageSize, pageCount, &byteCount))
        Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::OutOfMemory);
    uint64_t alignedPageCount;
    if (__builtin_mul_overflow(pageCount, alignmentInPages, &alignedPageCount))
    {
        Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::UnsupportedAlignment);
        return empty;
    }
    if (Platkit_ErrorState_HasError(errorState))
        return empty;

    // Map enough to find an aligned start inside, then give back the rest.
    uint64_t mappedPageCount;
    uint64_t mappedByteCount;
    if (__builtin_add_overflow(pageCount, alignmentInPages - 1, &mappedPageCount) ||
        __builtin_mul_overflow(pageSize, mappedPageCount, &mappedByteCount))
    {
        Platkit_ErrorState_RaiseError(errorState, Platkit_ErrorCode::UnsupportedAlignment);
        return empty;
    }
    int protection;
    if (!PageStateToProtection(pageState, protection, errorState))
        return empty;

    void* mapped = mmap(nullptr, mappedByteCount, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
    {
        const int errorNumber = errno;
        Platkit_ErrorCode code = Platkit_ErrorCode::UnexpectedError;
        if (errorNumber == ENOMEM || errorNumber == EINVAL)
            code = Platkit_ErrorCode::OutOfMemory;
        else if (errorNumber == EACCES)
            code = Platkit_ErrorCode::UnsupportedPageState;
        Platkit_ErrorState_RaiseErrno(errorState, code, errorNumber);
        return empty;
    }

    const uint64_t alignment = pageSize * alignmentInPages;
    const uintptr_t mappedStart = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t start = (mappedStart + alignment - 1) & ~(alignment - 1);
    const uintptr_t end = start + byteCount;
    Unmap(mapped, start - mappedStart, errorState);
    Unmap(reinterpret_cast<void*>(end), mappedStart + mappedByteCount - end, errorState);
    return Platkit_Memory_PageAllocation{reinterpret_cast<void*>(start), pageSize, pageCount};
}

void Platkit_Memory_ReleasePages(Platkit_Memory_PageAllocation pageAllocation, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    if (pageAllocation.ptr == nullptr || pageAllocation.pageCount == 0)
        return;
    uint64_t byteCount;
    if (!CheckPageRange(pageAllocation.pageSize, pageAllocation.pageCount, byteCount, errorState))
        return;
    if (munmap(pageAllocation.ptr, byteCount) != 0)
        RaiseUnmapError(errorState, errno);
}

void Platkit_Memory_SetPageState(void* pointer, uint64_t pageSize, uint64_t pageCount,
                                 Platkit_Memory_PageState pageState, Platkit_ErrorState* errorState)
{
    if (Platkit_ErrorState_HasError(errorState))
        return;
    if (pointer == nullptr || pageCount == 0)
        return;
    uint64_t byteCount;
    if (!CheckPageRange(pageSize, pageCount, byteCount, errorState))
        return;
    int protection;
    if (!PageStateToProtection(pageState, protection, errorState))
        return;

    int advised;
    if (pageState == Platkit_Memory_PageState::Reserved)
    {
        // Prefer the lazy form: the system takes the pages back only when it needs them.
        advised = madvise(pointer, byteCount, MADV_FREE);
        if (advised != 0)
            advised = madvise(pointer, byteCount, MADV_DONTNEED);
    }
    else
    {
        advised = madvise(pointer, byteCount, MADV_NORMAL);
    }
    if (advised != 0)
        RaiseAdviceOrProtectionError(errorState, errno);

    if (mprotect(pointer, byteCount, protection) != 0)
        RaiseAdviceOrProtectionError(errorState, errno);
}
} // namespace OxlenClassic
