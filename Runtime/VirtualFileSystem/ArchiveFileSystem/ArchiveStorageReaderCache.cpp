// The archive reader's decoding of blocks and its cache of decoded blocks. A thread holding the
// cache mutex never waits for a block's lock: waiting for a block being filled happens with the
// mutex released.
#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Compression/CompressionTypes.h"
#include "Runtime/Core/Compression/IDecompressor.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveCachedBlock.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/BatchingFileReader.h"

using namespace ArchiveStorageHeader;

namespace
{
// Streamed blocks are decoded in windows of this size, and their stored bytes read in pieces of
// at most this size.
constexpr uint32_t kStreamWindowSize = 65536;
constexpr uint64_t kLzmaPropertiesSize = 5;

// Grows a buffer of the block to hold `size` bytes; false when the memory cannot be had (a size
// read from a malformed archive).
bool Reserve(uint8_t*& buffer, uint32_t& capacity, uint32_t size, const MemLabelId& label)
{
    if (size <= capacity)
        return true;
    uint8_t* grown = static_cast<uint8_t*>(malloc_internal(size, kDefaultMemoryAlignment, label,
                                                           kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (grown == nullptr)
        return false;
    if (buffer != nullptr)
        OXLEN_FREE(label, buffer);
    buffer = grown;
    capacity = size;
    return true;
}

// An LZMA stream opens with a properties byte and its dictionary size (32 bits, little-endian),
// which the decoder allocates. No match of a block reaches back further than the block's own
// bytes, so a dictionary as large as the block decodes it whole: a header naming more (up to 4 GB)
// costs no more than that.
void BoundLzmaDictionary(uint8_t* properties, uint32_t blockSize)
{
    const uint32_t named = uint32_t(properties[1]) | uint32_t(properties[2]) << 8 | uint32_t(properties[3]) << 16 |
                           uint32_t(properties[4]) << 24;
    const uint32_t bounded = std::min(named, blockSize);
    for (int i = 0; i < 4; ++i)
        properties[1 + i] = uint8_t(bounded >> (8 * i));
}

bool TryLock(ArchiveStorageReader::CachedBlock& block)
{
    int32_t unlocked = 0;
    return block.lock.compare_exchange_strong(unlocked, 1);
}

// Wakes the readers waiting for the block's fill.
void Unlock(ArchiveStorageReader::CachedBlock& block)
{
    block.lock.store(0);
    block.lock.notify_all();
}
} // namespace

bool ArchiveStorageReader::ReadCompleteBlock(uint32_t index, void* buffer, BatchingFileReader& batch, uint64_t& actual)
{
    const StorageBlock& info = m_BlocksInfo.blocks[index];
    actual = 0;
    if (IsRawBlock(index))
        return batch.Read(buffer, m_CompressedOffsets[index], info.uncompressedSize, actual);
    // Decoded straight into the caller's buffer.
    CachedBlock block;
    block.data = static_cast<uint8_t*>(buffer);
    block.dataCapacity = info.uncompressedSize;
    block.externalData = true;
    ReinitializeCachedBlock(block, index);
    const int result = IsStreamedCompressedBlock(index) ? FillStreamCachedBlock(block, info.uncompressedSize, batch)
                                                        : FillChunkCachedBlock(block, batch);
    if (result == kCacheFilled)
        actual = info.uncompressedSize;
    ReinitializeCachedBlock(block, CachedBlock::kNoBlock);
    if (block.input != nullptr)
        OXLEN_FREE(m_Label, block.input);
    return result >= 0;
}

bool ArchiveStorageReader::ReadBlock(uint32_t index, uint64_t offsetInBlock, uint64_t length, void* buffer,
                                     BatchingFileReader& batch, uint64_t& actual)
{
    actual = 0;
    if (IsRawBlock(index))
        return batch.Read(buffer, m_CompressedOffsets[index] + offsetInBlock, length, actual);
    int result = kCacheFilled;
    CachedBlock* block = AcquireCachedBlock(index, offsetInBlock);
    if (block == nullptr)
        block = AcquireAndPrefillUnusedBlock(index, result, batch);
    if (block == nullptr)
        return result >= 0;

    uint8_t* destination = static_cast<uint8_t*>(buffer);
    const bool streamed = IsStreamedCompressedBlock(index);
    while (actual < length)
    {
        const uint64_t wanted = offsetInBlock + actual;
        const uint64_t windowEnd = uint64_t(block->windowStart) + block->windowLength;
        if (wanted >= block->windowStart && wanted < windowEnd)
        {
            const uint64_t count = std::min(length - actual, windowEnd - wanted);
            memcpy(destination + actual, block->data + (wanted - block->windowStart), size_t(count));
            actual += count;
            continue;
        }
        // A whole block holds everything a read of it can ask for.
        if (!streamed)
            break;
        result = FillStreamCachedBlock(*block, kStreamWindowSize, batch);
        if (result < 0 || (result == kCacheShortFile && block->windowLength == 0))
            break;
    }
    ReleaseCachedBlock(block);
    return result >= 0;
}

ArchiveStorageReader::CachedBlock* ArchiveStorageReader::AcquireCachedBlock(uint32_t index, uint64_t offsetInBlock)
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (CachedBlock* block : m_CachedBlocks)
    {
        if (block->blockIndex != index)
            continue;
        if (!IsStreamedCompressedBlock(index))
        {
            block->users.fetch_add(1);
            // Another thread may still be filling it.
            m_CacheMutex.Unlock();
            // A blocking wait: a fill is far shorter than any useful sleep.
            for (int32_t locked = block->lock.load(); locked != 0; locked = block->lock.load())
                block->lock.wait(locked);
            m_CacheMutex.Lock();
            // A failed fill empties the block; being in use, it was not given another index.
            if (block->blockIndex == CachedBlock::kNoBlock)
            {
                block->users.fetch_sub(1);
                return nullptr;
            }
            block->stamp = m_NextStamp++;
            return block;
        }
        if (!TryLock(*block))
            continue;
        if (block->windowStart <= offsetInBlock && offsetInBlock <= uint64_t(block->windowStart) + block->windowLength)
        {
            block->users.fetch_add(1);
            block->stamp = m_NextStamp++;
            return block;
        }
        Unlock(*block);
    }
    return nullptr;
}

ArchiveStorageReader::CachedBlock* ArchiveStorageReader::AcquireAndPrefillUnusedBlock(uint32_t index, int& result,
                                                                                      BatchingFileReader& batch)
{
    CachedBlock* chosen = nullptr;
    {
        Mutex::AutoLock lock(m_CacheMutex);
        for (CachedBlock* block : m_CachedBlocks)
        {
            if (block->users.load() != 0 || !TryLock(*block))
                continue;
            if (chosen == nullptr || block->stamp < chosen->stamp)
            {
                if (chosen != nullptr)
                    Unlock(*chosen);
                chosen = block;
            }
            else
            {
                Unlock(*block);
            }
        }
        if (chosen == nullptr)
        {
            chosen = OXLEN_NEW(CachedBlock, m_Label)();
            chosen->lock.store(1);
            // The cache stays bounded: past its size, a block serves one read and is freed.
            if (m_CachedBlocks.size() < m_MaxCachedBlocks)
                m_CachedBlocks.push_back(chosen);
            else
                chosen->transient = true;
        }
        ReinitializeCachedBlock(*chosen, index);
        chosen->stamp = m_NextStamp++;
        chosen->users.store(1);
    }

    const bool streamed = IsStreamedCompressedBlock(index);
    result = streamed ? FillStreamCachedBlock(*chosen, kStreamWindowSize, batch) : FillChunkCachedBlock(*chosen, batch);
    if (result == kCacheFilled || (result == kCacheShortFile && streamed))
    {
        // A whole block is shared once filled; a streamed one stays with its reader.
        if (!streamed)
            Unlock(*chosen);
        return chosen;
    }
    // No partly filled block stays in the cache.
    Mutex::AutoLock lock(m_CacheMutex);
    ReinitializeCachedBlock(*chosen, CachedBlock::kNoBlock);
    chosen->users.fetch_sub(1);
    Unlock(*chosen);
    if (chosen->transient)
        DestroyCachedBlock(chosen);
    return nullptr;
}

void ArchiveStorageReader::ReleaseCachedBlock(CachedBlock* block)
{
    const bool streamed = block->blockIndex != CachedBlock::kNoBlock && IsStreamedCompressedBlock(block->blockIndex);
    // Nobody else knows a transient block.
    if (block->transient)
    {
        DestroyCachedBlock(block);
        return;
    }
    block->users.fetch_sub(1);
    if (streamed)
        Unlock(*block);
}

void ArchiveStorageReader::ReinitializeCachedBlock(CachedBlock& block, uint32_t index)
{
    const bool streamed = index != CachedBlock::kNoBlock && IsStreamedCompressedBlock(index);
    const uint32_t type = index != CachedBlock::kNoBlock ? m_BlocksInfo.blocks[index].flags & kBlockCompressionMask : 0;
    if (block.streamState != nullptr && !(streamed && type == block.streamType))
    {
        if (IDecompressor* decompressor = GetDecompressor(block.streamType))
            decompressor->DecompressStreamDeinit(block.streamState);
        block.streamState = nullptr;
    }
    block.blockIndex = index;
    block.windowStart = 0;
    block.windowLength = 0;
    block.inputSize = 0;
    block.inputConsumed = 0;
    block.storedRead = 0;
    if (!streamed)
        return;
    // A block whose type has no stream decoder keeps no state, and its fill fails.
    IDecompressor* decompressor = GetDecompressor(type);
    if (decompressor == nullptr || !decompressor->DecompressStreamInit(&block.streamState))
    {
        if (decompressor != nullptr && block.streamState != nullptr)
            decompressor->DecompressStreamDeinit(block.streamState);
        block.streamState = nullptr;
        return;
    }
    block.streamType = type;
}

void ArchiveStorageReader::DestroyCachedBlock(CachedBlock* block)
{
    ReinitializeCachedBlock(*block, CachedBlock::kNoBlock);
    if (block->data != nullptr && !block->externalData)
        OXLEN_FREE(m_Label, block->data);
    if (block->input != nullptr)
        OXLEN_FREE(m_Label, block->input);
    OXLEN_DELETE(block, m_Label);
}

void ArchiveStorageReader::ClearCache()
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (CachedBlock* block : m_CachedBlocks)
        DestroyCachedBlock(block);
    m_CachedBlocks.clear();
}

size_t ArchiveStorageReader::GetCachedBlockCount() const
{
    Mutex::AutoLock lock(m_CacheMutex);
    return m_CachedBlocks.size();
}

int ArchiveStorageReader::FillChunkCachedBlock(CachedBlock& block, BatchingFileReader& batch)
{
    const StorageBlock& info = m_BlocksInfo.blocks[block.blockIndex];
    if (!HasStoredBytes(m_CompressedOffsets[block.blockIndex], info.compressedSize))
        return kCacheShortFile;
    if (!Reserve(block.data, block.dataCapacity, info.uncompressedSize, m_Label))
        return kCacheDecodeFailed;
    // Decoded where the read-ahead holds the stored bytes, else from a copy of them.
    const uint8_t* stored = batch.View(m_CompressedOffsets[block.blockIndex], info.compressedSize);
    if (stored == nullptr)
    {
        if (!Reserve(block.input, block.inputCapacity, info.compressedSize, m_Label))
            return kCacheDecodeFailed;
        uint64_t read = 0;
        if (!batch.Read(block.input, m_CompressedOffsets[block.blockIndex], info.compressedSize, read))
            return kCacheReadFailed;
        if (read < info.compressedSize)
            return kCacheShortFile;
        stored = block.input;
    }
    IDecompressor* decompressor = GetDecompressor(info.flags & kBlockCompressionMask);
    size_t consumed = info.compressedSize;
    size_t produced = info.uncompressedSize;
    if (decompressor == nullptr || !decompressor->DecompressMemory(stored, &consumed, block.data, &produced) ||
        produced != info.uncompressedSize)
        return kCacheDecodeFailed;
    block.windowStart = 0;
    block.windowLength = info.uncompressedSize;
    return kCacheFilled;
}

int ArchiveStorageReader::FillStreamCachedBlock(CachedBlock& block, uint32_t windowSize, BatchingFileReader& batch)
{
    const StorageBlock& info = m_BlocksInfo.blocks[block.blockIndex];
    IDecompressor* decompressor = GetDecompressor(block.streamType);
    if (block.streamState == nullptr || decompressor == nullptr)
        return kCacheDecodeFailed;
    block.windowStart += block.windowLength;
    block.windowLength = 0;
    const uint32_t target = std::min(windowSize, info.uncompressedSize - block.windowStart);
    if (!Reserve(block.data, block.dataCapacity, target, m_Label))
        return kCacheDecodeFailed;

    const bool windowReachesEnd = block.windowStart + target == info.uncompressedSize;
    bool flushed = false;
    while (block.windowLength < target)
    {
        if (block.inputConsumed == block.inputSize && block.storedRead < info.compressedSize)
        {
            const uint32_t piece = std::min(kStreamWindowSize, info.compressedSize - block.storedRead);
            if (!Reserve(block.input, block.inputCapacity, piece, m_Label))
                return kCacheDecodeFailed;
            uint64_t read = 0;
            if (!batch.Read(block.input, m_CompressedOffsets[block.blockIndex] + block.storedRead, piece, read))
                return kCacheReadFailed;
            if (block.storedRead == 0 && block.streamType == kCompressionLzma && read >= kLzmaPropertiesSize)
                BoundLzmaDictionary(block.input, info.uncompressedSize);
            block.storedRead += uint32_t(read);
            block.inputSize = uint32_t(read);
            block.inputConsumed = 0;
        }
        const uint32_t available = block.inputSize - block.inputConsumed;
        const bool allStored = block.storedRead == info.compressedSize;
        // Without input only a block whose stored bytes are all read may still flush its decoder,
        // once per window.
        if (available == 0 && (!allStored || flushed))
            return kCacheShortFile;
        flushed = available == 0;
        size_t consumed = available;
        size_t produced = target - block.windowLength;
        if (!decompressor->DecompressStream(block.streamState,
                                            available != 0 ? block.input + block.inputConsumed : nullptr, &consumed,
                                            block.data + block.windowLength, &produced, allStored && windowReachesEnd))
            return kCacheDecodeFailed;
        if (consumed == 0 && produced == 0)
            return kCacheShortFile;
        block.inputConsumed += uint32_t(consumed);
        block.windowLength += uint32_t(produced);
    }
    return kCacheFilled;
}
