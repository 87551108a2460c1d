#pragma once
// How much an allocator records about each block. The call-stack mode costs a larger header per
// block and exists for leak hunting (-diag-temp-memory-leak-validation).
enum AllocatorMode
{
    kAllocatorModeNormal = 0,
    // Every block also keeps the call stack that allocated it; leak reports print it.
    kAllocatorModeRecordCallstacks = 1,
};
