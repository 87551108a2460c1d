#pragma once
// AssetBundleLoadingCache: owner of the process's one block pool for reading the serialized files of
// loaded bundles (PooledFileCacherManager), created on first use and destroyed by the module's
// clean-up once every bundle file is closed. The creation operation passes CreateCacheReader to the
// persistent manager when it maps a bundle's files; scripts read and change the pool's size.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/String.h"

class CacheReaderBase;

namespace AssetBundleLoadingCache
{
constexpr int32_t kDefaultMaxBlocksPerFile = 36;
constexpr int32_t kDefaultBlockCount = 146;
constexpr int32_t kDefaultBlockSize = 7 * 1024;

// The persistent manager's reader factory; `root` is unused.
CacheReaderBase* CreateCacheReader(const MemLabelId& label, int root, const core::string& path);

int32_t GetBlockSize();
int32_t GetBlockCount();
// Resizes the pool under the persistent manager's lock, dropping every cached block.
void SetBlockCount(int32_t count);
int32_t GetMaxBlocksPerFile();
// Applies from the next acquisition; no lock is taken.
void SetMaxBlocksPerFile(int32_t count);
void Shutdown();
} // namespace AssetBundleLoadingCache
