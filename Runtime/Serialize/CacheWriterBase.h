#pragma once
// CacheWriterBase: a sink of blocks under a CachedWriter. The writer locks one block at a time and
// copies values into it; a growing sink may enlarge the locked block on request. A sink is used by
// one thread at a time.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/StringRef.h"

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // The final length is `size`; false when the sink could not keep it.
    virtual bool CompleteWriting(size_t size) = 0;
    virtual void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // Makes the locked block larger by at least `size` bytes if the sink can; the block may move.
    // The base cannot.
    virtual void PreallocateForWrite(size_t block, uint8_t** begin, uint8_t** end, size_t size) {}
    // The block size in bytes; a growing sink changes it as it grows.
    virtual size_t GetCacheSize() = 0;
    virtual core::string_ref GetPathName() const = 0;
    // Sinks that are one contiguous memory area override this; the base logs an error and gives null.
    virtual uint8_t* GetAddressOfMemory();
    // Writes whole blocks straight to the sink; the number of blocks written. The base writes none.
    virtual int DirectWrite(const void* data, size_t size) { return 0; }
    virtual bool SupportDirectWrite() const { return false; }
};
