#include "Runtime/Serialize/ReadFileCache.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Serialize/CacheReaderBase.h"

BlockRange CalculateBlockRange(size_t position, size_t size, size_t blockSize)
{
    return {position / blockSize, (position + size - 1) / blockSize + 1, position % blockSize};
}

BlockReadInfo CalculateBlockReadInfo(const uint8_t* begin, const uint8_t* end, size_t offset, size_t size)
{
    const size_t valid = size_t(end - begin);
    return {begin + offset, offset < valid ? std::min(valid - offset, size) : 0};
}

void ReadFileCache(CacheReaderBase& source, void* data, VFS::FileSize position, size_t size)
{
    if (size == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(data);
    const BlockRange range = CalculateBlockRange(size_t(position), size, source.GetCacheSize());
    size_t offset = range.offset;
    for (size_t block = range.block; block < range.blockEnd && size != 0; ++block)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        source.LockCacheBlock(block, &begin, &end);
        const BlockReadInfo info = CalculateBlockReadInfo(begin, end, offset, size);
        if (info.count != 0)
            memcpy(out, info.pointer, info.count);
        source.UnlockCacheBlock(block);
        out += info.count;
        size -= info.count;
        offset = 0;
    }
    // Bytes past the end of the source read as zeros.
    if (size != 0)
        memset(out, 0, size);
}

core::string GetNicePath(const CacheReaderBase& source)
{
    const core::string_ref path = source.GetPathName();
    return core::string(path.data(), path.size(), kMemTempAlloc);
}
