#include "Runtime/Allocator/MemorySetup.h"

namespace memorysetup
{
const char kBucketAllocatorGranularityString[] = "memorysetup-bucket-allocator-granularity";
const char kBucketAllocatorBucketCountString[] = "memorysetup-bucket-allocator-bucket-count";
const char kBucketAllocatorBlockSizeString[] = "memorysetup-bucket-allocator-block-size";
const char kBucketAllocatorBlockCountString[] = "memorysetup-bucket-allocator-block-count";
const char kMainAllocatorBlockSizeString[] = "memorysetup-main-allocator-block-size";
const char kThreadAllocatorBlockSizeString[] = "memorysetup-thread-allocator-block-size";
const char kGfxMainAllocatorBlockSizeString[] = "memorysetup-gfx-main-allocator-block-size";
const char kGfxThreadAllocatorBlockSizeString[] = "memorysetup-gfx-thread-allocator-block-size";
const char kCacheAllocatorBlockSizeString[] = "memorysetup-cache-allocator-block-size";
const char kTypetreeAllocatorBlockSizeString[] = "memorysetup-typetree-allocator-block-size";
const char kProfilerBucketAllocatorGranularityString[] = "memorysetup-profiler-bucket-allocator-granularity";
const char kProfilerBucketAllocatorBucketCountString[] = "memorysetup-profiler-bucket-allocator-bucket-count";
const char kProfilerBucketAllocatorBlockSizeString[] = "memorysetup-profiler-bucket-allocator-block-size";
const char kProfilerBucketAllocatorBlockCountString[] = "memorysetup-profiler-bucket-allocator-block-count";
const char kProfilerAllocatorBlockSizeString[] = "memorysetup-profiler-allocator-block-size";
const char kProfilerEditorAllocatorBlockSizeString[] = "memorysetup-profiler-editor-allocator-block-size";
const char kTempAllocatorSizeMainString[] = "memorysetup-temp-allocator-size-main";
const char kJobTempAllocatorBlockSizeString[] = "memorysetup-job-temp-allocator-block-size";
const char kJobTempAllocatorBlockSizeBackgroundString[] = "memorysetup-job-temp-allocator-block-size-background";
const char kJobTempAllocatorReductionSmallPlatformsString[] =
    "memorysetup-job-temp-allocator-reduction-small-platforms";

const Option gBucketAllocatorGranularity(kBucketAllocatorGranularityString, 16ull);
const Option gBucketAllocatorBucketCount(kBucketAllocatorBucketCountString, 8ull);
const Option gBucketAllocatorBlockSize(kBucketAllocatorBlockSizeString, 4194304ull);
const Option gBucketAllocatorBlockCount(kBucketAllocatorBlockCountString, 1ull);
const Option gMainAllocatorBlockSize(kMainAllocatorBlockSizeString, 16777216ull);
const Option gThreadAllocatorBlockSize(kThreadAllocatorBlockSizeString, 16777216ull);
const Option gGfxMainAllocatorBlockSize(kGfxMainAllocatorBlockSizeString, 16777216ull);
const Option gGfxThreadAllocatorBlockSize(kGfxThreadAllocatorBlockSizeString, 16777216ull);
const Option gCacheAllocatorBlockSize(kCacheAllocatorBlockSizeString, 4194304ull);
const Option gTypetreeAllocatorBlockSize(kTypetreeAllocatorBlockSizeString, 2097152ull);
const Option gProfilerBucketAllocatorGranularity(kProfilerBucketAllocatorGranularityString, 16ull);
const Option gProfilerBucketAllocatorBucketCount(kProfilerBucketAllocatorBucketCountString, 8ull);
const Option gProfilerBucketAllocatorBlockSize(kProfilerBucketAllocatorBlockSizeString, 4194304ull);
const Option gProfilerBucketAllocatorBlockCount(kProfilerBucketAllocatorBlockCountString, 1ull);
const Option gProfilerAllocatorBlockSize(kProfilerAllocatorBlockSizeString, 16777216ull);
const Option gProfilerEditorAllocatorBlockSize(kProfilerEditorAllocatorBlockSizeString, 1048576ull);
const Option gTempAllocatorSizeMain(kTempAllocatorSizeMainString, 4194304ull);
const Option gJobTempAllocatorBlockSize(kJobTempAllocatorBlockSizeString, 2097152ull);
const Option gJobTempAllocatorBlockSizeBackground(kJobTempAllocatorBlockSizeBackgroundString, 1048576ull);
const Option gJobTempAllocatorReductionSmallPlatforms(kJobTempAllocatorReductionSmallPlatformsString, 262144ull);
} // namespace memorysetup
