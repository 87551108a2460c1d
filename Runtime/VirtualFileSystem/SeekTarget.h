#pragma once
// The position a seek of a single-file stream asks for: the offset itself from the beginning, the
// current position plus the offset, or the size minus the offset from the end. False for an unknown
// origin and for a target below 0 or beyond 64 bits; each stream bounds the target by its size.
#include <cstdint>

#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

inline bool ComputeSeekTarget(VFS::FileOffset offset, FileOrigin origin, VFS::FileSize position, VFS::FileSize size,
                              VFS::FileSize& target)
{
    // Wide enough that no sum of a 64-bit position and a 64-bit offset overflows.
    __int128 wanted;
    switch (origin)
    {
        case kBeginning:
            wanted = offset;
            break;
        case kCurrent:
            wanted = __int128(position) + offset;
            break;
        case kEnding:
            wanted = __int128(size) - offset;
            break;
        default:
            return false;
    }
    if (wanted < 0 || wanted > __int128(UINT64_MAX))
        return false;
    target = VFS::FileSize(wanted);
    return true;
}
