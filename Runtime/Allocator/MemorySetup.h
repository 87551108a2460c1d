#pragma once
// The "memorysetup-" boot options that size the default allocator set.
#include "Runtime/Misc/BootConfigParameter.h"

namespace memorysetup
{
extern const char kBucketAllocatorGranularityString[];
extern const char kBucketAllocatorBucketCountString[];
extern const char kBucketAllocatorBlockSizeString[];
extern const char kBucketAllocatorBlockCountString[];
extern const char kMainAllocatorBlockSizeString[];
extern const char kThreadAllocatorBlockSizeString[];
extern const char kGfxMainAllocatorBlockSizeString[];
extern const char kGfxThreadAllocatorBlockSizeString[];
extern const char kCacheAllocatorBlockSizeString[];
extern const char kTypetreeAllocatorBlockSizeString[];
extern const char kProfilerBucketAllocatorGranularityString[];
extern const char kProfilerBucketAllocatorBucketCountString[];
extern const char kProfilerBucketAllocatorBlockSizeString[];
extern const char kProfilerBucketAllocatorBlockCountString[];
extern const char kProfilerAllocatorBlockSizeString[];
extern const char kProfilerEditorAllocatorBlockSizeString[];
extern const char kTempAllocatorSizeMainString[];
extern const char kJobTempAllocatorBlockSizeString[];
extern const char kJobTempAllocatorBlockSizeBackgroundString[];
extern const char kJobTempAllocatorReductionSmallPlatformsString[];

using Option = BootConfig::Parameter<unsigned long long>;

extern const Option gBucketAllocatorGranularity;
extern const Option gBucketAllocatorBucketCount;
extern const Option gBucketAllocatorBlockSize;
extern const Option gBucketAllocatorBlockCount;
extern const Option gMainAllocatorBlockSize;
extern const Option gThreadAllocatorBlockSize;
extern const Option gGfxMainAllocatorBlockSize;
extern const Option gGfxThreadAllocatorBlockSize;
extern const Option gCacheAllocatorBlockSize;
extern const Option gTypetreeAllocatorBlockSize;
extern const Option gProfilerBucketAllocatorGranularity;
extern const Option gProfilerBucketAllocatorBucketCount;
extern const Option gProfilerBucketAllocatorBlockSize;
extern const Option gProfilerBucketAllocatorBlockCount;
extern const Option gProfilerAllocatorBlockSize;
extern const Option gProfilerEditorAllocatorBlockSize;
extern const Option gTempAllocatorSizeMain;
extern const Option gJobTempAllocatorBlockSize;
extern const Option gJobTempAllocatorBlockSizeBackground;
extern const Option gJobTempAllocatorReductionSmallPlatforms;
} // namespace memorysetup
