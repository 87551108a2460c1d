#pragma once
// CacheReaderBase: a source of fixed-size blocks under a CachedReader. The reader locks one block at
// a time and copies values out of it; reads of whole blocks may bypass the blocks through
// DirectRead. A source is used by one thread at a time.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/StringRef.h"

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // `size` bytes from absolute `position` straight into `data`.
    virtual void DirectRead(void* data, size_t position, size_t size) = 0;
    // Makes block `block` available: its first byte and the end of its valid bytes (both null, or
    // equal, for a block past the end of the source).
    virtual void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // The block size in bytes.
    virtual size_t GetCacheSize() const = 0;
    // A name for messages.
    virtual core::string_ref GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // Sources that are one contiguous memory area override this; the base logs an error and gives
    // null.
    virtual uint8_t* GetAddressOfMemory();
};
