#include "Modules/AssetBundle/AssetBundleLoadFromFileAsyncOperation.h"

#include <algorithm>

#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
profiling::Marker s_LoadFromFileMarker(profiling::kProfilerCategoryLoading, "AssetBundles.LoadFromFile", 0);
} // namespace

AssetBundleLoadFromFileAsyncOperation::AssetBundleLoadFromFileAsyncOperation(MemLabelId label)
    : AssetBundleLoadFromStreamAsyncOperation(label, false), m_Path(label)
{
}

void AssetBundleLoadFromFileAsyncOperation::SetPath(const core::string& path)
{
    m_Path = path;
    const size_t slash = path.rfind('/');
    m_DisplayName = core::string(path.c_str() + (slash == core::string::npos ? 0 : slash + 1), kMemTempAlloc);
}

void AssetBundleLoadFromFileAsyncOperation::Execute()
{
    ScheduleAssetBundleJob(&LoadArchiveJob, this);
}

void AssetBundleLoadFromFileAsyncOperation::LoadArchiveJob(void* userData)
{
    AssetBundleLoadFromFileAsyncOperation* operation = static_cast<AssetBundleLoadFromFileAsyncOperation*>(userData);
    if (operation->GetResult() != kResultCancelled && operation->PrepareStorage() == kStorageNeedsConversion)
    {
        ScheduleAssetBundleJob(&ConvertArchiveJob, operation);
        return;
    }
    operation->IntegrateWithPreloadManager();
}

void AssetBundleLoadFromFileAsyncOperation::ConvertArchiveJob(void* userData)
{
    AssetBundleLoadFromFileAsyncOperation* operation = static_cast<AssetBundleLoadFromFileAsyncOperation*>(userData);
    if (operation->GetResult() != kResultCancelled)
        (void)operation->ConvertArchive();
    operation->IntegrateWithPreloadManager();
}

int AssetBundleLoadFromFileAsyncOperation::PrepareStorage()
{
    // An offset past the end would have the reader look for an archive where the file has none.
    FileSystemEntry entry(m_Path);
    if (entry.Exists() && m_Offset > entry.Size())
    {
        SetResult(kResultReadFailed, nullptr);
        return kStorageFailed;
    }
    return InitializeAssetBundleStorage(m_Path, m_Offset, &m_ArchiveSize);
}

bool AssetBundleLoadFromFileAsyncOperation::ConvertArchive()
{
    FileAccessor file;
    if (!file.Open(m_Path.c_str(), kReadPermission, kNormalBehavior))
        return false;
    const VFS::FileSize fileSize = file.Size();
    if (m_Offset > fileSize || m_ArchiveSize > fileSize - m_Offset || !file.Seek(VFS::FileOffset(m_Offset), kBeginning))
    {
        SetResult(kResultReadFailed, nullptr);
        return false;
    }
    dynamic_array<uint8_t> buffer(size_t(std::min<uint64_t>(m_ArchiveSize, kCachedArchiveChunkSize)), kMemTempAlloc);
    // Each piece is converted on this thread as it is fed.
    m_BlockingInput = false;
    for (uint64_t remaining = m_ArchiveSize; remaining != 0;)
    {
        uint64_t read = 0;
        if (!file.Read(std::min<uint64_t>(remaining, buffer.size()), buffer.data(), &read, kFileReadNoFlags) ||
            read == 0)
            break;
        if (!FeedStream(buffer.data(), size_t(read)))
            return false;
        remaining -= read;
    }
    return FinalizeStream();
}

void AssetBundleLoadFromFileAsyncOperation::ExecuteSynchronously()
{
    ProfilerMarkerScope sample(s_LoadFromFileMarker);
    if (PrepareStorage() == kStorageNeedsConversion)
        (void)ConvertArchive();
    IntegrateImmediately();
}
