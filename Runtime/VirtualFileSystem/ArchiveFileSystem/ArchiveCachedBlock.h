#pragma once
// A decoded block of an archive reader's cache, or a window of a streamed block. A whole block is
// filled by one thread (holding `lock`) and then read by any number (counted in `users`); a streamed
// block is used by one thread at a time, which keeps `lock` from acquisition to release, since its
// decoder state and window move as it is read.
#include <atomic>
#include <cstdint>

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

struct ArchiveStorageReader::CachedBlock
{
    static constexpr uint32_t kNoBlock = 0xFFFFFFFF;

    uint32_t blockIndex = kNoBlock;
    // Offset inside the block's uncompressed bytes of the first byte held.
    uint32_t windowStart = 0;
    uint32_t windowLength = 0;
    // The decoded bytes: the block's own buffer, or the caller's when a whole block is decoded in
    // place (external).
    uint8_t* data = nullptr;
    uint32_t dataCapacity = 0;
    bool externalData = false;
    std::atomic<int32_t> users{0};
    std::atomic<int32_t> lock{0};
    // The reader's stamp at the last use, for least-recently-used replacement.
    uint32_t stamp = 0;
    // The decoder state of a streamed compressed block and the type it was made for.
    void* streamState = nullptr;
    uint32_t streamType = 0;
    // Stored bytes read and not yet decoded, or the stored bytes of a whole block.
    uint8_t* input = nullptr;
    uint32_t inputSize = 0;
    uint32_t inputCapacity = 0;
    uint32_t inputConsumed = 0;
    // Stored bytes of the block read so far.
    uint32_t storedRead = 0;
    // Made while every cached block was in use: freed on release instead of kept.
    bool transient = false;
};
