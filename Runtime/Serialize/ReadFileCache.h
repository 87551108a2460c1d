#pragma once
// Helpers over block sources: which blocks a byte range touches, the part of a locked block a copy
// may use, a copy of a range through a source's blocks, and a source's name for messages.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class CacheReaderBase;

struct BlockRange
{
    size_t block;
    size_t blockEnd;
    size_t offset;
};

struct BlockReadInfo
{
    const uint8_t* pointer;
    size_t count;
};

// Blocks [block, blockEnd) hold the `size` bytes at `position`; `offset` is where they begin in the
// first one. `size` is at least 1.
BlockRange CalculateBlockRange(size_t position, size_t size, size_t blockSize);
// The bytes of a locked block [begin, end) from `offset` on, at most `size` of them.
BlockReadInfo CalculateBlockReadInfo(const uint8_t* begin, const uint8_t* end, size_t offset, size_t size);
// Copies the range through the source's blocks, locking each in turn; bytes past the end of the
// source read as zeros.
void ReadFileCache(CacheReaderBase& source, void* data, VFS::FileSize position, size_t size);
// The source's name under the temporary label.
core::string GetNicePath(const CacheReaderBase& source);
