#pragma once
// AssetBundleLoadFromFileAsyncOperation: a bundle read from an archive file, whole or starting at
// an offset inside a larger file. An archive readable in place is opened where it lies; any other
// is streamed from the file in pieces of at most 128 KiB into a converted copy. Asynchronously two
// background jobs prepare (and convert) the archive before the preload manager takes over;
// synchronously everything runs on the caller's thread.
#include <cstdint>

#include "Modules/AssetBundle/AssetBundleLoadFromStreamAsyncOperation.h"

class AssetBundleLoadFromFileAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit AssetBundleLoadFromFileAsyncOperation(MemLabelId label);

    // The display name is the path's last component.
    void SetPath(const core::string& path);
    void SetOffset(VFS::FileSize offset) { m_Offset = offset; }
    void Execute();
    void ExecuteSynchronously();
    // Streams the archive's bytes from the file through the converter. An offset or an archive size
    // that reaches past the end of the file fails with the read-failed result, nothing read.
    bool ConvertArchive();

private:
    // InitializeAssetBundleStorage over the file at the offset; an offset past its end fails.
    int PrepareStorage();
    static void LoadArchiveJob(void* operation);
    static void ConvertArchiveJob(void* operation);

    core::string m_Path;
    VFS::FileSize m_Offset = 0;
    uint64_t m_ArchiveSize = 0;
};
