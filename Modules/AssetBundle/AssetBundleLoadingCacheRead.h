#pragma once
// PooledFileCacherRead: the block source of one serialized file inside a loaded bundle, served from
// the shared block pool instead of a read cache of its own. Used by the thread that holds the
// persistent manager's lock, as the pool is.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/CacheReaderBase.h"

class PooledFileCacherManager;

class PooledFileCacherRead : public CacheReaderBase
{
public:
    PooledFileCacherRead(MemLabelId label, const core::string& path, PooledFileCacherManager& manager);
    ~PooledFileCacherRead() override;
    PooledFileCacherRead(const PooledFileCacherRead&) = delete;
    PooledFileCacherRead& operator=(const PooledFileCacherRead&) = delete;

    // A range past the end of the file is refused with an error and the buffer zeroed.
    void DirectRead(void* data, size_t position, size_t size) override;
    // A block whose read fails is logged, dropped from the pool and served empty.
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string_ref GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

private:
    PooledFileCacherManager& m_Manager;
    uint64_t m_FileID;
    MemLabelId m_Label;
    size_t m_BlockSize;
    size_t m_FileSize;
    core::string m_Path;
};
