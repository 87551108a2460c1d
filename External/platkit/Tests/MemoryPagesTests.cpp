#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_Memory.h"

using namespace OxlenClassic;

namespace
{
const uint64_t kPageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));

bool IsEmpty(const Platkit_Memory_PageAllocation& allocation)
{
    return allocation.ptr == nullptr && allocation.pageSize == 0 && allocation.pageCount == 0;
}

TEST(MemoryPages, PageSizeInfoHoldsTheSystemPageSize)
{
    Platkit_Memory_PageSizeInfo info;
    memset(&info, 0xFF, sizeof(info));
    Platkit_Memory_GetPageSizeInfo(&info);
    EXPECT_EQ(info.defaultPageSize, kPageSize);
    EXPECT_EQ(info.pageSizesLen, 1u);
    EXPECT_EQ(info.pageSizes[0], kPageSize);
    Platkit_Memory_GetPageSizeInfo(nullptr);
}

struct RejectedRequest
{
    const char* name;
    uint64_t pageSize;
    uint64_t pageCount;
    uint64_t alignmentInPages;
    Platkit_Memory_PageState state;
    Platkit_ErrorCode expected;
};

void PrintTo(const RejectedRequest& param, std::ostream* stream)
{
    *stream << param.name;
}

class MemoryPagesRejected : public testing::TestWithParam<RejectedRequest>
{
};

TEST_P(MemoryPagesRejected, ReportsCodeAndReturnsEmptyAllocation)
{
    const RejectedRequest& request = GetParam();
    Platkit_ErrorState errorState = {};
    const Platkit_Memory_PageAllocation allocation = Platkit_Memory_AllocatePages(
        request.pageSize, request.pageCount, request.alignmentInPages, request.state, &errorState);
    EXPECT_TRUE(IsEmpty(allocation));
    EXPECT_EQ(errorState.code, request.expected);
}

constexpr auto kPageReadWrite = Platkit_Memory_PageState::ReadWrite;

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryPagesRejected,
    testing::Values(
        RejectedRequest{"NoPages", kPageSize, 0, 1, kPageReadWrite, Platkit_ErrorCode::InvalidPageCount},
        RejectedRequest{"ForeignPageSize", kPageSize * 2, 1, 1, kPageReadWrite, Platkit_ErrorCode::InvalidPageSize},
        RejectedRequest{"AlignmentNotPowerOfTwo", kPageSize, 1, 3, kPageReadWrite, Platkit_ErrorCode::UnsupportedAlignment},
        RejectedRequest{"AlignmentZero", kPageSize, 1, 0, kPageReadWrite, Platkit_ErrorCode::UnsupportedAlignment},
        RejectedRequest{"SizeOverflows", kPageSize, UINT64_MAX / 2, 1, kPageReadWrite, Platkit_ErrorCode::OutOfMemory},
        RejectedRequest{"AlignmentOverflows", kPageSize, 1ull << 40, 1ull << 30, kPageReadWrite,
                        Platkit_ErrorCode::UnsupportedAlignment},
        RejectedRequest{"MappingOverflows", kPageSize, 1, 1ull << 62, kPageReadWrite,
                        Platkit_ErrorCode::UnsupportedAlignment},
        RejectedRequest{"TooLarge", kPageSize, 1ull << 40, 1, kPageReadWrite, Platkit_ErrorCode::OutOfMemory},
        RejectedRequest{"ReadWriteExecutable", kPageSize, 1, 1, Platkit_Memory_PageState::ReadWrite_Executable,
                        Platkit_ErrorCode::UnsupportedPageState},
        RejectedRequest{"ReadOnlyExecutable", kPageSize, 1, 1, Platkit_Memory_PageState::ReadOnly_Executable,
                        Platkit_ErrorCode::UnsupportedPageState},
        RejectedRequest{"UnknownState", kPageSize, 1, 1, static_cast<Platkit_Memory_PageState>(3),
                        Platkit_ErrorCode::UnsupportedPageState}),
    [](const testing::TestParamInfo<RejectedRequest>& info) { return info.param.name; });

TEST(MemoryPages, ForeignPageSizeIsReportedBeforeAlignment)
{
    Platkit_ErrorState errorState = {};
    Platkit_Memory_AllocatePages(kPageSize * 2, 1, 3, kPageReadWrite, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidPageSize);
}

TEST(MemoryPages, MappingFailureCarriesErrno)
{
    Platkit_ErrorState errorState = {};
    Platkit_Memory_AllocatePages(kPageSize, 1ull << 40, 1, kPageReadWrite, &errorState);
    EXPECT_EQ(errorState.nativeErrorCodeType, Platkit_ErrorState_NativeErrorCodeType::Errno);
    EXPECT_EQ(errorState.nativeErrorCode, ENOMEM);
}

TEST(MemoryPages, AlignedAllocationStartsAtMultipleOfAlignmentAndIsWritable)
{
    for (uint64_t alignmentInPages : {1u, 4u, 64u})
    {
        Platkit_ErrorState errorState = {};
        const Platkit_Memory_PageAllocation allocation =
            Platkit_Memory_AllocatePages(kPageSize, 3, alignmentInPages, kPageReadWrite, &errorState);
        ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
        ASSERT_NE(allocation.ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(allocation.ptr) % (kPageSize * alignmentInPages), 0u);
        EXPECT_EQ(allocation.pageSize, kPageSize);
        EXPECT_EQ(allocation.pageCount, 3u);
        memset(allocation.ptr, 0x5A, kPageSize * 3);

        Platkit_Memory_ReleasePages(allocation, &errorState);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    }
}

TEST(MemoryPages, ReserveThenCommitGivesWritablePages)
{
    Platkit_ErrorState errorState = {};
    const Platkit_Memory_PageAllocation allocation =
        Platkit_Memory_AllocatePages(kPageSize, 4, 1, Platkit_Memory_PageState::Reserved, &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);

    char* second = static_cast<char*>(allocation.ptr) + kPageSize;
    Platkit_Memory_SetPageState(second, kPageSize, 2, kPageReadWrite, &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
    memset(second, 1, kPageSize * 2);

    Platkit_Memory_SetPageState(second, kPageSize, 2, Platkit_Memory_PageState::Reserved, &errorState);
    Platkit_Memory_SetPageState(second, kPageSize, 2, kPageReadWrite, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
    second[0] = 2;

    Platkit_Memory_ReleasePages(allocation, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
}

TEST(MemoryPagesDeathTest, ReadOnlyPagesRefuseWrites)
{
    Platkit_ErrorState errorState = {};
    const Platkit_Memory_PageAllocation allocation =
        Platkit_Memory_AllocatePages(kPageSize, 1, 1, kPageReadWrite, &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
    Platkit_Memory_SetPageState(allocation.ptr, kPageSize, 1, Platkit_Memory_PageState::ReadOnly, &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);

    volatile char* page = static_cast<char*>(allocation.ptr);
    EXPECT_EQ(page[0], 0);
    EXPECT_DEATH(page[0] = 1, "");
    Platkit_Memory_ReleasePages(allocation, &errorState);
}

TEST(MemoryPages, SetPageStateOfMisalignedPointerReportsInvalidAddressRange)
{
    Platkit_ErrorState errorState = {};
    const Platkit_Memory_PageAllocation allocation =
        Platkit_Memory_AllocatePages(kPageSize, 2, 1, kPageReadWrite, &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);

    Platkit_Memory_SetPageState(static_cast<char*>(allocation.ptr) + 8, kPageSize, 1,
                                Platkit_Memory_PageState::NoAccess, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidAddressRange);
    EXPECT_EQ(errorState.nativeErrorCode, EINVAL);

    Platkit_ErrorState releaseState = {};
    Platkit_Memory_ReleasePages(allocation, &releaseState);
    EXPECT_EQ(releaseState.code, Platkit_ErrorCode::Success);
}

TEST(MemoryPages, SetPageStateChecksPageSizeAndState)
{
    int dummy;
    Platkit_ErrorState errorState = {};
    Platkit_Memory_SetPageState(&dummy, kPageSize + 1, 1, kPageReadWrite, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidPageSize);

    errorState = {};
    Platkit_Memory_SetPageState(&dummy, kPageSize, 1, Platkit_Memory_PageState::ReadWrite_Executable, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::UnsupportedPageState);

    errorState = {};
    Platkit_Memory_SetPageState(nullptr, kPageSize + 1, 1, kPageReadWrite, &errorState);
    Platkit_Memory_SetPageState(&dummy, kPageSize + 1, 0, kPageReadWrite, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
}

TEST(MemoryPages, ReleaseOfEmptyAllocationDoesNothing)
{
    Platkit_ErrorState errorState = {};
    Platkit_Memory_ReleasePages(Platkit_Memory_PageAllocation{}, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
}

TEST(MemoryPages, ReleaseChecksPageSizeAndAddress)
{
    int dummy;
    Platkit_ErrorState errorState = {};
    Platkit_Memory_ReleasePages(Platkit_Memory_PageAllocation{&dummy, kPageSize * 2, 1}, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidPageSize);

    errorState = {};
    Platkit_Memory_ReleasePages(Platkit_Memory_PageAllocation{&dummy, kPageSize, UINT64_MAX}, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::OutOfMemory);

    errorState = {};
    Platkit_Memory_ReleasePages(Platkit_Memory_PageAllocation{reinterpret_cast<char*>(&dummy) + 1, kPageSize, 1},
                                &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidAddressRange);
    EXPECT_EQ(errorState.nativeErrorCode, EINVAL);
}

TEST(MemoryPages, StateHoldingAnErrorMakesEveryCallDoNothing)
{
    Platkit_ErrorState errorState = {};
    errorState.code = Platkit_ErrorCode::IOError;
    errorState.nativeErrorCode = EIO;
    errorState.nativeErrorCodeType = Platkit_ErrorState_NativeErrorCodeType::Errno;
    const Platkit_ErrorState before = errorState;

    EXPECT_TRUE(IsEmpty(Platkit_Memory_AllocatePages(kPageSize, 1, 1, kPageReadWrite, &errorState)));
    EXPECT_TRUE(IsEmpty(Platkit_Memory_AllocatePages(kPageSize, 0, 3, kPageReadWrite, &errorState)));
    int dummy;
    Platkit_Memory_SetPageState(&dummy, kPageSize, 1, kPageReadWrite, &errorState);
    Platkit_Memory_ReleasePages(Platkit_Memory_PageAllocation{&dummy, kPageSize, 1}, &errorState);
    EXPECT_EQ(memcmp(&errorState, &before, sizeof(errorState)), 0);
}
} // namespace
