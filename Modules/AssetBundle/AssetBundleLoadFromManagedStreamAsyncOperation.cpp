#include "Modules/AssetBundle/AssetBundleLoadFromManagedStreamAsyncOperation.h"

#include <algorithm>

#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/Managed/ManagedStreamFile.h"

namespace
{
profiling::Marker s_LoadFromManagedStreamMarker(profiling::kProfilerCategoryLoading,
                                                "AssetBundles.LoadFromManagedStream", 0);
} // namespace

AssetBundleLoadFromManagedStreamAsyncOperation::AssetBundleLoadFromManagedStreamAsyncOperation(
    MemLabelId label, ScriptingObjectPtr stream, uint32_t bufferSize)
    : AssetBundleLoadFromStreamAsyncOperation(label, true), m_Stream(stream), m_ReadBufferSize(bufferSize),
      m_Domain(scripting_domain_get())
{
    m_DisplayName = "IO.Stream";
}

AssetBundleLoadFromManagedStreamAsyncOperation::~AssetBundleLoadFromManagedStreamAsyncOperation()
{
    m_StreamHandle.ReleaseAndClear();
}

FileSystemEntry AssetBundleLoadFromManagedStreamAsyncOperation::CreateStreamEntry()
{
    return ManagedStreamFile::CreateFileSystemEntry(kMemFile, m_Stream, m_Domain, m_ReadBufferSize);
}

void AssetBundleLoadFromManagedStreamAsyncOperation::Execute()
{
    if (!m_StreamHandle.HasTarget())
        m_StreamHandle.AcquireStrong(m_Stream);
    ScheduleAssetBundleJob(&LoadArchiveJob, this);
}

int AssetBundleLoadFromManagedStreamAsyncOperation::LoadArchive()
{
    // The file over the stream is opened once, for the reader's whole life.
    FileSystemEntry entry = CreateStreamEntry();
    return InitializeAssetBundleStorage(entry, 0, false, nullptr);
}

void AssetBundleLoadFromManagedStreamAsyncOperation::LoadArchiveJob(void* userData)
{
    auto* operation = static_cast<AssetBundleLoadFromManagedStreamAsyncOperation*>(userData);
    if (operation->GetResult() == kResultCancelled || operation->LoadArchive() != kStorageNeedsConversion)
    {
        operation->IntegrateWithPreloadManager();
        return;
    }
    ScheduleAssetBundleJob(&ConvertArchiveJob, operation);
}

void AssetBundleLoadFromManagedStreamAsyncOperation::ConvertArchiveJob(void* userData)
{
    auto* operation = static_cast<AssetBundleLoadFromManagedStreamAsyncOperation*>(userData);
    if (operation->GetResult() != kResultCancelled)
        operation->ConvertArchive();
    operation->IntegrateWithPreloadManager();
}

void AssetBundleLoadFromManagedStreamAsyncOperation::ConvertArchive()
{
    FileSystemEntry entry = CreateStreamEntry();
    FileAccessor file;
    if (!file.Open(entry, kReadPermission, kNormalBehavior) || !file.Seek(0, kBeginning) || file.Size() == 0)
    {
        SetResult(kResultReadFailed, nullptr);
        return;
    }
    m_BlockingInput = false;
    dynamic_array<uint8_t> buffer(kCachedArchiveChunkSize, kMemTempAlloc);
    uint64_t fed = 0;
    for (;;)
    {
        uint64_t read = 0;
        if (!file.Read(buffer.size(), buffer.data(), &read, kFileReadNoFlags) || read == 0)
            break;
        if (!FeedStream(buffer.data(), size_t(read)))
            return;
        fed += read;
    }
    if (fed == 0)
        SetResult(kResultReadFailed, nullptr);
    FinalizeStream();
}

void AssetBundleLoadFromManagedStreamAsyncOperation::ExecuteSynchronously()
{
    ProfilerMarkerScope sample(s_LoadFromManagedStreamMarker);
    if (!m_StreamHandle.HasTarget())
        m_StreamHandle.AcquireStrong(m_Stream);
    if (LoadArchive() == kStorageNeedsConversion)
        ConvertArchive();
    IntegrateImmediately();
}
